// Serving the embedded web client: lookup alone, and lookup with decompression, per request.
#include <benchmark/benchmark.h>

#include <string>

#include "assets.h"
#include "web_files.h"

using namespace tolvek;

namespace {

// The path of the main script of the embedded build ("/static/js/main.{hash}.js").
std::string main_script() {
    const web_files::Table& t = web_files::embedded();
    for (size_t i = 0; i < t.count; ++i) {
        std::string_view p(t.entries[i].path, t.entries[i].path_size);
        // Paths are read with their stored lengths. The first match in table order wins, and
        // /index.html is used when no entry matches.
        if (p.starts_with("/static/js/main.") && p.ends_with(".js")) return std::string(p);
    }
    return "/index.html";
}

void BM_FindMainScript(benchmark::State& state) {
    const std::string key = main_script();
    // Times the index lookup alone, with no decompression. DoNotOptimize keeps the unused result
    // from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(web_files::find(web_files::embedded(), key));
}
BENCHMARK(BM_FindMainScript);

void BM_LookupAndDecompressMainScript(benchmark::State& state) {
    const std::string key = main_script();
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = web_files::lookup(web_files::embedded(), key);
        // A failed lookup counts as zero bytes, so the throughput falls to zero rather than
        // breaking the run.
        bytes = data ? data->size() : 0;
        benchmark::DoNotOptimize(data);
    }
    // Uses the size from the last pass. For example, 1000 passes over 200000 unpacked bytes report
    // 2e8 bytes processed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // The label sets the unpacked size beside the stored size that find's entry gives for the same
    // key.
    state.SetLabel(key + ", " + std::to_string(bytes) + " bytes unpacked, " +
                   std::to_string(web_files::find(web_files::embedded(), key)->size) + " stored");
}
BENCHMARK(BM_LookupAndDecompressMainScript)->Unit(benchmark::kMicrosecond);

void BM_ServeRoute(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(assets::serve(web_files::embedded(), "tolvek://localhost", "tolvek://localhost/chats/all"));
    }
}
BENCHMARK(BM_ServeRoute)->Unit(benchmark::kMicrosecond);

}  // namespace
