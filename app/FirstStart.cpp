/*
 * Recognises a failed open with nothing stored yet, and turns that failure into the opening text
 * of the set-up dialog.
 */
#include "app/FirstStart.h"

#include "app/ToolkitText.h"
#include "app/Dialogs.h"
#include "app/OpenFailureLine.h"
#include "app/PasswordStore.h"
#include "app/TSetupDialog.h"

using data::errors::ErrorCode;

bool isFirstStart(const OpenAttempt& attempt) {
    if (!attempt.failure) return false;
    const ErrorCode cause = attempt.failure->code;
    if (cause != ErrorCode::FileMissing && cause != ErrorCode::PasswordMissing) return false;
    const PasswordSetting& setting = attempt.setting;
    // A settings file that is there but ignored was written by someone: not a first start.
    return placeOf(setting) == PasswordPlace::None &&
           setting.state != PasswordSetting::State::Ignored && !setting.databaseFile;
}

bool runFirstStartSetup(const OpenAttempt& attempt, const std::optional<std::string>& databaseFile,
                        QWidget* owner) {
    // The attempt must hold a failure, as it does whenever isFirstStart() returned true for it: it
    // is dereferenced here unchecked.
    const std::string why = openFailureText(*attempt.failure, attempt.setting);
    TSetupDialog dialog(
        databaseFile,
        texts::qt(texts::firstStart) + QLatin1Char('\n') + QString::fromStdString(why), owner);
    // Run through dialogs(), so that a replacement given to setDialogs() can answer without
    // waiting for a person.
    return dialogs().setup(dialog);
}
