/*
 * Parses the `message` of a cmd "host" call into a Message that borrows its body. read_message
 * takes the module name and the operation from `__hostModule` and `message.cmd`. find, text, path
 * and flag then read the operation's fields, falling back to an `options` object, and build error
 * texts that name the module and operation. Markup escaping and UTF-8 repair for page-bound text
 * are also provided.
 */
#include "shell/modules/message.h"

#include "commands.h"

#include "utf8.h"

namespace tolvek::shell::modules {

namespace {
// A static object, so a Message built from a call with no body still refers to something that
// outlives it.
const Json& empty_object() {
    static const Json empty = Json::object();
    return empty;
}
}  // namespace

std::optional<Message> read_message(const Call& call, std::string& error) {
    // contains is checked first because operator[] on a const json needs the key to be present.
    const Json* module = call.args.contains("__hostModule") ? &call.args["__hostModule"] : nullptr;
    if (!module || !module->is_string()) {
        error = "a call of cmd host needs __hostModule";
        return std::nullopt;
    }
    const Json* body = call.args.contains("message") ? &call.args["message"] : nullptr;
    // A missing or non-object body becomes the empty object, so the call is then rejected as
    // naming no cmd.
    if (!body || !body->is_object()) body = &empty_object();
    const Json* op = body->contains("cmd") ? &(*body)["cmd"] : nullptr;
    if (!op || !op->is_string()) {
        error = "the message to module " + module->get<std::string>() + " names no cmd";
        return std::nullopt;
    }
    // The Message refers into call.args and is valid only while the call is alive.
    return Message{*body, module->get<std::string>(), op->get<std::string>()};
}

// A top-level field wins. For example, find("recursive", "options") on
// {"options":{"recursive":true}} returns the nested true only because the body has no top-level
// "recursive".
const Json* Message::find(const char* key, const char* nested) const {
    if (auto it = body.find(key); it != body.end()) return &*it;
    if (nested) {
        if (auto n = body.find(nested); n != body.end() && n->is_object()) {
            if (auto it = n->find(key); it != n->end()) return &*it;
        }
    }
    return nullptr;
}

// text looks in `options` as well as the top level.
std::optional<std::string> Message::text(const char* key, std::string& error) const {
    const Json* v = find(key, "options");
    if (!v) {
        error = module + "." + op + " needs " + key;
        return std::nullopt;
    }
    if (!v->is_string()) {
        error = module + "." + op + ": " + key + " must be a string, but is " + v->type_name();
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<std::string> Message::path(const char* key, std::string& error) const {
    auto p = text(key, error);
    if (!p) return p;
    if (auto why = commands::path_refusal(*p)) {
        error = module + "." + op + ": " + key + " refused: " + *why;
        return std::nullopt;
    }
    return p;
}

// Only a real boolean true counts. "true" as a string or the number 1 gives false.
bool Message::flag(const char* key, const char* nested) const {
    const Json* v = find(key, nested);
    return v && v->is_boolean() && v->get<bool>();
}

// For example, "a<b & c" becomes "a&lt;b &amp; c". Quotes are left as they are.
std::string markup_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string valid_text(const std::string& bytes) { return utf8::sanitize(bytes); }

}  // namespace tolvek::shell::modules
