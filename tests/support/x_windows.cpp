/*
 * Finds the windows of a process by walking the window tree of each screen and comparing the
 * _NET_WM_PID property with the wanted id. x_windows_of_process opens a connection for one walk
 * and closes it again, and wait_for_viewable_window repeats such walks until one shows a viewable
 * window.
 */
#include "tests/support/x_windows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace {

// XCB hands each failure back with its own reply, so nothing process-wide (such as Xlib's error
// handler, which the toolkit of an in-process shell relies on) is touched.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Depth first, a window before its children. The walk also goes below a window that matched, so
// nested windows carrying the same id are listed as well.
void collect(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pid_atom, int pid,
    std::vector<XClientWindow>& found)
{
    Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        std::free);
    // An unset property has format 0 and no data, so format and length are checked before the
    // value is read.
    if (property && property->format == 32 && xcb_get_property_value_length(property.get()) == 4
        && static_cast<int>(*static_cast<uint32_t*>(xcb_get_property_value(property.get()))) == pid) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr),
            std::free);
        // Viewable means that the window and its ancestors are all mapped; a mapped window inside
        // an unmapped parent does not count.
        found.push_back({ window, attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE });
    }
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), std::free);
    // A window destroyed during the walk gives no reply; only its branch is skipped.
    if (!tree)
        return;
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        collect(connection, children[i], pid_atom, pid, found);
}

} // namespace

std::vector<XClientWindow> x_windows_of_process(int pid)
{
    std::vector<XClientWindow> found;
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        // A failed connection is still an allocated object and has to be released.
        xcb_disconnect(connection);
        return found;
    }
    xcb_atom_t pid_atom = atom(connection, "_NET_WM_PID");
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens))
        collect(connection, screens.data->root, pid_atom, pid, found);
    xcb_disconnect(connection);
    return found;
}

bool wait_for_viewable_window(int pid, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (const auto& window : x_windows_of_process(pid))
            if (window.viewable)
                return true;
        // Checked after the walk, so a limit of zero still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
