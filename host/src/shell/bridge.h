#pragma once
// A page-to-host call and its one-shot answer. Qt-free: commands and services use these
// from the main thread and from worker threads alike.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tolvek::shell {

using Json = nlohmann::json;

// Answers one call exactly once, from any thread. The shell hands the answer to the main
// thread and runs the page's `_<callback>(value)` or `_<error>(text)` in the calling window
// (nothing happens when that window has gone meanwhile). Copies share one state: the first
// answer wins, later ones are ignored. A call whose last copy is dropped unanswered is
// rejected with "the call was dropped without an answer", so no page promise hangs.
class Responder {
public:
    // ok == true: value is the result; ok == false: value is the error text (a JSON string).
    using Sink = std::function<void(bool ok, Json value)>;

    Responder() = default;
    explicit Responder(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

    void resolve(Json value) const { answer(true, std::move(value)); }
    void reject(std::string text) const { answer(false, Json(std::move(text))); }
    bool answered() const { return !state_ || state_->used.load(); }

private:
    struct State {
        explicit State(Sink s) : sink(std::move(s)) {}
        ~State() {
            if (!used.exchange(true) && sink) sink(false, Json("the call was dropped without an answer"));
        }
        std::atomic<bool> used{false};
        Sink sink;
    };
    void answer(bool ok, Json value) const {
        if (state_ && !state_->used.exchange(true) && state_->sink) state_->sink(ok, std::move(value));
    }
    std::shared_ptr<State> state_;
};

// One bridge message as the page posted it: {cmd, callback, error, ...named arguments}.
struct Call {
    std::string cmd;
    // Every field of the message except `cmd`, `callback` and `error`. For cmd "host" this holds
    // `__hostModule` and `message`; for "plugin:<name>|<op>" the operation's named fields.
    Json args = Json::object();
    // Label of the window whose page made the call.
    std::string window_label;
    Responder responder;

    void resolve(Json value) const { responder.resolve(std::move(value)); }
    void reject(std::string text) const { responder.reject(std::move(text)); }
};

}  // namespace tolvek::shell
