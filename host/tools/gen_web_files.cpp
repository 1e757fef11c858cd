// Build-time generator: packs a web build folder into a C++ source with brotli-compressed
// contents (equal files stored once) and a perfect-hash index over the paths.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../src/web_files_hash.h"

namespace fs = std::filesystem;
using tolvek::web_files::path_hash;

static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static std::string compress(const std::string& raw) {
    size_t out_size = BrotliEncoderMaxCompressedSize(raw.size());
    if (out_size == 0) out_size = raw.size() + 1024;
    std::string out(out_size, '\0');
    // Large files take long at the top quality; the gain there is small.
    int quality = raw.size() > (4u << 20) ? 9 : BROTLI_MAX_QUALITY;
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        std::cerr << "brotli compression failed\n";
        std::exit(1);
    }
    out.resize(out_size);
    // Check the round trip here, so a bad stream fails the build instead of a request.
    std::string back(raw.size(), '\0');
    size_t back_size = back.size();
    if (BrotliDecoderDecompress(out.size(), reinterpret_cast<const uint8_t*>(out.data()), &back_size,
                                reinterpret_cast<uint8_t*>(back.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        back_size != raw.size() || back != raw) {
        std::cerr << "brotli round trip failed\n";
        std::exit(1);
    }
    return out;
}

static std::string c_string_literal(const std::string& s) {
    std::string r = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            r += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            r += buf;
        }
    }
    return r + "\"";
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: gen_web_files <web-root> <out.cpp> [table-name]\n";
        return 2;
    }
    fs::path root = argv[1];
    if (!fs::is_directory(root)) {
        std::cerr << "web root is not a folder: " << root << "\n";
        return 1;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string rel = "/" + fs::relative(e.path(), root).generic_string();
        files.emplace_back(rel, e.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "web root holds no files: " << root << "\n";
        return 1;
    }

    struct Entry {
        std::string path;
        size_t blob;  // index into blobs
        size_t raw_size;
    };
    std::vector<Entry> entries;
    std::vector<std::string> blobs;
    std::map<std::string, size_t> by_content;
    for (auto& [rel, p] : files) {
        std::string raw = read_file(p);
        auto it = by_content.find(raw);
        size_t idx;
        if (it != by_content.end()) {
            idx = it->second;
        } else {
            idx = blobs.size();
            blobs.push_back(compress(raw));
            by_content.emplace(std::move(raw), idx);
        }
        entries.push_back({rel, idx, 0});
        entries.back().raw_size = fs::file_size(p);
    }

    if (entries.size() > 32767) {
        std::cerr << "too many web files for the index: " << entries.size() << "\n";
        return 1;
    }
    // One seed for which every path lands in a slot of its own: a lookup is one hash and one compare.
    const size_t n = entries.size();
    size_t slots = 1;
    while (slots < n) slots <<= 1;
    uint64_t seed = 0;
    std::vector<int> table;
    for (bool found = false; !found; slots <<= 1) {
        for (seed = 1; seed < 20000 && !found; ++seed) {
            table.assign(slots, -1);
            found = true;
            for (size_t i = 0; i < n; ++i) {
                size_t s = path_hash(entries[i].path, seed) & (slots - 1);
                if (table[s] != -1) {
                    found = false;
                    break;
                }
                table[s] = static_cast<int>(i);
            }
        }
        if (found) {
            --seed;
            break;
        }
    }

    // The stored bytes go into a binary file beside the source, pulled in with .incbin: a
    // 60 MB array literal would take the compiler minutes on a small machine.
    const std::string name = argc == 4 ? argv[3] : "table";
    const fs::path out_path = argv[2];
    const fs::path blob_path = fs::absolute(out_path).replace_extension(".bin");
    std::vector<size_t> offsets;
    size_t offset = 0;
    {
        std::ofstream bin(blob_path, std::ios::binary);
        for (auto& b : blobs) {
            offsets.push_back(offset);
            offset += b.size();
            bin.write(b.data(), static_cast<std::streamsize>(b.size()));
        }
        if (!bin) {
            std::cerr << "cannot write " << blob_path << "\n";
            return 1;
        }
    }
    const std::string blob_symbol = "tolvek_web_blob_" + name;
    std::ofstream out(out_path, std::ios::binary);
    out << "// Generated from the web build; do not edit.\n#include \"web_files.h\"\n\n"
        << "asm(\".section .rodata\\n.balign 16\\n.global " << blob_symbol << "\\n" << blob_symbol << ":\\n.incbin "
        << "\\\"" << blob_path.string() << "\\\"\\n.byte 0\\n.previous\");\n"
        << "extern \"C\" const unsigned char " << blob_symbol << "[];\n\n"
        << "namespace tolvek::web_files::generated {\n\nnamespace {\n\n";
    out << "const Entry entries[] = {\n";
    for (auto& e : entries) {
        out << "    {" << c_string_literal(e.path) << ", " << e.path.size() << ", " << blob_symbol << " + " << offsets[e.blob]
            << ", " << blobs[e.blob].size() << ", " << e.raw_size << "},\n";
    }
    out << "};\n\nconst short slot_index[] = {";
    for (size_t i = 0; i < table.size(); ++i) out << (i % 32 == 0 ? "\n    " : "") << table[i] << ',';
    out << "\n};\n\n}  // namespace\n\n";
    out << "extern const Table " << name << ";\nconst Table " << name << " = {entries, " << n << ", slot_index, "
        << table.size() << ", " << seed << "ULL, " << blobs.size() << "};\n\n}  // namespace tolvek::web_files::generated\n";
    std::cerr << "web files: " << n << " paths, " << blobs.size() << " stored copies, " << offset
              << " compressed bytes, " << table.size() << " slots\n";
    return 0;
}
