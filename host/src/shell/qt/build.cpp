// Making the application on Qt: the QApplication (with the process's own command line), the
// schemes registered before it, and the shell's application object.
#include "shell/qt/build.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <memory>

#include "shell/qt/app_impl.h"
#include "shell/qt/chooser.h"
#include "shell/qt/schemes.h"

namespace tolvek::shell::qt {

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
    Running(std::unique_ptr<QApplication> qapp, std::unique_ptr<AppImpl> app)
        : qapp_(std::move(qapp)), app_(std::move(app)) {}
    ~Running() override {
        app_.reset();
        qapp_.reset();
    }
    App& app() override { return *app_; }
    int run() override { return app_->run(); }

private:
    std::unique_ptr<QApplication> qapp_;
    std::unique_ptr<AppImpl> app_;
};

}  // namespace

BuildResult build_app(const Builder& builder, Context context) {
    if (QCoreApplication::instance()) {
        return {nullptr, ShellError{"the application was built already", __FILE__, __LINE__}};
    }
    register_schemes(context.config.app_origin, context.config.file_origin);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationName(QString::fromStdString(context.config.product_name));
    QCoreApplication::setApplicationVersion(QString::fromStdString(context.config.version.to_string()));
    CommandLine& cl = command_line();
    const std::vector<std::string> args = cl.args;  // before Qt takes its own options out
    auto qapp = std::make_unique<QApplication>(cl.argc, cl.argv.data());
    // Qt's own dialogs (the file chooser) in the program's language; English when none are installed
    load_qt_translations(*qapp);
    // the web engine takes its language from here when it starts: date fields, the page's own locale and
    // Accept-Language follow the program's language, not the system's
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto app = std::make_unique<AppImpl>(builder, std::move(context), args);
    if (std::optional<ShellError> error = app->start()) {
        app.reset();
        return {nullptr, std::move(error)};
    }
    return {std::make_unique<Running>(std::move(qapp), std::move(app)), std::nullopt};
}

}  // namespace tolvek::shell::qt
