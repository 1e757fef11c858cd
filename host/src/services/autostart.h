#pragma once
// Start at log-on as an XDG autostart entry.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tolvek::services {

// "$XDG_CONFIG_HOME/autostart/<name>.desktop", with "$HOME/.config" when the variable is unset or
// not absolute; nothing without either.
std::optional<std::string> autostart_entry_path(const std::string& name, const char* xdg_config_home,
                                                const char* home);
// The desktop entry that starts `program` with `args`, each quoted so that no character of the
// path can change what is run.
std::string autostart_entry(const std::string& name, const std::string& program, const std::vector<std::string>& args);
// The full path of the running executable.
inline std::string executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

}  // namespace tolvek::services
