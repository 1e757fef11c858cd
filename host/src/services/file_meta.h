#pragma once
#include <optional>
#include <string>

#include "shell/bridge.h"

namespace tolvek::services {

// {size, isFile, isDir, isSymlink, the times in ms since 1970, readonly, mode, ...} of `path`,
// or nothing with the system's error text.
std::optional<shell::Json> path_metadata(const std::string& path, std::string& error);

}  // namespace tolvek::services
