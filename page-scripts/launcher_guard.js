// Launcher guard. The panel host shows its launcher, the entry page to every panel, at its root
// and a few other entry paths, and pages of other panels and services sometimes send a window
// there. This keeps a window of the program on its own panel: a top-level page of the panel's
// origin that is a launcher entry page, or was reached from one, outside the window's own panel
// and not on a sign-in or hand-off route, is replaced with the window's start address, which the
// line before this script leaves in window.__KV_PANEL_URL. A bounce limit stops the guard from
// sending a window back and forth when the start address itself leads to the launcher.
(function () {
  'use strict';

  if (window.__KV_SCOPE_GUARD__) return;
  window.__KV_SCOPE_GUARD__ = true;

  // Query keys of sign-in and hand-off routes, which the guard never touches.
  var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'kavel_sso', 'signin', 'login', 'ticket'];
  var LAUNCHER_ENTRY_PATHS = ['', '/', '/index.html', '/index.htm', '/home'];
  // A start address in this panel switches the guard off: it is meant to wander.
  var NEVER_GUARDED_PANEL = '/app/browser';
  var BOUNCE_KEY = 'kavel.scope.bounce';
  var BOUNCE_LIMIT = 3;
  var BOUNCE_WINDOW_MS = 15000;
  // Where session storage is unusable, the count travels in the address instead.
  var FALLBACK_KEY = 'kvb';
  var FALLBACK_LIMIT = 2;

  // Taken now, before any page script could replace them.
  var AddressOf = window.URL;
  var QueryOf = window.URLSearchParams;

  function isLauncherEntry(path) {
    return LAUNCHER_ENTRY_PATHS.indexOf(path) !== -1;
  }

  function parseAddress(text) {
    try {
      return new AddressOf(text);
    } catch (error) {
      return null;
    }
  }

  // An opaque origin ("null") is the same as no other, itself included.
  function sameOrigin(a, b) {
    return a.origin !== 'null' && a.origin === b.origin;
  }

  // The start path's own panel: "/app/" and the panel's name, up to the next "/".
  function ownPanel(start) {
    var match = /^\/app\/[^\/]+/.exec(start.pathname);
    return match ? match[0] : '';
  }

  function keepsRoute(here) {
    var query = new QueryOf(here.search);
    for (var i = 0; i < KEEP_PARAMS.length; i++) {
      if (query.has(KEEP_PARAMS[i])) return true;
    }
    return false;
  }

  // Where to send a window that shows `hereText`, reached from `referrerText`, whose start
  // address is `startText`; the empty text leaves the page alone. No storage, no navigation.
  function scopeTarget(startText, hereText, referrerText) {
    try {
      var start = parseAddress(startText);
      var here = parseAddress(hereText);
      if (!start || !here) return '';
      if (!sameOrigin(start, here)) return '';
      var panel = ownPanel(start);
      if (!panel || panel === NEVER_GUARDED_PANEL) return '';
      // A longer name that merely begins with the panel's name is another panel.
      if (here.pathname === panel || here.pathname.indexOf(panel + '/') === 0) return '';
      if (keepsRoute(here)) return '';
      if (isLauncherEntry(here.pathname)) return start.href;
      if (referrerText) {
        var referrer = parseAddress(referrerText);
        if (referrer && sameOrigin(referrer, start) && isLauncherEntry(referrer.pathname)) return start.href;
      }
      return '';
    } catch (error) {
      return '';
    }
  }

  window.__kvScopeTarget = scopeTarget;

  function readText(read) {
    try {
      var value = read();
      return typeof value === 'string' ? value : '';
    } catch (error) {
      return '';
    }
  }

  // The count of the bounces so far, from the session's record; 0 once the latest bounce is
  // BOUNCE_WINDOW_MS old. Throws when session storage is unusable or the record is not JSON.
  function storedBounces(now) {
    var text = window.sessionStorage.getItem(BOUNCE_KEY);
    if (!text) return 0;
    var record = JSON.parse(text);
    if (!record || typeof record !== 'object') return 0;
    if (typeof record.t !== 'number' || !(now - record.t < BOUNCE_WINDOW_MS)) return 0;
    if (typeof record.n !== 'number') return 0;
    return record.n | 0;
  }

  // The mark tells the sign-in wall, which runs next, that this document is on its way out, so
  // that it does not draw over it when its own request is cancelled by the navigation.
  function leave(target) {
    window.__KV_SCOPE_LEAVING__ = true;
    window.location.replace(target);
  }

  function bounceThroughAddress(here, target) {
    var seen = 0;
    try {
      var match = /[?&]kvb=(\d*)/.exec(here);
      if (match) seen = Number(match[1]) | 0;
    } catch (error) {
      seen = 0;
    }
    if (seen >= FALLBACK_LIMIT) return;
    try {
      var address = new AddressOf(target);
      address.searchParams.set(FALLBACK_KEY, String(seen + 1));
      leave(address.href);
    } catch (error) {
      // The page stays as it is.
    }
  }

  try {
    if (window.top !== window.self) return;
    var start = window.__KV_PANEL_URL;
    if (typeof start !== 'string' || start === '') return;
    var here = readText(function () { return String(window.location.href); });
    var referrer = readText(function () { return String(document.referrer || ''); });
    var target = scopeTarget(start, here, referrer);
    if (!target) return;

    var now = Date.now();
    try {
      var count = storedBounces(now);
      if (count >= BOUNCE_LIMIT) return;
      window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: now }));
    } catch (error) {
      bounceThroughAddress(here, target);
      return;
    }
    // A replacement, so that the launcher page does not stay in the window's history.
    leave(target);
  } catch (error) {
    // The guard never breaks a page.
  }
})();
