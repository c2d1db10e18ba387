#pragma once

// Objects that pages hold by number (images, for instance): each gets the next id when it is
// added and lives until a page closes it or the application ends. Any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace framework::detail {

using ResourceId = std::uint64_t;

class ResourceTable {
public:
    template <class T> ResourceId add(T value)
    {
        std::lock_guard lock(m_mutex);
        auto id = m_next++;
        m_held.emplace(id, Held { typeid(T), std::make_shared<T>(std::move(value)) });
        return id;
    }

    // Null when `id` is not held or holds another kind of object.
    template <class T> std::shared_ptr<const T> get(ResourceId id) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_held.find(id);
        if (found == m_held.end() || found->second.type != typeid(T))
            return nullptr;
        return std::static_pointer_cast<const T>(found->second.value);
    }

    // False when `id` was not held.
    bool close(ResourceId id)
    {
        std::lock_guard lock(m_mutex);
        return m_held.erase(id) > 0;
    }

private:
    struct Held {
        std::type_index type;
        std::shared_ptr<const void> value;
    };
    mutable std::mutex m_mutex;
    ResourceId m_next = 1;
    std::map<ResourceId, Held> m_held;
};

} // namespace framework::detail
