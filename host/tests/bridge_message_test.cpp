#include "bridge_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tolvek::bridge::kMaxDepth;
using tolvek::bridge::kMaxMessageBytes;
using tolvek::bridge::parse_message;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessage, RefusesWhatIsTooDeepOrTooLargeButKeepsItsAnswerIds) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: accepted
    };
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
