// The sign-in wall of the main window.
//
// Runs at the start of every top-level document of the platform's own web origin, before the
// page's own scripts; in any other document it does nothing. It keeps the page out of sight
// until the platform, asked from inside that origin, says whether this browser session belongs
// to a signed-in user; then it either uncovers the page or replaces the document by a wall
// (the sign-in form, or a notice that the server could not be asked), and tells the shell to
// show the window. It also watches the page's own sign-out request and hands a successful one
// to the shell.
//
// The shell puts `window.__KV_GATE_TITLE` in front of this text. Its gate fallback runs the
// text again with `window.__KV_GATE_STARTED` cleared and `window.__KV_GATE_FORCE_OFFLINE` set.
(() => {
  'use strict';

  // The platform's own web origin, as a page's `location.origin` writes it. The program writes
  // its build setting in place of this literal when it builds the script text. The wall asks,
  // and takes a password, only on this origin: any other host that the window is sent to would
  // otherwise be shown the form and be posted what is typed into it.
  const WEB_ORIGIN = "@KAVEL_WEB_ORIGIN@";
  const CLIENT_PANEL = 'veska-desktop';
  const TOKEN_KEY = 'kavel.native.token';
  const LOGOUT_RE = /\/api\/auth\/logout(?:\?|$)/;
  const ASK_LIMIT_MS = 12000;
  const TOKEN_RE = /^[A-Za-z0-9_.~+\/=-]{16,4096}$/;
  const CURTAIN_CSS = 'html{background:#0a1018!important}body{visibility:hidden!important}';
  const DEFAULT_TITLE = 'پرنیوا کاول';
  const TEXT = {
    signinLead: 'برای دیدن و بهکار بردنِ برنامه، نخست باید وارد شوید.',
    user: 'نشانیِ رایانامه یا نامِ کاربری',
    password: 'گذرواژه',
    submit: 'ورود',
    offlineLead: 'بررسیِ ورود با کارساز ممکن نشد. اتصال را بسنجید و دوباره بکوشید.',
    again: 'بررسیِ دوباره',
    refused: 'ورود انجام نشد. نشانی و گذرواژه را بسنجید.',
    unreached: 'به کارساز نرسیدیم. اتصال را بسنجید.',
  };

  const WALL_CSS = '*{box-sizing:border-box}'
    + 'html,body{height:100%;margin:0}'
    + 'body{background:#0a1018;color:#e8eef6;'
    + 'font-family:"Vazirmatn","Noto Sans Arabic","Noto Naskh Arabic",system-ui,-apple-system,"Segoe UI",sans-serif;'
    + 'display:flex;align-items:center;justify-content:center}'
    + '.c{width:min(420px,92vw);background:#111b29;border:1px solid #223249;border-radius:14px;'
    + 'padding:28px 26px;box-shadow:0 18px 60px #0008}'
    + 'h1{font-size:22px;margin:0 0 6px}'
    + 'p{font-size:14px;color:#9fb3c8;line-height:1.9;margin:0 0 18px}'
    + 'label{display:block;font-size:13px;color:#c4d2e1;margin:12px 0 5px}'
    + 'input{width:100%;padding:11px 12px;border-radius:9px;border:1px solid #2c4160;background:#0b1522;'
    + 'color:#fff;font-size:15px;direction:ltr;text-align:left}'
    + 'input:focus{outline:2px solid #3d8bfd;border-color:#3d8bfd}'
    + 'button{width:100%;margin-top:18px;padding:12px;border:0;border-radius:9px;background:#2f7de1;'
    + 'color:#fff;font-size:15px;font-family:inherit;cursor:pointer}'
    + 'button:disabled{opacity:.6;cursor:wait}'
    + '#m{min-height:22px;margin-top:12px;color:#ff9b9b;font-size:13px;line-height:1.8}'
    + 'body>:not([data-kvw]){display:none!important}'
    + 'html>:not(head):not(body){display:none!important}';

  // The cards hold only fixed text. The title is outside text: it is put in afterwards as text,
  // never as markup.
  const CARDS = {
    out: '<p>' + TEXT.signinLead + '</p>'
      + '<form id="f" autocomplete="on">'
      + '<label for="u">' + TEXT.user + '</label>'
      + '<input id="u" name="u" type="text" autocomplete="username" inputmode="email" required>'
      + '<label for="p">' + TEXT.password + '</label>'
      + '<input id="p" name="p" type="password" autocomplete="current-password" required>'
      + '<div id="m" role="alert"></div>'
      + '<button id="go" type="submit">' + TEXT.submit + '</button>'
      + '</form>',
    unreachable: '<p>' + TEXT.offlineLead + '</p>'
      + '<div id="m" role="alert"></div>'
      + '<button id="again" type="button">' + TEXT.again + '</button>',
  };

  // Every callback of this script runs through here: a failure ends that step quietly.
  const guarded = (fn) => function () {
    try {
      return fn.apply(this, arguments);
    } catch (e) {
      return undefined;
    }
  };

  try {
    if (window.top !== window) return;
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    if (location.origin !== WEB_ORIGIN) return;
    // Also the document that a wall writes runs the start scripts again in the engine; this
    // flag keeps the wall from starting over on its own document.
    if (window.__KV_GATE_STARTED) return;
    window.__KV_GATE_STARTED = true;

    const host = window.__HOST__;
    const invoke = host && host.core && typeof host.core.invoke === 'function' ? host.core.invoke : null;
    const FORCE_OFFLINE = !!window.__KV_GATE_FORCE_OFFLINE;
    const TITLE = window.__KV_GATE_TITLE ? String(window.__KV_GATE_TITLE) : DEFAULT_TITLE;
    let curtain = null;

    // For the gate commands, whose answers nobody waits for.
    const tell = (command) => {
      if (!invoke) return Promise.resolve();
      try {
        return invoke(command);
      } catch (e) {
        return Promise.resolve();
      }
    };

    const call = (command, args) => {
      if (!invoke) return Promise.resolve(null);
      try {
        return invoke(command, args || {});
      } catch (e) {
        return Promise.resolve(null);
      }
    };

    const truth = (promise) => promise.then((value) => !!value, () => false);
    const forgetHere = () => truth(call('kavel_signin_forget_here', {}));

    const readToken = () => {
      try {
        const value = window.localStorage.getItem(TOKEN_KEY);
        return typeof value === 'string' && TOKEN_RE.test(value) ? value : null;
      } catch (e) {
        return null;
      }
    };
    const storeToken = (token) => {
      try { window.localStorage.setItem(TOKEN_KEY, token); } catch (e) { /* no storage */ }
    };
    const removeToken = () => {
      try { window.localStorage.removeItem(TOKEN_KEY); } catch (e) { /* no storage */ }
    };

    const isOk = (status) => status >= 200 && status <= 299;

    const watchSignOut = () => {
      try {
        const pageFetch = window.fetch;
        if (typeof pageFetch === 'function' && !pageFetch.__kvSignOut) {
          const watched = function (input, init) {
            let address;
            let method;
            try {
              address = typeof input === 'string' ? input : (input && input.url) ? input.url : String(input);
              method = String((init && init.method) || (input && input.method) || 'GET').toUpperCase();
            } catch (e) {
              address = '';
              method = '';
            }
            const result = pageFetch.apply(this, arguments);
            if (method === 'POST' && LOGOUT_RE.test(address)) {
              Promise.resolve(result).then(guarded((response) => {
                if (response && isOk(response.status)) forgetHere();
              }), () => {});
            }
            return result;
          };
          watched.__kvSignOut = true;
          window.fetch = watched;
        }
      } catch (e) { /* the page keeps its own fetch */ }

      try {
        const proto = window.XMLHttpRequest && window.XMLHttpRequest.prototype;
        if (proto && !proto.__kvSignOut) {
          const open = proto.open;
          const send = proto.send;
          proto.open = function (method, url) {
            this.__kvM = String(method).toUpperCase();
            this.__kvU = url;
            return open.apply(this, arguments);
          };
          proto.send = function () {
            const request = this;
            if (request.__kvM === 'POST' && LOGOUT_RE.test(String(request.__kvU))) {
              request.addEventListener('loadend', guarded(() => {
                if (isOk(request.status)) forgetHere();
              }));
            }
            return send.apply(this, arguments);
          };
          proto.__kvSignOut = true;
        }
      } catch (e) { /* the page keeps its own requests */ }
    };

    const putCurtain = () => {
      const root = document.documentElement;
      if (curtain || !root) return;
      const style = document.createElement('style');
      style.textContent = CURTAIN_CSS;
      root.appendChild(style);
      curtain = style;
    };

    const dropCurtain = () => {
      if (curtain && curtain.parentNode) curtain.parentNode.removeChild(curtain);
      curtain = null;
    };

    // Leaving a document cancels its requests, the ask among them, and a wall drawn on that
    // failure would cancel the very navigation that is leaving (window.stop() and document.open()
    // both end it). The engine sends "beforeunload" only when the document has finished loading;
    // the launcher guard, which sends a window away before this script runs, leaves its own mark.
    let unloading = false;
    let gone = false;
    window.addEventListener('beforeunload', guarded(() => { unloading = true; }));
    window.addEventListener('pagehide', guarded(() => { gone = true; }));
    const leaving = () => unloading || window.__KV_SCOPE_LEAVING__ === true;

    // Resolves "in", "out", "unreachable" or "left" (see `fail`); never rejects.
    const ask = () => new Promise((resolve) => {
      if (FORCE_OFFLINE) {
        resolve('unreachable');
        return;
      }
      let controller = null;
      try {
        if (typeof AbortController === 'function') controller = new AbortController();
      } catch (e) {
        controller = null;
      }
      const timer = setTimeout(() => {
        try { if (controller) controller.abort(); } catch (e) { /* nothing to stop */ }
      }, ASK_LIMIT_MS);
      // A request that fails while the document is being left was most likely cancelled by
      // that navigation; the caller tells the two apart.
      const fail = () => {
        clearTimeout(timer);
        resolve(leaving() ? 'left' : 'unreachable');
      };
      try {
        const headers = { Accept: 'application/json' };
        const token = readToken();
        if (token) headers.Authorization = 'Bearer ' + token;
        const init = { method: 'GET', headers, credentials: 'include', cache: 'no-store' };
        if (controller) init.signal = controller.signal;
        Promise.resolve(window.fetch('/api/entitlements/me', init)).then((response) => {
          clearTimeout(timer);
          const status = response.status;
          if (status === 401 || status === 403) {
            removeToken();
            resolve('out');
          } else if (!isOk(status)) {
            resolve('unreachable');
          } else {
            response.json().then((value) => {
              resolve(value && value.user && value.user.id ? 'in' : 'out');
            }, () => resolve(leaving() ? 'left' : 'unreachable'));
          }
        }).catch(fail);
      } catch (e) {
        fail();
      }
    });

    const csrfToken = () => {
      try {
        const found = /(?:^|;\s*)kavel_csrf=([^;]*)/.exec(document.cookie);
        return found ? decodeURIComponent(found[1]) : '';
      } catch (e) {
        return '';
      }
    };

    const mintTicket = () => {
      const headers = { 'Content-Type': 'application/json', Accept: 'application/json' };
      const csrf = csrfToken();
      if (csrf) headers['x-csrf-token'] = csrf;
      return Promise.resolve(window.fetch('/api/sso/ticket', {
        method: 'POST', headers, credentials: 'include', cache: 'no-store',
        body: JSON.stringify({ panel: CLIENT_PANEL }),
      })).then((response) => {
        if (!isOk(response.status)) return '';
        return response.json().then((value) => (value && typeof value.ticket === 'string' ? value.ticket : ''),
          () => '');
      }).catch(() => '');
    };

    // Makes sure the shell holds the shared sign-in; the next document tries again on failure.
    const share = () => {
      Promise.resolve().then(() => call('kavel_signin_state', {})).then((state) => {
        if (state && state.signed_in) return undefined;
        return mintTicket().then((ticket) => {
          if (ticket) call('kavel_signin_share', { ticket });
        });
      }).catch(() => {});
    };

    const mintShared = (token) => {
      if (typeof token !== 'string' || !token) return Promise.resolve(false);
      return truth(call('kavel_signin_mint', { access: token }));
    };

    const setMark = (word) => {
      document.documentElement.setAttribute('data-kv-wall', word);
    };

    // Page scripts that are still running must not bring their elements back over the wall.
    const keepWallAlone = () => {
      try {
        const root = document.documentElement;
        const body = document.body;
        const strip = (target, keep) => new MutationObserver(guarded((records) => {
          for (const record of records) {
            for (const node of record.addedNodes) {
              if (node.nodeType === 1 && !node.hasAttribute('data-kvw') && !keep(node) && node.parentNode === target)
                target.removeChild(node);
            }
          }
        })).observe(target, { childList: true });
        strip(root, (node) => node === document.head || node === document.body);
        strip(body, () => false);
      } catch (e) { /* the wall's style hides such elements anyway */ }
    };

    const login = () => {
      const form = document.getElementById('f');
      const button = document.getElementById('go');
      const message = document.getElementById('m');
      form.addEventListener('submit', guarded((event) => {
        event.preventDefault();
        button.disabled = true;
        message.textContent = '';
        const email = document.getElementById('u').value.trim();
        const password = document.getElementById('p').value;
        let request;
        try {
          request = Promise.resolve(window.fetch('/api/auth/login', {
            method: 'POST',
            headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
            credentials: 'include',
            body: JSON.stringify({ email, password }),
          }));
        } catch (e) {
          request = Promise.reject(e);
        }
        request.then(guarded((response) => {
          response.json().catch(() => ({})).then(guarded((value) => {
            const reply = value !== null && typeof value === 'object' ? value : {};
            if (!isOk(response.status)) {
              button.disabled = false;
              setMark('signin');
              message.textContent = reply.error ? String(reply.error) : TEXT.refused;
              return;
            }
            const token = reply.token;
            if (typeof token === 'string') {
              if (token) storeToken(token);
              else removeToken();
            }
            setMark('signed-in');
            const reload = guarded(() => location.reload());
            mintShared(token).then(reload, reload);
          }));
        }), guarded(() => {
          button.disabled = false;
          message.textContent = TEXT.unreached;
        }));
      }));
    };

    const wall = (state) => {
      try { window.stop(); } catch (e) { /* nothing loading */ }
      dropCurtain();
      document.open();
      document.write('<!DOCTYPE html><html lang="fa" dir="rtl"><head><meta charset="utf-8"><title></title>'
        + '<meta name="viewport" content="width=device-width,initial-scale=1">'
        + '<style data-kvw>' + WALL_CSS + '</style></head>'
        + '<body><main class="c" data-kvw><h1></h1>' + (state === 'out' ? CARDS.out : CARDS.unreachable)
        + '</main></body></html>');
      document.close();
      document.title = TITLE;
      document.querySelector('main.c > h1').textContent = TITLE;
      keepWallAlone();
      tell('kavel_gate_show');
      setMark(state === 'out' ? 'signin' : 'offline');
      if (state === 'out') login();
      else document.getElementById('again').addEventListener('click', guarded(() => location.reload()));
    };

    const drawWhenParsed = (state) => {
      if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', guarded(() => wall(state)), { once: true });
      } else {
        wall(state);
      }
    };

    watchSignOut();
    putCurtain();
    ask().then(guarded((state) => {
      if (state === 'in') {
        dropCurtain();
        tell('kavel_gate_open');
        share();
      } else if (state === 'left') {
        // A navigation that did not replace the document after all (an answer without content,
        // a download) still ends on the offline wall, an ask limit later.
        setTimeout(guarded(() => {
          if (!gone) drawWhenParsed('unreachable');
        }), ASK_LIMIT_MS);
      } else {
        drawWhenParsed(state);
      }
    }));
  } catch (e) {
    // The window stays as it is; the shell's fallback shows it in the end.
  }
})();
