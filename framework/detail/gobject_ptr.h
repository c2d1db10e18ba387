#pragma once

// Owning pointers for GLib objects and strings, so that no early return leaks a reference.

#include <glib-object.h>
#include <memory>

namespace framework::detail {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a *_new result, a transfer-full return).
template <class T> GObjectPtr<T> adopt(T* object)
{
    return GObjectPtr<T>(object);
}

// Adds a reference of our own to a borrowed object.
template <class T> GObjectPtr<T> retain(T* object)
{
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const
    {
        if (error)
            g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const
    {
        if (bytes)
            g_bytes_unref(bytes);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

} // namespace framework::detail
