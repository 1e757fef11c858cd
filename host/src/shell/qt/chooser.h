#pragma once
// The page's own file dialog: it opens in the user's documents (or home) folder, never in the
// folder the program was started from; and Qt's own dialogs speak Russian like the rest.

#include <QString>
#include <QStringList>
#include <QWebEnginePage>

class QCoreApplication;

namespace tolvek::shell::qt {

/** The folder a file dialog starts in: documents when it exists, else home. */
QString chooser_start_folder();

/** Qt's own translations (its dialogs and buttons, the web view's menu), in Russian; false when one is missing. */
bool load_qt_translations(QCoreApplication& app);

class ChooserPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
};

}  // namespace tolvek::shell::qt
