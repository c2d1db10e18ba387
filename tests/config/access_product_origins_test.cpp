#include "config/build_access_rules.h"
#include "framework/access/access_check.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using framework::access::CallOrigin;

// Which of the four entries (local, "https://kavel.ir", "https://veska.kavel.ir",
// "https://*.kavel.ir") grant a call from the main window.
TEST(AccessCheckProduct, RemoteOrigins)
{
    struct {
        const char* address;
        std::size_t first;
        std::size_t count;
    } cases[] = {
        { "https://kavel.ir", 1, 1 },
        { "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17#top", 1, 1 },
        { "https://KAVEL.IR/", 1, 1 },
        { "https://kavel.ir:443/", 1, 1 },
        { "https://user:secret@kavel.ir/", 1, 1 },
        { "https://\uFF4B\uFF41\uFF56\uFF45\uFF4C.ir", 1, 1 },
        { "https://veska.kavel.ir", 2, 2 },
        { "https://a.kavel.ir", 3, 1 },
        { "https://a.b.c.kavel.ir/page", 3, 1 },
        { "https://www.veska.kavel.ir", 3, 1 },
        // Plain http, another scheme, or a port the patterns do not name.
        { "http://kavel.ir", 0, 0 },
        { "http://a.kavel.ir", 0, 0 },
        { "wss://kavel.ir", 0, 0 },
        { "https://kavel.ir:8443/", 0, 0 },
        { "https://a.kavel.ir:8443/", 0, 0 },
        // Look-alikes: the maker's name elsewhere in the address is not its host.
        { "https://kavel.ir.evil.test", 0, 0 },
        { "https://evilkavel.ir", 0, 0 },
        { "https://kavel.irx", 0, 0 },
        { "https://kavel.ir.", 0, 0 },
        { "https://ir", 0, 0 },
        { "https://kavel.ir@evil.test/", 0, 0 },
        { "https://evil.test/kavel.ir", 0, 0 },
        { "https://evil.test/?https://kavel.ir", 0, 0 },
        { "https://evil.test#.kavel.ir", 0, 0 },
        { "https://evil.test\\.kavel.ir", 0, 0 },
        { "null", 0, 0 },
        { "", 0, 0 },
    };
    const framework::access::AccessRules rules = config::build_access_rules();
    const std::vector<framework::access::AccessEntry>& entries = rules.allow_list.at("kavel_gate_open");
    for (const auto& c : cases) {
        for (const char* command : { "kavel_gate_open", "plugin:event|listen" }) {
            SCOPED_TRACE(std::string(c.address) + " / " + command);
            auto result = framework::access::check_access(
                rules, command, "main", "main", CallOrigin { CallOrigin::Kind::Remote, c.address });
            if (c.count == 0) {
                ASSERT_FALSE(result.has_value());
                EXPECT_EQ(result.error(), "Command " + std::string(command) + " not allowed by ACL");
                continue;
            }
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(result->size(), c.count);
            if (std::string_view(command) == "kavel_gate_open") {
                EXPECT_EQ(result->data(), entries.data() + c.first);
            }
        }
    }
}

TEST(AccessCheckProduct, PatternsAreTheProductOrigins)
{
    const framework::access::AccessRules rules = config::build_access_rules();
    const auto& entries = rules.allow_list.at("tts_speak");
    const char* expected[] = { "https://kavel.ir", "https://veska.kavel.ir", "https://*.kavel.ir" };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<framework::access::RemotePattern>(entries[i + 1].context).text, expected[i]);
}

} // namespace
