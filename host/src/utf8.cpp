#include "utf8.h"

namespace tolvek::utf8 {

std::size_t sequence(std::string_view s, std::size_t* bad) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    // The lead byte fixes the length and the range of the second byte; this is what keeps out
    // overlong forms (C0, C1, E0 80-9F, F0 80-8F), surrogates (ED A0-BF) and values above
    // U+10FFFF (F4 90-BF, F5-FF).
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    std::size_t i = 1;
    if (len != 0) {
        for (; i < len; ++i) {
            const unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
            if (i >= n || p[i] < min || p[i] > max) break;
        }
        if (i == len) return len;
    }
    if (bad) *bad = i;
    return 0;
}

bool valid(std::string_view s) {
    while (!s.empty()) {
        const std::size_t len = sequence(s);
        if (len == 0) return false;
        s.remove_prefix(len);
    }
    return true;
}

std::string sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        std::size_t bad = 0;
        const std::size_t len = sequence(s, &bad);
        if (len) {
            out.append(s.substr(0, len));
            s.remove_prefix(len);
        } else {
            out += "\xEF\xBF\xBD";
            s.remove_prefix(bad);
        }
    }
    return out;
}

}  // namespace tolvek::utf8
