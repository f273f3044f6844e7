#include "app/TApplication.h"

#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "app/AppTexts.h"
#include "app/Dialogs.h"
#include "app/VisibleText.h"
#include "worksheet/ReplacementFile.h"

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
        return false;
    }
}

QString applicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    const qsizetype first = !name.isEmpty() && name.front().isHighSurrogate() ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

QString errorMessage(std::exception_ptr error) {
    // The standard library's own errors carry its English texts: the user sees the program's.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return texts::qt(texts::outOfMemory);
    } catch (const std::length_error&) {  // more than any allocation can hold
        return texts::qt(texts::outOfMemory);
    } catch (const std::logic_error&) {
    } catch (const std::system_error&) {
    } catch (const std::range_error&) {
    } catch (const std::overflow_error&) {
    } catch (const std::underflow_error&) {
    } catch (const std::exception& e) {
        // Errors of the program's own layers, and a result set's own, say what went wrong; a
        // bare runtime_error is the standard library's (a locale it does not know, say).
        if (typeid(e) != typeid(std::runtime_error) && typeid(e) != typeid(std::exception) &&
            dynamic_cast<const std::bad_cast*>(&e) == nullptr &&
            dynamic_cast<const std::bad_exception*>(&e) == nullptr &&
            dynamic_cast<const std::bad_function_call*>(&e) == nullptr &&
            dynamic_cast<const std::bad_weak_ptr*>(&e) == nullptr &&
            dynamic_cast<const std::bad_typeid*>(&e) == nullptr &&
            dynamic_cast<const std::bad_optional_access*>(&e) == nullptr &&
            dynamic_cast<const std::bad_variant_access*>(&e) == nullptr)
            return QString::fromStdString(visibleText(e.what()));
    } catch (...) {
    }
    return texts::qt(texts::unknownError);
}

std::string errorDiagnosticLine(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const worksheet::FileInUse& e) {
        const std::string prefix(texts::diagnosticPrefix);
        const std::string name = visibleText(e.fileName());
        if (!e.lockFile().empty())
            return prefix + texts::fileInUseLockFile(name, visibleText(e.lockFile()));
        if (e.lockingProcess() > 0)
            return prefix + texts::fileInUseProcess(name, e.lockingProcess());
        return prefix + texts::fileInUseLocked(name);
    } catch (...) {
    }
    return {};
}

void handleException(std::exception_ptr error) {
    if (!error) return;
    const std::string line = errorDiagnosticLine(error);
    if (!line.empty()) std::cerr << line << std::endl;
    const QString text = errorBoxText(errorMessage(error));
    const QString caption = applicationTitle(QCoreApplication::applicationFilePath());
    dialogs().errorBox(QApplication::activeWindow(), caption, text);
}
