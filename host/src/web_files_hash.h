#pragma once
// Shared by the build-time generator and the runtime lookup: both must hash alike.
#include <cstdint>
#include <string_view>

namespace tolvek::web_files {

inline std::uint64_t path_hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    // final avalanche so that the slot taken from the low bits depends on every byte
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

}  // namespace tolvek::web_files
