#pragma once
// The host's own commands, as the page calls them over the bridge. Qt-free: the commands reach
// the application through CommandHost only, so they unit-test without the shell.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge.h"

namespace tolvek::shell {
class App;
}

namespace tolvek::commands {

using json = nlohmann::json;

// What the commands need of the application shell.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    // Runs the task on the worker pool (created on first use); never on the calling thread.
    virtual void spawn(std::function<void()> task) = 0;
    // A task that may take long (a folder walk), on threads that never hold up spawn's tasks.
    virtual void spawn_long(std::function<void()> task) { spawn(std::move(task)); }
    // True once the program is ending: a walk stops early.
    virtual bool ending() const { return false; }
    // Callable from any thread; returns at once. The window is made on the main thread, which
    // checks the label and the address first and then tells `done` the shell's error text, or
    // nothing when the window is there. Nobody waits for it meanwhile.
    using Opened = std::function<void(std::optional<std::string> error)>;
    virtual void open_window(const std::string& label, const std::string& url, Opened done) = 0;
};

// Matches the name, reads the arguments and runs the command (the asynchronous ones as tasks on
// the host's pool). Every call is answered exactly once, through call.responder.
void dispatch_command(std::shared_ptr<CommandHost> host, shell::Call call);
// As the shell calls it: the commands reach the application through `app`.
void dispatch_command(shell::App& app, shell::Call call);

// Reads a required string argument of `command`: the value, or nothing with `error` set to the
// rejection text.
std::optional<std::string> read_string_arg(const json& args, std::string_view command, std::string_view key,
                                           std::string& error);

// Why a path from a page may not be used, or nothing: the system reads a path up to its first NUL,
// so "a\0b.txt" would name "a"; other control characters name no file a person means either.
std::optional<std::string> path_refusal(std::string_view path);
// read_string_arg for a path: a path with a control character is refused as well.
std::optional<std::string> read_path_arg(const json& args, std::string_view command, std::string_view key,
                                         std::string& error);

// The host's own commands. Each answers a JSON value or the error text.
struct Result {
    bool ok;
    json value;  // the result, or the error text as a JSON string
    static Result success(json v) { return {true, std::move(v)}; }
    static Result failure(std::string e) { return {false, json(std::move(e))}; }
};

Result write_data_to_file(const std::string& path, std::string_view data);

// Total size in bytes of everything below `path`, links counted by their own size and never
// followed; the first error ends the walk.
struct FolderSize {
    std::uint64_t bytes = 0;
    std::optional<std::string> error;  // the system's error text
};
// `stop`, when given, is asked between entries: once it says yes the walk ends with an error.
FolderSize folder_size(const std::string& path, const std::function<bool()>& stop = {});

// The computer's name from the given sources, tried in order; "LocalHost" when none answers a
// non-empty, valid UTF-8 name.
using NameSource = std::function<std::optional<std::string>()>;
std::string device_name(const std::vector<NameSource>& sources);
std::string device_name();  // the host name, then the node name of uname

// An address the command may open: absolute, with a scheme (and a host for the web schemes).
// The parser's message when it is not.
std::optional<std::string> check_absolute_url(std::string_view url);

namespace detail {
// Writes all of `data` through `write_fn` (returns bytes accepted or -1 with errno set),
// repeating interrupted and short writes. The error text on failure.
std::optional<std::string> write_all(std::string_view data,
                                     const std::function<long(const char*, std::size_t)>& write_fn);
}  // namespace detail

}  // namespace tolvek::commands
