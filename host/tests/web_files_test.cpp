/*
 * Checks the web_files index and decompression against fixture_table, which is declared here and
 * defined in generated code. Every stored path must resolve to its own entry and near misses to
 * nothing. Two files with equal contents must share one stored stream. An entry whose stream
 * cannot be unpacked to its stated size must read as absent.
 */
#include <gtest/gtest.h>

#include <set>

#include "web_files.h"

namespace tolvek::web_files::generated {
extern const Table fixture_table;
}

using namespace tolvek::web_files;

TEST(WebFiles, FindsEveryPathAndNothingElse) {
    const Table& t = generated::fixture_table;
    ASSERT_EQ(t.count, 7u);
    for (size_t i = 0; i < t.count; ++i) {
        std::string_view path(t.entries[i].path, t.entries[i].path_size);
        EXPECT_EQ(find(t, path), &t.entries[i]) << path;
    }
    // Empty text, prefixes, a missing leading slash and a change of case all miss, so a match
    // needs the exact path bytes.
    for (const char* missing : {"", "/", "/index", "/index.htm", "index.html", "/INDEX.HTML", "/static/js"}) {
        EXPECT_EQ(find(t, missing), nullptr) << missing;
    }
}

TEST(WebFiles, DecompressesAndStoresEqualFilesOnce) {
    const Table& t = generated::fixture_table;
    auto page = lookup(t, "/index.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("fixture page"), std::string::npos);
    auto a = lookup(t, "/OneSignalSDKWorker.js");
    auto b = lookup(t, "/OneSignalSDKUpdaterWorker.js");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Equal contents share one data pointer, which is why seven paths keep six stored copies.
    EXPECT_EQ(find(t, "/OneSignalSDKWorker.js")->data, find(t, "/OneSignalSDKUpdaterWorker.js")->data);
    EXPECT_EQ(t.stored_copies, 6u);
}

TEST(WebFiles, DamagedStreamCountsAsAbsent) {
    const Table& t = generated::fixture_table;
    const Entry* page = find(t, "/index.html");
    ASSERT_NE(page, nullptr);
    // The same entry with its stream cut short, and with a wrong unpacked size.
    Entry cut = *page;
    // Halving the stored size cuts the compressed stream short.
    cut.size /= 2;
    Entry wrong = *page;
    // The stream is intact, but it unpacks to one byte fewer than raw_size states.
    wrong.raw_size += 1;
    for (const Entry& e : {cut, wrong}) {
        short slot[1] = {0};
        // Fields in the generator's order: entries, count, slot index, slot count, seed and stored
        // copies. One slot points at the damaged entry.
        Table one{&e, 1, slot, 1, t.seed, 1};
        EXPECT_FALSE(lookup(one, "/index.html"));
    }
}
