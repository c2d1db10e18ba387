#pragma once

// Menus and menu items as pages hold them: plain records in the resource table, from which the
// GTK widgets are built whenever a menu is shown. A menu bar is rebuilt when its menu changes, so
// no widget has to mirror the records. The commands that change a menu keep every tree within
// the bounds of core_menu_tree.h, which bound how deep and how much the building goes. Main
// thread, unless noted.
//
// A clicked item sends the event "menu" to every page, with the item's id as its payload.

#include "framework/core/image.h"
#include "framework/detail/app_shared.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace framework::detail {

// "Menu", "Submenu", "MenuItem", "Check", "Icon" or "Predefined".
struct MenuNode {
    std::string kind;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> accelerator;
    std::optional<RgbaImage> icon;
    // For "Predefined": what the item does ("Separator", "Copy", "CloseWindow", ...).
    std::string predefined;
    std::vector<ResourceId> items; // for "Menu" and "Submenu"
    // The menus this item stands in, once for each place: what holds an item is then found
    // without searching every menu. Kept by the commands that put items in and take them out.
    std::vector<ResourceId> holders;
};

// What the resource table holds; the node itself changes in place on the main thread.
struct MenuHandle {
    std::shared_ptr<MenuNode> node;
};

bool is_container(const MenuNode& node);

// Any thread. GTK's form of an accelerator such as "CmdOrCtrl+Shift+S", or nullopt when it names
// no key.
std::optional<std::pair<guint, GdkModifierType>> parse_accelerator(std::string_view text);

// Rebuilds the menu bar of every window from the menu it shows.
void refresh_menu_bars(const std::shared_ptr<AppShared>& app);

// Pops `menu` up at the pointer over `window`.
void popup_menu(const std::shared_ptr<AppShared>& app, WindowShared& window, ResourceId menu);

} // namespace framework::detail
