/*
 * Asks the X server about a process's window over a short-lived XCB connection.
 * x_windows_of_process supplies the candidates, the title picks one, and its properties and
 * geometry are gathered into an XWindowState. The two waiting functions subscribe to no events:
 * they take a new snapshot every 25 milliseconds until it suits them or the time is up.
 */
#include "tests/support/x_window_state.h"

#include "tests/support/x_windows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

// XCB allocates replies with malloc and leaves freeing them to the caller. A failed request gives
// null, for which the deleter is not run.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Owns one connection. xcb_connect returns an object even when it fails, so the destructor
// disconnects in either case, and copying is forbidden because two owners would disconnect twice.
struct Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    Connection()
    {
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(connection))
            return;
        // The iterator starts at the first screen, whichever screen DISPLAY names.
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Connection() { xcb_disconnect(connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Tests both, as the connection can also break after the root was found.
    bool ok() const { return !xcb_connection_has_error(connection) && root; }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 lets the server create a name it does not know yet. Each call waits for one round
        // trip.
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
            std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The property's value as raw bytes and as 32-bit items.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        // Offset and length count 32-bit units, so at most 4096 bytes of a value come back.
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, atom(name), type, 0, 1024), nullptr),
            std::free);
    }
    std::vector<uint32_t> cardinals(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        auto reply = property(window, name, type);
        std::vector<uint32_t> values;
        // A property that is not set has format 0 and ends here; one of another type comes without
        // data, so it gives an empty list too.
        if (!reply || reply->format != 32)
            return values;
        auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 16 bytes make 4 items.
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        return values;
    }
    std::string text(xcb_window_t window, const char* name) const
    {
        auto reply = property(window, name, atom("UTF8_STRING"));
        if (!reply || reply->format != 8)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    }
};

} // namespace

std::optional<XWindowState> x_window_titled(int pid, const std::string& title)
{
    Connection x;
    if (!x.ok())
        return std::nullopt;
    // When several windows share the title, the first one in the order of the candidates wins,
    // viewable or not.
    for (const auto& candidate : x_windows_of_process(pid)) {
        auto window = static_cast<xcb_window_t>(candidate.id);
        if (x.text(window, "_NET_WM_NAME") != title)
            continue;
        XWindowState state;
        state.id = candidate.id;
        state.viewable = candidate.viewable;
        bool vertical = false, horizontal = false;
        // The property is a list of atoms in no fixed order, so the flags are gathered over the
        // whole list. With only the vertical atom present, `maximized` stays false.
        for (uint32_t atom : x.cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            vertical |= atom == x.atom("_NET_WM_STATE_MAXIMIZED_VERT");
            horizontal |= atom == x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
            state.fullscreen |= atom == x.atom("_NET_WM_STATE_FULLSCREEN");
        }
        state.maximized = vertical && horizontal;
        auto active = x.cardinals(x.root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        state.focused = !active.empty() && active[0] == window;
        auto extents = x.cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        // The order is left, right, top, bottom: 1, 1, 30, 1 gives a frame_top of 30.
        if (extents.size() == 4) {
            state.frame_left = static_cast<int>(extents[0]);
            state.frame_right = static_cast<int>(extents[1]);
            state.frame_top = static_cast<int>(extents[2]);
            state.frame_bottom = static_cast<int>(extents[3]);
        }
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr), std::free);
        // Geometry gives a position relative to the parent, which is the frame once a window
        // manager has reparented the window. Translating the window's own corner 0, 0 to the root
        // gives its place on the screen.
        Reply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                x.connection, xcb_translate_coordinates(x.connection, window, x.root, 0, 0), nullptr),
            std::free);
        // The window may be destroyed between two requests; a reply that fails to come leaves its
        // fields at 0.
        if (geometry) {
            state.width = geometry->width;
            state.height = geometry->height;
        }
        if (place) {
            state.x = place->dst_x;
            state.y = place->dst_y;
        }
        return state;
    }
    return std::nullopt;
}

XScreenArea x_work_area()
{
    Connection x;
    if (!x.ok())
        return {};
    auto area = x.cardinals(x.root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    // The property holds four numbers for each desktop, so two desktops give 8. The first four, x,
    // y, width and height of the first desktop, are used.
    if (area.size() < 4)
        return {};
    return { static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
        static_cast<int>(area[3]) };
}

std::optional<XWindowState> wait_for_x_window(int pid, const std::string& title,
    const std::function<bool(const XWindowState&)>& match, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    std::optional<XWindowState> seen;
    for (;;) {
        if (auto state = x_window_titled(pid, title)) {
            seen = state;
            if (match(*state))
                return seen;
        }
        // Checked after a look, so even a limit of zero looks once. What is returned here did not
        // satisfy `match`, so callers must check the state themselves.
        if (std::chrono::steady_clock::now() >= until)
            return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

bool wait_for_no_x_window(int pid, const std::string& title, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (x_window_titled(pid, title)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}
