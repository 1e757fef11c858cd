#include "net_policy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace tolvek::net {

namespace {

bool in_v4(const std::uint8_t a[4], std::uint32_t net, int bits) {
    const std::uint32_t ip = std::uint32_t(a[0]) << 24 | std::uint32_t(a[1]) << 16 | std::uint32_t(a[2]) << 8 | a[3];
    // A prefix length of 0 is handled apart, because shifting a 32-bit value by 32 is undefined; a
    // /12 gives the mask 0xFFF00000.
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
    return (ip & mask) == (net & mask);
}

constexpr std::uint32_t v4(int a, int b, int c, int d) {
    return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | std::uint32_t(d);
}

// The IPv4 special-purpose ranges that are not globally reachable, and multicast and reserved.
bool refused_v4(const std::uint8_t a[4]) {
    static constexpr struct {
        std::uint32_t net;
        int bits;
    } ranges[] = {
        {v4(0, 0, 0, 0), 8},        // this network
        {v4(10, 0, 0, 0), 8},       // private
        {v4(100, 64, 0, 0), 10},    // shared address space (carrier-grade NAT)
        {v4(127, 0, 0, 0), 8},      // loopback
        {v4(169, 254, 0, 0), 16},   // link-local
        {v4(172, 16, 0, 0), 12},    // private
        {v4(192, 0, 0, 0), 24},     // protocol assignments
        {v4(192, 0, 2, 0), 24},     // documentation
        {v4(192, 88, 99, 0), 24},   // old 6to4 relay anycast
        {v4(192, 168, 0, 0), 16},   // private
        {v4(198, 18, 0, 0), 15},    // benchmarking
        {v4(198, 51, 100, 0), 24},  // documentation
        {v4(203, 0, 113, 0), 24},   // documentation
        {v4(224, 0, 0, 0), 4},      // multicast
        {v4(240, 0, 0, 0), 4},      // reserved, and the limited broadcast
    };
    for (const auto& r : ranges)
        if (in_v4(a, r.net, r.bits)) return true;
    return false;
}

bool in_v6(const std::uint8_t a[16], std::initializer_list<std::uint8_t> prefix, int bits) {
    std::uint8_t net[16] = {};
    // Prefix bytes beyond those listed stay zero, so a short list is enough to describe the
    // prefix.
    std::copy(prefix.begin(), prefix.end(), net);
    for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
        // The last byte takes a partial mask: 3 remaining bits give 0xE0.
        const std::uint8_t mask = bits >= 8 ? 0xff : static_cast<std::uint8_t>(0xff << (8 - bits));
        if ((a[i] & mask) != (net[i] & mask)) return false;
    }
    return true;
}

bool refused_v6(const std::uint8_t a[16]) {
    static constexpr std::uint8_t kZero[16] = {};
    // IPv4 inside: mapped ::ffff:0:0/96, the old compatible ::/96 (but :: and ::1 themselves)
    if (std::memcmp(a, kZero, 10) == 0 && ((a[10] == 0xff && a[11] == 0xff) || (a[10] == 0 && a[11] == 0))) {
        // The unspecified :: and the loopback ::1 are refused directly rather than through the
        // IPv4 table.
        if (a[10] == 0 && std::memcmp(a + 12, kZero, 3) == 0 && a[15] <= 1) return true;
        return refused_v4(a + 12);
    }
    if (in_v6(a, {0x00, 0x64, 0xff, 0x9b}, 96)) return refused_v4(a + 12);  // NAT64
    // The 6to4 form carries its IPv4 address in bytes 2–5.
    if (in_v6(a, {0x20, 0x02}, 16)) return refused_v4(a + 2);               // 6to4
    // The prefix 0x20 over 3 bits keeps only addresses whose first bits are 001, that is 2000::/3.
    if (!in_v6(a, {0x20}, 3)) return true;  // outside global unicast: ULA, link- and site-local, multicast, ...
    if (in_v6(a, {0x20, 0x01}, 23)) {
        // protocol assignments (Teredo among them), but for the few that are globally reachable
        const bool global = in_v6(a, {0x20, 0x01, 0x00, 0x03}, 32) || in_v6(a, {0x20, 0x01, 0x00, 0x04, 0x01, 0x12}, 48) ||
                            in_v6(a, {0x20, 0x01, 0x00, 0x20}, 28) || in_v6(a, {0x20, 0x01, 0x00, 0x30}, 28);
        return !global;
    }
    if (in_v6(a, {0x20, 0x01, 0x0d, 0xb8}, 32)) return true;  // documentation
    if (in_v6(a, {0x3f, 0xff}, 20)) return true;              // documentation
    return false;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool refused_address(std::string_view ip) {
    std::string text(ip);
    // Brackets as written in a URL host are removed, and a "%zone" suffix is cut, before parsing.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (auto pct = text.find('%'); pct != std::string::npos) text.resize(pct);  // zone of a link-local address
    std::uint8_t a4[4];
    if (::inet_pton(AF_INET, text.c_str(), a4) == 1) return refused_v4(a4);
    std::uint8_t a6[16];
    // Text that parses as neither family counts as refused.
    if (::inet_pton(AF_INET6, text.c_str(), a6) != 1) return true;
    return refused_v6(a6);
}

std::optional<std::string> origin_of(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first '/', '?', '#' or backslash, and any userinfo is dropped up
    // to the last '@'.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
    std::string host(authority), port;
    // A bracketed IPv6 host keeps its brackets, and anything after the ']' must be ":port".
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos) return std::nullopt;
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return std::nullopt;
            port = host.substr(close + 2);
        }
        host.resize(close + 1);
    } else if (auto c = host.rfind(':'); c != std::string::npos) {
        port = host.substr(c + 1);
        host.resize(c);
    }
    if (host.empty() || !std::all_of(port.begin(), port.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    return scheme + "://" + lower(host) + (port.empty() ? "" : ":" + port);
}

bool Policy::trusted(std::string_view url) const {
    auto origin = origin_of(url);
    // An exact string match against the list, so the list must hold normalised origins such as
    // parse_origins produces.
    return origin && std::find(trusted_origins.begin(), trusted_origins.end(), *origin) != trusted_origins.end();
}

std::vector<std::string> parse_origins(std::string_view list) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < list.size()) {
        // Commas, spaces, tabs and newlines all separate items. Empty items between adjacent
        // separators, and unparsable ones, are skipped.
        const auto end = list.find_first_of(", \t\n", at);
        const std::string_view item = list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (auto origin = origin_of(item)) out.push_back(*origin);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

}  // namespace tolvek::net
