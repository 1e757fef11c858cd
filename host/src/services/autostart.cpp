/*
 * Builds and manages an XDG autostart desktop entry for the running program. autostart_entry_path
 * picks the file, and autostart_entry composes its text with exec_quote and one_line. The
 * service's handler enables the entry by writing that text aside and renaming it into place. It
 * disables the entry by removing the file, and reports whether the file exists.
 */
#include "services/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "shell/app.h"
#include "wiring.h"

namespace fs = std::filesystem;

namespace tolvek::services {

namespace {

// One argument of an Exec line: always in double quotes, with the characters that are special
// inside them escaped, then escaped again as a desktop-entry string value.
std::string exec_quote(const std::string& arg) {
    // First pass: shell-style quoting. E.g. 50%$ becomes "50%\$".
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    // Second pass: desktop-entry string escaping. The example above becomes "50%%\\$".
    for (char c : quoted) {
        switch (c) {
            case '\\': value += "\\\\"; break;
            case '\n': value += "\\n"; break;
            case '\t': value += "\\t"; break;
            case '\r': value += "\\r"; break;
            case '%': value += "%%"; break;  // not a field code
            default: value += c;
        }
    }
    return value;
}

// Name= holds one line, so a newline or carriage return becomes a space rather than starting a new
// key.
std::string one_line(const std::string& s) {
    std::string out;
    for (char c : s) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

}  // namespace

std::optional<std::string> autostart_entry_path(const std::string& name, const char* xdg_config_home,
                                                const char* home) {
    fs::path base;
    // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls back to HOME.
    if (xdg_config_home && xdg_config_home[0] == '/')
        base = xdg_config_home;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".config";
    else
        return std::nullopt;
    // E.g. name "Tolvek", HOME "/home/u" and no XDG_CONFIG_HOME give
    // "/home/u/.config/autostart/Tolvek.desktop".
    return (base / "autostart" / (name + ".desktop")).string();
}

std::string autostart_entry(const std::string& name, const std::string& program, const std::vector<std::string>& args) {
    std::string exec = exec_quote(program);
    for (const auto& a : args) exec += " " + exec_quote(a);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" + one_line(name) + "\n"
           "Exec=" + exec + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

shell::Service autostart(std::vector<std::string> launch_args) {
    shell::Service service;
    service.name = "autostart";
    // The path is worked out again from the environment and product name on every call, so enable,
    // disable and isEnabled act on one file while those stay the same.
    service.handle = [args = std::move(launch_args)](shell::App& app, const std::string& operation, shell::Call call) {
        std::string name = app.context().config.product_name;
        if (name.empty()) name = "Tolvek";
        auto path = autostart_entry_path(name, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        if (!path) return call.reject("no configuration folder for the autostart entry (HOME is not set)");
        std::error_code ec;
        if (operation == "enable") {
            // The entry runs this executable with the arguments captured when the service was
            // made.
            std::string program = executable_path();
            if (program.empty()) return call.reject("the program's own path is unknown");
            fs::create_directories(fs::path(*path).parent_path(), ec);
            if (ec) return call.reject(ec.message());
            // Written aside and renamed, so a session starting meanwhile never reads half an entry.
            std::string tmp = *path + ".tmp";
            {
                std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                out << autostart_entry(name, program, args);
                out.close();
                // Checked after close, so a failure to flush the buffered text is caught too; the
                // partial temporary file is then removed.
                if (!out) {
                    int err = errno;
                    fs::remove(tmp, ec);
                    return call.reject(std::system_category().message(err ? err : EIO));
                }
            }
            // rename replaces an existing entry in one step, so enabling twice rewrites it.
            fs::rename(tmp, *path, ec);
            if (ec) {
                std::error_code ignored;
                fs::remove(tmp, ignored);
                return call.reject(ec.message());
            }
            return call.resolve(nullptr);
        }
        if (operation == "disable") {
            // Removing a file that does not exist returns false without setting ec, so disabling
            // twice still resolves.
            fs::remove(*path, ec);
            if (ec) return call.reject(ec.message());
            return call.resolve(nullptr);
        }
        // An error while checking yields false, not a rejection.
        if (operation == "isEnabled") return call.resolve(fs::exists(*path, ec));
        // Any other operation name ends here.
        call.reject("autostart has no operation " + operation);
    };
    return service;
}

}  // namespace tolvek::services
