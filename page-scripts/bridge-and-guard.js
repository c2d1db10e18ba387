// Desktop bridge: marks the page as running inside the desktop program and answers the panel's
// text-to-speech messages with the program's native speech. A panel posts these messages to
// its parent frame; in a top-level window that is the window itself, so the bridge listens on
// its own window. Where there is no native speech the bridge stays silent, and the panel keeps
// its own in-browser speech: a missing answer means "no native speech".
(function () {
  'use strict';

  if (window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__KAVEL_DESKTOP__ = true;

  // Every subdomain of this domain is one of the maker's own sites. The program writes its
  // build setting in place of this literal when it builds the script text.
  var MAKER_DOMAIN = "@KAVEL_MAKER_DOMAIN@";
  // Counted in UTF-16 code units, as the page's strings count them.
  var MAX_TEXT = 400;
  var PREFIX = 'kavel.tts.';

  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  // The host's invoke function is looked up afresh on every call. Returns its promise, or
  // nothing when the host API is missing or throws.
  function invoke(command, args) {
    try {
      var host = window.__HOST__;
      if (!host || !host.core || typeof host.core.invoke !== 'function') return undefined;
      return host.core.invoke(command, args);
    } catch (error) {
      return undefined;
    }
  }

  function isPromise(value) {
    return !!value && typeof value.then === 'function';
  }

  // Fire and forget: the outcome of a speak or stop is not looked at, and its rejection must
  // not surface in the page as an unhandled one.
  function send(command, args) {
    var pending = invoke(command, args);
    if (isPromise(pending)) pending.then(undefined, function () {});
  }

  function endsWith(text, suffix) {
    return text.length >= suffix.length && text.slice(text.length - suffix.length) === suffix;
  }

  function isTrustedOrigin(origin) {
    if (origin === location.origin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (error) {
      return false;
    }
    return host === MAKER_DOMAIN || endsWith(host, '.' + MAKER_DOMAIN)
      || host === 'localhost' || host === '127.0.0.1';
  }

  // The shell is asked at most once per document. While that first question is open, and after
  // it failed, the answer is false.
  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var pending = invoke('tts_available', {});
    if (!isPromise(pending)) {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return Promise.resolve(pending).then(function (available) {
      nativeTtsAvailable = !!available;
      return nativeTtsAvailable;
    }, function () {
      nativeTtsAvailable = false;
      return false;
    });
  }

  // The first MAX_TEXT code units, without the first half of a surrogate pair that the cut
  // would leave at the end: a lone half cannot travel to the shell, and the whole speech would
  // be lost with it.
  function cutText(text) {
    var piece = text.slice(0, MAX_TEXT);
    var last = piece.charCodeAt(piece.length - 1);
    if (piece.length === MAX_TEXT && last >= 0xD800 && last <= 0xDBFF) piece = piece.slice(0, -1);
    return piece;
  }

  function speak(data) {
    var text = typeof data.text === 'string' ? cutText(data.text).trim() : '';
    if (!text) return;
    var lang = typeof data.lang === 'string' ? data.lang : 'fa-IR';
    var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
    probeNativeTts().then(function (available) {
      if (available) send('tts_speak', { text: text, lang: lang, rate: rate });
    });
  }

  function stop() {
    if (nativeTtsAvailable) send('tts_stop', {});
  }

  function answerPing(event) {
    probeNativeTts().then(function (available) {
      if (!available) return;
      try {
        var target = event.source || window;
        target.postMessage({ type: PREFIX + 'pong' }, event.origin === 'null' ? '*' : event.origin);
      } catch (error) {
        // The sender may have gone or may not take messages; it then hears nothing.
      }
    });
  }

  function onMessage(event) {
    var data = event.data;
    if (!data || typeof data.type !== 'string' || data.type.indexOf(PREFIX) !== 0) return;
    if (!isTrustedOrigin(event.origin)) return;
    switch (data.type) {
    case PREFIX + 'speak':
      speak(data);
      break;
    case PREFIX + 'stop':
      stop();
      break;
    case PREFIX + 'ping':
      answerPing(event);
      break;
    default:
      // Our own pong comes back here when the page is its own parent; it is not for us.
      break;
    }
  }

  window.addEventListener('message', function (event) {
    try {
      onMessage(event);
    } catch (error) {
      // Nothing of the bridge may break the page it serves.
    }
  });
})();
