/*
 * A process-wide registry of profile and page hooks, plus small helpers for icons, injected
 * scripts, JSON text and callback ids.
 */
#include "shell/qt/support.h"

#include <QImage>
#include <QPixmap>
#include <cctype>

#include "shell/qt/app_impl.h"

namespace tolvek::shell::qt {

namespace {
// Function-local statics, so hooks added during static initialisation from other files still find
// a constructed list.
std::vector<ProfileHook>& profile_hook_list() {
    static std::vector<ProfileHook> hooks;
    return hooks;
}
std::vector<PageHook>& page_hook_list() {
    static std::vector<PageHook> hooks;
    return hooks;
}
}  // namespace

void add_profile_hook(ProfileHook hook) { profile_hook_list().push_back(std::move(hook)); }
void add_page_hook(PageHook hook) { page_hook_list().push_back(std::move(hook)); }
const std::vector<ProfileHook>& profile_hooks() { return profile_hook_list(); }
const std::vector<PageHook>& page_hooks() { return page_hook_list(); }

App* shared_app() { return AppImpl::instance(); }
QWebEngineProfile* shared_profile() {
    AppImpl* app = AppImpl::instance();
    return app ? app->profile() : nullptr;
}

QIcon icon_from(const config::Image& img) {
    // QImage only wraps the config's pixels; copy() gives the pixmap its own, so the icon outlives
    // img.
    QImage image(img.rgba.data(), img.width, img.height, img.width * 4, QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

QWebEngineScript make_script(const char* name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    return script;
}

// An indent of -1 gives compact text on one line.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string callback_id(const Json& v) {
    std::string s;
    if (v.is_number_unsigned()) s = std::to_string(v.get<std::uint64_t>());
    else if (v.is_number_integer()) s = std::to_string(v.get<std::int64_t>());
    else if (v.is_string()) s = v.get<std::string>();
    else return {};
    // Ids that are empty, longer than 64 characters or hold other characters give empty. Hyphens
    // then become underscores, so "ab-1" gives "ab_1" and the integer -5 gives "_5".
    if (s.empty() || s.size() > 64) return {};
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return {};
    }
    for (char& c : s) {
        if (c == '-') c = '_';
    }
    return s;
}

}  // namespace tolvek::shell::qt
