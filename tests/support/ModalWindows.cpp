/*
 * A 20 ms timer polls for the window and stops before `act` runs, so an event loop inside `act`
 * cannot trigger it again.
 */
#include "support/ModalWindows.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace testsupport {

void whenModalOpens(std::function<void(QWidget*)> act, bool* seen) {
    auto* timer = new QTimer;
    auto* waited = new int(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*waited < 250) return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (modal) {
            *seen = true;
            // Becomes null if `act` deletes the window, which keeps the check below off a dead
            // pointer.
            QPointer<QWidget> opened = modal;
            act(modal);
            if (opened && opened->isVisible()) opened->close();
        }
    });
    timer->start();
}

}  // namespace testsupport
