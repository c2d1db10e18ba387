// The panel host's pages: the launcher at "/", panel pages under "/app/...", and "/frame" for
// frames of other origins. Every page is a probe: it tells the stand-in what it sees (its
// address, the shell's page globals, the host API) and, driven by its own query, calls native
// commands, embeds frames of other origins, listens to events or moves on to another address,
// and reports every outcome with POST /__report as one JSON object.
//
// Query of a page (all optional):
//   calls=[{"tag":..,"cmd":..,"args":{..}} | {"cmd":..,"bytes":[1,2]} | {"await":name}]  invoked one
//                after another; an "await" entry waits until the test releases that name; an
//                entry with "nest":{"key":..,"depth":n} sets that argument to arrays nested n deep
//   frames=cross,same,sandboxed,data  frames that call `frame_cmd` (default kavel_app_ready);
//                                      "cross" is served from `cross_origin`, and a kind that
//                                      is itself an https origin from that origin
//   posts=[{"tag":..,"data":..,"until":type}]  messages posted to the parent frame (the window
//                itself at the top), after the calls; each reports the types of the messages
//                that came back, see `exchange` below
//   frame_posts=[..]  the same, posted by every frame to the page
//   frame_flood=count&flood_size=bytes  once the test releases "flood", every frame served by
//                the stand-in sends that many raw calls of `frame_cmd` with a wrong invoke key
//                and a body of that size, each followed by a proper call, and reports how many
//                of the raw calls failed
//   wrongkey=1   a raw call with a wrong invoke key, then a proper one
//   listen=name  listens to the event and reports each arrival
//   bench=rounds&size=bytes  times that many kavel_app_ready round trips, with a text
//                argument of `size` bytes, and reports the times in milliseconds
//   installer=bytes&chunk=characters  reports "installer_ready", waits until the test releases
//                "installer", then sends an installer of that many random bytes through
//                kavel_update_begin and kavel_update_chunk, each chunk `chunk` characters of
//                base64, and reports the time it took in milliseconds
//   scope_cases=[[start,here,referrer],..]  asks window.__kvScopeTarget for each and reports the answers
//   set_bounce=text  stores the text as the launcher guard's bounce record in session storage;
//                with bounce_age=ms, a JSON record whose "t" is set to that many milliseconds ago
//   next=address replaces the page with that address once everything above is done
//   hold_rest=name  the page after its first paragraph (id "early"), its script among it, comes
//                only once the test releases that name, so that the document is still loading
//
// Every page also reports the launcher guard's globals, and counts its loads per page name in
// the window's session storage, so that a test can tell which visit of a page a report comes
// from.
//
// Every panel page opens with a banner that says it is the stand-in's panel and whom it serves
// (the user of the request's session or bearer token), so that a panel signed into by hand does
// not look like a page that failed to load.
//
// Fault switch "page": "drop" cuts the connection of every request for a panel page without a
// reply, as a panel host that cannot be reached.

#include "platform/text/html_escape.h"
#include "tests/standin/standin.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace standin {

namespace {

// Shared by every probe. Reports go to an absolute address, so that frames whose origin is
// opaque can send them too; "no-cors" keeps a cross-origin report a simple request.
constexpr std::string_view report_function = R"JS(
const report = (record) => fetch(REPORT_URL, { method: 'POST', mode: 'no-cors', body: JSON.stringify(record) });
const outcome = async (cmd, args) => {
  try {
    return { ok: true, value: await window.__HOST__.core.invoke(cmd, args) };
  } catch (error) {
    return { ok: false, error: typeof error === 'string' ? error : String(error) };
  }
};
// Posts `post.data` to the parent frame and resolves with the types of the messages that came
// back: until one of type `post.until` has come, or else until the top page answers the echo
// request posted right after the data. The top page handles the data first; it answers the
// echo only once a native call that it makes then has been answered, so whatever the page
// posted in reply to the data (at once, or after a native call of its own, which the shell
// answers first) is already on its way, and arrives before the echo.
const exchange = (post) => new Promise((resolve) => {
  const received = [];
  const sent = JSON.stringify(post.data ?? null);
  const listener = (event) => {
    const type = event.data && typeof event.data.type === 'string' ? event.data.type : null;
    const done = post.until ? type === post.until : type === 'probe.echoed';
    if (type !== null && type !== 'probe.echo' && type !== 'probe.echoed' && JSON.stringify(event.data) !== sent)
      received.push(type);
    if (done) {
      removeEventListener('message', listener);
      resolve(received);
    }
  };
  addEventListener('message', listener);
  parent.postMessage(post.data, '*');
  if (!post.until)
    parent.postMessage({ type: 'probe.echo' }, '*');
});
const exchangeAll = async (posts) => {
  for (const post of posts)
    await report({ kind: 'posted', tag: post.tag, origin: self.origin, received: await exchange(post) });
};
)JS";

// Runs inside a frame, with TAG, CMD and REPORT_URL defined before it.
constexpr std::string_view frame_script = R"JS(
(async () => {
  await report({ kind: 'frame', tag: TAG, origin: self.origin, host_api: typeof window.__HOST__,
                 ...(await outcome(CMD, {})) });
  await exchangeAll(POSTS);
  if (FLOOD.count) {
    const released = await fetch('/__await?name=flood');
    if (!released.ok)
      return;
    const body = 'x'.repeat(FLOOD.size);
    let failed = 0;
    for (let i = 0; i < FLOOD.count; ++i) {
      fetch('ipc://localhost/' + encodeURIComponent(CMD), {
        method: 'POST', body,
        headers: { 'Content-Type': 'application/json', 'X-Host-Invoke-Key': 'not-the-key-of-this-run' },
      }).catch(() => { ++failed; });
      // Calls are handled in the order they arrive: once this one is answered, the one before
      // it has been handled too.
      await outcome(CMD, {});
    }
    await report({ kind: 'flooded', tag: TAG, sent: FLOOD.count, failed });
  }
})();
)JS";

constexpr std::string_view probe_script = R"JS(
(async () => {
 try {
  const params = new URLSearchParams(location.search);
  addEventListener('message', (event) => {
    const source = event.source;
    if (event.data && event.data.type === 'probe.echo' && source)
      outcome('kavel_app_ready', {}).then(() => source.postMessage({ type: 'probe.echoed' }, '*'));
  });
  addEventListener('load', () => report({ kind: 'loaded', page: PAGE, href: location.href }));
  const session = (use) => { try { return use(sessionStorage); } catch (error) { return null; } };
  const loads = session((storage) => {
    const counts = JSON.parse(storage.getItem('probe.loads') ?? '{}');
    counts[PAGE] = (counts[PAGE] ?? 0) + 1;
    storage.setItem('probe.loads', JSON.stringify(counts));
    return counts;
  });
  if (params.has('set_bounce')) {
    let bounce = params.get('set_bounce');
    if (params.has('bounce_age')) {
      const record = JSON.parse(bounce);
      record.t = Date.now() - Number(params.get('bounce_age'));
      bounce = JSON.stringify(record);
    }
    session((storage) => storage.setItem('kavel.scope.bounce', bounce));
  }
  await report({ kind: 'globals', page: PAGE, href: location.href,
                 panel_url: window.__KV_PANEL_URL ?? null, boot_lang: window.__KV_BOOT_LANG ?? null,
                 gate_title: window.__KV_GATE_TITLE ?? null, host_api: typeof window.__HOST__,
                 history_length: history.length, desktop: window.__KAVEL_DESKTOP__ ?? null,
                 bridge_installed: window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__ ?? null });
  await report({ kind: 'guard', page: PAGE, href: location.href, referrer: document.referrer,
                 scope_guard: window.__KV_SCOPE_GUARD__ ?? null,
                 scope_target: typeof window.__kvScopeTarget,
                 bounce: session((storage) => storage.getItem('kavel.scope.bounce')), loads });

  const scopeCases = JSON.parse(params.get('scope_cases') ?? '[]');
  if (scopeCases.length)
    await report({ kind: 'scope', results: scopeCases.map(([start, here, referrer]) =>
                     window.__kvScopeTarget(start, here, referrer)) });

  const listen = params.get('listen');
  if (listen) {
    await window.__HOST__.event.listen(listen, (event) => report({ kind: 'event', name: listen, event }));
    await report({ kind: 'listening', name: listen });
  }

  for (const call of JSON.parse(params.get('calls') ?? '[]')) {
    if (call.await) {
      const released = await fetch('/__await?name=' + encodeURIComponent(call.await));
      if (!released.ok)
        throw new Error('not released: ' + call.await);
      continue;
    }
    const args = call.bytes ? new Uint8Array(call.bytes) : call.args;
    if (call.nest) {
      let value = 0;
      for (let level = 0; level < call.nest.depth; ++level)
        value = [value];
      args[call.nest.key] = value;
    }
    await report({ kind: 'call', tag: call.tag ?? call.cmd, cmd: call.cmd, href: location.href,
                   ...(await outcome(call.cmd, args)) });
  }

  await exchangeAll(JSON.parse(params.get('posts') ?? '[]'));

  const frameCommand = params.get('frame_cmd') ?? 'kavel_app_ready';
  const framePosts = params.get('frame_posts') ?? '[]';
  const frameQuery = (tag) => new URLSearchParams({ tag, cmd: frameCommand, report: REPORT_URL, posts: framePosts,
                                                   flood: params.get('frame_flood') ?? '0',
                                                   flood_size: params.get('flood_size') ?? '0' });
  const frameDocument = (tag) => '<!doctype html><meta charset="utf-8"><script>'
      + 'const TAG=' + JSON.stringify(tag) + ',CMD=' + JSON.stringify(frameCommand)
      + ',REPORT_URL=' + JSON.stringify(REPORT_URL) + ',POSTS=' + framePosts.replace(/</g, '\\u003c') + ',FLOOD={count:0};'
      + REPORT_FUNCTION + FRAME_SCRIPT + '<\/script>';
  for (const kind of (params.get('frames') ?? '').split(',').filter(Boolean)) {
    const frame = document.createElement('iframe');
    if (kind === 'cross')
      frame.src = params.get('cross_origin') + '/frame?' + frameQuery(kind);
    else if (kind === 'same')
      frame.src = location.origin + '/frame?' + frameQuery(kind);
    else if (kind === 'sandboxed') {
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = frameDocument(kind);
    } else if (kind === 'data')
      frame.src = 'data:text/html;charset=utf-8,' + encodeURIComponent(frameDocument(kind));
    else if (kind.startsWith('https://'))
      frame.src = kind + '/frame?' + frameQuery(kind);
    document.body.appendChild(frame);
  }

  if (params.has('wrongkey')) {
    let settled = 'pending';
    fetch('ipc://localhost/kavel_app_ready', {
      method: 'POST', body: '{}',
      headers: { 'Content-Type': 'application/json', 'X-Host-Invoke-Key': 'not-the-key-of-this-run' },
    }).then(() => { settled = 'resolved'; }, () => { settled = 'rejected'; });
    // Calls are handled in the order they arrive, so once a later call is answered the wrong
    // one has been handled too.
    const after = await outcome('kavel_app_ready', {});
    const later = await outcome('kavel_app_ready', {});
    await report({ kind: 'wrongkey', settled, after, later });
  }

  const rounds = Number(params.get('bench') ?? 0);
  if (rounds) {
    const size = Number(params.get('size') ?? 0);
    const args = size ? { text: 'x'.repeat(size) } : {};
    const times = [];
    for (let round = 0; round < rounds; ++round) {
      const start = performance.now();
      await window.__HOST__.core.invoke('kavel_app_ready', args);
      times.push(performance.now() - start);
    }
    await report({ kind: 'bench', size, times, isolated: self.crossOriginIsolated });
  }

  const installer = Number(params.get('installer') ?? 0);
  if (installer) {
    // One chunk's worth of random bytes, sent as every chunk: the shell cannot tell, and the
    // page spends its time on the calls alone.
    const chunkBytes = Math.floor(Number(params.get('chunk') ?? 1048576) / 4) * 3;
    const bytes = new Uint8Array(chunkBytes);
    for (let at = 0; at < bytes.length; at += 65536)
      crypto.getRandomValues(bytes.subarray(at, at + 65536));
    let binary = '';
    for (let at = 0; at < bytes.length; at += 8192)
      binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    const text = btoa(binary);
    await report({ kind: 'installer_ready' });
    await fetch('/__await?name=installer');
    const start = performance.now();
    let failed = null;
    const begun = await outcome('kavel_update_begin', { filename: 'bench-installer.exe', total: installer });
    if (!begun.ok)
      failed = begun.error;
    for (let sent = 0; sent < installer && !failed;) {
      const size = Math.min(chunkBytes, installer - sent);
      const sentChunk = await outcome('kavel_update_chunk', { data: size === chunkBytes ? text : btoa(binary.slice(0, size)) });
      if (!sentChunk.ok)
        failed = sentChunk.error;
      sent += size;
    }
    const ms = performance.now() - start;
    await report({ kind: 'installer', bytes: installer, chunk: text.length, ms, error: failed });
  }

  await report({ kind: 'done', page: PAGE, href: location.href });
  const next = params.get('next');
  if (next)
    location.replace(next);
 } catch (error) {
  await report({ kind: 'error', page: PAGE, href: location.href, error: String(error) });
 }
})();
)JS";

// A text as a script string literal that cannot end the script element it stands in.
std::string script_value(const std::string& text)
{
    std::string literal;
    for (char c : nlohmann::json(text).dump())
        literal += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return literal;
}

// Where this page's reports go: the stand-in itself, under the host name the page was asked by.
std::string report_address(const httplib::Request& request)
{
    return "https://" + request.get_header_value("Host") + "/__report";
}

// The banner of a panel page. Its styles are inline: the pages have no style element of their
// own, and the sign-in wall's tests count those.
std::string panel_banner(Standin& standin, const httplib::Request& request, const std::string& name)
{
    SigninState& state = standin.signin_state();
    std::string serving = "Nobody is signed in.";
    if (auto user = state.user_of_request(request)) {
        auto email = state.email_of_user(*user);
        serving = "Signed in as " + (email ? *email + " (user " + *user + ")" : "user " + *user) + ".";
    }
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", panel_banner_rgb);
    return std::string("<div id=\"standin-banner\" style=\"background:") + colour
        + ";color:#fff;font:18px/1.6 sans-serif;padding:24px 32px\">"
          "<div style=\"font-size:26px;font-weight:bold\">Kavel platform stand-in</div>"
          "<div>This is the stand-in's panel page \u201c"
        + platform::html_escape(name) + "\u201d, not the real Kavel panel.</div><div id=\"serving\">"
        + platform::html_escape(serving) + "</div></div>\n";
}

std::string page(const std::string& constants, std::string_view body_script, const std::string& banner = {})
{
    std::string html
        = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Kavel</title></head><body>\n";
    html += banner;
    html += "<script>\n";
    html += constants;
    html += report_function;
    html += body_script;
    html += "</script>\n</body></html>\n";
    return html;
}

void serve_probe(Standin& standin, const httplib::Request& request, httplib::Response& response,
    const std::string& name, const std::string& banner = {})
{
    std::string constants = "const PAGE=" + script_value(name)
        + ";\nconst REPORT_URL=" + script_value(report_address(request))
        + ";\nconst REPORT_FUNCTION=" + script_value(std::string(report_function))
        + ";\nconst FRAME_SCRIPT=" + script_value(std::string(frame_script)) + ";\n";
    std::string html = page(constants, probe_script, banner);
    if (request.has_param("hold_rest")) {
        std::size_t split = html.find("<script>");
        // With its length known, the reply is sent as written, not compressed (which would
        // hold the first part back); the padding is for the engine, which takes a first few
        // hundred bytes before it starts a document.
        const std::string early = "<p id=\"early\">early</p>\n<!--" + std::string(2048, ' ') + "-->\n";
        auto body = std::make_shared<std::string>(html.substr(0, split) + early + html.substr(split));
        std::size_t held_from = split + early.size();
        response.set_content_provider(body->size(), "text/html; charset=utf-8",
            [&standin, body, held_from, held = request.get_param_value("hold_rest")](
                std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset < held_from)
                    return sink.write(body->data() + offset, held_from - offset);
                if (!standin.wait_until_released(held, std::chrono::seconds(60)))
                    return false;
                return sink.write(body->data() + offset, body->size() - offset);
            });
        return;
    }
    response.set_content(html, "text/html; charset=utf-8");
    // A cross-origin isolated page gets a finer clock from the engine, which timings need.
    if (request.has_param("bench")) {
        response.set_header("Cross-Origin-Opener-Policy", "same-origin");
        response.set_header("Cross-Origin-Embedder-Policy", "require-corp");
    }
}

} // namespace

void register_page_routes(httplib::SSLServer& server, Standin& standin)
{
    server.Get("/", [&standin](const httplib::Request& request, httplib::Response& response) {
        standin.record(request);
        serve_probe(standin, request, response, "launcher");
    });
    server.Get(R"(/app/([^/]+))", [&standin](const httplib::Request& request, httplib::Response& response) {
        standin.record(request);
        if (standin.fault("page") == "drop") {
            Standin::drop_connection(request);
            response.status = 500;
            return;
        }
        std::string name = request.matches[1];
        serve_probe(standin, request, response, name, panel_banner(standin, request, name));
    });
    server.Get("/__await", [&standin](const httplib::Request& request, httplib::Response& response) {
        standin.record(request);
        bool released
            = standin.wait_until_released(request.get_param_value("name"), std::chrono::seconds(60));
        response.status = released ? 200 : 504;
        response.set_content(released ? "released" : "not released", "text/plain");
    });
    server.Get("/frame", [&standin](const httplib::Request& request, httplib::Response& response) {
        standin.record(request);
        std::string report
            = request.has_param("report") ? request.get_param_value("report") : report_address(request);
        // The posts arrive as JSON text and are parsed by the page; only an array is taken.
        auto posts = nlohmann::json::parse(request.get_param_value("posts"), nullptr, false);
        std::string posts_value = script_value(posts.is_array() ? posts.dump() : "[]");
        auto number_param = [&](const char* name) {
            return std::strtoull(request.get_param_value(name).c_str(), nullptr, 10);
        };
        std::string constants = "const TAG=" + script_value(request.get_param_value("tag"))
            + ",CMD=" + script_value(request.get_param_value("cmd")) + ",REPORT_URL=" + script_value(report)
            + ",POSTS=JSON.parse(" + posts_value + "),FLOOD={count:" + std::to_string(number_param("flood"))
            + ",size:" + std::to_string(number_param("flood_size")) + "};\n";
        response.set_content(page(constants, frame_script), "text/html; charset=utf-8");
    });
}

} // namespace standin
