/*
 * Runs the host's own commands that a page calls over the bridge. dispatch_command matches the
 * command name, reads and checks the arguments, and answers each call through its responder.
 * Argument checks and most file writes run on the calling thread, while device names and folder
 * sizes run as tasks on the CommandHost pool. Windows are made on the main thread through AppHost,
 * which adapts shell::App, and writes to one path go through the shared file lanes so they keep
 * the order asked. The helpers below the dispatcher keep no state of their own and return their
 * errors as text.
 */
#include "commands.h"

#include "serial_lanes.h"
#include "shell/app.h"
#include "utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

namespace tolvek::commands {

namespace {

// The system's message for an errno value, used as the error text the page receives.
std::string os_error(int err) { return std::system_category().message(err); }

}  // namespace

// ---- arguments -----------------------------------------------------------------------------

std::optional<std::string> read_string_arg(const json& args, std::string_view command, std::string_view key,
                                           std::string& error) {
    auto reject = [&](const std::string& reason) {
        error = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
        return std::nullopt;
    };
    // A non-object `args` and a missing key produce the same text, so the page sees one message
    // for both.
    if (!args.is_object()) return reject("command " + std::string(command) + " missing required key " + std::string(key));
    auto it = args.find(key);
    if (it == args.end()) return reject("command " + std::string(command) + " missing required key " + std::string(key));
    // type_name comes from nlohmann::json, for example "number" or "null".
    if (!it->is_string()) return reject(std::string("type must be string, but is ") + it->type_name());
    return it->get<std::string>();
}

std::optional<std::string> path_refusal(std::string_view path) {
    // Stops at the first byte below 0x20 or equal to 0x7f; bytes from 0x80 up, as in UTF-8 names,
    // pass.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return std::string("the path holds a control character");
    return std::nullopt;
}

std::optional<std::string> read_path_arg(const json& args, std::string_view command, std::string_view key,
                                         std::string& error) {
    auto path = read_string_arg(args, command, key, error);
    if (!path) return path;
    if (auto why = path_refusal(*path)) {
        error = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + *why;
        return std::nullopt;
    }
    return path;
}

// ---- write_data_to_file --------------------------------------------------------------------

namespace detail {

std::optional<std::string> write_all(std::string_view data,
                                     const std::function<long(const char*, std::size_t)>& write_fn) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // `write_fn` may accept fewer bytes than asked; the loop moves past what was taken and
        // offers the rest.
        long n = write_fn(p, left);
        if (n < 0) {
            // errno is read right after the call; an interrupted write is simply tried again.
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        // A write that accepts nothing counts as an error, since retrying it could loop forever.
        if (n == 0) return std::string("failed to write whole buffer");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

}  // namespace detail

Result write_data_to_file(const std::string& path, std::string_view data) {
    int fd;
    do {
        // O_TRUNC replaces any earlier content, and for a new file 0666 is narrowed by the process
        // umask; an interrupted open is retried.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Result::failure(os_error(errno));
    // Empty `data` leaves an empty file and succeeds.
    auto error = detail::write_all(data, [fd](const char* p, std::size_t n) { return static_cast<long>(::write(fd, p, n)); });
    ::close(fd);
    if (error) return Result::failure(*error);
    return Result::success(nullptr);
}

// ---- folder_size ---------------------------------------------------------------------------

namespace {

// The error text a walk ends with once `stop` says yes.
constexpr const char* kStopped = "the program is ending";

// Sums the directory open at `fd` (which it takes over), entering sub-directories but no link.
std::optional<std::string> sum_directory(int fd, std::uint64_t& total, const std::function<bool()>& stop) {
    // From here on `fd` belongs to the DIR and closedir closes it; on failure it is closed by
    // hand, so every way out closes it once.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int err = errno;
        ::close(fd);
        return os_error(err);
    }
    const int dfd = ::dirfd(dir);
    std::optional<std::string> error;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) error = os_error(errno);
            break;
        }
        const char* name = entry->d_name;
        // Skips "." and "..", so the walk never re-enters this folder or its parent.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (stop && stop()) {
            error = kStopped;
            break;
        }
        // When d_type is not DT_DIR (a file, a link or unknown), fstatat without following links
        // decides, and a link is counted by its own size.
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type != DT_DIR) {
            struct stat st;
            if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone since the listing showed it: the total reflects what is there.
                if (errno == ENOENT) continue;
                error = os_error(errno);
                break;
            }
            is_dir = S_ISDIR(st.st_mode);
            if (!is_dir) {
                total += static_cast<std::uint64_t>(st.st_size);
                continue;
            }
        }
        // O_NOFOLLOW with O_DIRECTORY opens the entry only as a real directory, relative to its
        // parent's descriptor.
        int sub = ::openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            error = os_error(errno);
            break;
        }
        // The sub-walk adds into the same `total` and closes `sub` itself; its first error ends
        // this level too.
        if ((error = sum_directory(sub, total, stop))) break;
    }
    ::closedir(dir);
    return error;
}

}  // namespace

FolderSize folder_size(const std::string& path, const std::function<bool()>& stop) {
    FolderSize result;
    struct stat st;
    // lstat, not stat: a `path` that is itself a link gets the link's own size and is not
    // followed.
    if (::lstat(path.c_str(), &st) != 0) {
        result.error = os_error(errno);
        return result;
    }
    if (!S_ISDIR(st.st_mode)) {
        result.bytes = static_cast<std::uint64_t>(st.st_size);
        return result;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        result.error = os_error(errno);
        return result;
    }
    // On any error the partial sum is discarded, so `bytes` is 0 whenever `error` is set here.
    if ((result.error = sum_directory(fd, result.bytes, stop))) result.bytes = 0;
    return result;
}

// ---- get_device_name -----------------------------------------------------------------------

std::string device_name(const std::vector<NameSource>& sources) {
    for (const auto& source : sources) {
        // An empty std::function is skipped instead of called.
        if (!source) continue;
        auto name = source();
        // An empty name, or one that fails utf8::valid, moves on to the next source.
        if (name && !name->empty() && utf8::valid(*name)) return *name;
    }
    return "LocalHost";
}

std::string device_name() {
    return device_name({
        []() -> std::optional<std::string> {
            // The zeroed buffer is two bytes longer than the longest name, and one byte is held
            // back from gethostname, so the text stays terminated even when it is cut short.
            char buf[HOST_NAME_MAX + 2] = {};
            if (::gethostname(buf, sizeof buf - 1) != 0) return std::nullopt;
            return std::string(buf);
        },
        []() -> std::optional<std::string> {
            struct utsname u;
            if (::uname(&u) != 0) return std::nullopt;
            return std::string(u.nodename);
        },
    });
}

// ---- open_window ---------------------------------------------------------------------------

std::optional<std::string> check_absolute_url(std::string_view url) {
    // Leading and trailing C0 controls and blanks are not part of an address.
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
    while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The scheme must begin with a letter: "//example.com" and "example.com" are both refused as
    // relative.
    if (url.empty() || !alpha(url[0])) return std::string("relative URL without a base");
    std::size_t i = 1;
    while (i < url.size() && (alpha(url[i]) || digit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.')) ++i;
    // "localhost:8080" reads as scheme "localhost" with "8080" after it, and passes as a non-web
    // scheme.
    if (i >= url.size() || url[i] != ':') return std::string("relative URL without a base");
    std::string scheme(url.substr(0, i));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = url.substr(i + 1);
    const bool web = scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
    if (!web) return std::nullopt;  // file:, mailto:, data:, custom schemes: anything after the colon

    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos) return std::string("invalid IPv6 address");
        for (char c : host.substr(1, close - 1))
            if (!(digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return std::string("invalid IPv6 address");
        std::string_view after = host.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::string("invalid IPv6 address");
            port = after.substr(1);
        }
        host = host.substr(0, close + 1);
    } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty()) return std::string("empty host");
    static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|\t\n\r";
    // Bracketed hosts were already checked above and skip this test.
    if (host.front() != '[')
        for (char c : host)
            if (kForbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return std::string("invalid domain character");
    if (!port.empty()) {
        unsigned long value = 0;
        for (char c : port) {
            if (!digit(c)) return std::string("invalid port number");
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Checked after every digit, so a long run of digits cannot overflow `value`: "99999"
            // fails at its fifth digit.
            if (value > 65535) return std::string("invalid port number");
        }
    }
    return std::nullopt;
}

// ---- the dispatcher ------------------------------------------------------------------------

namespace {

enum class Command { open_window, get_device_name, get_folder_size, set_icon_counter, write_data_to_file, none };

// Switching on the length first leaves at most two string comparisons per name; the two
// 15-character names share one case.
Command match(std::string_view name) {
    switch (name.size()) {
        case 11:
            if (name == "open_window") return Command::open_window;
            break;
        case 15:
            if (name == "get_folder_size") return Command::get_folder_size;
            if (name == "get_device_name") return Command::get_device_name;
            break;
        case 16:
            if (name == "set_icon_counter") return Command::set_icon_counter;
            break;
        case 18:
            if (name == "write_data_to_file") return Command::write_data_to_file;
            break;
    }
    return Command::none;
}

// Result::failure stores its text as a JSON string, which reject receives as a std::string.
void answer(const shell::Call& call, Result result) {
    if (result.ok)
        call.resolve(std::move(result.value));
    else
        call.reject(result.value.get<std::string>());
}

void run_open_window(CommandHost& host, const shell::Call& call) {
    std::string error;
    // The url is read before the label, so a call missing both is refused for "url".
    auto url = read_string_arg(call.args, call.cmd, "url", error);
    if (!url) return call.reject(error);
    auto label = read_string_arg(call.args, call.cmd, "label", error);
    if (!label) return call.reject(error);
    if (auto bad = check_absolute_url(*url)) return call.reject(*bad);
    // Only the responder is kept, by copy, because the answer comes later from the main thread,
    // after this function has returned.
    host.open_window(*label, *url, [responder = call.responder](std::optional<std::string> refused) {
        if (refused) return responder.reject(*refused);
        responder.resolve(nullptr);
    });
}

void run_get_folder_size(CommandHost& host, const shell::Call& call) {
    std::string error;
    auto path = read_path_arg(call.args, call.cmd, "path", error);
    if (!path) return call.reject(error);
    // The walk asks host.ending() between entries and ends with the kStopped text once the program
    // is ending.
    auto size = folder_size(*path, [&host] { return host.ending(); });
    if (size.error) return call.reject(*size.error);
    call.resolve(size.bytes);
}

// The application as the commands see it.
class AppHost : public CommandHost {
public:
    explicit AppHost(shell::App& app) : app_(app) {}
    void spawn(std::function<void()> task) override { app_.spawn(std::move(task)); }
    void spawn_long(std::function<void()> task) override { app_.spawn_long(std::move(task)); }
    bool ending() const override { return app_.ending(); }
    void open_window(const std::string& label, const std::string& url, Opened done) override {
        // Windows are made on the main thread, in a later turn; the shell's verdict on the label
        // and the address answers the call from there.
        shell::App& app = app_;
        // label and url are copied into the task, because the main thread runs it after the
        // caller's strings may be gone.
        app.post([&app, label, url, done = std::move(done)]() {
            shell::WindowOptions options;
            options.label = label;
            options.url = url;
            auto made = app.create_window(options);
            done(made ? std::nullopt : std::optional<std::string>(made.error));
        });
    }

private:
    shell::App& app_;
};

}  // namespace

void dispatch_command(std::shared_ptr<CommandHost> host, shell::Call call) {
    // Each case below either answers the call itself or hands it to a task that will.
    const Command command = match(call.cmd);
    std::string error;
    switch (command) {
        case Command::none:
            return call.reject("command " + call.cmd + " not found");

        case Command::set_icon_counter: {
            // The count is read so that a bad argument is refused, and then deliberately unused.
            if (!read_string_arg(call.args, call.cmd, "count", error)) return call.reject(error);
            return call.resolve(nullptr);
        }

        case Command::write_data_to_file: {
            auto path = read_path_arg(call.args, call.cmd, "path", error);
            if (!path) return call.reject(error);
            auto data = read_string_arg(call.args, call.cmd, "data", error);
            if (!data) return call.reject(error);
            // At once on this thread, unless a file operation on that path asked earlier is still
            // under way: then after it, so the writes land in the order they were asked.
            const std::string key = file_key(*path);
            // When no earlier operation on this path is pending, the write runs and is answered
            // right here, on the calling thread.
            if (file_lanes().idle(key)) return answer(call, write_data_to_file(*path, *data));
            CommandHost& pool = *host;
            // The lane task takes ownership of the call, path and data; the second function hands
            // the task to the pool when its turn comes.
            file_lanes().run(
                key, [call = std::move(call), path = std::move(*path), data = std::move(*data)] { answer(call, write_data_to_file(path, data)); },
                [&pool](SerialLanes::Task task) { pool.spawn(std::move(task)); });
            return;
        }

        case Command::open_window:
            // Read and checked here, made on the main thread in the order asked: through the pool,
            // two calls for one label could reach the main thread the other way round.
            return run_open_window(*host, call);

        case Command::get_device_name:
        case Command::get_folder_size: {
            // The pool reference is taken before `host` is moved into the task, which then keeps
            // the host alive until the task runs.
            CommandHost& pool = *host;
            auto task = [command, host = std::move(host), call = std::move(call)]() {
                // One task body serves both commands, and `command` chooses between the folder
                // walk and the device name.
                if (command == Command::get_folder_size) return run_get_folder_size(*host, call);
                call.resolve(device_name());
            };
            // A walk of a big folder must not keep the other commands waiting for a worker.
            if (command == Command::get_folder_size) pool.spawn_long(std::move(task));
            else pool.spawn(std::move(task));
            return;
        }
    }
}

void dispatch_command(shell::App& app, shell::Call call) {
    // Each call gets its own AppHost, kept alive as long as any task holds its shared pointer.
    dispatch_command(std::make_shared<AppHost>(app), std::move(call));
}

}  // namespace tolvek::commands
