// get_folder_size's walk against `du -sb` on the same tree of 100000 files, as a ratio.
// Run by hand: build/host/tests/tolvek_bench --benchmark_filter=FolderSize
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 500;  // 100000 files in all

// The tree is made once per run (files of various lengths, no data written) and removed at exit.
const fs::path& tree() {
    // Built in a static initialiser, so the files are created only on the first call.
    static fs::path root = [] {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "tolvek-walk-bench-XXXXXX").string();
        fs::path r = ::mkdtemp(tmpl.data());
        for (int d = 0; d < kFolders; ++d) {
            // Twenty folders go under each chat-N parent: 200 folders make chat-0 to chat-9.
            fs::path dir = r / ("chat-" + std::to_string(d / 20)) / ("folder-" + std::to_string(d));
            fs::create_directories(dir);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                std::string name = (dir / ("file-" + std::to_string(f) + ".jpg")).string();
                int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0) std::abort();
                // ftruncate sets a length without writing data. For d = 1, f = 2 the length is
                // (7919 + 209458) % 300000 = 217377 bytes; every length lies between 0 and 299999.
                if (::ftruncate(fd, static_cast<off_t>((d * 7919 + f * 104729) % 300000)) != 0) std::abort();
                ::close(fd);
            }
        }
        // The lambda captures nothing, yet it can use root because root has static storage.
        std::atexit([] { fs::remove_all(root); });
        return r;
    }();
    return root;
}

// Seconds `du -sb` took on the tree, and the total it printed.
double time_du(const fs::path& path, unsigned long long& total) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    auto start = std::chrono::steady_clock::now();
    // The child sends its stdout into the pipe. If exec fails it leaves with _exit(127), so it
    // never goes on into the benchmark's code.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execlp("du", "du", "-sb", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    // read sees end of file only once every write end is closed, which is why the parent closes
    // its copy before this loop.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    // The time covers fork, exec and the wait for the child, not just the walk.
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // du prints the total before a tab and the path; strtoull stops at the first non-digit.
    total = std::strtoull(text.c_str(), nullptr, 10);
    return seconds;
}

void BM_FolderSizeAgainstDu(benchmark::State& state) {
    const fs::path& root = tree();
    unsigned long long du_total = 0;
    tolvek::commands::folder_size(root.string());  // both run on a warm cache
    time_du(root, du_total);
    double ours = 0, du = 0;
    std::uint64_t total = 0;
    // Only folder_size's time is reported through SetIterationTime; du is timed in the same
    // iteration and summed separately.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto size = tolvek::commands::folder_size(root.string());
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (size.error) state.SkipWithError(size.error->c_str());
        total = size.bytes;
        state.SetIterationTime(s);
        ours += s;
        du += time_du(root, du_total);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = kFolders * kFilesPerFolder;
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["du_ms"] = du / n * 1000;
    // A value above 1 means folder_size was faster than du.
    state.counters["du_over_ours"] = du / ours;
    std::printf("folder_size %.1f ms, du -sb %.1f ms, ratio du/ours %.2f (files %llu bytes; du also counts folders: %llu)\n",
                ours / n * 1000, du / n * 1000, du / ours, static_cast<unsigned long long>(total), du_total);
}

}  // namespace

// UseManualTime makes the reported time the one passed to SetIterationTime; the run is fixed at 5
// iterations.
BENCHMARK(BM_FolderSizeAgainstDu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
