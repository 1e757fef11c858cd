// "plugin:file-meta|metadata": what the system knows of one path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "commands.h"
#include "services/file_meta.h"
#include "shell/app.h"
#include "wiring.h"

namespace tolvek::services {

namespace {

std::int64_t millis(const struct statx_timestamp& t) {
    // Whole seconds in ms plus the nanoseconds cut down to ms. E.g. 5 s and 999999999 ns give
    // 5999.
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

std::optional<shell::Json> path_metadata(const std::string& path, std::string& error) {
    // The target's fields for a link that leads somewhere (a cached file reached through a link
    // has the file's size), the link's own when it dangles.
    struct statx link {}, target {};
    // STATX_BTIME is only a request that the filesystem may leave unfilled, which is why
    // createdAtMs checks stx_mask.
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    // Not following links here is what lets isSymlink be true at all.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &link) != 0) {
        error = std::system_category().message(errno);
        return std::nullopt;
    }
    const bool is_link = S_ISLNK(link.stx_mode);
    // Any failure of the call that follows the link, not only a missing target, falls back to the
    // link's own fields.
    if (!is_link || ::statx(AT_FDCWD, path.c_str(), 0, mask, &target) != 0) target = link;
    const auto mode = target.stx_mode;
    // readonly means no write bit for owner, group or others, e.g. mode 0444; it does not tell
    // whether this process may write.
    shell::Json meta = {
        {"size", target.stx_size},
        {"isFile", S_ISREG(mode)},
        {"isDir", S_ISDIR(mode)},
        {"isSymlink", is_link},
        {"modifiedAtMs", millis(target.stx_mtime)},
        {"accessedAtMs", millis(target.stx_atime)},
        {"changedAtMs", millis(target.stx_ctime)},
        {"createdAtMs", (target.stx_mask & STATX_BTIME) ? shell::Json(millis(target.stx_btime)) : shell::Json(nullptr)},
        {"readonly", (mode & 0222) == 0},
        {"mode", mode & 07777},
        {"uid", target.stx_uid},
        {"gid", target.stx_gid},
        {"nlink", target.stx_nlink},
        {"ino", target.stx_ino},
        {"blocks", target.stx_blocks},
        {"blksize", target.stx_blksize},
    };
    return meta;
}

shell::Service file_meta() {
    shell::Service service;
    service.name = "file-meta";
    service.handle = [](shell::App& app, const std::string& operation, shell::Call call) {
        if (operation != "metadata") return call.reject("file-meta has no operation " + operation);
        std::string error;
        // The argument is checked on the event loop, so a bad path is rejected before any work is
        // spawned.
        auto path = commands::read_path_arg(call.args, call.cmd, "path", error);
        if (!path) return call.reject(error);
        // A slow disk must not hold up the event loop.
        app.spawn([path = *path, call = std::move(call)]() {
            std::string error;
            if (auto meta = path_metadata(path, error)) return call.resolve(std::move(*meta));
            call.reject(error);
        });
    };
    return service;
}

}  // namespace tolvek::services
