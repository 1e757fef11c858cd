#pragma once
// What a window's page may ask of the host. Qt-free.
//
// A call window (one per call, opened on the call's pre-join page or its room) runs the whole web
// client next to the embedded conference room, yet all a call needs of the host is its own
// window (title, close box, close), its own close requests and system notifications. Everything
// else (files, the network, updates, start-up, other windows) is refused to it with an error, so
// a fault in a call page cannot reach further than its own window.
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge.h"

namespace tolvek::shell {

enum class WindowRights { Full, Call };

// The rights of a window, fixed when it is created from the address it opens: a call page of the
// application origin makes a call window, whatever the page later does with its address.
WindowRights rights_for(std::string_view app_origin, std::string_view origin, std::string_view path);

// The error text a call gets when its window may not make it; nothing when it may.
std::optional<std::string> refusal(WindowRights rights, const Call& call);

// What a page's origin may have of the machine. The program's own pages get the camera, the
// microphone, the position and notifications; the calls' conference server only the camera and the
// microphone, all a room needs; every other origin (the backend's sign-in page, a frame of another
// site inside a page of ours) nothing.
enum class Feature { Camera, Microphone, Position, Notifications, Other };
bool feature_allowed(std::string_view app_origin, std::string_view conference_origin, std::string_view origin, Feature feature);

}  // namespace tolvek::shell
