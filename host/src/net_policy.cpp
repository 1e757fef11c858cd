#include "net_policy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tolvek::net {

namespace {

bool private_v4(const std::uint8_t a[4]) {
    switch (a[0]) {
        case 0:    // this network, unspecified
        case 10:   // private
        case 127:  // loopback
            return true;
        case 169: return a[1] == 254;                 // link-local
        case 172: return a[1] >= 16 && a[1] <= 31;    // private
        case 192: return a[1] == 168;                 // private
        default: return false;
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool private_address(std::string_view ip) {
    std::string text(ip);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (auto pct = text.find('%'); pct != std::string::npos) text.resize(pct);  // zone of a link-local address
    std::uint8_t v4[4];
    if (::inet_pton(AF_INET, text.c_str(), v4) == 1) return private_v4(v4);
    std::uint8_t v6[16];
    if (::inet_pton(AF_INET6, text.c_str(), v6) != 1) return true;
    static constexpr std::uint8_t kZero[16] = {};
    if (std::memcmp(v6, kZero, 10) == 0) {
        const bool mapped = v6[10] == 0xff && v6[11] == 0xff;
        const bool compatible = v6[10] == 0 && v6[11] == 0;
        if (mapped || compatible) {
            // ::, ::1 and ::a.b.c.d all land here: judge them as the IPv4 address they carry
            if (compatible && std::memcmp(v6 + 12, kZero, 3) == 0 && v6[15] <= 1) return true;
            return private_v4(v6 + 12);
        }
    }
    if ((v6[0] & 0xfe) == 0xfc) return true;                     // unique local fc00::/7
    if (v6[0] == 0xfe && (v6[1] & 0xc0) == 0x80) return true;    // link-local fe80::/10
    return false;
}

std::optional<std::string> origin_of(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;
    std::string host(authority), port;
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
    return origin && std::find(trusted_origins.begin(), trusted_origins.end(), *origin) != trusted_origins.end();
}

std::vector<std::string> parse_origins(std::string_view list) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < list.size()) {
        const auto end = list.find_first_of(", \t\n", at);
        const std::string_view item = list.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (auto origin = origin_of(item)) out.push_back(*origin);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

}  // namespace tolvek::net
