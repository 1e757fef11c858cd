// The host's Qt texts a person meets: the file dialog's and the web view's own menu, in Russian.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "qt_test_app.h"
#include "shell/qt/chooser.h"

namespace {

struct Text {
    const char* context;
    const char* source;
    const char* russian;
};

TEST(QtTranslations, TheDialogsAndTheWebViewMenuSpeakRussian) {
    QApplication& app = qt_test_app();
    ASSERT_TRUE(tolvek::shell::qt::load_qt_translations(app)) << "Debian's qt6-translations-l10n is part of the set-up";
    // a right click on the page opens the web view's menu; the file chooser is qtbase's dialog
    for (const Text& t : {Text{"RenderViewContextMenuQt", "Back", "Назад"},
                          Text{"RenderViewContextMenuQt", "Reload", "Перезагрузить"},
                          Text{"QFileDialog", "Open", "Открыть"}}) {
        EXPECT_EQ(QCoreApplication::translate(t.context, t.source).toStdString(), t.russian) << t.context << " " << t.source;
    }
}

}  // namespace
