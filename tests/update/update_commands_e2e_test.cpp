// The three update commands from a page of the stand-in in the shell's main window: the download
// file, the progress events the page hears, the installer started with its exact arguments, and
// the shell's end with code 0 after it; then the texts of every refusal.

#include "tests/support/shell_fixture.h"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string progress_event = "kavel://update-progress";

std::string base64(std::string_view bytes)
{
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string value = text;
    g_free(text);
    return value;
}

std::string file_content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

nlohmann::json call(
    const std::string& tag, const std::string& command, nlohmann::json args = nlohmann::json::object())
{
    return { { "tag", tag }, { "cmd", command }, { "args", std::move(args) } };
}

// The shell's cache and temporary folders are the test's own. The download goes to the cache
// folder, whatever another user keeps in the temporary one: here a "kavel-update" of another
// user's stands there (where the run may give a folder away).
class UpdateCommands : public ShellFixture {
protected:
    std::unique_ptr<ShellProcess> launch_page(const nlohmann::json& calls)
    {
        fs::create_directories(temporary / "kavel-update");
        if (geteuid() == 0) {
            EXPECT_EQ(chown((temporary / "kavel-update").c_str(), getuid() + 1, static_cast<gid_t>(-1)), 0);
        }
        return launch({ world.origin() + "/app/probe?listen=" + query_value(progress_event)
                          + "&calls=" + query_value(calls.dump()) },
            { { "TMPDIR", temporary.string() } });
    }

    // A stand-in for a program the installer start runs: it writes the time it started (in
    // nanoseconds since 1970) into `log`.started, its arguments, one a line, into `log`, and
    // something on both of its output streams, which the shell must discard.
    void give_recording_program(const std::string& name, const std::string& log)
    {
        const std::string file = "'" + world.programs().file(log).string();
        world.programs().add(name,
            "date +%s%N > " + file + ".started'\n" + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                + file + ".part'\n" + "mv " + file + ".part' " + file + "'\n"
                + "echo stand-in-output\necho stand-in-error >&2\n");
    }

    // What the started program wrote, once it has written it.
    std::string recorded(const std::string& log)
    {
        for (int round = 0; round < 300 && !fs::exists(world.programs().file(log)); ++round)
            std::this_thread::sleep_for(100ms);
        return world.programs().read(log);
    }

    void expect_value(ShellProcess& shell, const std::string& tag, const nlohmann::json& expected)
    {
        auto outcome = report(shell, "call", tag);
        EXPECT_EQ(outcome.value("ok", false), true) << tag << ": " << outcome.dump();
        EXPECT_EQ(outcome["value"], expected) << tag;
    }

    void expect_error(ShellProcess& shell, const std::string& tag, const std::string& expected)
    {
        auto outcome = report(shell, "call", tag);
        EXPECT_EQ(outcome.value("ok", true), false) << tag << ": " << outcome.dump();
        EXPECT_EQ(outcome.value("error", ""), expected) << tag;
    }

    void expect_exit_zero(ShellProcess& shell)
    {
        auto status = shell.wait_for_exit(30s);
        ASSERT_TRUE(status) << "the shell did not end after the installer start\n" << shell.standard_error();
        EXPECT_TRUE(status->exited) << "signal " << status->signal;
        EXPECT_EQ(status->code, 0);
    }

    fs::path temporary = world.root() / "tmp";
    fs::path downloads = world.root() / "cache" / "kavel-update";
};

TEST_F(UpdateCommands, DownloadWithProgressThenCmdStartsTheInstallerAndTheShellEnds)
{
    give_recording_program("cmd", "cmd.log");
    std::string installer;
    for (int at = 0; at < 1000; ++at)
        installer += static_cast<char>(at * 31 % 256);
    std::string middle = base64(installer.substr(333, 333));
    // Line breaks as some base64 writers put them are skipped.
    middle.insert(100, "\r\n");
    nlohmann::json calls = nlohmann::json::array({
        call("begin", "kavel_update_begin",
            { { "filename", "C:\\Users\\u\\Downloads\\My Setup 1.2.exe" }, { "total", 1000 } }),
        call("chunk1", "kavel_update_chunk", { { "data", base64(installer.substr(0, 333)) } }),
        call("chunk2", "kavel_update_chunk", { { "data", middle } }),
        call("chunk3", "kavel_update_chunk", { { "data", base64(installer.substr(666)) } }),
        call("install", "kavel_update_install"),
    });
    auto shell = launch_page(calls);
    const fs::path path = downloads / "MySetup1.2.exe";

    expect_value(*shell, "begin", path.string());
    expect_value(*shell, "chunk1", 333);
    expect_value(*shell, "chunk2", 666);
    expect_value(*shell, "chunk3", 1000);
    expect_value(*shell, "install", path.string());

    for (auto [received, percent] : { std::pair { 333, 33 }, { 666, 67 }, { 1000, 100 } }) {
        auto event = world.wait_for_report([&](const nlohmann::json& r) {
            return r.value("kind", "") == "event" && r["event"]["payload"].value("received", 0) == received;
        });
        ASSERT_TRUE(event) << "no progress event for " << received;
        EXPECT_EQ((*event)["event"]["event"], progress_event);
        EXPECT_EQ((*event)["event"]["payload"],
            (nlohmann::json { { "received", received }, { "total", 1000 }, { "percent", percent } }));
    }
    // The page gets the members in their order.
    auto reports = world.standin().reports();
    EXPECT_TRUE(std::ranges::any_of(reports, [](const std::string& text) {
        return text.find(R"("payload":{"received":333,"total":1000,"percent":33})") != std::string::npos;
    }));

    EXPECT_EQ(file_content(path), installer);
    EXPECT_EQ(recorded("cmd.log"), "/C\nstart\n\n" + path.string() + "\n/S\n/UPDATE\n/R\n");
    expect_exit_zero(*shell);
    // The shell ends 0.9 seconds after the installer started, and only then.
    auto status = shell->wait_for_exit(0ms);
    auto started = std::chrono::system_clock::time_point(
        std::chrono::nanoseconds(std::stoll("0" + world.programs().read("cmd.log.started"))));
    ASSERT_TRUE(status);
    auto waited = status->ended - started;
    EXPECT_GE(waited, 850ms);
    EXPECT_LE(waited, 1600ms);
    EXPECT_EQ(shell->standard_error().find("stand-in-"), std::string::npos) << shell->standard_error();
}

struct InstallerKind {
    std::string name;
    std::string filename;
    // What the started program records, given the download's path.
    std::function<std::string(const fs::path&)> expected;
};

void PrintTo(const InstallerKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class EachInstallerKind : public UpdateCommands, public testing::WithParamInterface<InstallerKind> { };

TEST_P(EachInstallerKind, StartsAsItsKindNeeds)
{
    const auto& kind = GetParam();
    give_recording_program("cmd", "started.log");
    give_recording_program("xdg-open", "started.log");
    // The AppImage is a small program itself, and records how it was started.
    std::string image = "#!/bin/sh\nprintf 'ran with %s arguments\\n' \"$#\" > '"
        + world.programs().file("started.log").string() + "'\n";
    // No size announced: any whole download goes.
    nlohmann::json calls = nlohmann::json::array({
        call("begin", "kavel_update_begin", { { "filename", kind.filename } }),
        call("chunk", "kavel_update_chunk", { { "data", base64(image) } }),
        call("install", "kavel_update_install"),
    });
    auto shell = launch_page(calls);
    const fs::path path = downloads / kind.filename;
    expect_value(*shell, "begin", path.string());
    expect_value(*shell, "install", path.string());
    EXPECT_EQ(recorded("started.log"), kind.expected(path));
    expect_exit_zero(*shell);
}

INSTANTIATE_TEST_SUITE_P(E2e, EachInstallerKind,
    testing::Values(
        InstallerKind { "msi", "Kavel-Worldloom.MSI",
            [](const fs::path& path) { return "/C\nstart\n\n" + path.string() + "\n/S\n/UPDATE\n/R\n"; } },
        InstallerKind { "appimage", "Kavel-Worldloom-x86_64.AppImage",
            [](const fs::path&) { return std::string("ran with 0 arguments\n"); } },
        InstallerKind { "deb", "kavel-worldloom_1.1_amd64.deb",
            [](const fs::path& path) { return path.string() + "\n"; } }),
    [](const testing::TestParamInfo<InstallerKind>& info) { return info.param.name; });

TEST_F(UpdateCommands, RefusalsHaveTheirTextsAndAFailedStartKeepsTheShellRunning)
{
    // No "cmd" anywhere on the search path.
    const std::string ten = base64("0123456789");
    nlohmann::json calls = nlohmann::json::array({
        call("chunk_first", "kavel_update_chunk", { { "data", ten } }),
        call("install_first", "kavel_update_install"),
        call("no_filename", "kavel_update_begin"),
        call("negative_total", "kavel_update_begin", { { "filename", "kavel.exe" }, { "total", -1 } }),
        call("fraction_total", "kavel_update_begin", { { "filename", "kavel.exe" }, { "total", 1.5 } }),
        call("bad_name", "kavel_update_begin", { { "filename", "dir/" } }),
        call("unsupported", "kavel_update_begin", { { "filename", "installer.tar.gz" } }),
        call("begin_announced", "kavel_update_begin", { { "filename", "../../kavel.exe" }, { "total", 20 } }),
        call("empty", "kavel_update_install"),
        call("url_safe", "kavel_update_chunk", { { "data", "QUJD-_" } }),
        call("no_data", "kavel_update_chunk"),
        call("chunk_short", "kavel_update_chunk", { { "data", ten } }),
        call("mismatch", "kavel_update_install"),
        call("begin_again", "kavel_update_begin", { { "filename", "kavel.exe" } }),
        call("chunk_whole", "kavel_update_chunk", { { "data", ten } }),
        call("no_cmd", "kavel_update_install"),
        call("still_answering", "kavel_app_ready"),
    });
    auto shell = launch_page(calls);
    const std::string path = (downloads / "kavel.exe").string();
    const std::string begin_args = "invalid args `filename` for command `kavel_update_begin`: ";
    const std::string total_args = "invalid args `total` for command `kavel_update_begin`: ";
    expect_error(*shell, "chunk_first", "no download in progress");
    expect_error(*shell, "install_first", "no download in progress");
    expect_error(
        *shell, "no_filename", begin_args + "command kavel_update_begin missing required key filename");
    expect_error(*shell, "negative_total", total_args + "invalid value: integer `-1`, expected u64");
    expect_error(*shell, "fraction_total", total_args + "invalid type: floating point `1.5`, expected u64");
    expect_error(*shell, "bad_name", "bad installer name");
    expect_error(*shell, "unsupported", "unsupported installer kind");
    expect_value(*shell, "begin_announced", path);
    expect_error(*shell, "empty", "incomplete download");
    expect_error(*shell, "url_safe", "bad base64");
    expect_error(*shell, "no_data",
        "invalid args `data` for command `kavel_update_chunk`: "
        "command kavel_update_chunk missing required key data");
    expect_value(*shell, "chunk_short", 10);
    expect_error(*shell, "mismatch", "size mismatch");
    expect_value(*shell, "begin_again", path);
    expect_value(*shell, "chunk_whole", 10);
    expect_error(*shell, "no_cmd",
        "Failed to start installer: Failed to execute child process \xe2\x80\x9c"
        "cmd\xe2\x80\x9d (No such file or directory)");
    expect_value(*shell, "still_answering", nullptr);
    EXPECT_EQ(file_content(path), "0123456789");

    // No exit follows a failed start, well past the 0.9 seconds that a started one would wait.
    EXPECT_FALSE(shell->wait_for_exit(3s)) << shell->standard_error();
}

} // namespace
