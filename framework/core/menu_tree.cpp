#include "framework/core/menu_tree.h"

#include "framework/detail/concat.h"

#include <algorithm>
#include <unordered_map>

namespace framework::detail {

namespace {

// Item counts stop one above the bound: a count that reaches it is too many, whatever its size,
// and a submenu held twice at each of 64 levels would otherwise overflow.
using Count = std::size_t;
constexpr Count too_many = max_shown_menu_items + 1;

Count add_capped(Count a, Count b)
{
    return std::min(a + b, too_many);
}

Count times_capped(Count a, Count b)
{
    return a != 0 && b > too_many / a ? too_many : std::min(a * b, too_many);
}

std::shared_ptr<MenuNode> node_of(const ResourceTable& resources, ResourceId rid)
{
    auto handle = resources.get<MenuHandle>(rid);
    return handle ? handle->node : nullptr;
}

std::string too_deep()
{
    return concat("a menu cannot nest more than ", std::to_string(max_menu_levels), " levels deep");
}

std::string too_big()
{
    return concat("a menu cannot show more than ", std::to_string(max_shown_menu_items), " items");
}

// What a node makes below itself: its levels (its own included, for a menu) and the items built
// for what it holds. Each node is summed once. The recursion is as deep as the tree.
class Below {
public:
    struct Summary {
        std::size_t levels = 0;
        Count items = 0;
    };

    explicit Below(const ResourceTable& resources)
        : m_resources(resources)
    {
    }

    Summary of(const MenuNode& node)
    {
        if (!is_container(node))
            return {};
        if (auto seen = m_seen.find(&node); seen != m_seen.end())
            return seen->second;
        Summary summary { 1, 0 };
        for (auto rid : node.items) {
            auto child = node_of(m_resources, rid);
            if (!child)
                continue;
            auto inner = of(*child);
            summary.levels = std::max(summary.levels, inner.levels + 1);
            summary.items = add_capped(summary.items, add_capped(1, inner.items));
        }
        m_seen.emplace(&node, summary);
        return summary;
    }

private:
    const ResourceTable& m_resources;
    std::unordered_map<const MenuNode*, Summary> m_seen;
};

// The menus above a node, the node included, each with the most levels from it down to the node
// (both counted). Each menu is looked at once; the recursion is as deep as the tree.
class Above {
public:
    explicit Above(const ResourceTable& resources)
        : m_resources(resources)
    {
    }

    std::size_t levels_down_to(MenuNode& node)
    {
        if (auto seen = m_seen.find(&node); seen != m_seen.end())
            return seen->second;
        std::size_t most = 1;
        // A holder that was closed holds nothing any more, and is let go here.
        std::vector<std::shared_ptr<MenuNode>> holders;
        std::erase_if(node.holders, [&](ResourceId rid) {
            auto holder = node_of(m_resources, rid);
            if (!holder)
                return true;
            holders.push_back(std::move(holder));
            return false;
        });
        for (const auto& holder : holders)
            most = std::max(most, levels_down_to(*holder) + 1);
        m_seen.emplace(&node, most);
        return most;
    }

    // Whether `node` is one of the menus looked at: the node the walk began at, or above it.
    bool reached(const MenuNode& node) const { return m_seen.contains(&node); }

private:
    const ResourceTable& m_resources;
    std::unordered_map<const MenuNode*, std::size_t> m_seen;
};

// How many places `target` stands in within a node, the node itself counted when it is the
// target. Each node is counted once; the recursion is as deep as the tree.
class Places {
public:
    Places(const ResourceTable& resources, const MenuNode& target)
        : m_resources(resources)
        , m_target(target)
    {
    }

    Count in(const MenuNode& node)
    {
        if (&node == &m_target)
            return 1;
        if (!is_container(node))
            return 0;
        if (auto seen = m_seen.find(&node); seen != m_seen.end())
            return seen->second;
        Count places = 0;
        for (auto rid : node.items) {
            if (auto child = node_of(m_resources, rid))
                places = add_capped(places, in(*child));
        }
        m_seen.emplace(&node, places);
        return places;
    }

private:
    const ResourceTable& m_resources;
    const MenuNode& m_target;
    std::unordered_map<const MenuNode*, Count> m_seen;
};

} // namespace

void note_holder_of_items(const ResourceTable& resources, ResourceId rid, const MenuNode& menu)
{
    for (auto item : menu.items) {
        if (auto node = node_of(resources, item))
            node->holders.push_back(rid);
    }
}

void forget_holder(MenuNode& item, ResourceId holder)
{
    if (auto found = std::ranges::find(item.holders, holder); found != item.holders.end())
        item.holders.erase(found);
}

std::expected<void, std::string> check_new_menu(const ResourceTable& resources, const MenuNode& menu)
{
    if (Below(resources).of(menu).levels > max_menu_levels)
        return std::unexpected(too_deep());
    return {};
}

std::expected<void, std::string> check_placing(const ResourceTable& resources, MenuNode& into,
    std::span<const std::shared_ptr<MenuNode>> items, std::span<const std::shared_ptr<MenuNode>> shown)
{
    Above above(resources);
    std::size_t levels_to_into = above.levels_down_to(into);
    Below below(resources);
    Count added = 0;
    for (const auto& item : items) {
        // A menu that held itself, however far down, would be built and searched without end.
        if (above.reached(*item))
            return std::unexpected(std::string("a menu cannot hold itself"));
        auto summary = below.of(*item);
        if (levels_to_into + summary.levels > max_menu_levels)
            return std::unexpected(too_deep());
        added = add_capped(added, add_capped(1, summary.items));
    }
    Places places(resources, into);
    for (const auto& menu : shown) {
        auto more = times_capped(places.in(*menu), added);
        if (more != 0 && add_capped(below.of(*menu).items, more) > max_shown_menu_items)
            return std::unexpected(too_big());
    }
    return {};
}

std::expected<void, std::string> check_showing(const ResourceTable& resources, const MenuNode& menu)
{
    if (Below(resources).of(menu).items > max_shown_menu_items)
        return std::unexpected(too_big());
    return {};
}

} // namespace framework::detail
