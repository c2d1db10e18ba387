#include "framework/detail/ipc/body_reader.h"

#include "framework/detail/ipc/ipc_scheme.h"
#include "framework/detail/json/document.h"

#include <algorithm>
#include <cstring>

namespace framework::detail {

namespace {

// Reads a call's body into one buffer in large blocks. The engine hands the body over as a
// pollable stream that has it all in memory, so it is normally read through at once, without a
// turn of the main loop; a stream that would block is waited for without blocking the loop.
struct BodyReader {
    static constexpr std::size_t first_block = 64 * 1024;

    IncomingCall incoming;
    platform::GObjectPtr<GInputStream> stream;
    BodyText text;
    BodyRead done;

    // Room for at least one more block, and the parser's padding after whatever it gets.
    void make_room()
    {
        std::size_t wanted = text.size + std::max(first_block, text.size) + json_text_padding;
        if (text.capacity - text.size >= first_block + json_text_padding)
            return;
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
        if (text.size)
            std::memcpy(grown.get(), text.data.get(), text.size);
        text.data = std::move(grown);
        text.capacity = wanted;
    }

    std::size_t room() const { return text.capacity - text.size - json_text_padding; }

    void fail()
    {
        finish_ipc_request(incoming.request.get(), incoming.origin.empty() ? "*" : incoming.origin,
            std::unexpected(std::string("the call's body could not be read")));
    }

    // Main thread. Reads what the stream has; true when the reader is done with (routed or failed).
    static bool read_on(std::unique_ptr<BodyReader>& reader)
    {
        auto* pollable = G_POLLABLE_INPUT_STREAM(reader->stream.get());
        while (true) {
            reader->make_room();
            GError* raw_error = nullptr;
            gssize got = g_pollable_input_stream_read_nonblocking(
                pollable, reader->text.data.get() + reader->text.size, reader->room(), nullptr, &raw_error);
            platform::GErrorPtr error(raw_error);
            if (got > 0) {
                reader->text.size += static_cast<std::size_t>(got);
                continue;
            }
            if (got == 0) {
                g_input_stream_close(reader->stream.get(), nullptr, nullptr);
                reader->done(std::move(reader->incoming), std::move(reader->text));
                return true;
            }
            if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
                platform::GOwned<GSource, g_source_unref> source(
                    g_pollable_input_stream_create_source(pollable, nullptr));
                // Each wait is a source of its own, which hands the reader on to the next.
                GPollableSourceFunc ready = [](GObject*, gpointer data) -> gboolean {
                    std::unique_ptr<BodyReader> reader(static_cast<BodyReader*>(data));
                    if (!read_on(reader))
                        reader.release();
                    return G_SOURCE_REMOVE;
                };
                g_source_set_callback(source.get(), G_SOURCE_FUNC(ready), reader.get(), nullptr);
                g_source_attach(source.get(), g_main_context_get_thread_default());
                return false;
            }
            reader->fail();
            return true;
        }
    }

    // For a stream that cannot be polled: one asynchronous read per block.
    static void read_async(std::unique_ptr<BodyReader> reader)
    {
        reader->make_room();
        BodyReader* raw = reader.release();
        g_input_stream_read_async(
            raw->stream.get(), raw->text.data.get() + raw->text.size, raw->room(), G_PRIORITY_DEFAULT,
            nullptr,
            [](GObject*, GAsyncResult* result, gpointer data) {
                std::unique_ptr<BodyReader> reader(static_cast<BodyReader*>(data));
                GError* raw_error = nullptr;
                gssize got = g_input_stream_read_finish(reader->stream.get(), result, &raw_error);
                platform::GErrorPtr error(raw_error);
                if (got < 0) {
                    reader->fail();
                } else if (got == 0) {
                    reader->done(std::move(reader->incoming), std::move(reader->text));
                } else {
                    reader->text.size += static_cast<std::size_t>(got);
                    read_async(std::move(reader));
                }
            },
            raw);
    }
};

} // namespace

void read_body(IncomingCall incoming, platform::GObjectPtr<GInputStream> body, BodyRead done)
{
    GInputStream* stream = body.get();
    auto reader = std::make_unique<BodyReader>(BodyReader { std::move(incoming), std::move(body), {}, done });
    if (G_IS_POLLABLE_INPUT_STREAM(stream)
        && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream))) {
        if (!BodyReader::read_on(reader))
            reader.release();
    } else {
        BodyReader::read_async(std::move(reader));
    }
}

} // namespace framework::detail
