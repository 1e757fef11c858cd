// Built-in modules "Window" and "Event": host windows made and managed by the page, and events
// between pages and the host.
#include "shell/app.h"
#include "shell/modules/message.h"
#include "shell/modules/modules.h"

namespace tolvek::shell::modules {

namespace {

// Rejects only on a missing label or a failed create_window; every option the message leaves out,
// or gives with the wrong type, keeps its WindowOptions default, and success resolves with null.
void create_webview(App& app, const Message& m, const Call& call) {
    std::string error;
    auto label = m.text("label", error);
    if (!label) return call.reject(error);
    WindowOptions options;  // the shell's default size keeps the page clear of its size gate
    options.label = *label;
    if (const Json* url = m.find("url", "options"); url && url->is_string()) options.url = url->get<std::string>();
    if (const Json* title = m.find("title", "options"); title && title->is_string())
        options.title = title->get<std::string>();
    const Json* w = m.find("width", "options");
    const Json* h = m.find("height", "options");
    // A size counts only when it is a positive number, and the cast drops any fraction: 640.9
    // becomes 640, while 0 or -5 leaves the default.
    if (w && w->is_number() && w->get<double>() > 0) options.width = static_cast<int>(w->get<double>());
    if (h && h->is_number() && h->get<double>() > 0) options.height = static_cast<int>(h->get<double>());
    if (const Json* r = m.find("resizable", "options"); r && r->is_boolean()) options.resizable = r->get<bool>();
    auto made = app.create_window(options);
    if (!made) return call.reject(made.error);
    call.resolve(nullptr);
}

// Plain commands resolve with null once done, queries resolve with their value, and an unknown
// type is rejected after the window lookup has succeeded.
void manage(App& app, const Message& m, const Call& call) {
    // {label, command: {type, payload}}, or the same inside `data` with the command as `cmd`.
    const Json* label = m.find("label", "data");
    const Json* command = m.find("command", "data");
    if (!command) {
        // The `cmd` form inside `data` is read only when no `command` was found, and only when
        // `data` is an object that has that key.
        if (auto d = m.body.find("data"); d != m.body.end() && d->is_object() && d->contains("cmd")) command = &(*d)["cmd"];
    }
    if (!label || !label->is_string()) return call.reject("Window.manage needs the window's label");
    if (!command || !command->is_object() || !command->contains("type") || !(*command)["type"].is_string())
        return call.reject("Window.manage needs a command with a type");
    const std::string type = (*command)["type"].get<std::string>();
    // A missing payload becomes null, so setTitle or setClosable without one is rejected by its
    // type check.
    const Json payload = command->value("payload", Json(nullptr));
    Window* window = app.window(label->get<std::string>());
    if (!window) return call.reject("window not found: " + label->get<std::string>());

    if (type == "setTitle") {
        if (!payload.is_string()) return call.reject("setTitle needs a text");
        window->set_title(payload.get<std::string>());
    } else if (type == "setClosable") {
        if (!payload.is_boolean()) return call.reject("setClosable needs true or false");
        window->set_closable(payload.get<bool>());
    } else if (type == "close") {
        window->close();  // at once, without a close request
    } else if (type == "show") {
        window->show();
    } else if (type == "hide") {
        window->hide();
    } else if (type == "minimize") {
        window->minimize();
    } else if (type == "unminimize") {
        window->unminimize();
    } else if (type == "setFocus") {
        window->focus();
    } else if (type == "title") {
        return call.resolve(window->title());
    } else if (type == "isClosable") {
        return call.resolve(window->is_closable());
    } else if (type == "isVisible") {
        return call.resolve(window->is_visible());
    } else {
        return call.reject("Window.manage has no command " + type);
    }
    call.resolve(nullptr);
}

// Dispatches on the message's op; a message that cannot be read is rejected with the error text
// that read_message set.
void window_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    if (m->op == "createWebview") return create_webview(app, *m, call);
    if (m->op == "manage") return manage(app, *m, call);
    if (m->op == "labels") {
        Json labels = Json::array();
        // The labels come in the order app.windows() returns them.
        for (Window* w : app.windows()) labels.push_back(w->label());
        return call.resolve(std::move(labels));
    }
    call.reject("Window has no operation " + m->op);
}

// Allows the same characters that create_window allows in window labels; an empty name is refused.
bool valid_event_name(const std::string& name) {
    if (name.empty()) return false;
    // Each char goes through unsigned char, so bytes above 127 are still a valid argument for
    // std::isalnum.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    return true;
}

// An absent or null windowLabel means no target and sets no error; any other non-text value also
// yields nothing, but it sets `error`, which the caller must check.
std::optional<std::string> optional_label(const Message& m, std::string& error) {
    const Json* about = m.find("windowLabel");
    if (!about || about->is_null()) return std::nullopt;
    if (!about->is_string()) error = "windowLabel must be a text or null";
    return about->is_string() ? std::optional<std::string>(about->get<std::string>()) : std::nullopt;
}

void event_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    auto event = m->text("event", error);
    if (!event) return call.reject(error);
    if (!valid_event_name(*event))
        return call.reject("invalid event name " + *event + ": only letters, digits, \"-\", \"/\", \":\" and \"_\"");
    auto about = optional_label(*m, error);
    // The label is checked through `error`, because an empty optional alone cannot tell "no label"
    // from a bad one.
    if (!error.empty()) return call.reject(error);

    if (m->op == "listen") {
        const Json* handler = m->find("handler");
        if (!handler || !(handler->is_number_unsigned() || handler->is_number_integer() || handler->is_string()))
            return call.reject("Event.listen needs the handler's id");
        // A numeric id is kept as its JSON text, so 42 is stored as "42"; a text id is stored
        // unchanged.
        std::string fn = handler->is_string() ? handler->get<std::string>() : handler->dump();
        // The listener is recorded under the calling window's label, and the id returned here is
        // the one Event.unlisten needs.
        return call.resolve(app.add_page_listener(call.window_label, *event, about, fn));
    }
    if (m->op == "unlisten") {
        const Json* id = m->find("eventId");
        // Only a non-negative integer id is accepted; a text id or a negative one is rejected.
        if (!id || !id->is_number_unsigned()) return call.reject("Event.unlisten needs the listener's eventId");
        app.remove_page_listener(call.window_label, *event, id->get<std::uint64_t>());
        return call.resolve(nullptr);
    }
    if (m->op == "emit") {
        const Json* payload = m->find("payload");
        // A missing payload is sent as null.
        Event e{*event, about, payload ? *payload : Json(nullptr)};
        // A windowLabel sends the event only to that window; without one it goes through
        // emit_event.
        if (about)
            app.emit_event_to(*about, e);
        else
            app.emit_event(e);
        return call.resolve(nullptr);
    }
    call.reject("Event has no operation " + m->op);
}

}  // namespace

// Both modules share one message format, read by read_message, and are registered under these
// names.
void install_window_modules(Builder& builder) {
    builder.module("Window", window_module);
    builder.module("Event", event_module);
}

}  // namespace tolvek::shell::modules
