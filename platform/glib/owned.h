#pragma once

// Owning pointers for GLib's objects, strings, errors and records (and those of the libraries
// built on GLib), so that no early return leaks one and no file writes its own deleter: each
// pointer frees its object with the function that GLib names for that kind of object.
//
//     platform::GObjectPtr<GdkPixbuf> icon = platform::adopt(gdk_pixbuf_new(...));
//     platform::GOwned<GUri, g_uri_unref> uri(g_uri_parse(...));
//
// Any thread: the pointers are only as thread-safe as the objects they hold.

#include <glib-object.h>
#include <memory>

namespace platform {

// A deleter that hands the pointer to `Free`. A unique_ptr never calls it for a null pointer.
template <auto Free> struct GFreeWith {
    template <class T> void operator()(T* object) const { Free(object); }
};

template <class T, auto Free> using GOwned = std::unique_ptr<T, GFreeWith<Free>>;

template <class T> using GObjectPtr = GOwned<T, g_object_unref>;
using GCharPtr = GOwned<gchar, g_free>;
using GErrorPtr = GOwned<GError, g_error_free>;
using GBytesPtr = GOwned<GBytes, g_bytes_unref>;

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

} // namespace platform
