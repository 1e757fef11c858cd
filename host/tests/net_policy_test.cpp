// Where the page's Http module may fetch from: this machine and private networks never.
#include <gtest/gtest.h>

#include "net_policy.h"

using namespace tolvek::net;

// Each range is tried at its inner edges and at the addresses just outside it, so a wrong prefix
// length fails here. Text that is not exactly one address, such as a host name, the short form
// "127.1", five parts or the empty string, is refused rather than let through.
TEST(NetPolicy, AddressesOfThisMachineAndOfPrivateNetworksAreRefused) {
    struct Case {
        const char* ip;
        bool refused;
    } cases[] = {
        // loopback
        {"127.0.0.1", true}, {"127.255.255.254", true}, {"::1", true}, {"[::1]", true},
        // private IPv4 and its edges
        {"10.0.0.1", true}, {"10.255.255.255", true}, {"9.255.255.255", false}, {"11.0.0.0", false},
        {"172.16.0.1", true}, {"172.31.255.255", true}, {"172.15.255.255", false}, {"172.32.0.0", false},
        {"192.168.0.1", true}, {"192.168.255.255", true}, {"192.167.255.255", false}, {"192.169.0.0", false},
        // link-local
        {"169.254.169.254", true}, {"169.254.0.1", true}, {"169.253.255.255", false}, {"169.255.0.0", false},
        {"fe80::1", true}, {"fe80::1%eth0", true}, {"febf::1", true},
        // unique local
        {"fc00::1", true}, {"fd12:3456::1", true},
        // unspecified
        {"0.0.0.0", true}, {"0.1.2.3", true}, {"::", true},
        // IPv4 written as IPv6
        {"::ffff:127.0.0.1", true}, {"::ffff:7f00:1", true}, {"::ffff:10.1.2.3", true}, {"::ffff:192.168.1.1", true},
        {"::ffff:169.254.169.254", true}, {"::ffff:8.8.8.8", false}, {"::127.0.0.1", true}, {"::8.8.8.8", false},
        // public
        {"8.8.8.8", false}, {"93.184.216.34", false}, {"2606:4700:4700::1111", false},
        // not an address at all
        {"localhost", true}, {"", true}, {"127.1", true}, {"1.2.3.4.5", true},
    };
    // refused_address takes the text of one address and answers true for refused; bracketed IPv6,
    // a zone suffix such as %eth0 and IPv4 written inside IPv6 are all accepted forms of input.
    for (const auto& c : cases) EXPECT_EQ(refused_address(c.ip), c.refused) << c.ip;
}

TEST(NetPolicy, OnlyGlobalUnicastIsReached) {
    struct Case {
        const char* ip;
        bool refused;
    } cases[] = {
        // shared address space (carrier-grade NAT) and its edges
        {"100.64.0.1", true}, {"100.127.255.255", true}, {"100.63.255.255", false}, {"100.128.0.0", false},
        // benchmarking
        {"198.18.0.1", true}, {"198.19.255.255", true}, {"198.17.255.255", false}, {"198.20.0.0", false},
        // protocol assignments, documentation, the old 6to4 relay
        {"192.0.0.1", true}, {"192.0.0.255", true}, {"192.0.1.0", false}, {"192.0.2.1", true},
        {"198.51.100.7", true}, {"203.0.113.9", true}, {"192.88.99.1", true}, {"192.88.98.255", false},
        // multicast, reserved, broadcast
        {"224.0.0.1", true}, {"239.255.255.255", true}, {"240.0.0.1", true}, {"255.255.255.255", true},
        {"223.255.255.255", false},
        // IPv6 outside global unicast: site-local, ULA edge, multicast, discard, the IPv4-translated
        {"fec0::1", true}, {"feff::1", true}, {"fbff::1", true}, {"ff02::1", true}, {"100::1", true},
        {"::ffff:0:a00:1", true}, {"1fff:ffff::1", true}, {"4000::1", true},
        // IPv6 special ranges inside 2000::/3
        {"2001:db8::1", true}, {"3fff::1", true}, {"2001::1", true}, {"2001:2::1", true},
        {"2001:4860:4860::8888", false}, {"2001:200::1", false}, {"2001:20::1", false}, {"2a00:1450::1", false},
        // IPv4 inside NAT64 and 6to4: judged as that IPv4 address
        {"64:ff9b::7f00:1", true}, {"64:ff9b::127.0.0.1", true}, {"64:ff9b::a9fe:a9fe", true},
        {"64:ff9b::6440:1", true}, {"64:ff9b::808:808", false}, {"64:ff9b:1::808:808", true},
        {"2002:7f00:1::1", true}, {"2002:c0a8:101::", true}, {"2002:0a00:0001:1::1", true},
        {"2002:6440:1::1", true}, {"2002:808:808::1", false},
        // mapped and compatible forms of the new ranges
        {"::ffff:100.64.0.1", true}, {"::ffff:198.18.0.1", true}, {"::ffff:224.0.0.1", true}, {"::100.64.0.1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(refused_address(c.ip), c.refused) << c.ip;
}

// origin_of lowercases scheme and host and drops credentials, path, query, fragment and the
// scheme's default port. It answers nullopt for a scheme other than http and https, a missing
// host, a port that is not a number, and text without a scheme.
TEST(NetPolicy, OriginsAreComparedInTheirPlainForm) {
    struct Case {
        const char* url;
        std::optional<std::string> origin;
    } cases[] = {
        {"http://localhost:8765/api/v2/x?y#z", "http://localhost:8765"},
        {"HTTP://LocalHost:8765", "http://localhost:8765"},
        {"https://example.org:443/a", "https://example.org"},
        {"http://example.org:80", "http://example.org"},
        {"https://user:pw@example.org/a", "https://example.org"},
        {"http://[::1]:8765/a", "http://[::1]:8765"},
        {"ftp://example.org/", std::nullopt},
        {"http://", std::nullopt},
        {"http://host:port/", std::nullopt},
        {"example.org", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;

    Policy p;
    // The entries are separated by a comma and by spaces, and each is reduced to its origin, so
    // the trailing slash goes; "nonsense" has no origin and is left out.
    p.trusted_origins = parse_origins("http://localhost:8765, http://127.0.0.1:9000/ nonsense");
    EXPECT_EQ(p.trusted_origins, (std::vector<std::string>{"http://localhost:8765", "http://127.0.0.1:9000"}));
    EXPECT_TRUE(p.trusted("http://localhost:8765/media/preview.png"));
    EXPECT_TRUE(p.trusted("http://127.0.0.1:9000"));
    // Trust is an exact origin match, not a prefix: another port, another scheme, the default
    // port, or a host that merely begins with the trusted one are all refused.
    for (const char* other : {"http://localhost:8766/", "https://localhost:8765/", "http://localhost/", "http://localhost:8765.evil.example/"})
        EXPECT_FALSE(p.trusted(other)) << other;
    EXPECT_FALSE(Policy{}.trusted("http://localhost:8765/")) << "nothing is trusted unless configured";
}
