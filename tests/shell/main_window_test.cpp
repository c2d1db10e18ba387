#include "src/shell/main_window.h"
#include "src/signin/signin_wall_script.h"
#include "src/windows/bridge_and_guard_script.h"

#include <gtest/gtest.h>

namespace {

using Kind = framework::WindowLocation::Kind;

// The same rule decides the first location and whether the offline page is attached.
TEST(MainWindow, OnlyTheLowerCaseBytesHttpMakeAWebAddress)
{
    struct {
        std::string_view address;
        bool web;
    } cases[] = {
        { "https://kavel.ir/app/worldloom", true },
        { "http://kavel.ir/", true },
        { "http", true },
        { "httpx:whatever", true },
        { "HTTPS://kavel.ir/", false },
        { "Http://kavel.ir/", false },
        { " https://kavel.ir/", false },
        { "htt", false },
        { "", false },
        { "index.html", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address));
        EXPECT_EQ(shell::is_web_address(c.address), c.web);
    }
}

TEST(MainWindow, FirstLocationOfAStartAddress)
{
    struct {
        std::string start_address;
        std::optional<framework::WindowLocation> expected; // nullopt: the address does not parse
    } cases[] = {
        { "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17",
            framework::WindowLocation::external("https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17") },
        // Opened in the parser's form; the page globals keep the text as it was given.
        { "https://Kavel.IR:443/app/x", framework::WindowLocation::external("https://kavel.ir/app/x") },
        { "http://kavel.ir/", framework::WindowLocation::external("http://kavel.ir/") },
        // Only the exact lower-case bytes "http" mean an external address.
        { "HTTPS://kavel.ir/", framework::WindowLocation::app("index.html") },
        { "", framework::WindowLocation::app("index.html") },
        { "htt", framework::WindowLocation::app("index.html") },
        { " https://kavel.ir/", framework::WindowLocation::app("index.html") },
        { "index.html", framework::WindowLocation::app("index.html") },
        { "http", std::nullopt },
        { "https://", std::nullopt },
        { "https://kavel.ir:99999/", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start_address);
        auto location = shell::first_location(c.start_address);
        if (!c.expected) {
            ASSERT_FALSE(location);
            EXPECT_FALSE(location.error().empty());
            continue;
        }
        ASSERT_TRUE(location) << location.error();
        EXPECT_EQ(location->kind, c.expected->kind);
        EXPECT_EQ(location->address, c.expected->address);
    }
}

TEST(MainWindow, OptionsAreHiddenMaximizedWithSizeAndMinimum)
{
    auto options = shell::main_window_options(framework::WindowLocation::external("https://kavel.ir/"),
        { .title = "Worldloom", .panel_address = "https://kavel.ir/p", .boot_language = "fa" });
    EXPECT_EQ(options.label, "main");
    EXPECT_EQ(options.location.kind, Kind::External);
    EXPECT_EQ(options.location.address, "https://kavel.ir/");
    EXPECT_EQ(options.title, "Worldloom");
    EXPECT_EQ(options.inner_size, (framework::Size { 1280, 800 }));
    ASSERT_TRUE(options.min_inner_size);
    EXPECT_EQ(*options.min_inner_size, (framework::Size { 480, 360 }));
    EXPECT_TRUE(options.maximized);
    EXPECT_FALSE(options.visible);
}

TEST(MainWindow, StartScriptsCarryTheValuesAsLiteralsBeforeTheScriptTexts)
{
    struct {
        std::string title, panel_address, boot_language;
        std::string first_head, second_head;
    } cases[] = {
        { "Worldloom", "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17", "fa",
            "window.__KV_PANEL_URL=\"https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17\";\n"
            "window.__KV_BOOT_LANG=\"fa\";\n",
            "window.__KV_GATE_TITLE=\"Worldloom\";\n" },
        { "", "", "", "window.__KV_PANEL_URL=\"\";\nwindow.__KV_BOOT_LANG=\"\";\n",
            "window.__KV_GATE_TITLE=\"\";\n" },
        // Nothing in a value can end the literal or the line it stands on.
        { "a\"b\\c\nd\xe2\x80\xa8"
          "e",
            "https://kavel.ir/\"};alert(1);//", "en",
            "window.__KV_PANEL_URL=\"https://kavel.ir/\\\"};alert(1);//\";\nwindow.__KV_BOOT_LANG=\"en\";\n",
            "window.__KV_GATE_TITLE=\"a\\\"b\\\\c\\nd\\u{2028}e\";\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto options = shell::main_window_options(framework::WindowLocation::app("index.html"),
            { .title = c.title, .panel_address = c.panel_address, .boot_language = c.boot_language });
        ASSERT_EQ(options.start_scripts.size(), 2u);
        EXPECT_EQ(options.start_scripts[0], c.first_head + std::string(shell::bridge_and_guard_script()));
        EXPECT_EQ(options.start_scripts[1], c.second_head + std::string(shell::signin_wall_script()));
    }
}

} // namespace
