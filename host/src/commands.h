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
    // Callable from any thread. Checks the label (shape and not in use, reserving it), then hands
    // the window to the event loop without waiting for it. Answers the shell's error text, or
    // nothing when the window is on its way.
    virtual std::optional<std::string> open_window(const std::string& label, const std::string& url) = 0;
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
FolderSize folder_size(const std::string& path);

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
