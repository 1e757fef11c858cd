/*
 * Makes the page's file picker open in the documents folder, or the home folder when documents
 * does not exist, and loads Qt's Russian translation catalogs. For open and open-multiple
 * requests, chooseFiles turns the page's accepted types into glob patterns with patterns_of and
 * shows Qt's file dialog over the page's view; other modes keep the default behaviour.
 */
#include "shell/qt/chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTranslator>
#include <QWebEngineView>

namespace tolvek::shell::qt {

QString chooser_start_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

bool load_qt_translations(QCoreApplication& app) {
    // "qt_ru" gathers only qtbase and qtmultimedia; the web view's own menu and dialogs are in "qtwebengine_ru"
    bool all = true;
    // Each catalog gets its own translator owned by the application. A catalog that fails to load
    // is deleted and makes the result false, while the other catalog is still installed.
    for (const QString catalog : {QStringLiteral("qt"), QStringLiteral("qtwebengine")}) {
        auto* translator = new QTranslator(&app);
        if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalog, QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            all = false;
            continue;
        }
        QCoreApplication::installTranslator(translator);
    }
    return all;
}

namespace {

// "image/*", "image/png" or ".pdf" as the file dialog's name patterns
QStringList patterns_of(const QStringList& accepted) {
    QMimeDatabase db;
    QStringList out;
    for (const QString& a : accepted) {
        if (a.startsWith(u'.')) {
            out << QStringLiteral("*") + a;
        } else if (a.endsWith(QStringLiteral("/*"))) {
            const QString family = a.left(a.size() - 1);
            for (const QMimeType& t : db.allMimeTypes())
                if (t.name().startsWith(family)) out << t.globPatterns();
        } else {
            out << db.mimeTypeForName(a).globPatterns();
        }
    }
    out.removeDuplicates();
    return out;
}

}  // namespace

QStringList ChooserPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                     const QStringList& acceptedMimeTypes) {
    // Save and folder requests keep the web engine's own handling.
    if (mode != FileSelectOpen && mode != FileSelectOpenMultiple)
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    const QStringList patterns = patterns_of(acceptedMimeTypes);
    // With no usable patterns the filter stays empty and the dialog shows every file; otherwise
    // "All Files" is offered second.
    const QString filter = patterns.isEmpty() ? QString()
                                              : QString::fromUtf8("Подходящие файлы (%1)").arg(patterns.join(u' ')) +
                                                    QStringLiteral(";;") + QFileDialog::tr("All Files (*)");
    QWidget* parent = QWebEngineView::forPage(this);
    const QString start = chooser_start_folder();
    if (mode == FileSelectOpenMultiple)
        return QFileDialog::getOpenFileNames(parent, QString(), start, filter, nullptr,
                                             QFileDialog::HideNameFilterDetails);
    const QString one = QFileDialog::getOpenFileName(parent, QString(), start, filter, nullptr,
                                                     QFileDialog::HideNameFilterDetails);
    // A cancelled dialog returns an empty name, which becomes an empty list.
    return one.isEmpty() ? QStringList{} : QStringList{one};
}

}  // namespace tolvek::shell::qt
