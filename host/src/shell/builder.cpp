#include <QApplication>
#include <QFile>
#include <memory>

#include "shell/app.h"
#include "shell/qt/app_impl.h"
#include "shell/qt/schemes.h"
#include "wiring.h"

namespace tolvek::shell {

std::string command_not_found(std::string_view name) { return "command " + std::string(name) + " not found"; }

Builder::Builder() { install_builtin_modules(*this); }

Builder& Builder::command_handler(CommandHandler handler) {
    settings_.command_handler = std::move(handler);
    return *this;
}
Builder& Builder::on_tray_event(TrayEventListener listener) {
    settings_.tray_listeners.push_back(std::move(listener));
    return *this;
}
Builder& Builder::on_window_event(WindowEventListener listener) {
    settings_.window_listeners.push_back(std::move(listener));
    return *this;
}
Builder& Builder::tray(Tray tray) {
    settings_.tray = std::move(tray);
    return *this;
}
Builder& Builder::service(Service service) {
    std::string name = service.name;
    settings_.services.insert_or_assign(std::move(name), std::move(service));
    return *this;
}
Builder& Builder::module(std::string name, ModuleHandler handler) {
    settings_.modules.insert_or_assign(std::move(name), std::move(handler));
    return *this;
}

namespace {

// The command line as the process was started; Qt takes out the options it knows.
struct CommandLine {
    std::vector<std::string> args;
    std::vector<char*> argv;
    int argc = 0;
};

CommandLine& command_line() {
    static CommandLine cl = [] {
        CommandLine c;
        QFile f(QStringLiteral("/proc/self/cmdline"));
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray all = f.readAll();
            if (all.endsWith('\0')) all.chop(1);
            if (!all.isEmpty()) {
                for (const QByteArray& part : all.split('\0')) c.args.push_back(part.toStdString());
            }
        }
        if (c.args.empty()) c.args.push_back("tolvek");
        for (auto& a : c.args) c.argv.push_back(a.data());
        c.argv.push_back(nullptr);
        c.argc = static_cast<int>(c.args.size());
        return c;
    }();
    return cl;
}

class Running : public RunningApp {
public:
    Running(std::unique_ptr<QApplication> qapp, std::unique_ptr<qt::AppImpl> app)
        : qapp_(std::move(qapp)), app_(std::move(app)) {}
    ~Running() override {
        app_.reset();
        qapp_.reset();
    }
    App& app() override { return *app_; }
    int run() override { return app_->run(); }

private:
    std::unique_ptr<QApplication> qapp_;
    std::unique_ptr<qt::AppImpl> app_;
};

}  // namespace

BuildResult Builder::build(Context context) {
    if (QCoreApplication::instance()) {
        return {nullptr, ShellError{"the application was built already", __FILE__, __LINE__}};
    }
    qt::register_schemes(context.config.app_origin, context.config.file_origin);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QString::fromStdString(context.config.product_name));
    QCoreApplication::setApplicationVersion(QString::fromStdString(context.config.version.to_string()));
    CommandLine& cl = command_line();
    const std::vector<std::string> args = cl.args;  // before Qt takes its own options out
    auto qapp = std::make_unique<QApplication>(cl.argc, cl.argv.data());
    auto app = std::make_unique<qt::AppImpl>(*this, std::move(context), args);
    if (std::optional<ShellError> error = app->start()) {
        app.reset();
        return {nullptr, std::move(error)};
    }
    return {std::make_unique<Running>(std::move(qapp), std::move(app)), std::nullopt};
}

}  // namespace tolvek::shell
