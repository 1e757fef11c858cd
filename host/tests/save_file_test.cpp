/*
 * Checks SaveFile, which writes into a path and replaces the target only when commit is called.
 * Before commit the target keeps its old content or stays absent, and a SaveFile dropped without
 * commit leaves no extra file behind. A replaced file keeps its permission bits, and a missing
 * folder or a folder as the target fails at open with a reason. Each test works in its own fresh
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "save_file.h"

namespace fs = std::filesystem;
using tolvek::SaveFile;

namespace {

// A fresh folder made by mkdtemp, which fills in the XXXXXX in place, and removed together with
// its contents on destruction.
struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "tolvek-save-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~Folder() { fs::remove_all(path); }
    // The names are sorted so the comparison does not depend on directory order; any leftover
    // temporary file would show up in this list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SaveFile, TheTargetChangesOnlyAtCommit) {
    struct Case {
        const char* what;
        bool older;
        bool commit;
        std::string after;
    } cases[] = {
        {"new file committed", false, true, "new"},
        {"new file dropped", false, false, ""},
        {"replacing committed", true, true, "new"},
        {"replacing dropped", true, false, "older"},
    };
    // Each case gets its own Folder, so what one case leaves behind cannot make another pass.
    for (const auto& c : cases) {
        Folder dir;
        const fs::path target = dir.path / "a.json";
        if (c.older) std::ofstream(target) << "older";
        {
            // The inner scope ends the SaveFile before the folder is listed, so an uncommitted one
            // has already been destroyed when names() runs.
            SaveFile f(target.string());
            ASSERT_TRUE(f.open()) << c.what << ": " << f.error();
            ASSERT_TRUE(f.write("ne"));
            ASSERT_TRUE(f.write("w"));
            // nothing changes before the commit
            if (c.older) EXPECT_EQ(read(target), "older") << c.what;
            else EXPECT_FALSE(fs::exists(target)) << c.what;
            if (c.commit) EXPECT_TRUE(f.commit()) << f.error();
        }
        const bool exists = c.older || c.commit;
        EXPECT_EQ(dir.names(), exists ? std::vector<std::string>{"a.json"} : std::vector<std::string>{}) << c.what;
        if (exists) EXPECT_EQ(read(target), c.after) << c.what;
    }
}

TEST(SaveFile, AReplacedFileKeepsWhoMayReadIt) {
    Folder dir;
    const fs::path target = dir.path / "secret";
    std::ofstream(target) << "x";
    // The old file's mode of 0600 must survive the replacement, and it is checked through the low
    // nine permission bits.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    SaveFile f(target.string());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("y"));
    ASSERT_TRUE(f.commit());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SaveFile, AFolderThatIsMissingOrATargetThatIsAFolderFailsWithAReason) {
    Folder dir;
    fs::create_directory(dir.path / "sub");
    for (const fs::path& target : {dir.path / "no" / "x", dir.path / "sub"}) {
        SaveFile f(target.string());
        EXPECT_FALSE(f.open()) << target;
        EXPECT_FALSE(f.error().empty()) << target;
        EXPECT_FALSE(f.commit()) << target;
    }
    // Neither failure may leave a file behind, neither beside sub nor inside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(dir.path / "sub"));
}
