/*
 * Builds the host's compiled-in configuration and the small helpers around it. embedded()
 * assembles a Config from constants and build macros. It checks that the version parses as a
 * semantic version, that every update endpoint is an http(s) address and that the shell-open
 * pattern compiles, and throws otherwise. update_endpoints() later turns the stored
 * percent-encoded endpoint templates into concrete addresses. The two icon accessors rasterise a
 * speech bubble once, through a supersampling drawer driven by point-in-shape tests.
 */
#include "config.h"

#include "net_policy.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <stdexcept>

#include "utf8.h"

// Build settings (host/CMakeLists.txt); the fallbacks keep a bare compile working.
#ifndef TOLVEK_BUNDLE_IDENTIFIER
#define TOLVEK_BUNDLE_IDENTIFIER "app.tolvek.desktop"
#endif
#ifndef TOLVEK_APP_ORIGIN
#define TOLVEK_APP_ORIGIN "tolvek://localhost"
#endif
#ifndef TOLVEK_CALL_FRAME_ORIGIN
#define TOLVEK_CALL_FRAME_ORIGIN "tolvek://call-frame"
#endif
#ifndef TOLVEK_CONFERENCE_ORIGIN
#define TOLVEK_CONFERENCE_ORIGIN "https://localhost:8766"
#endif
#ifndef TOLVEK_FILE_ORIGIN
#define TOLVEK_FILE_ORIGIN "tolvek-file://localhost"
#endif
#ifndef TOLVEK_UPDATE_PUBKEY
#define TOLVEK_UPDATE_PUBKEY ""
#endif
#ifndef TOLVEK_DEV_CHAT_SERVER
#define TOLVEK_DEV_CHAT_SERVER "http://localhost:8765"
#endif
#ifndef TOLVEK_PROD_CHAT_SERVER
#define TOLVEK_PROD_CHAT_SERVER "http://localhost:8765"
#endif
#ifndef TOLVEK_DEV_API_SERVER
#define TOLVEK_DEV_API_SERVER "http://localhost:8765"
#endif
#ifndef TOLVEK_PROD_API_SERVER
#define TOLVEK_PROD_API_SERVER "http://localhost:8765"
#endif

#ifndef TOLVEK_DEBUG
#define TOLVEK_DEBUG 0
#endif

namespace tolvek::config {

namespace {

constexpr std::string_view kVersion = "0.0.148";
// Anchored at the start, so a match needs one of the listed schemes followed directly by a word
// character. embedded() compiles it once as a check, and shell_open_allowed() keeps its own
// compiled copy.
constexpr std::string_view kShellOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Accepts a non-empty run of ASCII digits with no leading zero (a lone "0" is fine), and writes
// its value to out when out is given.
bool numeric_identifier(std::string_view s, std::uint64_t* out) {
    if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        // Rejects before multiplying when v*10+digit would pass UINT64_MAX, so
        // "18446744073709551616" fails instead of wrapping.
        if (v > (UINT64_MAX - (c - '0')) / 10) return false;
        v = v * 10 + (c - '0');
    }
    if (out) *out = v;
    return true;
}

// Validates dot-separated identifiers made of letters, digits and hyphens; an empty part, as in
// "a..b" or with a trailing dot, fails. With no_leading_zeros a purely numeric part like "01" is
// refused, while "0a1" passes because it is not all digits.
bool dotted_identifiers(std::string_view s, bool no_leading_zeros) {
    if (s.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) return false;
        bool all_digits = true;
        for (char c : part) {
            bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!ok) return false;
            if (c < '0' || c > '9') all_digits = false;
        }
        if (no_leading_zeros && all_digits && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Value of one hex digit in either case, or -1, which percent_decode uses to leave malformed
// escapes untouched.
int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips every trailing slash, so appending "/api/..." to a server root never yields a double
// slash.
std::string trim_slash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// --- icons ---------------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};
// Channel values 0–255, kept as doubles so draw_tray_icon can interpolate between them.
constexpr Rgb kViolet{0x7b, 0x57, 0xc8};
constexpr Rgb kDark{0x42, 0x33, 0x61};
constexpr Rgb kLight{0xa8, 0x8c, 0xe8};

// Clamping the point into the rectangle inset by r finds the nearest corner centre; along the
// straight parts that is the point itself, at distance 0. Example: with (0,0)-(1,1) and r=0.2,
// point (0,0) clamps to (0.2,0.2), and its distance² 0.08 > 0.04, so the corner is cut off.
bool in_round_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool in_triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    // Each value is a cross product telling which side of an edge the point lies on. The point is
    // inside or on an edge when the signs never mix, whatever the winding order of a, b and c.
    double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// A speech bubble in the unit square: a rounded body with a tail at its lower left, and three dots.
bool in_bubble(double u, double v) {
    // The body runs from (0.04,0.10) to (0.96,0.74) with corner radius 0.22, joined with a
    // triangle whose tip reaches below the body to 0.92.
    return in_round_rect(u, v, 0.04, 0.10, 0.96, 0.74, 0.22) || in_triangle(u, v, 0.18, 0.62, 0.42, 0.70, 0.12, 0.92);
}
bool in_dot(double u, double v) {
    for (double cx : {0.28, 0.50, 0.72}) {
        // Three dots of radius 0.07, centred on the line v=0.42.
        if ((u - cx) * (u - cx) + (v - 0.42) * (v - 0.42) <= 0.07 * 0.07) return true;
    }
    return false;
}

// Supersampled so that edges are smooth; `paint` gives the colour and coverage of one sample.
template <class Paint>
Image draw(int size, Paint paint) {
    constexpr int kSamples = 4;
    // Starts fully transparent black, so a pixel that no sample covers stays 0,0,0,0.
    Image img{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample centres sit on a 4x4 grid inside the pixel, each offset by half a
                    // sample step, and are normalised to the unit square.
                    double u = (px + (sx + 0.5) / kSamples) / size, v = (py + (sy + 0.5) / kSamples) / size;
                    Rgb c{};
                    if (paint(u, v, c)) {
                        r += c.r, g += c.g, b += c.b, a += 1;
                    }
                }
            }
            std::uint8_t* p = &img.rgba[(static_cast<size_t>(py) * size + px) * 4];
            // Colour is the mean of the covered samples only, so edge pixels keep their full
            // colour and fade through alpha instead of darkening.
            if (a > 0) {
                p[0] = static_cast<std::uint8_t>(std::lround(r / a));
                p[1] = static_cast<std::uint8_t>(std::lround(g / a));
                p[2] = static_cast<std::uint8_t>(std::lround(b / a));
            }
            // Alpha is coverage out of 16 samples; 8 covered gives lround(127.5) = 128.
            p[3] = static_cast<std::uint8_t>(std::lround(255.0 * a / (kSamples * kSamples)));
        }
    }
    return img;
}

Image draw_window_icon() {
    return draw(120, [](double u, double v, Rgb& c) {
        // Outside the rounded square of radius 0.2 the pixel stays transparent.
        if (!in_round_rect(u, v, 0, 0, 1, 1, 0.2)) return false;
        // the bubble occupies the middle of the square
        double bu = (u - 0.17) / 0.66, bv = (v - 0.20) / 0.66;
        bool bubble = bu >= 0 && bu <= 1 && bv >= 0 && bv <= 1 && in_bubble(bu, bv);
        // White bubble on violet; the dots fall back to violet, so they appear cut out of the
        // bubble.
        c = bubble && !in_dot(bu, bv) ? Rgb{255, 255, 255} : kViolet;
        return true;
    });
}

Image draw_tray_icon() {
    return draw(63, [](double u, double v, Rgb& c) {
        // Only the bubble is painted; the background and the dots stay transparent.
        if (!in_bubble(u, v) || in_dot(u, v)) return false;
        double t = std::clamp((u + v) / 2.0, 0.0, 1.0);  // dark at the upper left, light at the lower right
        // Linear blend from kDark to kLight; at u=v=0.5, t=0.5 gives the midpoint of each channel.
        c = {kDark.r + (kLight.r - kDark.r) * t, kDark.g + (kLight.g - kDark.g) * t, kDark.b + (kLight.b - kDark.b) * t};
        return true;
    });
}

}  // namespace

// --- semantic versions ---------------------------------------------------------------------

std::optional<Semver> Semver::parse(std::string_view text) {
    // Splits off the build metadata at the first '+' before the pre-release at the first '-', so a
    // hyphen inside the build part is not taken for a pre-release marker. Example:
    // "1.2.3-rc.1+b-7" gives pre "rc.1" and build "b-7".
    Semver v;
    size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        if (!dotted_identifiers(v.build, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        v.pre = std::string(text.substr(dash + 1));
        if (!dotted_identifiers(v.pre, true)) return std::nullopt;
        text = text.substr(0, dash);
    }
    size_t d1 = text.find('.');
    if (d1 == std::string_view::npos) return std::nullopt;
    size_t d2 = text.find('.', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    if (!numeric_identifier(text.substr(0, d1), &v.major) || !numeric_identifier(text.substr(d1 + 1, d2 - d1 - 1), &v.minor) ||
        !numeric_identifier(text.substr(d2 + 1), &v.patch)) {
        return std::nullopt;
    }
    return v;
}

std::string Semver::to_string() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) s += "-" + pre;
    if (!build.empty()) s += "+" + build;
    return s;
}

int Semver::compare(const Semver& o) const {
    for (auto [a, b] : {std::pair{major, o.major}, {minor, o.minor}, {patch, o.patch}}) {
        if (a != b) return a < b ? -1 : 1;
    }
    // A version with no pre-release ranks above one that has it, so 1.0.0 > 1.0.0-alpha. Two
    // versions that both lack it are equal here, since build metadata is never looked at.
    if (pre.empty() || o.pre.empty()) return pre.empty() == o.pre.empty() ? 0 : (pre.empty() ? 1 : -1);
    std::string_view x = pre, y = o.pre;
    while (true) {
        size_t dx = x.find('.'), dy = y.find('.');
        std::string_view px = x.substr(0, dx), py = y.substr(0, dy);
        std::uint64_t nx = 0, ny = 0;
        // Per identifier, numbers compare numerically (2 < 10), a numeric identifier ranks below
        // an alphanumeric one, and the rest compare bytewise.
        bool ix = numeric_identifier(px, &nx), iy = numeric_identifier(py, &ny);
        int c = 0;
        if (ix && iy) c = nx == ny ? 0 : (nx < ny ? -1 : 1);
        else if (ix != iy) c = ix ? -1 : 1;
        else c = px.compare(py) < 0 ? -1 : (px == py ? 0 : 1);
        if (c != 0) return c;
        bool ex = dx == std::string_view::npos, ey = dy == std::string_view::npos;
        // When all shared identifiers are equal, the shorter list ranks lower: "alpha" <
        // "alpha.1".
        if (ex || ey) return ex == ey ? 0 : (ex ? -1 : 1);
        x = x.substr(dx + 1), y = y.substr(dy + 1);
    }
}

// --- the configuration ---------------------------------------------------------------------

Config embedded() {
    Config c;
    c.product_name = "Tolvek";
    auto version = Semver::parse(kVersion);
    // The version is fixed text, so a failure here is a build defect, and main reports it as
    // fatal.
    if (!version) throw std::runtime_error("the package version is not a semantic version");
    c.version = *version;
    c.identifier = TOLVEK_BUNDLE_IDENTIFIER;
    c.app_origin = TOLVEK_APP_ORIGIN;
    c.file_origin = TOLVEK_FILE_ORIGIN;
    c.conference_origin = TOLVEK_CONFERENCE_ORIGIN;
    c.call_frame_origin = TOLVEK_CALL_FRAME_ORIGIN;

    WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = "Tolvek";
    main.width = 800;
    main.height = 600;
    main.min_width = 450;
    main.min_height = 470;
    main.fileDropEnabled = false;
    c.windows.push_back(main);

    c.update.public_key = TOLVEK_UPDATE_PUBKEY;
    const std::string dev_chat = trim_slash(TOLVEK_DEV_CHAT_SERVER), prod_chat = trim_slash(TOLVEK_PROD_CHAT_SERVER),
                      dev_api = trim_slash(TOLVEK_DEV_API_SERVER), prod_api = trim_slash(TOLVEK_PROD_API_SERVER);
    // Percent-encoded "{{target}}" and "{{current_version}}" placeholders, with %7B and %7D as the
    // braces; update_endpoints decodes them before substituting.
    const std::string tail = "/%7B%7Btarget%7D%7D/v%7B%7Bcurrent_version%7D%7D";
    // Order is kept, since update_endpoints returns the addresses in this same order.
    c.update.endpoints = {
        dev_chat + "/api/v1/files/get_latest_desktop_release_from_github" + tail,
        prod_api + "/api/v2/release" + tail,
        dev_api + "/api/v2/release" + tail,
        dev_chat + "/api/v2/files/get_latest_desktop_release" + tail,
        prod_chat + "/api/v2/files/get_latest_desktop_release" + tail,
    };
    for (const auto& e : c.update.endpoints) {
        // Guards against a build setting that is not an http(s) root.
        if (e.rfind("http://", 0) != 0 && e.rfind("https://", 0) != 0) {
            throw std::runtime_error("update endpoint is not an http address: " + e);
        }
    }
    // Any http or https host, plus the two chat roots with a trailing slash.
    c.http_scope = {"http://*/", "https://*/", dev_chat + "/", prod_chat + "/"};
    c.debug = TOLVEK_DEBUG;
    for (const std::string& root : {dev_chat, prod_chat, dev_api, prod_api}) {
        auto origin = net::origin_of(root);
        if (origin && std::find(c.backend_origins.begin(), c.backend_origins.end(), *origin) == c.backend_origins.end())
            c.backend_origins.push_back(std::move(*origin));
    }
    c.shell_open_pattern = std::string(kShellOpenPattern);
    try {
        // Compiled only to prove the pattern parses, so a bad pattern fails at start-up rather
        // than at the first shell-open check.
        std::regex check(c.shell_open_pattern);
    } catch (const std::regex_error& e) {
        throw std::runtime_error(std::string("the shell-open pattern does not parse: ") + e.what());
    }
    return c;
}

std::string_view update_target() { return "linux"; }

std::vector<std::string> update_endpoints(const Config& config, std::string_view target) {
    std::vector<std::string> out;
    const std::string version = config.version.to_string();
    for (const auto& t : config.update.endpoints) {
        // Decoding first is what turns the stored %7B%7B...%7D%7D into the literal keys searched
        // for below.
        std::string url = percent_decode(t);
        for (auto [key, value] : {std::pair<std::string_view, std::string_view>{"{{current_version}}", version},
                                  {"{{target}}", target}}) {
            // The search resumes after the inserted value, so a value that itself contains a key
            // is not expanded again. Example: with version 0.0.148 and target "linux",
            // ".../{{target}}/v{{current_version}}" becomes ".../linux/v0.0.148".
            for (size_t at = url.find(key); at != std::string::npos; at = url.find(key, at + value.size())) {
                url.replace(at, key.size(), value);
            }
        }
        out.push_back(std::move(url));
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string raw;
    raw.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the '%'; "%zz", or a '%' with fewer than two
        // characters after it, is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && hexval(text[i + 1]) >= 0 && hexval(text[i + 2]) >= 0) {
            // Decoded bytes are gathered raw, so a multi-byte UTF-8 sequence spread over several
            // escapes is joined before the whole text is sanitized.
            raw += static_cast<char>(hexval(text[i + 1]) * 16 + hexval(text[i + 2]));
            i += 2;
        } else {
            raw += text[i];
        }
    }
    return utf8::sanitize(raw);
}

bool http_allowed(std::string_view url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

bool shell_open_allowed(std::string_view url) {
    // Compiled once on the first call; function-local static initialisation is thread-safe from
    // C++11 on.
    static const std::regex pattern{std::string(kShellOpenPattern)};
    return std::regex_search(url.begin(), url.end(), pattern);
}

const Image& window_icon() {
    // Drawn on the first call and reused, so every caller gets a reference to the same image.
    static const Image img = draw_window_icon();
    return img;
}

const Image& tray_icon() {
    static const Image img = draw_tray_icon();
    return img;
}

}  // namespace tolvek::config
