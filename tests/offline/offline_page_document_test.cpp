/*
 * Fills the offline page with titles, status numbers and addresses and checks the resulting text.
 * The title is expected in HTML-escaped form in two places, the status in one, and the address as
 * a JavaScript string literal. Counting occurrences shows both that a value is in its place and
 * that it brought no markup of its own.
 */
#include "platform/text/html_escape.h"
#include "src/offline/offline_page_document.h"

#include <gtest/gtest.h>

namespace {

// "کدِ خطا · error "
const std::string status_prefix = "\u06a9\u062f\u0650 \u062e\u0637\u0627 \u00b7 error ";

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    // Goes on one character after each match, so overlapping ones count too: "aa" is found twice
    // in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

TEST(OfflinePageDocument, StatusTextIsTheSignedNumberAfterTheWords)
{
    // Covers both ends of int. The smallest is written as a subtraction because 2147483648 alone
    // does not fit an int.
    struct {
        int status;
        std::string expected;
    } cases[] = {
        { 13, status_prefix + "13" },
        { 0, status_prefix + "0" },
        { -1, status_prefix + "-1" },
        { 2147483647, status_prefix + "2147483647" },
        { -2147483647 - 1, status_prefix + "-2147483648" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(shell::offline_status_text(c.status), c.expected);
    }
}

// The page's structure is exercised in the web engine itself (offline_page_in_process_test.cpp);
// here only what the filling must keep inert whatever the title and address hold.
TEST(OfflinePageDocument, HostileTitlesAndAddressesStayText)
{
    struct {
        std::string title;
        std::string address;
        std::string expected_literal;
    } cases[] = {
        { "Worldloom", "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17",
            R"("https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17")" },
        { "</title><script>alert(1)</script>", "https://h/?q=</script><script>alert(1)</script>",
            R"("https://h/?q=\u{3c}/script>\u{3c}script>alert(1)\u{3c}/script>")" },
        { "a & b \"c\" &amp; <!--", "https://h/<!--\"\\\n'", R"("https://h/\u{3c}!--\"\\\n'")" },
        // A title that looks like another mark of the template is shown as written.
        { "{{status}} {{retry_address}}", "https://h/{{title}}", R"("https://h/{{title}}")" },
        { "", "https://h/\u2028\u2029", R"("https://h/\u{2028}\u{2029}")" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " " + c.address);
        std::string page = shell::offline_page_document(c.title, 7, c.address);
        std::string title = platform::html_escape(c.title);
        EXPECT_EQ(count(page, "<title>" + title + "</title>"), 1u);
        EXPECT_EQ(count(page, "<h1>" + title + "</h1>"), 1u);
        EXPECT_EQ(count(page, "<small>" + status_prefix + "7</small>"), 1u);
        EXPECT_EQ(count(page, "\nvar U=" + c.expected_literal + ";\n"), 1u);
        // The template has one script element, so a tag let through from a title or address would
        // raise the count to 2.
        EXPECT_EQ(count(page, "<script"), 1u);
        EXPECT_EQ(count(page, "</script"), 1u);
        EXPECT_EQ(count(page, "<title"), 1u);
        EXPECT_EQ(count(page, "<!--"), 0u);
    }
}

} // namespace
