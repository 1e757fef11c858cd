// The host's one UTF-8 check: what counts as well-formed, and what one U+FFFD stands for.
#include <gtest/gtest.h>

#include "utf8.h"

namespace {

constexpr const char* R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* what;
    std::string in;
    bool valid;
    std::string sanitized;
};

std::string cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

const Case kCases[] = {
    {"empty", "", true, ""},
    {"ascii with NUL", std::string("a\0b", 3), true, std::string("a\0b", 3)},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"lowest and highest of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true,
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {"just below and above the surrogates", "\xED\x9F\xBF\xEE\x80\x80", true, "\xED\x9F\xBF\xEE\x80\x80"},
    // overlong forms: each byte is its own ill-formed subpart
    {"overlong slash in two bytes", "\xC0\xAF", false, cat({R, R})},
    {"overlong C1 lead", "\xC1\xBF", false, cat({R, R})},
    {"overlong in three bytes", "\xE0\x80\xAF", false, cat({R, R, R})},
    {"overlong in four bytes", "\xF0\x8F\xBF\xBF", false, cat({R, R, R, R})},
    // surrogates, single and paired
    {"lone high surrogate", "\xED\xA0\x80", false, cat({R, R, R})},
    {"lone low surrogate", "\xED\xBF\xBF", false, cat({R, R, R})},
    {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", false, cat({R, R, R, R, R, R})},
    // above U+10FFFF
    {"U+110000", "\xF4\x90\x80\x80", false, cat({R, R, R, R})},
    {"F5 lead", "\xF5\x80\x80\x80", false, cat({R, R, R, R})},
    {"FF byte", "a\xFF" "b", false, cat({"a", R, "b"})},
    // truncated sequences: the cut prefix is one subpart
    {"cut two-byte at the end", "a\xC3", false, cat({"a", R})},
    {"cut three-byte at the end", "\xE2\x82", false, R},
    {"cut four-byte before ascii", "\xF0\x9F\x98" "x", false, cat({R, "x"})},
    {"cut sequence before a good one", "\xE2\x82\xC3\xA9", false, cat({R, "\xC3\xA9"})},
    {"lone continuation bytes", "\x80\xBF", false, cat({R, R})},
};

TEST(Utf8, ValidAndSanitizedByTable) {
    for (const Case& c : kCases) {
        EXPECT_EQ(tolvek::utf8::valid(c.in), c.valid) << c.what;
        EXPECT_EQ(tolvek::utf8::sanitize(c.in), c.sanitized) << c.what;
        // sanitized text is always well-formed, and well-formed text is left alone
        EXPECT_TRUE(tolvek::utf8::valid(tolvek::utf8::sanitize(c.in))) << c.what;
    }
}

}  // namespace
