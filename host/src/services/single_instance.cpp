#include "services/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "shell/modules/modules.h"
#include "utf8.h"

namespace tolvek::services {
namespace {

constexpr std::size_t kHeader = 8;
constexpr std::uint32_t kMaxText = 1 << 20;  // far above any command line
constexpr char kAck = '\x06';
constexpr int kIdleMs = 10000;  // a peer that stops sending half-way is dropped

using Clock = std::chrono::steady_clock;

void put_le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
std::uint32_t get_le32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 0;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, remaining_ms(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool socket_address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string encode_hand_over(const std::string& cwd, const std::vector<std::string>& args) {
    std::string text = cwd;
    for (const auto& a : args) text += "|" + a;
    text = utf8::sanitize(text);
    text.push_back('\0');
    return text;
}

HandOver decode_hand_over(std::string_view data) {
    if (auto nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
    const std::string text = utf8::sanitize(data);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = text.find('|', from);
        parts.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    HandOver h;
    h.cwd = std::move(parts.front());
    h.args.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    return h;
}

std::string frame(std::uint32_t tag, std::string_view text) {
    std::string out;
    put_le32(out, tag);
    put_le32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
    return out;
}

std::string working_folder() {
    std::vector<char> buf(PATH_MAX + 1);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    const std::string_view raw(buf.data());
    return utf8::valid(raw) ? std::string(raw) : std::string();
}

// ---- the lock ----

LockFile::~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock; the file stays, as a marker of no meaning
}

bool LockFile::try_lock(int wait_ms) {
    if (fd_ < 0) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // who holds it, for a person looking
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
            }
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, std::max(1, remaining_ms(deadline)))));
    }
}

// ---- the guard ----

SingleInstance::SingleInstance(std::string folder, std::string identifier, Callback on_second_instance)
    : folder_(std::move(folder)), identifier_(std::move(identifier)), callback_(std::move(on_second_instance)) {}

SingleInstance::~SingleInstance() {
    // the socket goes while the lock is still ours, so it never removes a successor's socket
    stop_listening();
    lock_.reset();
}

std::string SingleInstance::lock_path() const { return (std::filesystem::path(folder_) / (identifier_ + "-sim")).string(); }
std::string SingleInstance::socket_path() const { return (std::filesystem::path(folder_) / (identifier_ + "-sic")).string(); }

bool SingleInstance::listen() {
    sockaddr_un addr{};
    std::string error = "the path is too long for a socket";
    if (socket_address(socket_path(), addr)) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ::unlink(addr.sun_path);  // left over by an instance that did not exit cleanly
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                error = std::strerror(errno);
                break;
            }
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::chmod(addr.sun_path, 0600) == 0 &&
                ::listen(fd, 16) == 0) {
                server_ = fd;
                server_watch_ = shell::watch_readable(fd, [this] { accept_peers(); });
                return true;
            }
            error = std::strerror(errno);
            ::close(fd);
        }
    }
    // The program runs on; later starts then cannot hand over and run on their own.
    std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", socket_path().c_str(), error.c_str());
    return false;
}

void SingleInstance::stop_listening() {
    for (auto& [fd, peer] : peers_) ::close(fd);
    peers_.clear();
    server_watch_.reset();
    if (server_ >= 0) {
        ::close(server_);
        server_ = -1;
        ::unlink(socket_path().c_str());
    }
}

SingleInstance::Start SingleInstance::start(const std::vector<std::string>& args, const std::string& cwd) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    lock_ = std::make_unique<LockFile>(lock_path());

    int wait = 0;
    if (std::getenv(shell::modules::kRelaunchEnv)) {
        ::unsetenv(shell::modules::kRelaunchEnv);
        wait = relaunch_timeout_ms;
    }
    if (lock_->try_lock(wait)) {
        listen();
        return Start::First;
    }
    // The lock's owner may have started a moment ago and not listen yet: ask again for a while.
    const std::string message = frame(kHandOverTag, encode_hand_over(cwd, args));
    const auto until = Clock::now() + std::chrono::milliseconds(listener_wait_ms);
    for (;;) {
        const Sent sent = send(message);
        if (sent == Sent::Handled || sent == Sent::NoAnswer) {
            return Start::HandedOver;  // NoAnswer: a live instance slow to answer; do not open a second one
        }
        // the running instance ended meanwhile: become the instance ourselves
        if (lock_->try_lock(0)) {
            listen();
            return Start::First;
        }
        if (Clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Nobody listens for the lock's owner: run normally, and answer later starts ourselves.
    listen();
    return Start::Ordinary;
}

SingleInstance::Sent SingleInstance::send(const std::string& message) {
    sockaddr_un addr{};
    if (!socket_address(socket_path(), addr)) return Sent::NoListener;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Sent::NoListener;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // A full backlog answers "try again" at once on a local socket: keep trying for a while.
    const auto connect_until = Clock::now() + std::chrono::milliseconds(2000);
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno == EINTR) continue;
        if (errno == EINPROGRESS) {
            int err = 0;
            socklen_t len = sizeof err;
            if (!wait_for(fd, POLLOUT, connect_until) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err)
                return Sent::NoListener;
            break;
        }
        if (errno != EAGAIN || Clock::now() >= connect_until) return Sent::NoListener;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const auto write_until = Clock::now() + std::chrono::milliseconds(5000);
    std::string_view rest = message;
    while (!rest.empty()) {
        ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT, write_until)) continue;
        return Sent::Gone;
    }

    const auto answer_until = Clock::now() + std::chrono::milliseconds(hand_over_timeout_ms);
    for (;;) {
        char c = 0;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1) return c == kAck ? Sent::Handled : Sent::Gone;
        if (n == 0) return Sent::Gone;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Sent::Gone;
        if (!wait_for(fd, POLLIN, answer_until)) return Sent::NoAnswer;
    }
}

void SingleInstance::accept_peers() {
    for (;;) {
        int fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: none left (or a peer that left before it was taken)
        }
        Peer& peer = peers_[fd];
        peer.fd = fd;
        peer.watch = shell::watch_readable(fd, [this, fd] { read_peer(fd); });
        peer.idle = shell::start_timer(kIdleMs, [this, fd] { drop_peer(fd); });
    }
}

void SingleInstance::drop_peer(int fd) {
    if (peers_.erase(fd)) ::close(fd);
}

void SingleInstance::read_peer(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    Peer& peer = it->second;
    bool closed = false;
    char buf[4096];
    while (peer.buffer.size() <= kHeader + kMaxText) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            peer.buffer.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    if (peer.buffer.size() >= kHeader) {
        const std::uint32_t tag = get_le32(peer.buffer.data());
        const std::uint32_t length = get_le32(peer.buffer.data() + 4);
        if (length > kMaxText) return drop_peer(fd);
        if (peer.buffer.size() >= kHeader + length) {
            const std::string text = peer.buffer.substr(kHeader, length);
            // off the list before the callback, so nothing it runs can serve this peer twice
            peers_.erase(it);
            if (tag == kHandOverTag && callback_) {
                HandOver h = decode_hand_over(text);
                callback_(h.args, h.cwd);
            }
            // answered either way, so the sender never waits on a message we ignore
            const char ack = kAck;
            [[maybe_unused]] auto n = ::send(fd, &ack, 1, MSG_NOSIGNAL);
            ::close(fd);
            return;
        }
    }
    if (closed) return drop_peer(fd);
    peer.idle = shell::start_timer(kIdleMs, [this, fd] { drop_peer(fd); });
}

}  // namespace tolvek::services

// ---- the service as the shell registers it ----

#include "wiring.h"

namespace tolvek::services {

namespace {

bool private_folder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string private_runtime_folder(const std::string& identifier) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && private_folder(runtime)) return runtime;
    // No usable runtime folder: one of our own, private to this user. A folder of that name that
    // someone else made, or that others may enter, is never used.
    const std::string name = identifier + "-" + std::to_string(::getuid());
    std::vector<std::string> candidates{"/tmp/" + name};
    const std::string cache = shell::user_folder(shell::Folder::Cache);
    if (!cache.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cache, ec);
        candidates.push_back(cache + "/" + name);
    }
    for (const std::string& folder : candidates) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) continue;
        if (private_folder(folder)) return folder;
        std::fprintf(stderr, "single instance: %s is not a private folder of this user\n", folder.c_str());
    }
    return {};
}

shell::Service single_instance(SecondInstanceCallback callback) {
    shell::Service service;
    service.name = "single-instance";
    service.setup = [callback = std::move(callback)](shell::App& app) {
        const std::string& identifier = app.context().config.identifier;
        const std::string folder = private_runtime_folder(identifier);
        if (folder.empty()) {
            std::fprintf(stderr, "single instance: no private folder for the lock; this start runs on its own\n");
            return;
        }
        auto on_second = [&app, callback](const std::vector<std::string>& args, const std::string& cwd) {
            if (callback) callback(app, args, cwd);
        };
        // Lives as long as the program: the lock and the socket mark the running instance.
        static std::unique_ptr<SingleInstance> guard;
        guard = std::make_unique<SingleInstance>(folder, identifier, on_second);
        if (guard->start(app.arguments(), working_folder()) == SingleInstance::Start::HandedOver) {
            std::fflush(nullptr);
            std::_Exit(0);  // before any window of ours exists
        }
    };
    return service;
}

}  // namespace tolvek::services
