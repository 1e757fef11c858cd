/*
 * Tests the configuration module through its public functions: parsing and ordering of versions,
 * the values built into the program, the update key and endpoint list, percent decoding, the two
 * URL filters for web requests and for opening in the shell, and the pixels of the window and tray
 * icons. Most tests are tables of inputs run through one function, with each failure tagged by its
 * input so it names itself. The endpoint test uses embedded() and update_endpoints() together: the
 * templates are stored percent-encoded and come back decoded and filled in.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "config.h"

using namespace tolvek::config;

// Valid cases must come back unchanged from to_string, so pre-release and build parts are kept as
// written. Invalid cases include leading zeros in a number or in a numeric pre-release identifier,
// an empty part after '-' or '+', a 'v' prefix, a trailing space and a major too large for 64
// bits.
TEST(Config, SemanticVersions) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t major, minor, patch;
    };
    const Case cases[] = {
        {"0.0.148", true, 0, 0, 148},
        {"1.2.3-beta.1+build.5", true, 1, 2, 3},
        {"10.20.30-0.x-y", true, 10, 20, 30},
        {"", false},
        {"0.0", false},
        {"0.0.148.1", false},
        {"v0.0.148", false},
        {"00.0.148", false},
        {"0.0.148-", false},
        {"0.0.148-01", false},
        {"0.0.148+", false},
        {"0.0.-1", false},
        {"0.0.148 ", false},
        {"99999999999999999999.0.0", false},
    };
    for (const Case& c : cases) {
        auto v = Semver::parse(c.text);
        // ASSERT rather than EXPECT, because on a mismatch v may be empty and the dereferences
        // below would then be invalid.
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(v->major, c.major) << c.text;
        EXPECT_EQ(v->minor, c.minor) << c.text;
        EXPECT_EQ(v->patch, c.patch) << c.text;
        EXPECT_EQ(v->to_string(), c.text);
    }
    // ascending precedence
    const char* order[] = {"0.0.9",         "0.0.148",      "0.0.149",      "0.1.0",        "1.0.0-alpha",
                           "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                           "1.0.0"};
    // Only neighbouring pairs are compared, which covers the whole order as long as < is
    // transitive. The list puts numeric identifiers below alphanumeric ones (alpha.1 before
    // alpha.beta), compares numbers as numbers (beta.2 before beta.11) and puts a pre-release
    // below its release.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_TRUE(*Semver::parse(order[i]) < *Semver::parse(order[i + 1])) << order[i] << " < " << order[i + 1];
    }
    // Build metadata takes no part in equality.
    EXPECT_TRUE(*Semver::parse("1.0.0+a") == *Semver::parse("1.0.0+b"));
}

TEST(Config, EmbeddedValues) {
    const Config c = embedded();
    EXPECT_EQ(c.product_name, "Tolvek");
    EXPECT_EQ(c.version.to_string(), "0.0.148");
    EXPECT_EQ(c.app_origin, "tolvek://localhost");
    EXPECT_EQ(c.file_origin, "tolvek-file://localhost");
    // the call room's frame: another host of the application's own scheme, whose handler serves it
    EXPECT_EQ(c.call_frame_origin, "tolvek://call-frame");
    // The text before the first ':' is the scheme, so the two origins must share it while still
    // differing as whole origins.
    EXPECT_EQ(c.call_frame_origin.substr(0, c.call_frame_origin.find(':')), c.app_origin.substr(0, c.app_origin.find(':')));
    EXPECT_NE(c.call_frame_origin, c.app_origin);
    // The identifier only has to contain a dot; its exact value is not fixed here.
    EXPECT_NE(c.identifier.find('.'), std::string::npos);
    ASSERT_EQ(c.windows.size(), 1u);
    const WindowConfig& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Tolvek");
    // Comparing tuples puts all four numbers into a single failure message.
    EXPECT_EQ(std::tuple(w.width, w.height, w.min_width, w.min_height), std::tuple(800, 600, 450, 470));
    EXPECT_FALSE(w.fileDropEnabled);
    EXPECT_TRUE(w.resizable && w.closable && w.decorated && w.visible && w.focused);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.transparent || w.always_on_top);
    EXPECT_TRUE(c.update.active);
    EXPECT_FALSE(c.update.dialog);
    // A raw string, so the regex backslashes reach the comparison unescaped.
    EXPECT_EQ(c.shell_open_pattern, R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    EXPECT_TRUE(c.csp.empty());
}

// The key text is 152 characters of standard (not URL-safe) base64. That decodes to at most 152 /
// 4 * 3 = 114 bytes, so a buffer the size of the input is always large enough.
TEST(Config, UpdatePublicKeyIsAMinisignKeyFile) {
    const std::string key = embedded().update.public_key;
    ASSERT_EQ(key.size(), 152u);
    // libsodium must be initialised before any other call. It returns 1 when it is already
    // initialised, so >= 0 accepts both outcomes.
    ASSERT_GE(sodium_init(), 0);
    std::string text(key.size(), '\0');
    size_t len = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), key.data(), key.size(), nullptr,
                                &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    text.resize(len);
    // rfind starting at position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u) << text;
    const std::string line = text.substr(text.find('\n') + 1);
    // 42 bytes encode to 42 / 3 * 4 = 56 base64 characters; the line feed makes 57.
    EXPECT_EQ(line.size(), 57u) << "base64 of 42 key bytes and a line feed";
}

TEST(Config, UpdateEndpointsAreDecodedAndFilledInOrder) {
    const Config c = embedded();
    ASSERT_EQ(c.update.endpoints.size(), 5u);
    // Each stored template keeps its placeholders percent-encoded, so update_endpoints has to
    // decode before it substitutes.
    for (const auto& t : c.update.endpoints) EXPECT_NE(t.find("%7B%7Btarget%7D%7D/v%7B%7Bcurrent_version%7D%7D"), std::string::npos);
    // update_target() is the platform of the build, and the tails below expect linux.
    const auto urls = update_endpoints(c, update_target());
    const char* tails[] = {
        "/api/v1/files/get_latest_desktop_release_from_github/linux/v0.0.148",
        "/api/v2/release/linux/v0.0.148",
        "/api/v2/release/linux/v0.0.148",
        "/api/v2/files/get_latest_desktop_release/linux/v0.0.148",
        "/api/v2/files/get_latest_desktop_release/linux/v0.0.148",
    };
    ASSERT_EQ(urls.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const std::string& u = urls[i];
        ASSERT_GE(u.size(), std::string(tails[i]).size());
        EXPECT_EQ(u.substr(u.size() - std::string(tails[i]).size()), tails[i]) << u;
        EXPECT_TRUE(http_allowed(u)) << u;
        // The search starts just past "://", so only a doubled slash in the host or path counts,
        // for example one made by joining a template that ends in '/' to a path that starts with
        // '/'.
        EXPECT_EQ(u.find("//", u.find("://") + 3), std::string::npos) << "no doubled slash: " << u;
    }
    // An explicit target replaces the platform; only the first endpoint is checked.
    EXPECT_EQ(update_endpoints(c, "windows")[0].find("/windows/v0.0.148") != std::string::npos, true);
}

// Hex digits may be lowercase. A '%' without two hex digits after it is kept as it is. Each byte
// that does not form valid UTF-8 becomes U+FFFD: the overlong %C0%AF gives two, the truncated
// %E2%82 gives one. '+' stays a plus and does not become a space.
TEST(Config, PercentDecoding) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"%7B%7Btarget%7D%7D", "{{target}}"},
        {"a%2Fb%2fc", "a/b/c"},
        {"%D0%BF%D1%80%D0%B8", "при"},
        {"100%", "100%"},
        {"%zz%4", "%zz%4"},
        {"%FF", "\xEF\xBF\xBD"},
        {"%E2%82", "\xEF\xBF\xBD"},
        {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a+b", "a+b"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(Config, HttpScope) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://cdn.example.ru/", true},
        {"https://cdn.example.ru/previews/first.png", true},
        {"http://localhost:8765/api/v2/http/link-preview?url=x", true},
        {"https://", true},
        {"ftp://cdn.example.ru/a.png", false},
        {"file:///etc/passwd", false},
        {"tolvek://localhost/index.html", false},
        {"javascript:alert(1)", false},
        {"//cdn.example.ru/a.png", false},
        {" https://cdn.example.ru/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(http_allowed(c.url), c.allowed) << c.url;
}

TEST(Config, ShellOpenPattern) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"tel:123", true},
        {"tel:1", false},
        {"tel:", false},
        {"mailto:support@tolvek.example", true},
        {"mailto:a", false},
        {"https://tolvek.example/privacy", true},
        {"https://t.ru", true},
        {"http://ab", true},
        {"http://a", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"tolvek.example", false},
        {"www.tolvek.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {" https://tolvek.example", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(shell_open_allowed(c.url), c.allowed) << c.url;
}

namespace {
struct Px {
    int r, g, b, a;
};
// Reads a pixel from a row-major RGBA buffer with four bytes per pixel. For (60, 3) in a 120-wide
// image the offset is (3 * 120 + 60) * 4 = 1680.
Px at(const Image& img, int x, int y) {
    // y is cast to size_t before the multiply, so the offset is computed in size_t.
    const auto* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST(Config, WindowIcon) {
    const Image& img = window_icon();
    // 120 * 120 * 4 = 57600 bytes. The samples below are on the centre column x = 60.
    ASSERT_EQ(std::tuple(img.width, img.height, img.rgba.size()), std::tuple(120, 120, size_t{57600}));
    for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 119}, {119, 119}}) EXPECT_EQ(at(img, x, y).a, 0) << "corner";
    const Px edge = at(img, 60, 3), dot = at(img, 60, 57), bubble = at(img, 60, 40);
    EXPECT_EQ(std::tuple(edge.r, edge.g, edge.b, edge.a), std::tuple(0x7b, 0x57, 0xc8, 255));
    EXPECT_EQ(std::tuple(dot.r, dot.g, dot.b, dot.a), std::tuple(0x7b, 0x57, 0xc8, 255));
    EXPECT_EQ(std::tuple(bubble.r, bubble.g, bubble.b, bubble.a), std::tuple(255, 255, 255, 255));
}

TEST(Config, TrayPicture) {
    const Image& img = tray_icon();
    // 63 * 63 * 4 = 15876 bytes.
    ASSERT_EQ(std::tuple(img.width, img.height, img.rgba.size()), std::tuple(63, 63, size_t{15876}));
    EXPECT_EQ(at(img, 0, 0).a, 0);
    EXPECT_EQ(at(img, 62, 62).a, 0);
    EXPECT_EQ(at(img, 31, 26).a, 0) << "the dots are left transparent";
    const Px dark = at(img, 8, 12), light = at(img, 54, 40);
    EXPECT_EQ(dark.a, 255);
    EXPECT_EQ(light.a, 255);
    // Pixels near the top-left and bottom-right corners are compared by their channel sums only.
    EXPECT_LT(dark.r + dark.g + dark.b, light.r + light.g + light.b) << "shades from dark to light";
    EXPECT_GT(dark.b, dark.g) << "violet";
}
