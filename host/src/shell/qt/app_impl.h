#pragma once
// The shell on Qt WebEngine: one QApplication, one persistent profile shared by every window,
// one QWebEngineView per window (web_window.cpp), the bridge over QWebChannel (bridge.cpp), the
// tray icon (tray_icon.cpp).
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>
#include <atomic>
#include <memory>
#include <vector>

#include "shell/app.h"
#include "shell/qt/schemes.h"
#include "shell/qt/web_window.h"
#include "worker_pool.h"

namespace tolvek::shell::qt {

class AppImpl : public QObject, public App {
    Q_OBJECT
public:
    AppImpl(const Builder& builder, Context context, std::vector<std::string> arguments);
    ~AppImpl() override;

    // Steps of Builder::build; an error stops the build.
    std::optional<ShellError> start();

    const Context& context() const override { return context_; }
    const std::vector<std::string>& arguments() const override { return arguments_; }
    WindowResult create_window(const WindowOptions& options) override;
    Window* window(std::string_view label) override;
    std::vector<Window*> windows() override;
    void emit_event(const Event& event) override;
    void emit_event_to(std::string_view window_label, const Event& event) override;
    std::uint64_t listen(std::string name, HostEventListener listener) override;
    void unlisten(std::uint64_t id) override;
    std::uint64_t add_page_listener(std::string_view window_label, std::string event, std::optional<std::string> about,
                                    std::string handler) override;
    void remove_page_listener(std::string_view window_label, std::string_view event, std::uint64_t id) override;
    void spawn(std::function<void()> task) override;
    void spawn_long(std::function<void()> task) override;
    bool ending() const override { return ending_.load(); }
    void post(std::function<void()> fn) override;
    std::optional<std::string> hand_over(std::string_view bytes) override;
    const std::map<std::string, Service>& services() const override { return settings_.services; }
    void exit(int code) override;
    [[noreturn]] void exit_now(int code) override;

    int run();

    // From the windows and the bridge.
    void on_message(WebWindow& window, const QString& text);
    void on_window_event(WebWindow& window, WindowEvent& event);
    void on_close_requested(WebWindow& window);
    void on_destroyed(WebWindow& window);
    void on_page_died(WebWindow& window);
    // The window's page was replaced by a new one: the old document's listeners are gone.
    void on_page_remade(WebWindow& window);
    // Gives back to the system the memory the last call window left freed inside the allocator.
    void release_after_calls();
    // The first configured window, which lives as long as the program.
    bool is_main(const WebWindow& window) const;
    bool page_listens(const std::string& label, const std::string& event) const;
    QWebEngineProfile* profile() const { return profile_; }
    QString bridge_script(const std::string& label) const;
    QString metadata_script(const std::string& label, WindowRights rights) const;
    static AppImpl* instance();

private:
    struct PageListener {
        std::uint64_t id;
        std::string event;
        std::optional<std::string> about;
        std::string handler;
    };
    void deliver_to_page(WebWindow& window, const Event& event);
    void notify_host_listeners(const Event& event);
    void refresh_metadata(WebWindow* except = nullptr);
    static QString answer_script(const std::string& fn_id, const Json& value);
    void answer(const std::string& label, const std::string& origin, const QString& script);
    Responder responder_for(const std::string& label, const std::string& origin, const std::string& callback,
                            const std::string& error);
    void route(WebWindow& window, Call call);
    void create_tray();
    void exit_hooks();

    Builder::Settings settings_;
    Context context_;
    std::vector<std::string> arguments_;

    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> tray_menu_;
    std::vector<WebWindow*> windows_;
    std::map<std::string, std::vector<PageListener>, std::less<>> page_listeners_;
    std::vector<std::pair<std::uint64_t, std::pair<std::string, HostEventListener>>> host_listeners_;
    std::uint64_t next_id_ = 1;
    QString qwebchannel_js_;
    bool exiting_ = false;
    // The application's own workers, waited for before anything else of it goes.
    std::atomic<bool> ending_{false};
    WorkerPool workers_;
    WorkerPool long_workers_;
    std::optional<std::string> creating_;
    std::shared_ptr<HandedFiles> handed_;
};

}  // namespace tolvek::shell::qt
