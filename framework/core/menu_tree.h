#pragma once

// The shape of the menu trees that pages build: how deep they nest, how many items a shown menu
// is built into, and which menus hold an item. A submenu may stand in several places, and each
// place is built as items of its own; every walk here looks at a submenu once however many places
// it stands in, so its cost follows the records a page made, not the places they make up. The
// checks run before a change is made, so every held tree keeps within the bounds below, which in
// turn bound the depth of every walk and build of a menu. Main thread.

#include "framework/core/menu.h"
#include "framework/detail/resource_table.h"

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace framework::detail {

// Every menu and submenu on the way down counts one level. Real menus are a few levels deep.
inline constexpr std::size_t max_menu_levels = 64;
// The items a menu bar or a popup builds, a submenu that stands in several places counted in
// each. A GTK menu item is a few widgets, and a menu bar is built again whenever its menu
// changes: the bound is many times what a real menu bar holds, and a bar that reaches it is
// still built in well under a second.
inline constexpr std::size_t max_shown_menu_items = 10000;

// Each item of `menu` notes that the menu held as `rid` holds it, once for each place.
void note_holder_of_items(const ResourceTable& resources, ResourceId rid, const MenuNode& menu);
// `item` was taken out of one place in the menu held as `holder`.
void forget_holder(MenuNode& item, ResourceId holder);

// Whether a menu made with the items it holds nests too deep.
std::expected<void, std::string> check_new_menu(const ResourceTable& resources, const MenuNode& menu);

// Whether `items` may go into `into`: none may be `into` or hold it, however far down; no tree
// that holds `into` may nest too deep with them; and no menu of `shown` may build too many items.
std::expected<void, std::string> check_placing(const ResourceTable& resources, MenuNode& into,
    std::span<const std::shared_ptr<MenuNode>> items, std::span<const std::shared_ptr<MenuNode>> shown);

// Whether `menu` builds few enough items to be shown.
std::expected<void, std::string> check_showing(const ResourceTable& resources, const MenuNode& menu);

} // namespace framework::detail
