#pragma once
// Small pieces the Qt shell's windows, bridge and tray share.
#include <QIcon>
#include <QString>
#include <QWebEngineScript>
#include <string>
#include <vector>

#include "config.h"
#include "shell/bridge.h"
#include "shell/qt/hooks.h"

namespace tolvek::shell::qt {

inline constexpr char kBridgeScriptName[] = "tolvek-bridge";
inline constexpr char kMetadataScriptName[] = "tolvek-metadata";

QIcon icon_from(const config::Image& img);
// A script of ours: main world, main frame only, before the page's own scripts.
QWebEngineScript make_script(const char* name, const QString& source);
// JSON as text; invalid UTF-8 replaced, so a page's odd text never throws here.
std::string dump(const Json& j);
// An answer or handler id as it may be put into script text (plain tokens only), or "".
std::string callback_id(const Json& v);

const std::vector<ProfileHook>& profile_hooks();
const std::vector<PageHook>& page_hooks();

}  // namespace tolvek::shell::qt
