#include <gtest/gtest.h>

#include "update_release.h"

using namespace tolvek::update;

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
    auto m = manifest(*r, "0.0.148");
    EXPECT_EQ(m["version"], "0.0.149");
    EXPECT_EQ(m["currentVersion"], "0.0.148");
    EXPECT_EQ(m["signature"], "s");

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
    for (size_t i = 0; i < answers.size(); ++i) urls.push_back(std::string(1, char('a' + i)));
    Check check(urls, "0.0.148");
    std::vector<std::string> asked;
    auto step = check.start();
    for (size_t i = 0; auto* next = std::get_if<Check::Next>(&step); ++i) {
        asked.push_back(next->url);
        step = answers[i].status ? check.answered(answers[i].status, answers[i].body) : check.failed("refused");
    }
    return {asked, step};
}
}  // namespace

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
        std::string outcome = std::holds_alternative<Check::UpToDate>(step)    ? "uptodate"
                              : std::holds_alternative<Check::Available>(step) ? "available"
                              : std::holds_alternative<Check::Failed>(step)    ? "failed"
                                                                               : "next";
        EXPECT_EQ(outcome, c.outcome) << c.asked.size();
    }
}

TEST(UpdateRelease, AllFailingNamesEveryEndpoint) {
    auto [asked, step] = run({{0, ""}, {500, ""}});
    auto* failed = std::get_if<Check::Failed>(&step);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->error.find("a: refused"), std::string::npos) << failed->error;
    EXPECT_NE(failed->error.find("b: status 500"), std::string::npos) << failed->error;
    Check none({}, "0.0.148");
    EXPECT_TRUE(std::holds_alternative<Check::Failed>(none.start()));
}
