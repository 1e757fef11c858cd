/*
 * Checks parse_message's limits and the base64 encoder. Text that is not a JSON object gives no
 * message at all. An object that is too deep or too large still yields a message, keeping only its
 * callback and error ids beside an error, so the caller can still answer it.
 */
#include "bridge_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tolvek::bridge::kMaxDepth;
using tolvek::bridge::kMaxMessageBytes;
using tolvek::bridge::parse_message;

// Builds depth opening brackets followed by as many closing ones; nested(2) is "[[]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessage, RefusesWhatIsTooDeepOrTooLargeButKeepsItsAnswerIds) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: accepted
    };
    // The ids sit both before and after the oversized part, so they must be recovered wherever
    // they appear. An array nested kMaxDepth - 1 deep passes, and one more level is refused.
    const Case cases[] = {
        {"a plain call", R"({"cmd":"x","callback":1,"error":2,"v":[[1]]})", ""},
        {"just under the depth limit", R"({"callback":1,"error":2,"v":)" + nested(kMaxDepth - 1) + "}", ""},
        {"at the depth limit", R"({"callback":1,"error":2,"v":)" + nested(kMaxDepth) + "}", "nested deeper"},
        {"100,000 deep", R"({"callback":1,"v":)" + nested(100000) + R"(,"error":"e2"})", "nested deeper"},
        {"above the size cap", R"({"error":2,"cmd":"x","data":")" + std::string(kMaxMessageBytes, 'x') + R"(","callback":1})",
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = parse_message(c.text);
        ASSERT_TRUE(parsed.has_value());
        if (!*c.error) {
            EXPECT_EQ(parsed->error, "");
            EXPECT_TRUE(parsed->message.contains("v") || parsed->message.contains("cmd"));
            continue;
        }
        EXPECT_NE(parsed->error.find(c.error), std::string::npos) << parsed->error;
        EXPECT_TRUE(parsed->message.contains("callback"));
        EXPECT_TRUE(parsed->message.contains("error"));
        EXPECT_EQ(parsed->message.size(), 2u) << "nothing but the answer ids is kept";
    }
}

TEST(BridgeMessage, TextThatIsNoObjectIsNoMessage) {
    for (const char* text : {"", "[]", "1", "\"x\"", "{", "{\"a\":}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_message(text).has_value());
    }
}

}  // namespace

TEST(BridgeMessage, BytesGoAsBase64InOneString) {
    using tolvek::bridge::base64;
    struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"hello", "aGVsbG8="},
        {std::string("\0\xff\x80\x7f", 4), "AP+Afw=="},
    };
    for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.text;
    // every byte value, as the page decodes it (atob)
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    const std::string text = base64(all);
    // 256 bytes make 85 full groups of three plus one leftover byte. That is 86 groups of four
    // characters, 344 in all, with the last group padded with ==.
    EXPECT_EQ(text.size(), 344u);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
    EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");
}
