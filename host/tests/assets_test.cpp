/*
 * Checks the asset server against a fixture table: how request URLs map to entries, how content
 * types come from the path and the leading bytes, how file-scheme URLs become local paths, which
 * requests the call-frame origin allows, and how serving into a caller's buffer behaves with and
 * without the entry-page fallback. Expectations are bytes read back from the same table, so they
 * hold whatever the fixture files contain.
 */
#include <gtest/gtest.h>

#include "assets.h"

namespace tolvek::web_files::generated {
// Defined elsewhere; the tests read it both through serve and directly through lookup.
extern const Table fixture_table;
}

using namespace tolvek;

namespace {

constexpr char kOrigin[] = "tolvek://localhost";

// Dereferences the lookup result without a check, so every key passed here must exist in the
// fixture table.
std::string file(const char* key) { return *web_files::lookup(web_files::generated::fixture_table, key); }

}  // namespace

TEST(Assets, RequestRule) {
    struct Case {
        const char* url;
        const char* file;  // the key whose bytes answer
        const char* type;
    };
    // Routes, unknown names and the root with or without a slash fall back to /index.html, and
    // /privacy finds /privacy.html. Query and fragment are cut even when the query holds a slash,
    // and a slash after a file name is ignored. %2F is decoded before lookup, and the updater
    // worker is answered by the other worker's bytes.
    const Case cases[] = {
        {"tolvek://localhost/", "/index.html", "text/html"},
        {"tolvek://localhost", "/index.html", "text/html"},
        {"tolvek://localhost/index.html", "/index.html", "text/html"},
        {"tolvek://localhost/chats/all", "/index.html", "text/html"},
        {"tolvek://localhost/chats/all/", "/index.html", "text/html"},
        {"tolvek://localhost/index", "/index.html", "text/html"},
        {"tolvek://localhost/privacy", "/privacy.html", "text/html"},
        {"tolvek://localhost/static/js/main.abc12345.js?v=2&x=/y", "/static/js/main.abc12345.js", "text/javascript"},
        {"tolvek://localhost/static/js/main.abc12345.js#top", "/static/js/main.abc12345.js", "text/javascript"},
        {"tolvek://localhost/static/css/main.abc12345.css/", "/static/css/main.abc12345.css", "text/css"},
        {"tolvek://localhost/static%2Fjs%2Fmain.abc12345.js", "/static/js/main.abc12345.js", "text/javascript"},
        {"tolvek://localhost/OneSignalSDKWorker.js", "/OneSignalSDKWorker.js", "text/javascript"},
        {"tolvek://localhost/OneSignalSDKUpdaterWorker.js", "/OneSignalSDKWorker.js", "text/javascript"},
        {"tolvek://localhost/static/media/bot.0123456789abcdef0123.png", "/static/media/bot.0123456789abcdef0123.png",
         "image/png"},
        // a call window's address: the last segment is JSON, "/" of its avatar written as "|"
        {"tolvek://localhost/call/pre_join/"
         "%7B%22id%22%3A7%2C%22avatar%22%3A%22https%3A%7C%7Ccdn.example%7Ca.png%22%2C%22name%22%3A%22main.js%22%7D",
         "/index.html", "text/html"},
        {"tolvek://localhost/call/room/%7B%22id%22%3A7%7D", "/index.html", "text/html"},
        // a route whose text is not valid UTF-8 still gets the entry page
        {"tolvek://localhost/%FF%FE/%D0%BF%D1%80%D0%B8", "/index.html", "text/html"},
        {"tolvek://localhost/static/js/", "/index.html", "text/html"},
        {"tolvek://localhost/INDEX.HTML", "/index.html", "text/html"},
    };
    for (const Case& c : cases) {
        assets::Answer a = assets::serve(web_files::generated::fixture_table, kOrigin, c.url);
        // ASSERT leaves the test at the first missing asset, since the next lines dereference it.
        ASSERT_TRUE(a.asset) << c.url;
        EXPECT_EQ(a.asset->bytes, file(c.file)) << c.url;
        EXPECT_EQ(a.asset->content_type, c.type) << c.url;
    }
}

TEST(Assets, WithoutEntryPageTheRequestFails) {
    const web_files::Table empty{nullptr, 0, nullptr, 0, 0, 0};
    // An empty table leaves even the fallback with nothing to return, so the error shows the
    // decoded path: %20 becomes a space, the query is cut, and the root gives an empty path.
    EXPECT_EQ(assets::serve(empty, kOrigin, "tolvek://localhost/chats/all%20x?q=1").error, "asset not found: /chats/all x");
    EXPECT_EQ(assets::serve(empty, kOrigin, "tolvek://localhost/").error, "asset not found: ");
}

TEST(Assets, ContentTypes) {
    using namespace std::string_view_literals;
    struct Case {
        const char* path;
        std::string_view head;
        const char* type;
    };
    // Extensions match case-insensitively, .js.map is JSON and .LICENSE.txt is plain text. A
    // recognised head overrides the name, so a .png path with the .jpeg case's head is image/jpeg,
    // while an unrecognised head keeps image/png. Names without a known extension, dotted or not,
    // are typed by the head alone.
    const Case cases[] = {
        {"/a.html", "", "text/html"},
        {"/static/js/106.abcdef12.chunk.js", "", "text/javascript"},
        {"/static/js/main.abcdef12.js.map", "{", "application/json"},
        {"/static/js/main.abcdef12.js.LICENSE.txt", "", "text/plain"},
        {"/static/css/main.abcdef12.css", "", "text/css"},
        {"/asset-manifest.json", "{", "application/json"},
        {"/assets/icons/logo.svg", "<svg", "image/svg+xml"},
        {"/assets/icons/LOGO.SVG", "<svg", "image/svg+xml"},
        {"/static/media/Impress.0123456789abcdef0123.mp3", "ID3\x04", "audio/mpeg"},
        {"/assets/ringtone/ring1.mp3", "\xff\xfb\x90\x64"sv, "audio/mpeg"},
        {"/static/media/1-15-10.0123456789abcdef0123.jpeg", "\xff\xd8\xff\xe0"sv, "image/jpeg"},
        {"/static/media/location.0123456789abcdef0123.png", "\x89PNG\r\n\x1a\n"sv, "image/png"},
        // the signature decides, not the name
        {"/static/media/photo.png", "\xff\xd8\xff\xe0"sv, "image/jpeg"},
        {"/static/media/photo.png", "????", "image/png"},
        {"/clip", "\x00\x00\x00\x18" "ftypmp42"sv, "video/mp4"},
        {"/chats/all", "<!doctype html>", "text/html"},
        {"/chats/a.b.c", "<!doctype html>", "text/html"},
    };
    for (const Case& c : cases) EXPECT_EQ(assets::content_type(c.path, c.head), c.type) << c.path;
}

TEST(Assets, LocalFilePaths) {
    const char* origin = "tolvek-file://localhost";
    struct Case {
        const char* url;
        const char* path;
    };
    // Only URLs under the given origin yield a path. The rest is percent-decoded, with encoded and
    // plain slashes alike and UTF-8 escapes restored, and the query is cut. The bare origin and a
    // URL of another origin both give an empty string.
    const Case cases[] = {
        {"tolvek-file://localhost/%2Fhome%2Fuser%2FDocuments%2FTolvek%2Fimg%2Fa%20b.png", "/home/user/Documents/Tolvek/img/a b.png"},
        {"tolvek-file://localhost/home/user/a.png", "/home/user/a.png"},
        {"tolvek-file://localhost/%2Ftmp%2F%D1%84%D0%BE%D1%82%D0%BE.jpg?v=1", "/tmp/фото.jpg"},
        {"tolvek-file://localhost/", ""},
        {"tolvek-file://localhost", ""},
        {"tolvek://localhost/%2Fetc%2Fpasswd", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(assets::local_file_path(origin, c.url), c.path) << c.url;
}

// The call room's frame origin: its own page and files, for the application's pages and itself only.
TEST(Assets, CallFrameOriginServesTheFrameAlone) {
    constexpr char app[] = "tolvek://localhost";
    constexpr char frame[] = "tolvek://call-frame";
    // Only the application and frame origins may ask. The frame may also load call-frame.<part>.js
    // or .css under /static/js and /static/css. A missing part, a '..' segment, a map file, the
    // media folder or an extra suffix are all refused.
    struct Case {
        const char* initiator;
        const char* path;
        bool allowed;
    } cases[] = {
        {app, "/call-frame.html", true},
        {frame, "/call-frame.html", true},  // the frame's own reload
        {frame, "/static/js/call-frame.By-XdOeo.js", true},
        {frame, "/static/css/call-frame.a_1.css", true},
        // the application's files and routes stay at the application's origin
        {app, "/index.html", false},
        {app, "", false},
        {app, "/chats/all", false},
        {frame, "/static/js/main.abc12345.js", false},
        {frame, "/static/js/call-frame.js", false},
        {frame, "/static/js/call-frame.x/../main.js", false},
        {frame, "/static/js/call-frame.x.js.map", false},
        {frame, "/static/media/call-frame.x.js", false},
        {frame, "/call-frame.html.js", false},
        // nobody else may embed or fetch it: another site's page, a page without an origin
        {"https://localhost:8766", "/call-frame.html", false},
        {"http://localhost:8765", "/call-frame.html", false},
        {"", "/call-frame.html", false},
        {"tolvek://other", "/static/js/call-frame.By-XdOeo.js", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assets::call_frame_request_allowed(app, frame, c.initiator, c.path), c.allowed) << c.initiator << " " << c.path;
    // without a frame origin configured there is none
    EXPECT_FALSE(assets::call_frame_request_allowed(app, "", app, "/call-frame.html"));
}

TEST(Assets, WithoutFallbackOnlyTheFileItselfAnswers) {
    auto serve = [](const char* url, bool fallback) {
        std::string bytes, error;
        // serve_into asks the callback for a buffer of the asset's size and fills it; on failure
        // it returns a falsy type and sets error. Without fallback, /index is no longer mapped to
        // /index.html and /call-frame.html fails; with fallback, the latter gets the entry page's
        // bytes.
        auto type = assets::serve_into(
            web_files::generated::fixture_table, "tolvek://call-frame", url,
            [&](size_t size) {
                bytes.assign(size, '\0');
                return bytes.data();
            },
            error, fallback);
        return type ? bytes : "error: " + error;
    };
    EXPECT_EQ(serve("tolvek://call-frame/static/js/main.abc12345.js", false), file("/static/js/main.abc12345.js"));
    EXPECT_EQ(serve("tolvek://call-frame/call-frame.html", false), "error: asset not found: /call-frame.html");
    EXPECT_EQ(serve("tolvek://call-frame/index", false), "error: asset not found: /index");
    EXPECT_EQ(serve("tolvek://call-frame/call-frame.html", true), file("/index.html"));
}
