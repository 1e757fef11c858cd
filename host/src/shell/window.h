#pragma once
// A top-level window with one web page, addressed by its label. Qt-free interface.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvek::shell {

class App;

struct WindowOptions {
    std::string label;
    // An absolute address, or a path that is resolved against the application origin
    // ("index.html" -> "tolvek://localhost/index.html").
    std::string url = "index.html";
    std::string title;
    int width = 800;
    int height = 600;
    int min_width = 0;   // 0: no minimum
    int min_height = 0;
    bool resizable = true;
    bool closable = true;
    bool visible = true;
    bool focused = true;
    bool decorated = true;
    bool maximized = false;
    bool fullscreen = false;
    // When on, files dropped on the window are taken by the shell (WindowEvent::FileDrop) and the
    // page never sees them; when off, the page gets the web platform's drag and drop events.
    bool file_drop_enabled = true;
};

// What the window-geometry service saves and restores (logical pixels).
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

struct WindowEvent {
    enum class Kind {
        CloseRequested,  // the user's close button, Alt+F4, the window manager; may be vetoed
        Destroyed,       // the window is gone; its Window& is valid only during this call
        PageLoaded,      // the page's main frame finished loading (ok or not)
        Resized,
        Moved,
        Focused,
        Blurred,
        FileDrop,        // only with file_drop_enabled; `paths` holds the dropped files
    };
    Kind kind;
    std::vector<std::string> paths;  // FileDrop
    bool load_ok = true;             // PageLoaded

    // CloseRequested only: keep the window open.
    void veto_close() { close_vetoed = true; }
    bool close_vetoed = false;
};

// Main thread only. A Window& stays valid until its Destroyed event has been delivered;
// keep labels, not pointers, across event-loop turns.
class Window {
public:
    virtual ~Window() = default;
    virtual App& app() = 0;
    virtual const std::string& label() const = 0;
    virtual std::string url() const = 0;

    // Visible again at its last size and position; leaves a minimized window minimized.
    virtual void show() = 0;
    // Off the screen and the taskbar, page still running.
    virtual void hide() = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual void set_decorated(bool on) = 0;
    virtual void focus() = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_minimized() const = 0;

    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() const = 0;
    // Makes the close box (un)available.
    virtual void set_closable(bool closable) = 0;
    virtual bool is_closable() const = 0;
    // Destroys the window at once, without a close request; the main window only hides, after
    // telling the host's handlers as a close request does, and is never destroyed.
    virtual void close() = 0;

    virtual WindowGeometry geometry() const = 0;
    virtual void set_position(int x, int y) = 0;
    virtual void set_size(int width, int height) = 0;

    // True while the window's current page listens for "host://close-requested" of this window:
    // a close request then only raises that event and the page decides.
    virtual bool page_listens_for_close() const = 0;

    // Runs script in the window's page (main world, main frame). Fire and forget.
    virtual void eval(const std::string& script) = 0;
};

}  // namespace tolvek::shell
