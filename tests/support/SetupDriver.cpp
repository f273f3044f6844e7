/*
 * Operates the set-up dialog through simulated clicks and keys and reports what came of them.
 * shownSetupDialog comes first, as it turns the plain QDialog into the typed one and makes it the
 * active window; the other functions then work on its fields and buttons.
 */
#include "support/SetupDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/TSetupDialog.h"

namespace testsupport {

TSetupDialog* shownSetupDialog(QDialog& dialog) {
    auto* setup = qobject_cast<TSetupDialog*>(&dialog);
    if (!setup) {
        QTest::qFail("the dialog is not the set-up dialog", __FILE__, __LINE__);
        return nullptr;
    }
    setup->show();
    // A window that is not exposed or active in time also gives null, but no failure is recorded
    // here, so callers must test the pointer.
    if (!QTest::qWaitForWindowExposed(setup)) return nullptr;
    setup->activateWindow();
    return QTest::qWaitForWindowActive(setup) ? setup : nullptr;
}

void fillSetup(TSetupDialog& dialog, const std::optional<QString>& path,
               const std::optional<QString>& password) {
    // An empty string differs from none: it clears the field.
    if (path) {
        QTest::mouseClick(dialog.DatabaseFileEdit, Qt::LeftButton);
        dialog.DatabaseFileEdit->selectAll();
        QTest::keyClick(dialog.DatabaseFileEdit, Qt::Key_Delete);
        // Typed as a user pastes it, whatever its characters.
        dialog.DatabaseFileEdit->insert(*path);
    }
    if (password) {
        QTest::mouseClick(dialog.PasswordEdit, Qt::LeftButton);
        // Keys for what a keyboard types; the rest as an input method gives it.
        for (const QChar c : *password) {
            // The range is 0x21 to 0x7e, so a space is inserted rather than typed.
            if (c.unicode() > 0x20 && c.unicode() < 0x7f)
                QTest::keyClick(dialog.PasswordEdit, char(c.unicode()));
            else
                dialog.PasswordEdit->insert(QString(c));
        }
    }
}

QString clickTest(TSetupDialog& dialog) {
    QTest::mouseClick(dialog.TestButton, Qt::LeftButton);
    return dialog.OutcomeLabel->text();
}

bool clickSave(TSetupDialog& dialog) {
    QTest::mouseClick(dialog.SaveButton, Qt::LeftButton);
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}

bool clickCancel(TSetupDialog& dialog) {
    QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    // An open dialog that nobody has answered already has the result Rejected (0), so the
    // visibility test is what shows that the click closed it.
    return dialog.result() == QDialog::Rejected && !dialog.isVisible();
}

}  // namespace testsupport
