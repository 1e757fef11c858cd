/*
 * Checks two shell-module helpers against tables of input and expected output. join_paths
 * concatenates Json path parts, and markup_escaped turns a notification's text into a body whose
 * markup characters are entities. A failing case prints its input.
 */
#include <gtest/gtest.h>

#include "shell/modules/message.h"
#include "shell/modules/modules.h"

using tolvek::shell::Json;
using tolvek::shell::modules::join_paths;

// Separators at the edges of parts collapse to one and empty parts add nothing: {"/", "tmp"} gives
// "/tmp", not "//tmp", and an empty array gives an empty string.
TEST(PathJoin, JoinsWithOneSeparatorAndLeavesOutEmptyParts) {
    struct Case {
        Json parts;
        const char* joined;
    } cases[] = {
        {{"/home/u/Documents", "Tolvek", "cache", "img", "a.jpg"}, "/home/u/Documents/Tolvek/cache/img/a.jpg"},
        {{"/home/u/Documents/", "/Tolvek/", "", "cache"}, "/home/u/Documents/Tolvek/cache"},
        {{"/", "tmp"}, "/tmp"},
        {{"", "", "/home/u/Downloads", "Tolvek", ""}, "/home/u/Downloads/Tolvek"},
        {{"/home/u", "a b", "файл.txt"}, "/home/u/a b/файл.txt"},
        {{"relative", "x"}, "relative/x"},
        {Json::array(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(join_paths(c.parts), c.joined) << c.parts.dump();
}

// An entity already in the text is escaped again, so "&amp;" becomes "&amp;amp;", while quotes
// stay as they are.
TEST(NotificationBody, MarkupCharactersGoAsEntities) {
    using tolvek::shell::modules::markup_escaped;
    struct {
        const char* text;
        const char* body;
    } cases[] = {
        {"Привет", "Привет"},
        {"<a href=\"https://x.example/\">x</a>", "&lt;a href=\"https://x.example/\"&gt;x&lt;/a&gt;"},
        {"<img src=\"file:///etc/passwd\">", "&lt;img src=\"file:///etc/passwd\"&gt;"},
        {"A & B &amp; 1 < 2 > 0", "A &amp; B &amp;amp; 1 &lt; 2 &gt; 0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(markup_escaped(c.text), c.body) << c.text;
}
