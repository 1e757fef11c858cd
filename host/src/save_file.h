#pragma once
// A file written aside and put in place whole: a reader sees the old file or the new one, never
// half of one, and a write that fails or is dropped leaves the old file as it was.
#include <string>
#include <string_view>

namespace tolvek {

class SaveFile {
public:
    explicit SaveFile(std::string path);
    ~SaveFile();  // uncommitted: the temporary file goes, the target is left as it was
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Makes the temporary file beside the target; error() tells why not.
    bool open();
    bool write(std::string_view bytes);
    // Written to disk and renamed over the target.
    bool commit();
    // Drops what was written.
    void cancel();

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    bool fail(int err);
    std::string path_, temp_, error_;
    int fd_ = -1;
};

}  // namespace tolvek
