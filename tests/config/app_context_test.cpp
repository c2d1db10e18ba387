/*
 * Pins down what build_app_context makes of the built-in assets: the configuration, the package
 * information, the page script and the one page it serves. The embedded script and page are
 * compared byte for byte with the files in the source tree, read through one helper, so a source
 * file changed without its embedded copy shows up here. The tests build their own contexts and
 * share no state, so they may run in any order.
 */
#include "config/build_app_context.h"
#include "config/builtin_assets.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace config {
namespace {

using namespace framework::config;

// Binary mode keeps the bytes as they are, which the exact comparisons below need. A file that
// cannot be opened records a failure and yields an empty string, so the calling test goes on to
// its own checks.
std::string project_file(const std::string& path)
{
    std::ifstream in(std::string(KAVEL_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(AppContext, BuiltInConfiguration)
{
    const auto context = build_app_context(builtin_assets());
    const AppConfig expected {
        .product_name = "Kavel-worldloom",
        .version = "1.1.0",
        .identifier = "io.kavel.desktop.worldloom",
        .bundle = {
            .publisher = std::nullopt,
            .icons = {
                "desktop-icons/32x32.png",
                "desktop-icons/128x128.png",
                "desktop-icons/128x128@2x.png",
                "desktop-icons/icon.png",
                "desktop-icons/icon.ico",
            },
        },
        .frontend_folder = "../dist-stub",
        .content_security_policy = std::nullopt,
        .freeze_prototype = false,
        .global_host_api = true,
    };
    EXPECT_EQ(context.config, expected);
    // Each icon the bundle names is one of the project's files.
    for (const auto& icon : context.config.bundle.icons)
        EXPECT_FALSE(project_file(icon).empty()) << icon;
}

TEST(AppContext, PackageInformation)
{
    const auto info = build_app_context(builtin_assets()).package_info;
    EXPECT_EQ(info.name, "Kavel-worldloom");
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(info.version, (SemVer { 1, 1, 0, "", "" }));
    EXPECT_EQ(info.authors, "Kavel");
    EXPECT_EQ(info.description, "Kavel desktop standalone \xe2\x80\x94 worldloom");
    // The size is in bytes: 25 before the dash, 3 for the dash in UTF-8 and 10 after it make 38,
    // while a reader sees 36 characters.
    EXPECT_EQ(info.description.size(), 38u);
    EXPECT_EQ(info.code_name, "kavel_worldloom");
}

TEST(AppContext, TwoRunsAreEqual)
{
    const auto first = build_app_context(builtin_assets());
    const auto second = build_app_context(builtin_assets());
    EXPECT_EQ(first, second);
    // Borrowed, not copied: both runs point at the same static bytes.
    EXPECT_EQ(first.default_window_icon.rgba.data(), second.default_window_icon.rgba.data());
    EXPECT_EQ(first.global_page_scripts.at(0).data(), second.global_page_scripts.at(0).data());
}

TEST(AppContext, GlobalPageScriptIsTheHostApi)
{
    const auto context = build_app_context(builtin_assets());
    // Fatal on a mismatch, since the next line reads element 0.
    ASSERT_EQ(context.global_page_scripts.size(), 1u);
    EXPECT_EQ(context.global_page_scripts[0], project_file("framework/host_api.js"));
}

TEST(AppContext, ServesThePlaceholderPage)
{
    const auto context = build_app_context(builtin_assets());
    EXPECT_TRUE(context.assets.global_csp_hashes.empty());
    EXPECT_TRUE(context.assets.page_csp_hashes.empty());

    const auto page = context.assets.lookup("/index.html");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->size(), 472u);
    EXPECT_EQ(*page, project_file("dist-stub/index.html"));
    EXPECT_TRUE(page->starts_with("<!doctype html>\n"));
    EXPECT_TRUE(page->ends_with("\n<html><body></body></html>\n"));
    EXPECT_EQ(page->find("Content-Security-Policy"), std::string::npos);
}

TEST(AppContext, ServesNothingElse)
{
    const auto assets = build_app_context(builtin_assets()).assets;
    // Near misses of the one name served. They hold the lookup to an exact match: no default page
    // for a folder, no leading slash supplied, no case folding, no name for the compressed form
    // and no resolving of dots.
    for (const char* path : { "", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML",
             "/index.html.br", "/../index.html" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(assets.lookup(path), std::nullopt);
    }
}

} // namespace
} // namespace config
