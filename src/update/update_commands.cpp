#include "src/update/update_commands.h"

#include "framework/command_args.h"
#include "platform/process/detached_thread.h"
#include "src/update/installer_download.h"
#include "src/update/installer_start.h"

#include <memory>

namespace shell {

namespace {

// The setup step registers the slot before any window exists, so a call always finds it.
std::shared_ptr<DownloadSlot> download_slot(framework::CommandCall& call)
{
    auto slot = call.app.state<DownloadSlot>();
    if (!slot)
        call.reply.reject("the download slot is not registered");
    return slot;
}

} // namespace

void kavel_update_begin(framework::CommandCall& call)
{
    auto slot = download_slot(call);
    if (!slot)
        return;
    auto filename = framework::read_string(call, "filename");
    if (!filename) {
        call.reply.reject(std::move(filename.error()));
        return;
    }
    auto total = framework::read_optional_u64(call, "total");
    if (!total) {
        call.reply.reject(std::move(total.error()));
        return;
    }
    auto path = begin_download(*slot, download_folder(), *filename, total->value_or(0));
    if (!path) {
        call.reply.reject(std::move(path.error()));
        return;
    }
    call.reply.resolve(path_text(*path));
}

void kavel_update_chunk(framework::CommandCall& call)
{
    auto slot = download_slot(call);
    if (!slot)
        return;
    // A chunk is large and only read once, so it is decoded where the body holds it.
    auto data = framework::read_string_view(call, "data");
    if (!data) {
        call.reply.reject(std::move(data.error()));
        return;
    }
    auto progress = append_chunk(*slot, *data);
    if (!progress) {
        call.reply.reject(std::move(progress.error()));
        return;
    }
    emit_update_progress(call.app, *progress);
    call.reply.resolve(progress->received);
}

void kavel_update_install(framework::CommandCall& call)
{
    auto slot = download_slot(call);
    if (!slot)
        return;
    auto path = finished_download(*slot);
    if (!path) {
        call.reply.reject(std::move(path.error()));
        return;
    }
    if (auto started = start_installer(*path); !started) {
        call.reply.reject("Failed to start installer: " + started.error());
        return;
    }
    platform::spawn_detached_thread([app = call.app] { exit_after_installer_start(app); });
    call.reply.resolve(path_text(*path));
}

} // namespace shell
