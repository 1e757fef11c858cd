/*
 * Checks version parsing and precedence: parse_version reads three numeric parts with an optional
 * v, pre-release and build suffix, and compare returns -1, 0 or 1.
 */
#include <gtest/gtest.h>

#include "update_version.h"

using tolvek::update::compare;
using tolvek::update::parse_version;

// Each pair is also compared in reverse, so the result must flip sign; 18446744073709551615, the
// largest 64-bit unsigned value, still parses.
TEST(UpdateVersion, ComparesByPrecedence) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"0.0.148", "0.0.148", 0},
        {"0.0.149", "0.0.148", 1},
        {"0.0.99", "0.0.148", -1},  // numeric, not textual
        {"0.1.0", "0.0.999", 1},
        {"1.0.0", "0.99.99", 1},
        {"v0.0.149", "0.0.149", 0},
        {"0.0.149-rc.1", "0.0.149", -1},  // a pre-release ranks below its release
        {"0.0.149-rc.1", "0.0.148", 1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric below alphanumeric
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-rc.1", "1.0.0-beta.11", 1},
        {"1.0.0+build.5", "1.0.0+build.7", 0},  // build metadata does not count
        {"18446744073709551615.0.0", "18446744073709551614.0.0", 1},
    };
    for (const auto& c : cases) {
        auto a = parse_version(c.a), b = parse_version(c.b);
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        EXPECT_EQ(compare(*a, *b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compare(*b, *a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Refused: wrong part counts, leading zeros, empty or leading-zero pre-release parts, an empty
// build, a trailing space, a sign, and one past the 64-bit maximum.
TEST(UpdateVersion, RejectsWhatIsNotAVersion) {
    for (const char* bad : {"", "0.0", "0.0.148.1", "01.0.0", "0.0.x", "0.0.1-", "0.0.1-rc..1", "0.0.1-01",
                            "0.0.1+", "1.2.3 ", "-1.0.0", "18446744073709551616.0.0"})
        EXPECT_FALSE(parse_version(bad)) << '"' << bad << '"';
}
