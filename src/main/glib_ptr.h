#pragma once

// Owners of GLib objects, errors, strings and byte buffers, so that no early return leaks one.

#include <gio/gio.h>

#include <memory>

namespace shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GCharsFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharsPtr = std::unique_ptr<gchar, GCharsFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

} // namespace shell
