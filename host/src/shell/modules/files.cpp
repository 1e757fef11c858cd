// Built-in modules "Path" and "Fs": the user's folders and the page's file operations.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "commands.h"
#include "serial_lanes.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/modules/message.h"
#include "shell/modules/modules.h"

namespace fs = std::filesystem;

namespace tolvek::shell::modules {

// Non-string and empty parts are skipped, and the first kept part stays as given. For ["/a/",
// "//b", "c"]: "/a/" is trimmed to "/a", then "b" is added to give "/a/b", then "/a/b/c". For
// ["/", "b"] the lone "/" is kept and no second slash is added, giving "/b".
std::string join_paths(const Json& parts) {
    std::string joined;
    if (!parts.is_array()) return joined;
    for (const auto& p : parts) {
        if (!p.is_string()) continue;
        std::string part = p.get<std::string>();
        if (part.empty()) continue;
        if (joined.empty()) {
            joined = part;
        } else {
            while (!joined.empty() && joined.back() == '/' && joined.size() > 1) joined.pop_back();
            std::size_t skip = part.find_first_not_of('/');
            // A part made only of slashes adds nothing.
            if (skip == std::string::npos) continue;
            if (joined.back() != '/') joined += '/';
            joined += part.substr(skip);
        }
    }
    return joined;
}

// Only 7 and 8 map to a folder. Any other number, or a folder the system does not report, gives
// nothing, which path_module answers with "unknown base directory".
std::optional<std::string> base_directory(int directory) {
    Folder where;
    switch (directory) {
        case 7: where = Folder::Documents; break;
        case 8: where = Folder::Downloads; break;
        default: return std::nullopt;
    }
    std::string path = user_folder(where);
    if (path.empty()) return std::nullopt;
    return path;
}

namespace {

void path_module(App&, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    // Every string part is checked with path_refusal before joining. Non-string parts pass the
    // check and are then dropped by join_paths.
    if (m->op == "join") {
        const Json* parts = m->find("paths");
        if (!parts || !parts->is_array()) return call.reject("Path.join needs paths, an array of texts");
        for (const auto& part : *parts)
            if (part.is_string())
                if (auto why = commands::path_refusal(part.get_ref<const std::string&>()))
                    return call.reject("Path.join refused: " + *why);
        return call.resolve(join_paths(*parts));
    }
    if (m->op == "resolvePath") {
        const Json* dir = m->find("directory");
        std::string path;
        if (const Json* p = m->find("path"); p && p->is_string()) path = p->get<std::string>();
        if (auto why = commands::path_refusal(path)) return call.reject("Path.resolvePath refused: " + *why);
        // Without a directory only an absolute path is accepted, and it is returned unchanged. A
        // relative or empty path is rejected.
        if (!dir || dir->is_null()) {
            if (!path.empty() && path.front() == '/') return call.resolve(path);
            return call.reject("Path.resolvePath needs a base directory for " + path);
        }
        if (!dir->is_number_integer()) return call.reject("Path.resolvePath: directory must be a number");
        auto base = base_directory(dir->get<int>());
        if (!base) return call.reject("unknown base directory " + dir->dump());
        // Leading slashes of the path are dropped by join_paths, so even an absolute path lands
        // under the base. For example, base "/home/u/Documents" with "/etc/x" gives
        // "/home/u/Documents/etc/x". An empty path gives the base itself.
        return call.resolve(join_paths(Json::array({*base, path})));
    }
    call.reject("Path has no operation " + m->op);
}

std::string failed(const char* what, const std::string& path, const std::error_code& ec) {
    return std::string("failed to ") + what + " " + path + ": " + ec.message();
}

// An errno value is turned into a system error_code, so both overloads word the error the same
// way.
std::string failed(const char* what, const std::string& path, int err) {
    return failed(what, path, std::error_code(err, std::system_category()));
}

// The bytes of `contents`: an array of byte values, an object keyed by index (a typed array
// passed through JSON), or a text.
std::optional<std::string> bytes_of(const Json& contents) {
    // In the object form the keys must be exactly "0" up to size-1. For example, {"0":104,"1":105}
    // gives "hi". A missing index, or any value that is not an integer from 0 to 255, refuses the
    // whole contents.
    std::string out;
    if (contents.is_string()) return contents.get<std::string>();
    auto byte = [&](const Json& v) {
        if (!v.is_number_integer() && !v.is_number_unsigned()) return false;
        auto n = v.get<long long>();
        if (n < 0 || n > 255) return false;
        out += static_cast<char>(n);
        return true;
    };
    if (contents.is_array()) {
        out.reserve(contents.size());
        for (const auto& v : contents)
            if (!byte(v)) return std::nullopt;
        return out;
    }
    if (contents.is_object()) {
        out.reserve(contents.size());
        for (std::size_t i = 0; i < contents.size(); ++i) {
            auto it = contents.find(std::to_string(i));
            if (it == contents.end() || !byte(*it)) return std::nullopt;
        }
        return out;
    }
    return std::nullopt;
}

// This runs on a worker thread from fs_module's lane. The path is read and checked again from the
// copied body before it is used.
void fs_operation(const Message& m, const Call& call) {
    std::string error;
    auto path = m.path("path", error);
    if (!path) return call.reject(error);
    std::error_code ec;
    const std::string& p = *path;

    if (m.op == "exists") {
        // symlink_status makes a dangling link count as existing. A lookup error leaves the status
        // unknown, which gives false.
        bool there = fs::exists(fs::symlink_status(p, ec));
        return call.resolve(there);
    }
    if (m.op == "readTextFile" || m.op == "readFile") {
        std::ifstream in(p, std::ios::binary);
        // When the open failed without setting errno, the answer reports ENOENT.
        if (!in) return call.reject(failed("read", p, errno ? errno : ENOENT));
        // The stream may open a directory, so this check runs after the open to report EISDIR
        // rather than an empty read.
        if (fs::is_directory(p, ec)) return call.reject(failed("read", p, EISDIR));
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (in.bad()) return call.reject(failed("read", p, errno ? errno : EIO));
        // readTextFile replaces invalid UTF-8. readFile answers with an array of byte values from
        // 0 to 255.
        if (m.op == "readTextFile") return call.resolve(valid_text(bytes));
        Json array = Json::array();
        for (unsigned char c : bytes) array.push_back(c);
        return call.resolve(std::move(array));
    }
    if (m.op == "writeFile" || m.op == "writeTextFile") {
        const Json* contents = m.find("contents");
        // "contents" takes precedence and "data" is the fallback.
        if (!contents) contents = m.find("data");
        auto bytes = contents ? bytes_of(*contents) : std::nullopt;
        if (!bytes) return call.reject("Fs." + m.op + " needs contents, a text or an array of bytes");
        auto written = commands::write_data_to_file(p, *bytes);
        if (!written.ok) return call.reject("failed to write " + p + ": " + written.value.get<std::string>());
        return call.resolve(nullptr);
    }
    if (m.op == "removeFile") {
        // symlink_status means a link to a directory is removed as a link, while a real directory
        // is refused.
        if (fs::is_directory(fs::symlink_status(p, ec))) return call.reject(failed("remove file", p, EISDIR));
        // remove returns false without setting ec when nothing was there, so that case is reported
        // as ENOENT.
        if (!fs::remove(p, ec)) return call.reject(failed("remove file", p, ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
        return call.resolve(nullptr);
    }
    if (m.op == "createDir") {
        // With recursive, a directory that already exists is not an error. Without it,
        // create_directory returns false with no ec for an existing path, which is reported as
        // file_exists.
        if (m.flag("recursive")) {
            fs::create_directories(p, ec);
            if (ec) return call.reject(failed("create directory", p, ec));
        } else if (!fs::create_directory(p, ec)) {
            return call.reject(failed("create directory", p, ec ? ec : std::make_error_code(std::errc::file_exists)));
        }
        return call.resolve(nullptr);
    }
    if (m.op == "removeDir") {
        // A link to a directory is not a directory under symlink_status, so it is refused with
        // ENOTDIR and remove_all never starts from a link.
        auto st = fs::symlink_status(p, ec);
        if (!fs::exists(st)) return call.reject(failed("remove directory", p, ENOENT));
        if (!fs::is_directory(st)) return call.reject(failed("remove directory", p, ENOTDIR));
        if (m.flag("recursive")) {
            fs::remove_all(p, ec);
        } else {
            // Without recursive, a directory that is not empty fails here with ec set.
            fs::remove(p, ec);
        }
        if (ec) return call.reject(failed("remove directory", p, ec));
        return call.resolve(nullptr);
    }
    call.reject("Fs has no operation " + m.op);
}

// Operations on one path run in the order the page asked for them (a write and the next write
// or read of that file), each on a worker; other paths go on beside them.
void fs_module(App& app, Call call) {
    std::string error;
    auto m = read_message(call, error);
    if (!m) return call.reject(error);
    // The path is checked before the task is queued, so a refused path is answered at once and
    // never takes a lane.
    auto path = m->path("path", error);
    if (!path) return call.reject(error);
    const std::string key = file_key(*path);
    // A copy of the message travels with the task: the call's arguments stay with the call.
    Json body = m->body;
    std::string op = m->op;
    // Big folders and slow disks must not hold up the event loop; removing a whole tree is a
    // walk, which starts on the threads of long tasks.
    const bool walk = op == "removeDir" && m->flag("recursive");
    // Only a recursive removeDir goes to spawn_long. Every other operation uses spawn.
    SerialLanes::Spawn spawn = [&app, walk](SerialLanes::Task task) {
        if (walk) app.spawn_long(std::move(task));
        else app.spawn(std::move(task));
    };
    // Message keeps a reference to its body. Here that reference points to the task's own captured
    // copy, which lives for the whole fs_operation call.
    file_lanes().run(
        key, [body = std::move(body), op = std::move(op), call = std::move(call)]() { fs_operation(Message{body, "Fs", op}, call); },
        spawn);
}

}  // namespace

void install_file_modules(Builder& builder) {
    builder.module("Path", path_module);
    builder.module("Fs", fs_module);
}

}  // namespace tolvek::shell::modules
