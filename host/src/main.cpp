// Start-up of the desktop host: one straight pass that wires the shell together and hands the
// main thread to its event loop.
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <string>

#include "config.h"
#include "services/updater_service.h"
#include "shell/app.h"
#include "web_files.h"
#include "wiring.h"

namespace {

// Prints the message with the caller's file, line and column, then ends at once through _Exit.
// _Exit runs no atexit handlers or static destructors, hence the explicit flush before it.
[[noreturn]] void fatal(const std::string& what, const std::source_location& where = std::source_location::current()) {
    std::fprintf(stderr, "running the application failed: %s at %s:%u:%u\n", what.c_str(), where.file_name(),
                 where.line(), where.column());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main() {
    using namespace tolvek;

    // The item ids "open", "quit" and "hide" are the ones handle_tray_event acts on.
    shell::Tray tray{{{"open", "Открыть"}, {"quit", "Закрыть"}, {"hide", "Свернуть"}}, {}};

    shell::Builder builder;
    builder.command_handler(commands::dispatch_command)
        .on_tray_event(handle_tray_event)
        .on_window_event(handle_window_event)
        .tray(tray);

    builder.service(services::autostart({"--flag1", "--flag2"}))
        .service(services::window_state(services::kAllState))
        .service(services::single_instance(handle_second_instance))
        .service(services::upload())
        .service(services::file_meta())
        .service(services::updater());

    shell::Context context;
    try {
        // embedded() throws on a defective compiled-in text, which ends start-up here before
        // anything is built.
        context.config = config::embedded();
    } catch (const std::exception& e) {
        fatal(e.what());
    }
    context.web_files = &web_files::embedded();

    shell::BuildResult built = builder.build(std::move(context));
    // On failure the result carries no app, and its error holds the message and the source
    // position.
    if (!built.app) {
        const shell::ShellError& e = *built.error;
        fatal(e.message + " (" + e.file + ":" + std::to_string(e.line) + ")");
    }
    return built.app->run();
}
