#pragma once
// The application object: event dispatch that reports any error a handler lets out.
#include <exception>
#include <string>

#include <QApplication>
#include <QString>

#include "app/ErrorText.h"

class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);

    // Dispatches the event; an error that escapes it is shown in the generic error box.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title: the program file's name without folder and without anything from its
// first "." on, every character after the first in lower case.
QString applicationTitle(const QString& programPath);

// The error's text as the generic error box shows it: a "." appended when its last character
// sorts after ".".
QString errorBoxText(const QString& message);

// The text an error carries (UTF-8 for the program's own errors), the quoted names in it shown
// by visibleText(); "内存不足" when memory ran out; "未知错误" for one that is not a
// std::exception or is one of the standard library's own, whose text is not for the user.
QString errorMessage(std::exception_ptr error);

// errorDiagnosticLine(): app/ErrorText.h.

// Shows the generic error box for `error` (caption: the application title, the error icon,
// one OK button), owned by the active window; the program goes on.
void handleException(std::exception_ptr error);

// Runs `handler`; an error it lets out goes to handleException().
template <typename Handler>
void dispatchGuarded(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        handleException(std::current_exception());
    }
}
