#pragma once
// The host's whole configuration, compiled in. Qt-free. Values marked "build setting" come from
// CMake cache variables (see host/CMakeLists.txt).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvek::config {

struct Semver {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;    // pre-release identifiers after "-", without the "-"
    std::string build;  // build metadata after "+", without the "+"

    // Strict semantic version 2.0 (no leading "v", no leading zeros in numeric parts).
    static std::optional<Semver> parse(std::string_view text);
    std::string to_string() const;
    // Precedence order; build metadata is ignored.
    int compare(const Semver& other) const;
    bool operator<(const Semver& o) const { return compare(o) < 0; }
    bool operator==(const Semver& o) const { return compare(o) == 0; }
};

// Raw 8-bit RGBA, row by row, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct WindowConfig {
    std::string label;
    std::string url;  // relative to the application origin
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focused = true;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool fileDropEnabled = false;  // native file dropping: off, the page takes drops as web drag and drop
};

struct TrayConfig {
    bool icon_as_template = true;     // no effect here
    bool menu_on_left_click = true;   // no effect here: the menu opens on a right click
    std::string title;                // none
};

struct UpdateConfig {
    bool active = true;
    bool dialog = false;
    std::string public_key;              // build setting: one line of base64 (minisign key text)
    std::vector<std::string> endpoints;  // templates as stored, percent-encoded, in order
    std::string install_mode = "passive";
};

struct Config {
    std::string product_name;
    Semver version;
    std::string identifier;  // build setting: the bundle identifier
    std::string app_origin;  // build setting: "tolvek://localhost"
    std::string file_origin; // build setting: "tolvek-file://localhost"
    // build setting: the calls' conference server, which alone besides the application origin
    // may use the camera, the microphone, the position and notifications
    std::string conference_origin;
    // build setting: "tolvek://call-frame", the call room's frame, where the conference server's script
    // runs apart from the application's storage; under the application's scheme, and given no rights
    std::string call_frame_origin;
    std::vector<WindowConfig> windows;
    TrayConfig tray;
    UpdateConfig update;
    std::vector<std::string> http_scope;  // the scope's patterns as configured
    std::string shell_open_pattern;
    bool freeze_prototype = false;
    std::string csp;  // empty: none added
    // build setting: a development build, which may talk plain http to the configured servers
    // (the development backend on loopback); a release build uses https only
    bool debug = false;
    // the origins ("scheme://host[:port]") of the configured chat and API servers
    std::vector<std::string> backend_origins;
};

// Builds the configuration from the compiled-in text. Throws std::runtime_error when a fixed
// text does not parse, which is a build defect.
Config embedded();

// The update endpoints of the configuration, percent-decoded and filled with the target
// operating system and the running version, in order.
std::vector<std::string> update_endpoints(const Config& config, std::string_view target);
// The operating system name put into the endpoint addresses ("linux" here).
std::string_view update_target();

// Percent-decoding as UTF-8; invalid or truncated escapes stay as they are, bytes that are not
// valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

// May the page's HTTP client fetch this address? Every "http://" and "https://" address.
bool http_allowed(std::string_view url);
// May the shell open this address with the system's default handler? (the shell-open pattern)
bool shell_open_allowed(std::string_view url);

// The window icon (120x120) and the tray picture (63x63), drawn once and kept.
const Image& window_icon();
const Image& tray_icon();

}  // namespace tolvek::config
