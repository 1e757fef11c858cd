#pragma once
// One running instance per user session. The first start holds the lock file
// "{identifier}-sim" and listens on the local socket "{identifier}-sic", both in the
// user's runtime folder; a later start hands its working folder and arguments over that
// socket, waits until the first instance has handled them, and then ends.
//
// Relaunch: a process started by Process.relaunch carries TOLVEK_RELAUNCH_PID (the id of the
// instance it replaces, which is on its way out). It waits for that instance to release the
// lock instead of handing over to it, and clears the variable so its own children do not
// inherit it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop.h"

namespace tolvek::services {

inline constexpr std::uint32_t kHandOverTag = 1542;

struct HandOver {
    std::string cwd;
    std::vector<std::string> args;
};

// The hand-over text: working folder, then each argument, joined by "|", then one NUL; bytes
// that are not UTF-8 become U+FFFD.
std::string encode_hand_over(const std::string& cwd, const std::vector<std::string>& args);
// Reads the text up to its NUL; bytes that are not UTF-8 become U+FFFD.
HandOver decode_hand_over(std::string_view data);

// The message on the socket: tag and length (each 32-bit little-endian), then the text.
std::string frame(std::uint32_t tag, std::string_view text);

// The working folder as the hand-over carries it: empty when unreadable or not UTF-8.
std::string working_folder();
// The folder of the lock and the socket: the runtime folder when it is private to the user,
// else a private folder of our own (0700, ours). Empty when there is none.
std::string private_runtime_folder(const std::string& identifier);

// A lock file held while this object lives, released by the system when its process ends
// however it ends, so a lock left by a dead instance never holds up the next start.
class LockFile {
public:
    explicit LockFile(std::string path) : path_(std::move(path)) {}
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    // Tries for up to `wait_ms` (0: once).
    bool try_lock(int wait_ms);

private:
    std::string path_;
    int fd_ = -1;
};

// Its own server runs on the main thread's event loop (shell/desktop.h).
class SingleInstance {
public:
    enum class Start {
        First,       // this process holds the lock and listens for later starts
        HandedOver,  // a running instance took our arguments: end this process with 0
        Ordinary,    // the lock is held but nobody answered: run as a normal start
    };
    using Callback = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

    SingleInstance(std::string folder, std::string identifier, Callback on_second_instance);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Blocks while handing over; call before any window is shown.
    Start start(const std::vector<std::string>& args, const std::string& cwd);

    std::string lock_path() const;
    std::string socket_path() const;

    // How long a second start waits for the running instance to handle the hand-over,
    // and how long a relaunched process waits for its predecessor to let go of the lock.
    int hand_over_timeout_ms = 60000;
    int relaunch_timeout_ms = 20000;
    // How long a start waits for a lock owner that has not begun to listen yet.
    int listener_wait_ms = 10000;

private:
    struct Peer {
        int fd = -1;
        std::string buffer;
        std::unique_ptr<shell::LoopHandle> watch;
        std::unique_ptr<shell::LoopHandle> idle;
    };
    bool listen();
    void stop_listening();
    void accept_peers();
    void read_peer(int fd);
    void drop_peer(int fd);
    enum class Sent { Handled, Gone, NoAnswer, NoListener };
    Sent send(const std::string& message);

    std::string folder_, identifier_;
    Callback callback_;
    std::unique_ptr<LockFile> lock_;
    int server_ = -1;
    std::unique_ptr<shell::LoopHandle> server_watch_;
    std::map<int, Peer> peers_;
};

}  // namespace tolvek::services
