// The host API of every page: one global, window.__HOST__.
//
// The framework runs this text at document start in every frame, inside a function whose
// parameter `invokeKey` holds this run's invoke key. The key stays in this closure: it is sent
// with each call and never stored where a page script could read it.
'use strict';

if (!Object.prototype.hasOwnProperty.call(window, '__HOST__')) {
  // Taken before any page script runs, so that a page that replaces them later cannot see
  // the calls this script makes.
  const fetchFn = window.fetch.bind(window);
  const PromiseCtor = Promise;
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const encode = encodeURIComponent;
  const create = Object.create;
  const freeze = Object.freeze;
  const ArrayBufferCtor = ArrayBuffer;
  const Uint8ArrayCtor = Uint8Array;
  const textOf = Function.prototype.call.bind(Response.prototype.text);
  const okOf = Function.prototype.call.bind(
    Object.getOwnPropertyDescriptor(Response.prototype, 'ok').get);

  // One call to a native command. Resolves with its JSON result, rejects with its error text.
  function invoke(command, args) {
    if (args === undefined) args = {};
    // Objects without a prototype, so that no getter a page puts on Object.prototype is
    // consulted while the engine reads them.
    const headers = create(null);
    const init = create(null);
    if (args instanceof Uint8ArrayCtor || args instanceof ArrayBufferCtor) {
      headers['Content-Type'] = 'application/octet-stream';
      init.body = args;
    } else {
      headers['Content-Type'] = 'application/json';
      init.body = stringify(args);
    }
    headers['X-Host-Invoke-Key'] = invokeKey;
    init.method = 'POST';
    init.headers = headers;
    return new PromiseCtor(function (resolve, reject) {
      fetchFn('ipc://localhost/' + encode(String(command)), init).then(function (response) {
        const ok = okOf(response);
        return textOf(response).then(function (text) {
          let value = null;
          if (text.length) {
            try { value = parse(text); } catch (e) { value = text; }
          }
          (ok ? resolve : reject)(value);
        });
      }, function (error) {
        reject(String(error));
      });
    });
  }

  // Events: handlers live here, the native side learns only which names this page listens to.
  const handlers = new Map();
  let nextHandler = 1;

  function unlisten(event, id) {
    if (!handlers.delete(id)) return PromiseCtor.resolve(null);
    return invoke('plugin:event|unlisten', { event: event, eventId: id });
  }

  function listen(event, handler) {
    const id = nextHandler++;
    handlers.set(id, { event: String(event), handler: handler });
    return invoke('plugin:event|listen', { event: String(event), handler: id }).then(function () {
      return function () { return unlisten(event, id); };
    }, function (error) {
      handlers.delete(id);
      throw error;
    });
  }

  function once(event, handler) {
    let stop = null;
    return listen(event, function (message) {
      if (stop) stop();
      handler(message);
    }).then(function (unlistenFn) { stop = unlistenFn; return unlistenFn; });
  }

  function deliver(event, payload) {
    handlers.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (error) {
        console.error(error);
      }
    });
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: String(event), payload: payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: target, event: String(event), payload: payload });
  }

  // The other services are thin wrappers: group.call('name', args) calls 'plugin:<group>|name'.
  function service(name, methods) {
    const group = { call: function (command, args) { return invoke('plugin:' + name + '|' + command, args); } };
    Object.keys(methods || {}).forEach(function (method) {
      const command = methods[method];
      group[method] = function (args) { return invoke('plugin:' + name + '|' + command, args); };
    });
    return freeze(group);
  }

  const host = freeze({
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, once: once, unlisten: unlisten, emit: emit, emitTo: emitTo, __deliver: deliver }),
    app: service('app', {
      getName: 'name',
      getVersion: 'version',
      getIdentifier: 'identifier',
      getFrameworkVersion: 'framework_version',
      getBundleType: 'bundle_type',
    }),
    path: service('path'),
    window: service('window'),
    webview: service('webview'),
    webviewWindow: service('webview'),
    image: service('image'),
    menu: service('menu'),
    tray: service('tray'),
    dpi: service('dpi'),
    mocks: freeze({}),
  });

  Object.defineProperty(window, '__HOST__', { value: host, writable: false, configurable: false, enumerable: false });
}
