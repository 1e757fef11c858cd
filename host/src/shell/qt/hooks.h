#pragma once
// For shell code that must reach Qt WebEngine itself (the built-in modules): hooks run on the
// shared profile once and on every window's page before its first load. Register them before
// Builder::build, for instance from install_builtin_modules.
#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

namespace tolvek::shell {
class App;
class Window;
}

namespace tolvek::shell::qt {

using ProfileHook = std::function<void(QWebEngineProfile& profile)>;
using PageHook = std::function<void(QWebEnginePage& page, Window& window)>;

void add_profile_hook(ProfileHook hook);
void add_page_hook(PageHook hook);

// The one profile every window shares; null before the application is built.
QWebEngineProfile* shared_profile();
// The application being built or run; null before.
App* shared_app();

}  // namespace tolvek::shell::qt
