/*
 * Builds GTK menus from the menu nodes kept in the application's resource table. refresh_menu_bars
 * gives windows their bars and popup_menu shows a menu at the pointer; both build through
 * build_shell and build_item, which call each other for nested menus. A click returns through
 * on_item_activate, which looks up application, item and window again and either carries out a
 * standard action or emits a "menu" event. Widgets are copies of the nodes' state, so a changed
 * node shows in the bars only after a rebuild. As GTK code it belongs on the main thread.
 */
#include "framework/core/menu.h"

#include "platform/glib/owned.h"

#include <algorithm>
#include <cctype>
#include <gtk/gtk.h>

namespace framework::detail {

namespace {

// What an item's click needs: it outlives neither the application nor the widget.
struct ClickTarget {
    // Weak, so that a menu widget does not keep the application alive. The item and the window are
    // likewise held by id and label and looked up at the click, when either may be gone.
    std::weak_ptr<AppShared> app;
    ResourceId item;
    std::string window;
};

void free_click_target(gpointer data, GClosure*)
{
    delete static_cast<ClickTarget*>(data);
}

// Null means that the item is not an editing one, and on_item_activate then tries the other kinds.
const char* editing_command(std::string_view predefined)
{
    struct {
        std::string_view name;
        const char* command;
    } const commands[] = {
        { "Copy", WEBKIT_EDITING_COMMAND_COPY },
        { "Cut", WEBKIT_EDITING_COMMAND_CUT },
        { "Paste", WEBKIT_EDITING_COMMAND_PASTE },
        { "SelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL },
        { "Undo", WEBKIT_EDITING_COMMAND_UNDO },
        { "Redo", WEBKIT_EDITING_COMMAND_REDO },
    };
    for (const auto& known : commands) {
        if (known.name == predefined)
            return known.command;
    }
    return nullptr;
}

// The lock covers only the search. The shared pointer keeps the record alive after it, so the
// caller can call GTK without holding the mutex.
std::shared_ptr<WindowShared> window_labelled(AppShared& app, std::string_view label)
{
    std::lock_guard lock(app.windows_mutex);
    for (const auto& window : app.windows) {
        if (window->label == label)
            return window;
    }
    return nullptr;
}

void on_item_activate(GtkMenuItem* widget, gpointer data)
{
    const auto* target = static_cast<const ClickTarget*>(data);
    auto app = target->app.lock();
    if (!app)
        return;
    auto handle = app->resources.get<MenuHandle>(target->item);
    if (!handle)
        return;
    MenuNode& node = *handle->node;
    // GTK has already switched the check mark when this handler runs, so the widget's new state is
    // copied to the node. Later builds of the menu then start from it.
    if (GTK_IS_CHECK_MENU_ITEM(widget))
        node.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
    auto window = window_labelled(*app, target->window);
    // The standard items act on the window they were clicked in; the others are the pages' to handle.
    if (auto command = editing_command(node.predefined)) {
        if (window && window->webview)
            webkit_web_view_execute_editing_command(window->webview, command);
        return;
    }
    if (node.predefined == "CloseWindow") {
        if (window && window->window)
            gtk_window_close(window->window);
        return;
    }
    AppHandle(app).emit("menu", node.id);
}

GtkWidget* item_label(const MenuNode& node)
{
    auto* label = gtk_accel_label_new(node.text.c_str());
    // An underscore in the text marks the mnemonic: "_File" shows as File with the F underlined.
    gtk_label_set_use_underline(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // This only displays the shortcut; build_item is what makes the keys work.
    if (node.accelerator) {
        if (auto parsed = parse_accelerator(*node.accelerator))
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), parsed->first, parsed->second);
    }
    if (!node.icon)
        return label;
    auto* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    // g_bytes_new copies the pixels, so the picture stays valid if the node's icon is replaced.
    // The rows are packed, hence a stride of width * 4.
    platform::GBytesPtr bytes(g_bytes_new(node.icon->rgba.data(), node.icon->rgba.size()));
    auto pixels = platform::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
        static_cast<int>(node.icon->width), static_cast<int>(node.icon->height),
        static_cast<int>(node.icon->width * 4)));
    gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_pixbuf(pixels.get()));
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    return box;
}

// Each place of a submenu is built as widgets of its own. The recursion goes as deep as the
// menu, and the items built are as many as it shows, both bounded by the commands that shape
// menus (menu_tree.h).
GtkWidget* build_shell(const std::shared_ptr<AppShared>& app, const MenuNode& menu, GtkWidget* shell,
    const WindowShared& window);

GtkWidget* build_item(
    const std::shared_ptr<AppShared>& app, ResourceId id, const MenuNode& node, const WindowShared& window)
{
    if (node.predefined == "Separator")
        return gtk_separator_menu_item_new();
    GtkWidget* item = node.kind == "Check" ? gtk_check_menu_item_new() : gtk_menu_item_new();
    gtk_container_add(GTK_CONTAINER(item), item_label(node));
    gtk_widget_set_sensitive(item, node.enabled);
    // Must come before the handler is connected: changing the mark activates the item, and a
    // checked item would otherwise report a click while being built.
    if (node.kind == "Check")
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
    // Containers return before a handler is connected, so opening a submenu sends no event.
    if (is_container(node)) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_shell(app, node, gtk_menu_new(), window));
        return item;
    }
    // build_item installs keys only if the window already has an accelerator group, which
    // refresh_menu_bars creates.
    if (node.accelerator && window.accelerators) {
        if (auto parsed = parse_accelerator(*node.accelerator))
            gtk_widget_add_accelerator(
                item, "activate", window.accelerators, parsed->first, parsed->second, GTK_ACCEL_VISIBLE);
    }
    // The closure owns the ClickTarget and frees it through free_click_target when the widget's
    // handler is dropped.
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate),
        new ClickTarget { app, id, window.label }, free_click_target, GConnectFlags {});
    return item;
}

GtkWidget* build_shell(
    const std::shared_ptr<AppShared>& app, const MenuNode& menu, GtkWidget* shell, const WindowShared& window)
{
    // Ids whose menu resource has been closed are skipped, so a menu can show fewer items than it
    // lists.
    for (auto id : menu.items) {
        if (auto child = app->resources.get<MenuHandle>(id))
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), build_item(app, id, *child->node, window));
    }
    gtk_widget_show_all(shell);
    return shell;
}

gboolean destroy_widget(gpointer widget)
{
    gtk_widget_destroy(GTK_WIDGET(widget));
    // Ends the idle source after one run; another run would use a destroyed widget.
    return G_SOURCE_REMOVE;
}

void on_popup_done(GtkMenuShell* menu, gpointer)
{
    // The clicked item is activated after the menu closes, so the menu goes only once idle.
    g_idle_add(destroy_widget, menu);
}

} // namespace

bool is_container(const MenuNode& node)
{
    return node.kind == "Menu" || node.kind == "Submenu";
}

// Splits the text at "+", gathers modifiers in any order and letter case, and allows exactly one
// other key. "CmdOrCtrl+Shift+S" gives Control and Shift with the key s. Two keys, as in "A+B", an
// unknown name, or modifiers alone give nullopt.
std::optional<std::pair<guint, GdkModifierType>> parse_accelerator(std::string_view text)
{
    unsigned modifiers = 0;
    guint key = 0;
    while (!text.empty()) {
        auto end = text.find('+');
        // A lone "+" at the end is the plus key itself.
        if (end == 0)
            end = 1;
        std::string part(text.substr(0, end));
        // For "Ctrl++" the first round takes "Ctrl" and its separator and leaves "+", which the
        // next round takes as the key. The min keeps the removal within that single character.
        text.remove_prefix(end == std::string_view::npos ? text.size() : std::min(text.size(), end + 1));
        std::string lower = part;
        // Only the copy is lowered: GDK key names depend on case, so names such as "F5" are looked
        // up as written.
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" || lower == "control")
            modifiers |= GDK_CONTROL_MASK;
        else if (lower == "shift")
            modifiers |= GDK_SHIFT_MASK;
        else if (lower == "alt" || lower == "option")
            modifiers |= GDK_MOD1_MASK;
        else if (lower == "super" || lower == "cmd" || lower == "command" || lower == "meta")
            modifiers |= GDK_SUPER_MASK;
        else if (key != 0)
            return std::nullopt;
        else if (part.size() == 1)
            key = gdk_unicode_to_keyval(static_cast<unsigned char>(lower[0]));
        else if (lower == "enter")
            key = GDK_KEY_Return;
        else
            key = gdk_keyval_from_name(part.c_str());
        // GDK's answer for a name it does not know.
        if (key == GDK_KEY_VoidSymbol)
            return std::nullopt;
    }
    if (key == 0)
        return std::nullopt;
    return std::pair { key, static_cast<GdkModifierType>(modifiers) };
}

void refresh_menu_bars(const std::shared_ptr<AppShared>& app)
{
    std::vector<std::shared_ptr<WindowShared>> open;
    {
        // The list is copied so that the mutex is free while widgets are destroyed and built,
        // since handlers run by GTK may take it, as window_labelled does.
        std::lock_guard lock(app->windows_mutex);
        open = app->windows;
    }
    for (const auto& window : open) {
        if (!window->content)
            continue;
        // The old bar goes before the new menu is looked up, so a window whose menu was taken away
        // ends with no bar. The pointer is cleared because the widget is gone.
        if (window->menu_bar) {
            gtk_widget_destroy(window->menu_bar);
            window->menu_bar = nullptr;
        }
        // A window's own menu takes precedence over the application's. If its own menu has been
        // closed as a resource, the window gets no bar and does not fall back.
        auto shown = window->menu ? window->menu : app->app_menu;
        auto menu = shown ? app->resources.get<MenuHandle>(*shown) : nullptr;
        if (!menu)
            continue;
        // The group has to exist before build_shell runs, or the items would get no shortcuts. It
        // is made once per window and reused by later bars.
        if (!window->accelerators) {
            // The window keeps the group; the record borrows it.
            auto group = platform::adopt(gtk_accel_group_new());
            gtk_window_add_accel_group(window->window, group.get());
            window->accelerators = group.get();
        }
        window->menu_bar = build_shell(app, *menu->node, gtk_menu_bar_new(), *window);
        gtk_box_pack_start(window->content, window->menu_bar, FALSE, FALSE, 0);
    }
}

void popup_menu(const std::shared_ptr<AppShared>& app, WindowShared& window, ResourceId menu)
{
    auto held = app->resources.get<MenuHandle>(menu);
    if (!held || !window.window)
        return;
    // Built anew for each popup and destroyed by on_popup_done, so it shows the nodes as they are
    // now.
    auto* shell = build_shell(app, *held->node, gtk_menu_new(), window);
    gtk_menu_attach_to_widget(GTK_MENU(shell), GTK_WIDGET(window.window), nullptr);
    g_signal_connect(shell, "deactivate", G_CALLBACK(on_popup_done), nullptr);
    // With no event given, GTK uses the one being handled at the moment.
    gtk_menu_popup_at_pointer(GTK_MENU(shell), nullptr);
}

} // namespace framework::detail
