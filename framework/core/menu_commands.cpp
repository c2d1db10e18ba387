/*
 * Carries out the "menu" commands by finding menu records in the resource table and reading or
 * changing them in place. A table pairs command names with functions, and for most of them a
 * wrapper first turns the "rid" argument into a record, refusing a plain item where a menu is
 * needed. Commands that put items into a menu run the tree checks before they touch its list, so a
 * refused call leaves the tree as it was. A menu's list of items and the holders noted in those
 * items must change together. Once an existing record, or the choice of shown menu, has changed,
 * the menu bars are rebuilt.
 */
#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "framework/core/menu.h"
#include "framework/core/menu_tree.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/call_errors.h"
#include "framework/detail/concat.h"
#include "platform/expected/try.h"

#include <algorithm>
#include <unordered_set>

// Menus and items are named by their resource id ("rid"); lists of items are arrays of
// [rid, kind] pairs, and items are answered as [rid, id, kind].

namespace framework::detail {

namespace {

using nlohmann::json;

// A record with the rid it was found under. The record does not store its own rid, yet answers and
// holder notes need it. The shared pointer keeps the record alive while a command works on it.
struct Held {
    ResourceId rid;
    std::shared_ptr<MenuNode> node;
};

// Fails for a rid that names no menu record. A menu's list can still contain such a rid, so the
// walks below skip it rather than fail.
std::expected<Held, std::string> held(const CommandCall& call, ResourceId rid)
{
    auto handle = call.app.shared()->resources.get<MenuHandle>(rid);
    if (!handle)
        return std::unexpected(invalid_resource(rid));
    return Held { rid, handle->node };
}

std::expected<Held, std::string> held_arg(const CommandCall& call)
{
    auto rid = TRY(read_u64(call, "rid"));
    return held(call, rid);
}

// A failed lookup passes through unchanged; the kind is tested only on a record that was found.
std::expected<Held, std::string> held_menu(const CommandCall& call)
{
    auto menu = held_arg(call);
    if (menu && !is_container(*menu->node))
        return std::unexpected(concat("resource id ", std::to_string(menu->rid), " is not a menu"));
    return menu;
}

json item_json(const Held& item)
{
    return json::array({ item.rid, item.node->id, item.node->kind });
}

// Null when the body is not a JSON object, or when the key is absent or holds null, so callers
// treat a null value as not given. The pointer leads into the call's own body and must not outlive
// it.
const json* body_value(const CommandCall& call, std::string_view key)
{
    const auto* body = call.body.json();
    if (!body || !body->is_object())
        return nullptr;
    auto found = body->find(key);
    return found == body->end() || found->is_null() ? nullptr : &*found;
}

// An item given as [rid, kind] or as a bare rid.
std::expected<Held, std::string> item_of(const CommandCall& call, const json& given)
{
    // Just the rid counts: the kind sent beside it is not compared with the record, whose own kind
    // is what answers report. So [7, "Check"] and 7 name the same item.
    const json& rid = given.is_array() && !given.empty() ? given[0] : given;
    if (!rid.is_number_unsigned())
        return std::unexpected(invalid_args(call.name, "items", "expected [rid, kind]"));
    return held(call, rid.get<ResourceId>());
}

// A value that is not an array is wrapped as a list of one, so 7 reads like [7]. The first bad
// entry fails the whole call, before the caller has changed anything.
std::expected<std::vector<Held>, std::string> items_arg(const CommandCall& call, std::string_view key)
{
    std::vector<Held> items;
    const json* given = body_value(call, key);
    if (!given)
        return std::unexpected(invalid_args(call.name, key, missing_required_key(call.name, key)));
    for (const auto& entry : given->is_array() ? *given : json::array({ *given })) {
        auto item = TRY(item_of(call, entry));
        items.push_back(item);
    }
    return items;
}

// Must come after the record has its new value: the bars are built from the records, so an earlier
// call would build them from the old state.
void changed(CommandCall& call)
{
    refresh_menu_bars(call.app.shared());
}

// Holds `node`, named by its resource id unless it has an id of its own.
Held keep_node(ResourceTable& resources, MenuNode node)
{
    // The record enters the table before its id is settled, because the fallback id is the rid
    // that the table gives out: a node stored as 12 without an id gets the id "12". The handle and
    // `shared` point to one record, so the later write is seen through both.
    auto shared = std::make_shared<MenuNode>(std::move(node));
    auto rid = resources.add(MenuHandle { shared });
    if (shared->id.empty())
        shared->id = std::to_string(rid);
    note_holder_of_items(resources, rid, *shared);
    return { rid, shared };
}

// The depth check comes first, so a menu that nests too deep is neither stored nor noted as a
// holder in its items. The number of items it would build is not tested here, as a new menu is not
// shown yet; that test comes when it is shown or placed in a shown menu.
CommandResult add_node(CommandCall& call, MenuNode node)
{
    auto& resources = call.app.shared()->resources;
    TRY(check_new_menu(resources, node));
    auto kept = keep_node(resources, std::move(node));
    return json::array({ kept.rid, kept.node->id });
}

CommandResult make_new(CommandCall& call)
{
    auto kind = TRY(read_string(call, "kind"));
    static constexpr std::string_view kinds[]
        = { "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined" };
    // The match is exact, case included, so "menu" is refused.
    if (std::ranges::find(kinds, kind) == std::end(kinds))
        return std::unexpected(concat("unknown menu item kind: ", kind));
    MenuNode node;
    node.kind = kind;
    const json* options = body_value(call, "options");
    if (options && options->is_object()) {
        node.id = options->value("id", "");
        node.text = options->value("text", "");
        node.enabled = options->value("enabled", true);
        node.checked = options->value("checked", false);
        if (auto a = options->find("accelerator"); a != options->end() && a->is_string())
            node.accelerator = a->get<std::string>();
        if (auto p = options->find("item"); p != options->end()) {
            // A standard item is named by a string, or by an object keyed with its name.
            node.predefined = p->is_string()    ? p->get<std::string>()
                : p->is_object() && !p->empty() ? p->begin().key()
                                                : "";
            // A standard item sent without a text takes its own name as the label, so {"item":
            // "Copy"} reads "Copy".
            if (node.text.empty())
                node.text = node.predefined;
        }
        if (auto icon = options->find("icon"); icon != options->end() && icon->is_number_unsigned()) {
            auto image = call.app.shared()->resources.get<RgbaImage>(icon->get<ResourceId>());
            if (!image)
                return std::unexpected(invalid_resource(icon->get<ResourceId>()));
            // The record holds the image itself rather than its rid, so building a menu later
            // needs no lookup of the image resource.
            node.icon = *image;
        }
        if (auto items = options->find("items"); items != options->end() && items->is_array()) {
            // The items must already exist as resources. A rid given twice is kept twice and
            // stands in two places.
            for (const auto& entry : *items) {
                auto item = TRY(item_of(call, entry));
                node.items.push_back(item.rid);
            }
        }
    }
    return add_node(call, std::move(node));
}

// The menu a desktop program starts with: the editing commands act on the page in focus.
CommandResult create_default(CommandCall& call)
{
    // The tree is built from the leaves up: a submenu's arguments are evaluated before its body
    // runs, so its items already have rids when it notes itself as their holder. The menu is
    // stored and answered like one from make_new, and is not shown until another command does so.
    auto& resources = call.app.shared()->resources;
    // Leaves and submenus are stored without a check of their own; add_node measures the whole
    // tree when the top menu goes in.
    auto keep = [&](MenuNode node) { return keep_node(resources, std::move(node)).rid; };
    auto standard = [&](std::string predefined, std::string text, std::optional<std::string> accelerator) {
        MenuNode node;
        node.kind = "Predefined";
        node.text = std::move(text);
        node.accelerator = std::move(accelerator);
        node.predefined = std::move(predefined);
        return keep(std::move(node));
    };
    auto submenu = [&](std::string text, std::vector<ResourceId> items) {
        MenuNode node;
        node.kind = "Submenu";
        node.text = std::move(text);
        node.items = std::move(items);
        return keep(std::move(node));
    };
    MenuNode menu;
    menu.kind = "Menu";
    menu.items = {
        submenu("_File", { standard("CloseWindow", "Close Window", "CmdOrCtrl+W") }),
        submenu("_Edit",
            { standard("Undo", "Undo", "CmdOrCtrl+Z"), standard("Redo", "Redo", "CmdOrCtrl+Shift+Z"),
                standard("Separator", "", std::nullopt), standard("Cut", "Cut", "CmdOrCtrl+X"),
                standard("Copy", "Copy", "CmdOrCtrl+C"), standard("Paste", "Paste", "CmdOrCtrl+V"),
                standard("SelectAll", "Select All", "CmdOrCtrl+A") }),
    };
    return add_node(call, std::move(menu));
}

// Depth first, the item with `id` inside `menu`. A submenu that stands in several places is
// searched in the first only: what it did not hold there, it holds nowhere. The recursion is as
// deep as the tree, which the checks of core_menu_tree.h bound.
std::optional<Held> find_item(const CommandCall& call, const MenuNode& menu, std::string_view id,
    std::unordered_set<const MenuNode*>& searched)
{
    if (!searched.insert(&menu).second)
        return std::nullopt;
    for (auto rid : menu.items) {
        auto item = held(call, rid);
        if (!item)
            continue;
        // An item is compared before its own items are searched. Where an id repeats, a submenu
        // therefore wins over what it holds, and what it holds wins over the items that follow it.
        if (item->node->id == id)
            return *item;
        if (is_container(*item->node)) {
            if (auto found = find_item(call, *item->node, id, searched))
                return found;
        }
    }
    return std::nullopt;
}

// The search covers what the menu holds, not the menu itself. Finding nothing is answered with
// null, not with an error.
CommandResult get(CommandCall& call, const Held& menu)
{
    auto id = TRY(read_string(call, "id"));
    std::unordered_set<const MenuNode*> searched;
    auto found = find_item(call, *menu.node, id, searched);
    return found ? item_json(*found) : json(nullptr);
}

// Lists the direct items in menu order, without those inside submenus, and leaves out any whose
// record is gone.
CommandResult items(CommandCall& call, const Held& menu)
{
    json listed = json::array();
    for (auto rid : menu.node->items) {
        if (auto item = held(call, rid))
            listed.push_back(item_json(*item));
    }
    return listed;
}

// The menus that menu bars are built from: the application's, and each window's own.
std::vector<std::shared_ptr<MenuNode>> shown_menus(const AppShared& app)
{
    // The rids are copied under the lock and looked up after it is released, so the lock is held
    // briefly. A menu shown in several bars appears once for each, which merely repeats its check.
    // Popups are not covered here; they are measured when they open.
    std::vector<std::optional<ResourceId>> shown { app.app_menu };
    {
        std::lock_guard lock(app.windows_mutex);
        for (const auto& window : app.windows)
            shown.push_back(window->menu);
    }
    std::vector<std::shared_ptr<MenuNode>> menus;
    for (auto rid : shown) {
        if (auto handle = rid ? app.resources.get<MenuHandle>(*rid) : nullptr)
            menus.push_back(handle->node);
    }
    return menus;
}

enum class Place { End, Start, At };

// Three commands share this body and differ in where the first item goes. Reading the arguments
// and checking the tree can both fail, so they come before the first insertion, and the bars are
// rebuilt once at the end rather than for each item.
template <Place Where> CommandResult add_items(CommandCall& call, const Held& menu)
{
    auto given = TRY(items_arg(call, "items"));
    auto& list = menu.node->items;
    std::size_t at = Where == Place::Start ? 0 : list.size();
    if constexpr (Where == Place::At) {
        auto position = TRY(read_u64(call, "position"));
        // A position past the end means the end: 99 in a menu of three items becomes 3.
        at = std::min<std::size_t>(position, list.size());
    }
    std::vector<std::shared_ptr<MenuNode>> nodes;
    for (const auto& item : given)
        nodes.push_back(item.node);
    auto& app = *call.app.shared();
    TRY(check_placing(app.resources, *menu.node, nodes, shown_menus(app)));
    for (const auto& item : given) {
        // Moving `at` along keeps the given order: [a, b] put at 1 into [x, y] gives [x, a, b, y].
        // Each insertion notes the holder once more, so an item given twice has two notes,
        // matching its two places.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at++), item.rid);
        item.node->holders.push_back(menu.rid);
    }
    changed(call);
    return nullptr;
}

CommandResult remove(CommandCall& call, const Held& menu)
{
    const json* given = body_value(call, "item");
    if (!given)
        return std::unexpected(invalid_args(call.name, "item", missing_required_key(call.name, "item")));
    auto item = TRY(item_of(call, *given));
    auto& list = menu.node->items;
    auto found = std::ranges::find(list, item.rid);
    if (found == list.end())
        return std::unexpected(concat("resource id ", std::to_string(item.rid), " is not in the menu"));
    // Takes out the first place only. If the item stands in this menu again, that place stays, and
    // so does its holder note, because forget_holder also drops just one.
    list.erase(found);
    forget_holder(*item.node, menu.rid);
    changed(call);
    return nullptr;
}

CommandResult remove_at(CommandCall& call, const Held& menu)
{
    auto position = TRY(read_u64(call, "position"));
    auto& list = menu.node->items;
    // A position past the end changes nothing, so it is answered with null and no bar is rebuilt.
    if (position >= list.size())
        return nullptr;
    auto rid = list[position];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    // The entry leaves the list even when its record is gone. There is then no holder note to
    // drop, and the answer is null.
    auto item = held(call, rid);
    if (item)
        forget_holder(*item->node, menu.rid);
    changed(call);
    return item ? item_json(*item) : json(nullptr);
}

CommandResult text(CommandCall&, const Held& item)
{
    return item.node->text;
}

CommandResult set_text(CommandCall& call, const Held& item)
{
    auto text = TRY(read_string(call, "text"));
    item.node->text = text;
    changed(call);
    return nullptr;
}

template <bool MenuNode::*Flag> CommandResult read_flag(CommandCall&, const Held& item)
{
    return (*item.node).*Flag;
}

// The member pointer is a template argument, so one body serves both flags. The value is read
// first, and a failed read leaves the flag as it was.
template <bool MenuNode::*Flag>
CommandResult set_flag(CommandCall& call, const Held& item, std::string_view key)
{
    auto value = TRY(read_bool(call, key));
    (*item.node).*Flag = value;
    changed(call);
    return nullptr;
}

CommandResult set_checked(CommandCall& call, const Held& item)
{
    return set_flag<&MenuNode::checked>(call, item, "checked");
}

CommandResult set_enabled(CommandCall& call, const Held& item)
{
    return set_flag<&MenuNode::enabled>(call, item, "enabled");
}

// A call without an icon takes away the one the item had.
CommandResult set_icon(CommandCall& call, const Held& item)
{
    auto icon = TRY(read_optional_u64(call, "icon"));
    item.node->icon.reset();
    if (icon) {
        auto image = call.app.shared()->resources.get<RgbaImage>(*icon);
        if (!image)
            return std::unexpected(invalid_resource(*icon));
        item.node->icon = *image;
    }
    changed(call);
    return nullptr;
}

CommandResult set_accelerator(CommandCall& call, const Held& item)
{
    auto accelerator = TRY(read_optional_string(call, "accelerator"));
    // Parsing serves only as a check here: the record keeps the text as it was written, and the
    // parsed key is dropped. Without an accelerator, the old one is cleared.
    if (accelerator && !parse_accelerator(*accelerator))
        return std::unexpected(concat("invalid accelerator: ", *accelerator));
    item.node->accelerator = accelerator;
    changed(call);
    return nullptr;
}

// Without a label, the window that made the call is meant. A label that matches no window is an
// error and does not fall back to the caller.
std::expected<std::shared_ptr<WindowShared>, std::string> window_arg(const CommandCall& call)
{
    auto label = TRY(read_optional_string(call, "window"));
    if (label) {
        auto window = call.app.window(*label);
        if (!window)
            return std::unexpected(concat("window not found: ", *label));
        return window->shared();
    }
    auto window = TRY(calling_window(call));
    return window.shared();
}

CommandResult popup(CommandCall& call, const Held& menu)
{
    auto window = TRY(window_arg(call));
    // While a menu stands in no menu bar, adding items does not hold it to the limit on shown
    // items, so its size has to be measured before it is built.
    TRY(check_showing(call.app.shared()->resources, *menu.node));
    popup_menu(call.app.shared(), *window, menu.rid);
    return nullptr;
}

// Answers the menu that was replaced, or null when there was none or its record is gone.
json previous_json(const CommandCall& call, std::optional<ResourceId> previous)
{
    auto item = previous ? held(call, *previous) : std::unexpected(std::string());
    return item ? item_json(*item) : json(nullptr);
}

CommandResult set_as_app_menu(CommandCall& call, const Held& menu)
{
    // The check precedes the exchange, so a menu that is too big leaves the old one in place. From
    // here on the menu counts among the shown ones, and add_items holds it to the limit.
    TRY(check_showing(call.app.shared()->resources, *menu.node));
    auto previous = std::exchange(call.app.shared()->app_menu, menu.rid);
    changed(call);
    return previous_json(call, previous);
}

CommandResult set_as_window_menu(CommandCall& call, const Held& menu)
{
    // The window is settled first, so an unknown label is reported before the menu is measured.
    auto window = TRY(window_arg(call));
    TRY(check_showing(call.app.shared()->resources, *menu.node));
    auto previous = std::exchange(window->menu, menu.rid);
    changed(call);
    return previous_json(call, previous);
}

// Desktops here have no help or windows menu of the system's own, so the submenu stays where
// the application put it; the item is still checked.
CommandResult set_as_special_menu(CommandCall&, const Held&)
{
    return nullptr;
}

// Nearly every command acts on one menu or item named by "rid"; the table says which, so each
// body starts from the node it was given.
using HeldBody = CommandResult (*)(CommandCall&, const Held&);

// Each Body makes a function of its own with the plain signature that the command table takes. A
// bad rid, or one that is not a menu, is answered here, and Body does not run.
template <HeldBody Body> CommandResult on_menu(CommandCall& call)
{
    auto menu = TRY(held_menu(call));
    return Body(call, menu);
}

template <HeldBody Body> CommandResult on_item(CommandCall& call)
{
    auto item = TRY(held_arg(call));
    return Body(call, item);
}

// The wrapper decides what a command accepts: on_menu refuses plain items, on_item takes any menu
// record. A body that reads or changes a list of items belongs under on_menu.
constexpr CoreCommand commands[] = {
    { "menu", "new", make_new },
    { "menu", "create_default", create_default },
    { "menu", "get", on_menu<get> },
    { "menu", "items", on_menu<items> },
    { "menu", "append", on_menu<add_items<Place::End>> },
    { "menu", "prepend", on_menu<add_items<Place::Start>> },
    { "menu", "insert", on_menu<add_items<Place::At>> },
    { "menu", "remove", on_menu<remove> },
    { "menu", "remove_at", on_menu<remove_at> },
    { "menu", "text", on_item<text> },
    { "menu", "set_text", on_item<set_text> },
    { "menu", "is_checked", on_item<read_flag<&MenuNode::checked>> },
    { "menu", "set_checked", on_item<set_checked> },
    { "menu", "is_enabled", on_item<read_flag<&MenuNode::enabled>> },
    { "menu", "set_enabled", on_item<set_enabled> },
    { "menu", "set_icon", on_item<set_icon> },
    { "menu", "set_accelerator", on_item<set_accelerator> },
    { "menu", "popup", on_menu<popup> },
    { "menu", "set_as_app_menu", on_menu<set_as_app_menu> },
    { "menu", "set_as_window_menu", on_menu<set_as_window_menu> },
    { "menu", "set_as_help_menu", on_item<set_as_special_menu> },
    { "menu", "set_as_windows_menu", on_item<set_as_special_menu> },
};

} // namespace

// The table has static storage, so the span stays valid for the life of the program.
std::span<const CoreCommand> menu_commands()
{
    return commands;
}

} // namespace framework::detail
