#pragma once
// The set-up dialog "数据库和密码设置": the database file and its password, tried with 测试 and
// stored with 保存 (the password in the keyring, else the settings file), or left with 取消.
#include <optional>
#include <string>

#include <QDialog>

#include "app/Settings.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TSetupDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens with the values in force: `databaseFile` (a local path), or the built-in place when
    // none; an empty password field, with a note when a password is stored. `reason`, when not
    // empty, is shown above the fields (why the dialog opened by itself).
    explicit TSetupDialog(const std::optional<std::string>& databaseFile,
                          const QString& reason = QString(), QWidget* parent = nullptr);

    QLabel* ReasonLabel;
    QLineEdit* DatabaseFileEdit;
    QPushButton* BrowseButton;
    QLineEdit* PasswordEdit;
    QLabel* PasswordNote;
    QLabel* OutcomeLabel;
    QPushButton* TestButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;

    // Chooses the database file in a file dialog that shows *.mdb files.
    void BrowseButtonClick();
    // Opens the database read-only with the dialog's values and says what came of it.
    void TestButtonClick();
    // Stores both values and closes the dialog; where the keyring could not be used, first
    // says where the password went. When nothing could be stored the dialog stays open.
    void SaveButtonClick();

    // The local path of the built-in place, as the file field shows it.
    static QString builtInPlace();

  private:
    void createControls();
    // The file in the field: none for the built-in place (an empty field, or its path).
    std::optional<std::string> chosenFile() const;
    // The password to use: the typed one, else the stored one.
    PasswordSetting passwordInForce() const;

    PasswordSetting stored_;
};
