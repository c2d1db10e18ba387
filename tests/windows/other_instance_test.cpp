// kavel_open_app_window: another instance of the program started on an address of the panel
// host, seen through its command line and its own first page, then ended by the test.

#include "platform/glib/owned.h"
#include "tests/windows/windows_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

using OtherInstance = WindowsFixture;

// Empty when it cannot be read: a process that ends while its entry is read fails the read
// ("No such process"), where a stream would throw.
std::string read_file(const std::filesystem::path& path)
{
    gchar* bytes = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &bytes, &length, nullptr))
        return {};
    platform::GCharPtr owned(bytes);
    return std::string(bytes, length);
}

// The processes whose parent is `parent` and whose executable is `program`.
std::vector<int> children_running(int parent, const std::filesystem::path& program)
{
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so read after its last ')'.
        std::string stat = read_file(entry.path() / "stat");
        auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid != parent || state == "Z")
            continue;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) == program)
            found.push_back(std::stoi(name));
    }
    return found;
}

std::vector<std::string> command_line_of(int pid)
{
    std::string text = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < text.size();) {
        auto end = text.find('\0', at);
        arguments.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

// Ends the instances the shell started, however the test ends.
struct EndInstances {
    std::vector<int> pids;
    ~EndInstances()
    {
        for (int pid : pids)
            kill(pid, SIGKILL);
    }
};

TEST_F(OtherInstance, StartsTheProgramWithTheAddressAsItsOneArgument)
{
    const std::string port = world.port_text();
    // Capitals in scheme and host, and characters a shell would act on: the instance gets the
    // parser's form, as one argument.
    const std::string given = "HTTPS://KAVEL.LocalHost:" + port + "/app/second?x=$(id);y=`id`&z=a b'c";
    const std::string expected = "https://kavel.localhost:" + port + "/app/second?x=$(id);y=`id`&z=a%20b%27c";
    nlohmann::json calls = nlohmann::json::array({
        call("foreign", "kavel_open_app_window",
            { { "url", world.origin(E2eWorld::lookalike_prefix_host) + "/app/x" } }),
        call("http", "kavel_open_app_window",
            { { "url", "http://" + std::string(E2eWorld::panel_host) + ":" + port + "/app/x" } }),
        // The instance's own start-up would refuse these and open the built-in panel instead.
        call("other_port", "kavel_open_app_window",
            { { "url", "https://" + std::string(E2eWorld::panel_host) + ":9/app/other-port" } }),
        call("user_info", "kavel_open_app_window",
            { { "url",
                "https://reader:secret@" + std::string(E2eWorld::panel_host) + ":" + port
                    + "/app/user-info" } }),
        call("bad", "kavel_open_app_window", { { "url", "not an address" } }),
        call("relative", "kavel_open_app_window", { { "url", "/app/x" } }),
        call("not_text", "kavel_open_app_window", { { "url", 5 } }),
        call("started", "kavel_open_app_window", { { "url", given } }),
    });
    auto shell = launch({ probe("main", calls) });
    ASSERT_TRUE(shell);
    EXPECT_EQ(outcome(*shell, "foreign"), "foreign host refused");
    EXPECT_EQ(outcome(*shell, "http"), "foreign host refused");
    EXPECT_EQ(outcome(*shell, "other_port"), "foreign host refused");
    EXPECT_EQ(outcome(*shell, "user_info"), "foreign host refused");
    EXPECT_EQ(outcome(*shell, "bad"), "bad address");
    EXPECT_EQ(outcome(*shell, "relative"), "bad address");
    EXPECT_EQ(outcome(*shell, "not_text"),
        "invalid args `url` for command `kavel_open_app_window`: invalid type: integer `5`, expected a "
        "string");
    EXPECT_EQ(outcome(*shell, "started"), nullptr);

    const auto program = std::filesystem::canonical(test_support::build_folder() + "/kavel-worldloom-test");
    EndInstances instances;
    auto until = std::chrono::steady_clock::now() + 20s;
    while (instances.pids.empty() && std::chrono::steady_clock::now() < until) {
        instances.pids = children_running(shell->pid(), program);
        if (instances.pids.empty())
            std::this_thread::sleep_for(25ms);
    }
    // Exactly one instance for the one address that passed.
    ASSERT_EQ(instances.pids.size(), 1u);
    EXPECT_EQ(command_line_of(instances.pids[0]), (std::vector<std::string> { program.string(), expected }));

    // The instance runs its own start-up and takes the address as its panel address.
    auto second = world.wait_for_report([&](const nlohmann::json& r) {
        return r.value("kind", "") == "globals" && r.value("page", "") == "second";
    });
    ASSERT_TRUE(second) << requests_seen();
    EXPECT_EQ((*second)["href"], expected);
    EXPECT_EQ((*second)["panel_url"], expected);
}

} // namespace
