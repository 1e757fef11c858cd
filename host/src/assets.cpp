/*
 * Turns a requested address into a file from the packed web_files table, plus the content type to
 * send with it, and checks addresses for the call frame and for local files. request_path and
 * decoded_path reduce a URL to its path, and detail::candidates builds three table keys from that
 * path. serve_into in the header tries those keys in order and names the type through
 * content_type, which looks at the extension first and then at the first bytes through sniff.
 * serve wraps serve_into with a string buffer, and local_file_path reads a disk path out of a
 * local-file address.
 */
#include "assets.h"

#include <array>
#include <cctype>
#include <utility>

#include "config.h"

namespace tolvek::assets {

namespace {

// Cuts at whichever of "?" and "#" comes first, so "/a.js?v=2#top" becomes "/a.js".
std::string_view strip_query(std::string_view url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string_view::npos ? url : url.substr(0, cut);
}

// Returns the part of `url` after `origin`, or an empty view when `url` does not begin with it; an
// empty result later counts as the entry page.
std::string_view after_origin(std::string_view origin, std::string_view url) {
    if (url.substr(0, origin.size()) == origin) return url.substr(origin.size());
    // Tolerate a differently cased origin (URL parsers lower-case the scheme and host).
    if (url.size() >= origin.size()) {
        bool same = true;
        // Only the first origin.size() characters are compared this way; the path after them keeps
        // its case.
        for (size_t i = 0; i < origin.size() && same; ++i) same = std::tolower(url[i]) == std::tolower(origin[i]);
        if (same) return url.substr(origin.size());
    }
    return {};
}

// Only the last path segment counts: "/v1.2/readme" has no extension, "/app.JS" gives "js" and
// ".env" gives "env".
std::string lower_extension(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// True when `prefix` sits at offset `at`; the size test makes a short `s` fail instead of being
// compared past its end.
bool starts(std::string_view s, std::string_view prefix, size_t at = 0) {
    return s.size() >= at + prefix.size() && s.substr(at, prefix.size()) == prefix;
}

}  // namespace

std::string request_path(std::string_view origin, std::string_view url) {
    std::string path(after_origin(origin, strip_query(url)));
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

std::string sniff(std::string_view h) {
    using namespace std::string_view_literals;
    if (starts(h, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts(h, "\xff\xd8\xff"sv)) return "image/jpeg";
    if (starts(h, "GIF87a") || starts(h, "GIF89a")) return "image/gif";
    // WEBP and WAVE both begin with "RIFF" and differ only in the four bytes at offset 8.
    if (starts(h, "RIFF") && starts(h, "WEBP", 8)) return "image/webp";
    if (starts(h, "RIFF") && starts(h, "WAVE", 8)) return "audio/wav";
    if (starts(h, "\x00\x00\x01\x00"sv)) return "image/x-icon";
    if (starts(h, "BM")) return "image/bmp";
    if (starts(h, "ID3")) return "audio/mpeg";
    // The second byte's top three bits must all be set, and its 0x06 bits must not both be zero.
    if (h.size() >= 2 && static_cast<unsigned char>(h[0]) == 0xff && (static_cast<unsigned char>(h[1]) & 0xe0) == 0xe0 &&
        (static_cast<unsigned char>(h[1]) & 0x06) != 0) {
        return "audio/mpeg";  // an MPEG audio frame without a tag
    }
    if (starts(h, "OggS")) return "audio/ogg";
    if (starts(h, "fLaC")) return "audio/flac";
    // The box name sits at offset 4, after the size; "M4A" at offset 8 marks audio, and any other
    // brand is taken as video.
    if (starts(h, "ftyp", 4)) return starts(h, "M4A", 8) ? "audio/mp4" : "video/mp4";
    if (starts(h, "\x1a\x45\xdf\xa3"sv)) return "video/webm";
    if (starts(h, "wOFF")) return "font/woff";
    if (starts(h, "wOF2")) return "font/woff2";
    if (starts(h, "\x00\x01\x00\x00"sv)) return "font/ttf";
    if (starts(h, "OTTO")) return "font/otf";
    if (starts(h, "%PDF-")) return "application/pdf";
    if (starts(h, "PK\x03\x04"sv)) return "application/zip";
    if (starts(h, "\x00asm"sv)) return "application/wasm";
    return {};
}

std::string content_type(std::string_view path, std::string_view head) {
    static const std::array<std::pair<std::string_view, std::string_view>, 12> kText{{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
        {"xml", "application/xml"},
        {"webmanifest", "application/manifest+json"},
        {"csv", "text/csv"},
    }};
    // Text types are chosen by extension before any sniffing, so a ".js" file whose bytes happen
    // to start like a signature is still sent as script; "/app.JS" gives "text/javascript".
    const std::string ext = lower_extension(path);
    for (auto [e, type] : kText) {
        if (ext == e) return std::string(type);
    }
    // Only paths without a text extension get here: "/logo" holding PNG bytes is "image/png",
    // while "/settings" with HTML bytes matches no signature and no binary extension and ends as
    // "text/html".
    std::string sniffed = sniff(head);
    if (!sniffed.empty()) return sniffed;
    // Binary files whose signature is not recognised still get their usual type.
    static const std::array<std::pair<std::string_view, std::string_view>, 16> kBinary{{
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"ogg", "audio/ogg"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"pdf", "application/pdf"},
        {"wasm", "application/wasm"},
    }};
    for (auto [e, type] : kBinary) {
        if (ext == e) return std::string(type);
    }
    return "text/html";
}

std::string detail::decoded_path(std::string_view origin, std::string_view url) {
    return config::percent_decode(request_path(origin, url));
}

void detail::candidates(std::string_view origin, std::string_view url, std::string& path, std::string keys[3]) {
    path = decoded_path(origin, url);
    keys[0] = path.empty() ? "/index.html" : "/" + path.substr(1);
    keys[1] = keys[0] + ".html";
    keys[2] = "/index.html";
}

Answer serve(const web_files::Table& table, std::string_view origin, std::string_view url) {
    std::string bytes, error;
    auto type = serve_into(
        table, origin, url,
        [&](size_t size) {
            // Each found candidate calls this again, so a buffer filled by an entry that failed to
            // decompress is replaced by the next entry's.
            bytes.assign(size, '\0');
            return bytes.data();
        },
        error);
    // Without a type, `error` holds "asset not found: " followed by the decoded path, and no bytes
    // are returned.
    if (!type) return {std::nullopt, std::move(error)};
    return {Asset{std::move(bytes), std::move(*type)}, {}};
}

bool call_frame_request_allowed(std::string_view app_origin, std::string_view frame_origin, std::string_view initiator,
                                std::string_view path) {
    // The initiator must equal one of the two origins exactly; an empty initiator or an empty
    // frame origin is refused.
    if (frame_origin.empty() || (initiator != app_origin && initiator != frame_origin)) return false;
    if (path == "/call-frame.html") return true;
    // "/static/js/call-frame.{hash}.js" or its style sheet, one name without further folders
    for (auto [folder, ext] : {std::pair<std::string_view, std::string_view>{"/static/js/call-frame.", ".js"}, {"/static/css/call-frame.", ".css"}}) {
        // The length test refuses an empty hash, so "/static/js/call-frame..js" matches neither
        // pattern.
        if (!starts(path, folder) || path.size() <= folder.size() + ext.size() || path.substr(path.size() - ext.size()) != ext) continue;
        const std::string_view hash = path.substr(folder.size(), path.size() - folder.size() - ext.size());
        bool plain = true;
        // Only letters, digits, "-" and "_" pass: "call-frame.ab12_x.js" is served, but
        // "call-frame.a/b.js" and "call-frame.a.chunk.js" are not, which keeps the name to one
        // file in that folder.
        for (char c : hash) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        if (plain) return true;
    }
    return false;
}

std::string local_file_path(std::string_view origin, std::string_view url) {
    std::string_view rest = after_origin(origin, strip_query(url));
    // Decoding starts after the slash that follows the origin, so "/%2Fhome%2Fa.png" decodes to
    // "/home/a.png" and "/home/a.png" to "home/a.png".
    if (rest.empty() || rest[0] != '/') return {};
    std::string path = config::percent_decode(rest.substr(1));
    // An address that is only the origin and "/" names no file.
    if (path.empty()) return {};
    // "%00" would cut the path short where the system reads it
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return {};
    // The unencoded form gets its leading "/" back here, so both example forms end as
    // "/home/a.png".
    if (path[0] != '/') path.insert(path.begin(), '/');
    return path;
}

}  // namespace tolvek::assets
