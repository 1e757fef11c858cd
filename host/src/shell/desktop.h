#pragma once
// What the host asks of the desktop besides its windows: the user's folders, opening an address
// with the desktop's own programs, system notices, starting programs, and the main thread's
// event loop (timers, a descriptor to watch). Qt-free; the Qt forms are in shell/qt/desktop.cpp.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolvek::shell {

enum class Folder {
    Documents,
    Downloads,
    Config,    // the user's configuration folder (all programs)
    Cache,     // the user's cache folder (all programs)
    AppCache,  // this program's cache folder
    AppData,   // this program's data folder
};
// Empty when the system has none.
std::string user_folder(Folder folder);

// Hands the address to the desktop's program for it; false when none took it.
bool open_address(const std::string& url);

// A system notice through the desktop's notification server; dropped when there is none.
void notify(const std::string& app_name, const std::string& title, const std::string& body);

struct Started {
    long long pid = 0;
    std::string error;  // set when the program could not be started
    explicit operator bool() const { return error.empty(); }
};
// Starts a program that outlives this one, with this process's environment and `env` on top.
Started start_detached(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env = {});
// A command line split into the program and its arguments, as a shell quotes them.
std::vector<std::string> split_command(const std::string& command);

// --- the main thread's event loop ---
// Stops what it stands for when destroyed (also from inside its own callback).
class LoopHandle {
public:
    virtual ~LoopHandle() = default;
};
// `fn` runs on the main thread whenever `fd` can be read.
std::unique_ptr<LoopHandle> watch_readable(int fd, std::function<void()> fn);
// `fn` runs once on the main thread after `ms` milliseconds, unless the handle is gone first.
std::unique_ptr<LoopHandle> start_timer(int ms, std::function<void()> fn);
// The same without a handle: runs unless the application ends first.
void run_after(int ms, std::function<void()> fn);

}  // namespace tolvek::shell
