#include <gtest/gtest.h>

#include "shell/modules/modules.h"

using tolvek::shell::Json;
using tolvek::shell::modules::join_paths;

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
