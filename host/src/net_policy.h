#pragma once
// Where the host itself may fetch from for a page (the Http module). Qt-free, so the rules
// unit-test on their own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek::net {

// Anything but a global unicast address, after the IANA special-purpose address registries:
// this machine, private and shared networks (10/8, 100.64/10, 172.16/12, 192.168/16, fc00::/7,
// the old site-local fec0::/10), link-local, protocol assignments, documentation and benchmarking
// ranges, multicast, reserved space, and IPv6 outside the global unicast 2000::/3. An IPv4
// address carried inside IPv6 (::ffff:a.b.c.d, ::a.b.c.d, the NAT64 64:ff9b::/96 and the 6to4
// 2002::/16 forms) is judged as that IPv4 address. A text that is no IP address counts as refused.
bool refused_address(std::string_view ip);

// "scheme://host[:port]" of an http or https address, lower-case, the scheme's default port
// left out; nothing for anything else.
std::optional<std::string> origin_of(std::string_view url);

// What the Http module may reach.
struct Policy {
    // development builds only: origins reachable whatever their addresses are (the configured
    // backend, which runs on loopback there)
    std::vector<std::string> trusted_origins;
    std::size_t max_answer_bytes = 16u << 20;
    int max_redirects = 5;

    bool trusted(std::string_view url) const;
};

// Origins from a list separated by commas or blanks; entries that are no http(s) origin are
// left out.
std::vector<std::string> parse_origins(std::string_view list);

}  // namespace tolvek::net
