#include "src/offline/page_template.h"

#include <array>
#include <gtest/gtest.h>

namespace {

TEST(PageTemplate, FillsEachMarkOnceAndLeavesTheRestAsWritten)
{
    std::array slots {
        shell::TemplateSlot { "title", "T&<" },
        shell::TemplateSlot { "status", "{{title}}" },
        shell::TemplateSlot { "empty", "" },
    };
    struct {
        std::string text;
        std::string expected;
    } cases[] = {
        { "", "" },
        { "no marks at all", "no marks at all" },
        { "<title>{{title}}</title><h1>{{title}}</h1>", "<title>T&<</title><h1>T&<</h1>" },
        { "{{title}}{{title}}", "T&<T&<" },
        // A value is not read again, so a mark inside it stays as the value wrote it.
        { "{{status}}|{{title}}", "{{title}}|T&<" },
        { "[{{empty}}]", "[]" },
        { "{{unknown}} {{}} {{ title }}", "{{unknown}} {{}} {{ title }}" },
        { "{{{title}}}", "{T&<}" },
        { "{{un{{title}}", "{{unT&<" },
        { "{{title}", "{{title}" },
        { "{{title", "{{title" },
        { "}}{{", "}}{{" },
        { "{{title}}{{", "T&<{{" },
        { "a{b}c{{title}}", "a{b}cT&<" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shell::fill_page_template(c.text, slots), c.expected);
    }
}

} // namespace
