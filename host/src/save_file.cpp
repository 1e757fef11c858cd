/*
 * Writes a file beside its target under a unique temporary name and renames it over the target on
 * commit. The calls go open, any number of writes, then commit or cancel. fd_ and temp_ are set
 * together by open and cleared by commit, cancel or the destructor. Every false return goes
 * through fail, which leaves the system's message in error_.
 */
#include "save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace tolvek {

namespace {
// Shared by all SaveFile objects in the process, so two saves of one path still get different
// temporary names; the atomic increment keeps that true across threads.
std::atomic<unsigned> g_counter{0};
}  // namespace

SaveFile::SaveFile(std::string path) : path_(std::move(path)) {}

SaveFile::~SaveFile() { cancel(); }

bool SaveFile::fail(int err) {
    // An errno of 0 gives no useful text, so it is reported as EIO.
    error_ = std::system_category().message(err ? err : EIO);
    return false;
}

bool SaveFile::open() {
    if (fd_ >= 0) return true;
    if (path_.empty()) return fail(ENOENT);
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
    // O_EXCL fails with EEXIST when the name is taken, and the counter then gives a new name, up
    // to 100 tries.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // E.g. path "a.json", pid 4021, counter 7 gives "a.json.tmp-4021-7".
        temp_ = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++);
        // the mode a new file would get (the user's umask applies)
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            temp_.clear();
            return fail(errno);
        }
    }
    if (fd_ < 0) {
        temp_.clear();
        return fail(EEXIST);
    }
    // a file that is replaced keeps who may read it
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) {
    }
    return true;
}

bool SaveFile::write(std::string_view bytes) {
    if (fd_ < 0) return fail(EBADF);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // write may take fewer bytes than asked; the rest goes on the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SaveFile::commit() {
    if (fd_ < 0) return fail(EBADF);
    int err = 0;
    // fsync comes before rename so the data is on disk before the target name points to it; only
    // the first error is kept.
    if (::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && !err) err = errno;
    // Cleared even on failure, so a later cancel does not close the descriptor twice.
    fd_ = -1;
    if (!err && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return fail(err);
    }
    temp_.clear();
    return true;
}

void SaveFile::cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // After a commit temp_ is empty, so nothing is unlinked and the target stays.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace tolvek
