/*
 * Exercises the update-release helpers: newer_than ranks versions, parse_release validates a JSON
 * release description, manifest adds the running version to it, and the signed-comment helpers
 * read fields of a trusted comment. Check is a step machine: start() returns either a Next naming
 * the url to ask or a final step, and each answered() or failed() call returns the next step until
 * UpToDate, Available or Failed ends the check.
 */
#include <gtest/gtest.h>

#include "update_release.h"

using namespace tolvek::update;

// Precedence, not text: 0.0.99 is below 0.0.148 because 99 < 148, a leading v is ignored,
// 0.0.148-rc.1 falls below its own release, and latest never counts as newer.
TEST(UpdateRelease, NewerByVersionPrecedence) {
    struct Case {
        const char *offered, *running;
        bool newer;
    } cases[] = {
        {"0.0.149", "0.0.148", true},   {"v0.0.149", "0.0.148", true}, {"0.0.99", "0.0.148", false},
        {"0.0.148", "0.0.148", false},  {"0.1.0", "0.0.999", true},    {"0.0.149-rc.1", "0.0.148", true},
        {"0.0.148-rc.1", "0.0.148", false}, {"latest", "0.0.148", false},
    };
    for (const auto& c : cases) EXPECT_EQ(newer_than(c.offered, c.running), c.newer) << c.offered;
}

TEST(UpdateRelease, ReadsOurReleaseDescription) {
    std::string error;
    auto r = parse_release(R"({"version":"0.0.149","notes":"n","date":"d","url":"https://u/p","signature":"s"})", &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->version, "0.0.149");
    EXPECT_EQ(r->url, "https://u/p");
    // manifest keeps the release's fields and adds currentVersion from its second argument.
    auto m = manifest(*r, "0.0.148");
    EXPECT_EQ(m["version"], "0.0.149");
    EXPECT_EQ(m["currentVersion"], "0.0.148");
    EXPECT_EQ(m["signature"], "s");

    // Refused: not JSON, an array, no version, an unparsable version, a file: url, no signature or
    // an empty one, and notes given as a number.
    for (const char* bad : {
             "not json",
             "[]",
             R"({"url":"https://u/p","signature":"s"})",
             R"({"version":"latest","url":"https://u/p","signature":"s"})",
             R"({"version":"0.0.149","url":"file:///etc/passwd","signature":"s"})",
             R"({"version":"0.0.149","url":"https://u/p"})",
             R"({"version":"0.0.149","url":"https://u/p","signature":""})",
             R"({"version":"0.0.149","url":"https://u/p","signature":"s","notes":7})",
         }) {
        // Cleared so that a reason left by an earlier case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(parse_release(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

namespace {
constexpr const char* kNewer = R"({"version":"0.0.149","url":"https://u/p","signature":"s"})";
constexpr const char* kSame = R"({"version":"0.0.148","url":"https://u/p","signature":"s"})";
constexpr const char* kOlder = R"({"version":"0.0.147","url":"https://u/p","signature":"s"})";

struct Answer {
    int status;  // 0: the endpoint could not be reached
    const char* body;
};

// Runs a check over endpoints a, b, c, ... answering with the given answers; returns the urls
// asked and the outcome.
std::pair<std::vector<std::string>, Check::Step> run(const std::vector<Answer>& answers) {
    std::vector<std::string> urls;
    for (size_t i = 0; i < answers.size(); ++i) urls.push_back("https://" + std::string(1, char('a' + i)));
    Check check(urls, "0.0.148");
    std::vector<std::string> asked;
    auto step = check.start();
    for (size_t i = 0; auto* next = std::get_if<Check::Next>(&step); ++i) {
        asked.push_back(next->url.substr(8));
        // A status of zero goes to failed() instead of answered().
        step = answers[i].status ? check.answered(answers[i].status, answers[i].body) : check.failed("refused");
    }
    return {asked, step};
}
}  // namespace

// Endpoints are asked in list order until one decides. A 204 means up to date even if a later
// endpoint offers a newer release, and a readable 200 decides by version. Refused, error or
// redirect answers pass on to the next endpoint, and if none decides, the check fails.
TEST(UpdateRelease, CheckAsksInOrderUntilOneDecides) {
    struct Case {
        std::vector<Answer> answers;
        std::vector<std::string> asked;
        const char* outcome;
    } cases[] = {
        {{{204, ""}, {200, kNewer}}, {"a"}, "uptodate"},
        {{{200, kNewer}, {204, ""}}, {"a"}, "available"},
        {{{200, kSame}}, {"a"}, "uptodate"},
        {{{200, kOlder}}, {"a"}, "uptodate"},
        {{{0, ""}, {500, "oops"}, {404, ""}, {204, ""}}, {"a", "b", "c", "d"}, "uptodate"},
        {{{0, ""}, {200, kNewer}}, {"a", "b"}, "available"},
        {{{200, "<html>"}, {200, kNewer}}, {"a", "b"}, "available"},  // an unreadable answer is passed over
        {{{0, ""}, {302, ""}, {503, ""}}, {"a", "b", "c"}, "failed"},
    };
    for (const auto& c : cases) {
        auto [asked, step] = run(c.answers);
        EXPECT_EQ(asked, c.asked);
        // next would mean the check stopped while it was still asking.
        std::string outcome = std::holds_alternative<Check::UpToDate>(step)    ? "uptodate"
                              : std::holds_alternative<Check::Available>(step) ? "available"
                              : std::holds_alternative<Check::Failed>(step)    ? "failed"
                                                                               : "next";
        EXPECT_EQ(outcome, c.outcome) << c.asked.size();
    }
}

// The failure names each endpoint with its own reason; with no endpoints, start() fails at once.
TEST(UpdateRelease, AllFailingNamesEveryEndpoint) {
    auto [asked, step] = run({{0, ""}, {500, ""}});
    auto* failed = std::get_if<Check::Failed>(&step);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->error.find("https://a: refused"), std::string::npos) << failed->error;
    EXPECT_NE(failed->error.find("https://b: status 500"), std::string::npos) << failed->error;
    Check none({}, "0.0.148");
    EXPECT_TRUE(std::holds_alternative<Check::Failed>(none.start()));
}

// Release builds take only https, in any letter case, and development builds also take plain http.
// A hostless https url, other schemes, scheme-relative urls and empty urls are refused in both.
TEST(UpdateRelease, OnlyHttpsOutsideDevelopmentBuilds) {
    struct Case {
        const char* url;
        bool release, debug;  // allowed in a release build, in a development build
    } cases[] = {
        {"https://updates.example.org/api/v2/release/linux/v0.0.148", true, true},
        {"HTTPS://updates.example.org/p", true, true},
        {"http://localhost:8765/api/v2/release/linux/v0.0.148", false, true},
        {"http://updates.example.org/p", false, true},
        {"https://", false, false},
        {"ftp://updates.example.org/p", false, false},
        {"file:///tmp/p", false, false},
        {"//updates.example.org/p", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(address_allowed(c.url, false), c.release) << c.url;
        EXPECT_EQ(address_allowed(c.url, true), c.debug) << c.url;
    }
}

// A release build skips the http endpoint without asking it and passes over b, whose package is on
// plain http, so c decides; a development build takes a's http package.
TEST(UpdateRelease, AReleaseBuildAsksNoPlainHttpEndpointAndTakesNoPlainHttpPackage) {
    constexpr const char* kHttpPackage = R"({"version":"0.0.149","url":"http://u/p","signature":"s"})";
    for (bool debug : {false, true}) {
        Check check({"http://a", "https://b", "https://c"}, "0.0.148", debug);
        std::vector<std::string> asked;
        auto step = check.start();
        while (auto* next = std::get_if<Check::Next>(&step)) {
            asked.push_back(next->url);
            // b offers a package on plain http, c one on https
            step = next->url == "https://c" ? check.answered(200, kNewer) : check.answered(200, kHttpPackage);
        }
        auto* available = std::get_if<Check::Available>(&step);
        ASSERT_TRUE(available) << debug;
        if (debug) {
            EXPECT_EQ(asked, std::vector<std::string>({"http://a"})) << "a development build takes what its server offers";
            EXPECT_EQ(available->release.url, "http://u/p");
        } else {
            EXPECT_EQ(asked, std::vector<std::string>({"https://b", "https://c"}));
            EXPECT_EQ(available->release.url, "https://u/p");
        }
    }
    // Nothing left to ask is a failed check that says why.
    Check all_http({"http://a", "http://b"}, "0.0.148", false);
    auto step = all_http.start();
    auto* failed = std::get_if<Check::Failed>(&step);
    ASSERT_TRUE(failed);
    // Skipped endpoints still appear in the failure, with why they were not asked.
    EXPECT_NE(failed->error.find("http://b: not asked: only https"), std::string::npos) << failed->error;
}

// An empty result means allowed. The trusted comment needs a version field of its own that parses,
// equals the announced version apart from a leading v, and ranks above the running 0.0.148.
TEST(UpdateRelease, OnlyASignedNewerVersionMayReplaceTheRunningOne) {
    struct {
        const char* comment;
        const char* announced;
        bool allowed;
    } cases[] = {
        {"timestamp:1\tversion:0.0.149\tfile:tolvek.tar.gz", "0.0.149", true},
        {"version:v0.0.149", "0.0.149", true},
        {"version:0.1.0", "v0.1.0", true},
        // an older package announced as newer: the description is not signed
        {"timestamp:1\tversion:0.0.140\tfile:tolvek.tar.gz", "99.0.0", false},
        {"version:0.0.140", "0.0.140", false},
        {"version:0.0.148", "0.0.148", false},  // the running one again
        {"version:0.0.150", "0.0.149", false},  // signed as another release than announced
        {"timestamp:1\tfile:tolvek.tar.gz\thashed", "0.0.149", false},  // no version signed: minisign's default
        {"release version:0.0.149", "0.0.149", false},  // only as a field of its own
        {"version:soon", "0.0.149", false},
        {"", "0.0.149", false},
    };
    for (const auto& c : cases) {
        const std::string why = signed_version_refusal(c.comment, c.announced, "0.0.148");
        EXPECT_EQ(why.empty(), c.allowed) << c.comment << " / " << c.announced << ": " << why;
    }
    EXPECT_EQ(signed_version("timestamp:1\tversion:0.0.149"), "0.0.149");
    // A version field that does not parse yields no version, not the raw text.
    EXPECT_EQ(signed_version("version:x"), std::nullopt);
}

// signed_file_name takes a file field's value up to the next tab, spaces included, and only where
// file: starts a field. package_file_name takes the url's last path segment, percent-decoded and
// without query or fragment, and is empty when there is none.
TEST(UpdateRelease, TheSignedFileNameAndThePackageName) {
    struct {
        const char* comment;
        std::optional<std::string> file;
    } comments[] = {
        {"timestamp:1765843200\tfile:tolvek-0.0.149.tar.gz\thashed", "tolvek-0.0.149.tar.gz"},
        {"timestamp:1765843200\tfile:tolvek.tar.gz", "tolvek.tar.gz"},
        {"file:a b.tar.gz", "a b.tar.gz"},
        {"timestamp:1765843200", std::nullopt},
        {"release 0.0.149, profile: file:x", std::nullopt},  // "file:" only as a field of its own
        {"", std::nullopt},
    };
    for (const auto& c : comments) EXPECT_EQ(signed_file_name(c.comment), c.file) << c.comment;

    struct {
        const char* url;
        const char* name;
    } urls[] = {
        {"https://u.example/files/tolvek-0.0.149.tar.gz", "tolvek-0.0.149.tar.gz"},
        {"https://u.example/files/a%20b.tar.gz?token=1#x", "a b.tar.gz"},
        {"https://u.example/files/", ""},
        {"https://u.example", ""},
    };
    for (const auto& u : urls) EXPECT_EQ(package_file_name(u.url), u.name) << u.url;
}
