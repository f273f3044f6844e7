#pragma once
// Drives the set-up dialog as a user does, with the mouse and the keyboard.
#include <optional>

#include <QString>

class QDialog;
class TSetupDialog;

namespace testsupport {

// The set-up dialog that ScriptedDialogs::onSetup was given, shown and active; null (with a
// failed test) when it is none.
TSetupDialog* shownSetupDialog(QDialog& dialog);
// Types `path` over the file field's text (none: leaves it), and `password` into the
// password field (none: leaves it empty).
void fillSetup(TSetupDialog& dialog, const std::optional<QString>& path,
               const std::optional<QString>& password);
// Clicks 测试 and returns what the dialog then says.
QString clickTest(TSetupDialog& dialog);
// Clicks 保存; true when the dialog was accepted.
bool clickSave(TSetupDialog& dialog);
// Clicks 取消; true when the dialog was closed without its values.
bool clickCancel(TSetupDialog& dialog);

}  // namespace testsupport
