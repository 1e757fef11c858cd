// Where the page's Http module may fetch from: this machine and private networks never.
#include <gtest/gtest.h>

#include "net_policy.h"

using namespace tolvek::net;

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
        {"fe80::1", true}, {"fe80::1%eth0", true}, {"febf::1", true}, {"fec0::1", false},
        // unique local
        {"fc00::1", true}, {"fd12:3456::1", true}, {"fbff::1", false},
        // unspecified
        {"0.0.0.0", true}, {"0.1.2.3", true}, {"::", true},
        // IPv4 written as IPv6
        {"::ffff:127.0.0.1", true}, {"::ffff:7f00:1", true}, {"::ffff:10.1.2.3", true}, {"::ffff:192.168.1.1", true},
        {"::ffff:169.254.169.254", true}, {"::ffff:8.8.8.8", false}, {"::127.0.0.1", true}, {"::8.8.8.8", false},
        // public
        {"8.8.8.8", false}, {"93.184.216.34", false}, {"2606:4700:4700::1111", false}, {"2001:db8::1", false},
        // not an address at all
        {"localhost", true}, {"", true}, {"127.1", true}, {"1.2.3.4.5", true},
    };
    for (const auto& c : cases) EXPECT_EQ(private_address(c.ip), c.refused) << c.ip;
}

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
    p.trusted_origins = parse_origins("http://localhost:8765, http://127.0.0.1:9000/ nonsense");
    EXPECT_EQ(p.trusted_origins, (std::vector<std::string>{"http://localhost:8765", "http://127.0.0.1:9000"}));
    EXPECT_TRUE(p.trusted("http://localhost:8765/media/preview.png"));
    EXPECT_TRUE(p.trusted("http://127.0.0.1:9000"));
    for (const char* other : {"http://localhost:8766/", "https://localhost:8765/", "http://localhost/", "http://localhost:8765.evil.example/"})
        EXPECT_FALSE(p.trusted(other)) << other;
    EXPECT_FALSE(Policy{}.trusted("http://localhost:8765/")) << "nothing is trusted unless configured";
}
