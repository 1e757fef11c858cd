// What a call window's page may ask of the host, and which windows are call windows.
#include <gtest/gtest.h>

#include "shell/rights.h"

using namespace tolvek::shell;
using tolvek::shell::Json;

namespace {

// The label of the calling window, which module_call and plain_call put on every call, so "own" in
// the cases means a label equal to this text.
constexpr const char* kRoom = "Ab3dEfGh1jKlMnOpQr5tUvWxYz0123";

// Wraps message as a call to the generic "host" command, with the module's name under
// __hostModule, which is the shape module calls take in these cases.
Call module_call(const char* module, Json message) {
    Call c;
    c.cmd = "host";
    c.args = {{"__hostModule", module}, {"message", std::move(message)}};
    c.window_label = kRoom;
    return c;
}

// A direct command with its own name and arguments rather than a module call; args default to an
// empty object.
Call plain_call(const char* cmd, Json args = Json::object()) {
    Call c;
    c.cmd = cmd;
    c.args = std::move(args);
    c.window_label = kRoom;
    return c;
}

}  // namespace

// For a call window the label in the message decides. A label at the top wins over one inside
// data, and a label that is not a text is refused. Beyond its own window, only own close-request
// listening, unlistening, notifications and the page-start call pass.
TEST(CallWindowRights, OnlyWhatACallNeedsIsAllowed) {
    const Json own = kRoom;
    struct Case {
        const char* what;
        Call call;
        // allowed is what a call window should get; refusal answers the reason text when a call is
        // refused and nothing otherwise.
        bool allowed;
    } cases[] = {
        // its own window: title, close box, close, state
        {"own title", module_call("Window", {{"cmd", "manage"}, {"label", own}, {"command", {{"type", "setTitle"}, {"payload", ""}}}}), true},
        {"own close box", module_call("Window", {{"cmd", "manage"}, {"label", own}, {"command", {{"type", "setClosable"}, {"payload", false}}}}), true},
        {"own close", module_call("Window", {{"cmd", "manage"}, {"label", own}, {"command", {{"type", "close"}}}}), true},
        {"own close, label inside data", module_call("Window", {{"cmd", "manage"}, {"data", {{"label", own}, {"cmd", {{"type", "close"}}}}}}), true},
        // its own close requests, and removing its own listeners
        {"own close requests", module_call("Event", {{"cmd", "listen"}, {"event", "host://close-requested"}, {"windowLabel", own}, {"handler", 7}}), true},
        {"unlisten", module_call("Event", {{"cmd", "unlisten"}, {"event", "host://close-requested"}, {"eventId", 3}}), true},
        {"notification", module_call("Notification", {{"cmd", "notify"}, {"options", {{"title", "t"}, {"body", "b"}}}}), true},
        {"notification permission", module_call("Notification", {{"cmd", "requestPermission"}}), true},
        {"page start", plain_call("__initialized"), true},
        // other windows
        {"close main", module_call("Window", {{"cmd", "manage"}, {"label", "main"}, {"command", {{"type", "close"}}}}), false},
        {"hide main, label inside data", module_call("Window", {{"cmd", "manage"}, {"data", {{"label", "main"}, {"cmd", {{"type", "hide"}}}}}}), false},
        {"own label in data but main at the top", module_call("Window", {{"cmd", "manage"}, {"label", "main"}, {"data", {{"label", own}}}, {"command", {{"type", "close"}}}}), false},
        {"label not a text", module_call("Window", {{"cmd", "manage"}, {"label", Json::array({own})}, {"command", {{"type", "close"}}}}), false},
        {"new window", module_call("Window", {{"cmd", "createWebview"}, {"options", {{"label", "x"}, {"url", "/"}}}}), false},
        {"window labels", module_call("Window", {{"cmd", "labels"}}), false},
        {"open_window", plain_call("open_window", {{"label", "x"}, {"url", "tolvek://localhost/"}}), false},
        // events beyond its own close requests
        {"main's close requests", module_call("Event", {{"cmd", "listen"}, {"event", "host://close-requested"}, {"windowLabel", "main"}, {"handler", 7}}), false},
        {"every close request", module_call("Event", {{"cmd", "listen"}, {"event", "host://close-requested"}, {"windowLabel", nullptr}, {"handler", 7}}), false},
        {"update news", module_call("Event", {{"cmd", "listen"}, {"event", "host://update-available"}, {"windowLabel", own}, {"handler", 7}}), false},
        {"update install", module_call("Event", {{"cmd", "emit"}, {"event", "host://update-install"}}), false},
        // files, network, process, start-up
        {"read a file", module_call("Fs", {{"cmd", "readTextFile"}, {"path", "/etc/passwd"}}), false},
        {"a folder", module_call("Path", {{"cmd", "resolvePath"}, {"path", ""}, {"directory", 7}}), false},
        {"http", module_call("Http", {{"cmd", "httpRequest"}, {"options", {{"url", "http://127.0.0.1/"}}}}), false},
        {"shell open", module_call("Shell", {{"cmd", "open"}, {"path", "https://example.org"}}), false},
        {"relaunch", module_call("Process", {{"cmd", "relaunch"}}), false},
        {"write a file", plain_call("write_data_to_file", {{"path", "/tmp/x"}, {"data", "x"}}), false},
        {"folder size", plain_call("get_folder_size", {{"path", "/"}}), false},
        {"device name", plain_call("get_device_name"), false},
        {"icon counter", plain_call("set_icon_counter", {{"count", "3"}}), false},
        {"download", plain_call("plugin:upload|download", {{"url", "http://x"}, {"filePath", "/tmp/x"}}), false},
        {"autostart", plain_call("plugin:autostart|enable"), false},
    };
    // Each case is judged twice: as a call window, where the answer must match allowed and a
    // refusal text must start with "a call window ", and as a Full window, which must be refused
    // nothing.
    for (const Case& c : cases) {
        const auto refused = refusal(WindowRights::Call, c.call);
        EXPECT_EQ(!refused, c.allowed) << c.what << (refused ? ": " + *refused : std::string());
        // rfind with position 0 only looks for a match at the very start, so a result of zero
        // means the reason begins with that prefix.
        if (refused) EXPECT_EQ(refused->rfind("a call window ", 0), 0u) << c.what << ": " << *refused;
        // any other window may make every one of these calls
        EXPECT_FALSE(refusal(WindowRights::Full, c.call)) << c.what;
    }
}

// rights_for takes the application origin, the page's origin and its path. Paths below "/call/" on
// the application origin give Call rights, while "/call" itself, "/callback", other pages and a
// call path on another origin stay Full.
TEST(CallWindowRights, CallPagesOfTheApplicationOriginMakeCallWindows) {
    const char* app = "tolvek://localhost";
    struct Case {
        const char* origin;
        const char* path;
        WindowRights rights;
    } cases[] = {
        {app, "/call/pre_join/%7B%7D", WindowRights::Call},
        {app, "/call/room/%7B%7D", WindowRights::Call},
        {app, "/index.html", WindowRights::Full},
        {app, "/chats/all", WindowRights::Full},
        {app, "/callback", WindowRights::Full},
        {app, "/call", WindowRights::Full},
        {"https://localhost:8766", "/call/room/x", WindowRights::Full},  // not our page at all
    };
    for (const Case& c : cases) EXPECT_EQ(rights_for(app, c.origin, c.path), c.rights) << c.origin << c.path;
}

// feature_allowed takes the application origin, the configured conference origin, the requesting
// origin and a feature. The application gets camera, microphone, position and notifications but
// not Other, the conference gets camera and microphone only, and any other origin, the empty one
// included, gets nothing.
TEST(OriginFeatures, TheConferenceServerHasTheCameraAndMicrophoneOnly) {
    constexpr const char* app = "tolvek://localhost";
    constexpr const char* conference = "https://meet.example";
    struct Case {
        const char* origin;
        Feature feature;
        bool allowed;
    } cases[] = {
        {app, Feature::Camera, true},
        {app, Feature::Microphone, true},
        {app, Feature::Position, true},
        {app, Feature::Notifications, true},
        {app, Feature::Other, false},
        {conference, Feature::Camera, true},
        {conference, Feature::Microphone, true},
        {conference, Feature::Position, false},
        {conference, Feature::Notifications, false},
        // the call room's frame, between the page and the conference's own frame, has nothing of its own
        {"tolvek://call-frame", Feature::Camera, false},
        {"tolvek://call-frame", Feature::Microphone, false},
        {"tolvek://call-frame", Feature::Notifications, false},
        {"https://sign-in.example", Feature::Camera, false},
        {"https://sign-in.example", Feature::Notifications, false},
        {"", Feature::Camera, false},
    };
    // Feature is printed as its number because it is an enum.
    for (const Case& c : cases)
        EXPECT_EQ(feature_allowed(app, conference, c.origin, c.feature), c.allowed) << c.origin << " " << static_cast<int>(c.feature);
    // without a conference server configured, nobody else gets anything
    EXPECT_FALSE(feature_allowed(app, "", conference, Feature::Camera));
    // An empty conference setting must not match an empty requesting origin, so two equal empty
    // strings grant nothing.
    EXPECT_FALSE(feature_allowed(app, "", "", Feature::Camera));
}
