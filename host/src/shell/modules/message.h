#pragma once
// Reading the `message` of a built-in module call: {cmd, ...fields of the operation}.
#include <optional>
#include <string>

#include "shell/bridge.h"

namespace tolvek::shell::modules {

struct Message {
    const Json& body;  // the `message` object (an empty object when absent)
    std::string module;
    std::string op;

    // A required string field, or nothing with `error` set to a clear text.
    std::optional<std::string> text(const char* key, std::string& error) const;
    // A required path field: text() that also refuses control characters (see path_refusal).
    std::optional<std::string> path(const char* key, std::string& error) const;
    // A field of the body, or of `body[nested]` when the body does not hold it.
    const Json* find(const char* key, const char* nested = nullptr) const;
    bool flag(const char* key, const char* nested = "options") const;
};

// The `message` of a cmd "host" call, or the error text for a call without one.
std::optional<Message> read_message(const Call& call, std::string& error);

// A notification body as plain text: the desktop's notification server may read the body as
// markup (links, pictures), so "&", "<" and ">" go as entities.
std::string markup_escaped(std::string_view text);

// Text as the page can take it: invalid UTF-8 replaced.
std::string valid_text(const std::string& bytes);

}  // namespace tolvek::shell::modules
