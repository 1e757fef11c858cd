// Start-up of the desktop host.
#include <QApplication>
#include <QWebEngineView>

#include "shell/app.h"

int main(int argc, char** argv) {
    tolvek::shell::register_schemes();
    QApplication app(argc, argv);
    return tolvek::shell::run_main_window(app);
}
