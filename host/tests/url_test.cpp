/*
 * Checks parse_url and resolve_url against tables of cases. Scheme and host come back lower-cased,
 * and port is -1 when the text names none. `ip` holds the normalized address only when the host is
 * an IP literal, and stays empty for a name. Redirect locations are resolved against one parsed
 * base and checked the same way.
 */
#include <gtest/gtest.h>

#include "shell/network.h"

using tolvek::shell::parse_url;
using tolvek::shell::resolve_url;

// The Http module refuses private destinations by the `ip` an address names and otherwise by
// the names it resolves: an address must never pass as a name when it is an IP literal.
TEST(Url, ReadsTheHostAndTellsIpLiteralsFromNames) {
    // An empty `ip` means the host counts as a name, even one that starts with digits, such as
    // 10.0.0.1.example.org.
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* ip;
    } cases[] = {
        {"http://127.0.0.1:8080/x", "http", "127.0.0.1", 8080, "127.0.0.1"},
        {"http://[::1]/", "http", "::1", -1, "::1"},
        {"http://[0:0:0:0:0:ffff:7f00:1]/", "http", "::ffff:127.0.0.1", -1, "::ffff:127.0.0.1"},
        {"HTTPS://Example.ORG/a", "https", "example.org", -1, ""},
        {"https://10.0.0.1.example.org/", "https", "10.0.0.1.example.org", -1, ""},
    };
    for (const auto& c : cases) {
        auto u = parse_url(c.text);
        ASSERT_TRUE(u) << c.text;
        EXPECT_EQ(u->scheme, c.scheme) << c.text;
        EXPECT_EQ(u->host, c.host) << c.text;
        EXPECT_EQ(u->port, c.port) << c.text;
        EXPECT_EQ(u->ip, c.ip) << c.text;
    }
    // A space inside the host makes the parse fail.
    EXPECT_FALSE(parse_url("http://exa mple.org/"));
    // With the second argument true, the bad percent escape %zz makes the parse fail.
    EXPECT_FALSE(parse_url("http://example.org/%zz", true));
}

TEST(Url, RedirectsAreReadAgainstTheAddressTheyCameFrom) {
    auto base = parse_url("https://a.example.org/x/y?q=1");
    ASSERT_TRUE(base);
    struct Case {
        const char* location;
        const char* text;
        const char* ip;
    } cases[] = {
        {"../z", "https://a.example.org/z", ""},
        {"//b.example.org/p", "https://b.example.org/p", ""},
        {"http://127.0.0.1:9/", "http://127.0.0.1:9/", "127.0.0.1"},
        {"/caf%C3%A9", "https://a.example.org/café", ""},
    };
    for (const auto& c : cases) {
        // Relative, scheme-relative and absolute locations each take what they lack from the base.
        // For example, ../z against /x/y gives /z and drops the query. Percent escapes in the path
        // come back decoded.
        auto next = resolve_url(*base, c.location);
        ASSERT_TRUE(next) << c.location;
        EXPECT_EQ(next->text, c.text) << c.location;
        EXPECT_EQ(next->ip, c.ip) << c.location;
    }
}
