/*
 * Looks up files in a generated perfect-hash table and brotli-decompresses them: find picks the
 * single candidate slot, decompress inflates one entry into a caller's buffer, and lookup combines
 * both into a fresh string.
 */
#include "web_files.h"

#include <brotli/decode.h>

#include "web_files_hash.h"

namespace tolvek::web_files {

const Entry* find(const Table& table, std::string_view key) {
    if (table.slot_count == 0) return nullptr;
    // slot_count is a power of two, so the mask keeps the hash's low bits as the slot; the path
    // comparison below rejects keys outside the table that land on a used slot.
    short idx = table.slot_index[path_hash(key, table.seed) & (table.slot_count - 1)];
    if (idx < 0) return nullptr;
    const Entry& e = table.entries[idx];
    if (std::string_view(e.path, e.path_size) != key) return nullptr;
    return &e;
}

bool decompress(const Entry& e, char* out) {
    size_t out_size = e.raw_size;
    // Damaged data also fails when it inflates to fewer bytes than raw_size.
    return BrotliDecoderDecompress(e.size, e.data, &out_size, reinterpret_cast<uint8_t*>(out)) ==
               BROTLI_DECODER_RESULT_SUCCESS &&
           out_size == e.raw_size;
}

std::optional<std::string> lookup(const Table& table, std::string_view key) {
    const Entry* e = find(table, key);
    if (!e) return std::nullopt;
    std::string out(e->raw_size, '\0');
    if (!decompress(*e, out.data())) return std::nullopt;
    return out;
}

}  // namespace tolvek::web_files
