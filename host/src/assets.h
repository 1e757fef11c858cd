#pragma once
// How requests to the application origin and the local-file origin find their bytes. Qt-free.
#include <optional>
#include <string>
#include <string_view>

#include "web_files.h"

namespace tolvek::assets {

struct Asset {
    std::string bytes;
    std::string content_type;
};

struct Answer {
    std::optional<Asset> asset;
    std::string error;  // "asset not found: {path}" when asset is empty
};

// A request to the application origin: `url` is the full address as requested, `origin` the
// application origin ("tolvek://localhost"). Unknown paths fall back to the entry page.
Answer serve(const web_files::Table& table, std::string_view origin, std::string_view url);

// The same rule with the output buffer chosen by the caller: `allocate(size)` returns room for
// the file's unpacked bytes, which are decompressed straight into it. Returns the content type,
// or nothing with `error` set.
// `fallback` false: only the requested file itself, never the entry page in its place.
template <class Allocate>
std::optional<std::string> serve_into(const web_files::Table& table, std::string_view origin, std::string_view url,
                                      Allocate allocate, std::string& error, bool fallback = true);

// The call room's frame has an origin of its own under the application's scheme, where the conference
// server's script runs apart from the application's storage. Served there: the frame's page and the files
// built for it alone ("call-frame.*"), to the application's pages and to the frame itself. `path` is the
// decoded request path, `initiator` the origin that asked ("" when none did).
bool call_frame_request_allowed(std::string_view app_origin, std::string_view frame_origin, std::string_view initiator,
                                std::string_view path);

// The path part of a request after the query and fragment are cut and the origin removed.
std::string request_path(std::string_view origin, std::string_view url);

// Content type for a requested path: the usual web types by extension, otherwise the content's
// signature, otherwise "text/html" (the web client's routes have no extension).
std::string content_type(std::string_view path, std::string_view head);
// Just the signature part, for binary content; empty when none is recognised.
std::string sniff(std::string_view head);

// A local-file address: the full path of a file on disk, percent-encoded, after the origin
// (either "/%2Fhome%2Fa.png" or "/home/a.png"). Empty when `url` is not below `origin`.
std::string local_file_path(std::string_view origin, std::string_view url);

namespace detail {
// The entries tried for a request, in order; `path` receives the decoded request path.
void candidates(std::string_view origin, std::string_view url, std::string& path, std::string keys[3]);
// The request's path as served: decoded, without query, fragment or final "/".
std::string decoded_path(std::string_view origin, std::string_view url);
}  // namespace detail

template <class Allocate>
std::optional<std::string> serve_into(const web_files::Table& table, std::string_view origin, std::string_view url,
                                      Allocate allocate, std::string& error, bool fallback) {
    std::string path, keys[3];
    detail::candidates(origin, url, path, keys);
    for (int i = 0; i < (fallback ? 3 : 1); ++i) {
        const std::string& key = keys[i];
        const web_files::Entry* e = web_files::find(table, key);
        if (!e) continue;
        char* out = allocate(e->raw_size);
        if (!web_files::decompress(*e, out)) continue;  // damaged counts as absent
        return content_type(path, std::string_view(out, e->raw_size < 64 ? e->raw_size : 64));
    }
    error = "asset not found: " + path;
    return std::nullopt;
}

}  // namespace tolvek::assets
