#pragma once
// One top-level window of the shell: a QWebEngineView with its page on the shared profile.
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/rights.h"
#include "shell/window.h"

class QWebEnginePage;
class QWindow;

namespace tolvek::shell::qt {

class AppImpl;

class WebWindow : public QWebEngineView, public Window {
    Q_OBJECT
public:
    WebWindow(AppImpl& app, const WindowOptions& options, QUrl url, WindowRights rights);
    ~WebWindow() override;

    App& app() override;
    const std::string& label() const override { return label_; }
    std::string url() const override;
    void show() override;
    void hide() override;
    void minimize() override;
    void unminimize() override;
    void maximize() override;
    void unmaximize() override;
    void set_fullscreen(bool on) override;
    void set_decorated(bool on) override;
    void focus() override;
    bool is_visible() const override;
    bool is_minimized() const override;
    void set_title(const std::string& title) override;
    std::string title() const override;
    void set_closable(bool closable) override;
    bool is_closable() const override { return closable_; }
    void close() override;
    WindowGeometry geometry() const override;
    void set_position(int x, int y) override;
    void set_size(int width, int height) override;
    bool page_listens_for_close() const override;
    void eval(const std::string& script) override;

    WindowRights rights() const { return rights_; }
    // Rewrites the page's window metadata, now and for every later document.
    void set_metadata_script(const QString& source);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWebEnginePage* make_page(bool with_scripts);
    void install_page(QWebEnginePage* page, const QUrl& url);
    void check_scripts();
    void keep_empty_title();
    void set_flag(Qt::WindowType flag, bool on);
    void set_flags(Qt::WindowFlags flags);
    static Qt::WindowFlags closable_flags(Qt::WindowFlags flags, bool closable);
    void hold_position();

    AppImpl& app_;
    std::string label_;
    WindowRights rights_;
    bool closable_ = true;
    bool file_drop_enabled_ = true;
    bool destroying_ = false;
    // Counts the documents the page has moved through, so an answer about an old one is not
    // taken for the current one.
    std::uint64_t document_ = 0;
    // The document last asked whether its scripts ran: each is asked once, however many times
    // the engine reports it loaded.
    std::uint64_t checked_ = 0;
    QPointer<QWebEnginePage> page_;
    int remade_ = 0;
    // The position the program asked for, held until the window manager has mapped the window
    // and left it alone for a moment (see set_position).
    std::optional<QPoint> held_;
    int reapplied_ = 0;
    QTimer settle_;
    QPointer<QWindow> watched_;
};

}  // namespace tolvek::shell::qt
