/*
 * Loads the toolkit's Chinese texts and keeps the program running when an event handler throws.
 * notify() catches whatever escapes the dispatch and hands it to handleException(), which first
 * writes a diagnostic line, if there is one, to the error stream and then shows the message in a
 * box over the active window. The helpers between them shape that box's caption and text.
 */
#include "app/TApplication.h"

#include <ostream>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "app/ToolkitText.h"
#include "app/Dialogs.h"
#include "app/ErrorText.h"
#include "app/Modules.h"
#include "app/VisibleText.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The users are Chinese: the toolkit's own texts (the save dialog, the OK button) are too.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        // False tells the sender that the event was not handled.
        return false;
    }
}

QString applicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    // A first character outside the basic plane takes two code units and is kept whole;
    // "RaceApp.v2.exe" gives "Raceapp".
    const qsizetype first = !name.isEmpty() && name.front().isHighSurrogate() ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

QString errorMessage(std::exception_ptr error) { return QString::fromStdString(errorText(error)); }

void handleException(std::exception_ptr error) {
    if (!error) return;
    const std::string line = errorDiagnosticLine(error);
    if (!line.empty()) programStandardError() << line << std::endl;
    const QString text = errorBoxText(errorMessage(error));
    const QString caption = applicationTitle(QCoreApplication::applicationFilePath());
    dialogs().errorBox(QApplication::activeWindow(), caption, text);
}
