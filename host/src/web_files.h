#pragma once
// The web client's build output, compiled into the executable (see tools/gen_web_files.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvek::web_files {

struct Entry {
    const char* path;
    std::size_t path_size;
    const unsigned char* data;  // brotli stream
    std::size_t size;
    std::size_t raw_size;
};

struct Table {
    const Entry* entries;
    std::size_t count;
    const short* slot_index;  // perfect-hash slot -> entry index, -1 when empty
    std::size_t slot_count;  // a power of two
    std::uint64_t seed;
    std::size_t stored_copies;
};

namespace generated {
extern const Table table;
}

// The entry whose path equals the key byte for byte, or null.
const Entry* find(const Table& table, std::string_view key);
// The file's bytes, decompressed anew; nothing when absent or damaged.
std::optional<std::string> lookup(const Table& table, std::string_view key);
// Decompresses an entry into `out`, which holds entry.raw_size bytes; false when damaged.
bool decompress(const Entry& entry, char* out);

inline const Table& embedded() { return generated::table; }

}  // namespace tolvek::web_files
