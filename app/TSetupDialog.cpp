/*
 * Lets the user enter a database file and its password, try them against the real database and
 * store them. The constructor reads the stored password setting once and fills the fields. Test
 * and Save both read the file field through chosenFile, where no value stands for the built-in
 * place. Test opens and closes a connection of its own and stores nothing, while Save hands the
 * values to saveSettings and accepts the dialog when that reports success. What went wrong in
 * either is written to OutcomeLabel, and the dialog stays open.
 */
#include "app/TSetupDialog.h"

#include <exception>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppIcon.h"
#include "app/ToolkitText.h"
#include "app/Dialogs.h"
#include "app/OpenFailureLine.h"
#include "app/PasswordStore.h"
#include "app/TApplication.h"
#include "app/VisibleText.h"
#include "app/WaitCursor.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/WinePath.h"

namespace {

// Decodes a file name's bytes with the toolkit's file name encoding. chosenFile goes the other way
// with encodeName, so the two must stay a pair for a path to survive the round trip.
QString local(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The path typed into the file field, with a leading "~" taken for the home folder, as a shell
// takes it ("~/俱乐部/rova.mdb").
QString typedPath(const QString& text) {
    // With the home folder /home/a, "~/x.mdb" becomes "/home/a/x.mdb", as mid(1) keeps the slash.
    // "~bob/x.mdb" matches neither test and is returned unchanged.
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

}  // namespace

TSetupDialog::TSetupDialog(const std::optional<std::string>& databaseFile, const QString& reason,
                           QWidget* parent)
    : QDialog(parent), stored_(readStoredPassword()) {
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(texts::qt(texts::setupCaption));
    setWindowIcon(programIcon());
    createControls();
    ReasonLabel->setText(reason);
    ReasonLabel->setVisible(!reason.isEmpty());
    DatabaseFileEdit->setText(databaseFile ? local(*databaseFile) : builtInPlace());
    // The stored password itself never goes into the field, just a note on where it is kept. For
    // None the note stays empty, and an empty note is hidden below.
    switch (placeOf(stored_)) {
        case PasswordPlace::Keyring:
            PasswordNote->setText(texts::qt(texts::passwordStoredInKeyring));
            break;
        case PasswordPlace::SettingsFile:
            PasswordNote->setText(
                texts::qt(texts::passwordStoredInFile(visibleText(stored_.path))));
            break;
        case PasswordPlace::None:
            break;
    }
    PasswordNote->setVisible(!PasswordNote->text().isEmpty());
    DatabaseFileEdit->setFocus();
}

QString TSetupDialog::builtInPlace() {
    return local(
        data::connection::resolveWindowsPath(std::string(data::connection::builtInDataSource)));
}

void TSetupDialog::createControls() {
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    ReasonLabel = named(new QLabel(this), "ReasonLabel");
    ReasonLabel->setWordWrap(true);
    // Plain text, since the toolkit would otherwise guess the format, and a path or message
    // holding something like "<b>" could be drawn as markup.
    ReasonLabel->setTextFormat(Qt::PlainText);
    auto* fileLabel = new QLabel(texts::qt(texts::databaseFileLabel), this);
    DatabaseFileEdit = named(new QLineEdit(this), "DatabaseFileEdit");
    DatabaseFileEdit->setMinimumWidth(360);
    BrowseButton = named(new QPushButton(texts::qt(texts::browseButton), this), "BrowseButton");
    auto* passwordLabel = new QLabel(texts::qt(texts::passwordLabel), this);
    PasswordEdit = named(new QLineEdit(this), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordNote = named(new QLabel(this), "PasswordNote");
    PasswordNote->setWordWrap(true);
    PasswordNote->setTextFormat(Qt::PlainText);
    OutcomeLabel = named(new QLabel(this), "OutcomeLabel");
    OutcomeLabel->setWordWrap(true);
    OutcomeLabel->setTextFormat(Qt::PlainText);
    OutcomeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TestButton = named(new QPushButton(texts::qt(texts::testButton), this), "TestButton");
    SaveButton = named(new QPushButton(texts::qt(texts::saveButton), this), "SaveButton");
    CancelButton = named(new QPushButton(texts::qt(texts::cancelButton), this), "CancelButton");
    // Push buttons in a dialog are auto-default unless told otherwise, and would take Enter while
    // focused. With that off, Enter goes to the default button, Save, even when the focus is on
    // one of these three.
    for (QPushButton* button : {BrowseButton, TestButton, CancelButton})
        button->setAutoDefault(false);
    SaveButton->setDefault(true);
    fileLabel->setBuddy(DatabaseFileEdit);
    passwordLabel->setBuddy(PasswordEdit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ReasonLabel, 0, 0, 1, 3);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(DatabaseFileEdit, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(PasswordEdit, 2, 1, 1, 2);
    grid->addWidget(PasswordNote, 3, 1, 1, 2);
    grid->addWidget(OutcomeLabel, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {TestButton, SaveButton, CancelButton}) buttons->addWidget(button);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // Each call places the second widget right after the first, so the chain has to be built from
    // front to back.
    setTabOrder(DatabaseFileEdit, BrowseButton);
    setTabOrder(BrowseButton, PasswordEdit);
    setTabOrder(PasswordEdit, TestButton);
    setTabOrder(TestButton, SaveButton);
    setTabOrder(SaveButton, CancelButton);

    connect(BrowseButton, &QPushButton::clicked, this,
            [this] { dispatchGuarded([this] { BrowseButtonClick(); }); });
    connect(TestButton, &QPushButton::clicked, this,
            [this] { dispatchGuarded([this] { TestButtonClick(); }); });
    connect(SaveButton, &QPushButton::clicked, this,
            [this] { dispatchGuarded([this] { SaveButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The built-in place is recognised by comparing the text exactly as builtInPlace shows it, before
// "~" is expanded, and blanks alone count as empty. Other text becomes an absolute path, a
// relative one being taken from the current folder: "x.mdb" in /data gives "/data/x.mdb". The file
// need not exist.
std::optional<std::string> TSetupDialog::chosenFile() const {
    const QString text = DatabaseFileEdit->text();
    if (text.trimmed().isEmpty() || text == builtInPlace()) return std::nullopt;
    return QFile::encodeName(QFileInfo(typedPath(text)).absoluteFilePath()).toStdString();
}

// Works on a copy, so a typed password leaves stored_ as it was. An empty field means "keep the
// stored one", hence an empty password cannot be typed here.
PasswordSetting TSetupDialog::passwordInForce() const {
    PasswordSetting setting = stored_;
    if (!PasswordEdit->text().isEmpty()) {
        setting.password = PasswordEdit->text().toStdString();
        setting.source = PasswordSetting::Source::Typed;
    }
    return setting;
}

void TSetupDialog::BrowseButtonClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DatabaseFileDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(texts::qt(texts::databaseFilter));
    const QFileInfo current(typedPath(DatabaseFileEdit->text()));
    // Folder and file are checked apart: when the field names a missing file in an existing
    // folder, the dialog still starts in that folder, with nothing selected.
    if (current.dir().exists()) dialog.setDirectory(current.dir());
    if (current.exists()) dialog.selectFile(current.absoluteFilePath());
    if (const std::optional<QString> chosen = dialogs().openFileName(dialog))
        DatabaseFileEdit->setText(*chosen);
}

void TSetupDialog::TestButtonClick() {
    const PasswordSetting setting = passwordInForce();
    const std::optional<std::string> file = chosenFile();
    data::connection::TADOConnection connection;
    std::optional<data::connection::OpenFailure> failure;
    // The handler keeps the details of a failed open, which the exception caught below does not
    // hand over. If something throws without the handler having run, `failure` is still empty and
    // the exception's own message is shown instead.
    connection.setOpenFailureHandler(
        [&failure](const data::connection::OpenFailure& why) { failure = why; });
    connection.setConnectionString(
        file ? data::connection::buildConnectionString(setting.password, *file)
             : data::connection::buildConnectionString(setting.password));
    QString outcome;
    {
        // The inner block ends the wait cursor's life before the outcome is shown.
        WaitCursor wait;
        try {
            connection.open();
            outcome = texts::qt(texts::databaseOpened(connection.tables().tableNames().size()));
            connection.close();
        } catch (const std::exception&) {
            // The line the program writes to stderr for a failed open, without its prefix.
            outcome = failure ? QString::fromStdString(openFailureText(*failure, setting))
                              : errorMessage(std::current_exception());
        }
    }
    OutcomeLabel->setText(outcome);
}

void TSetupDialog::SaveButtonClick() {
    const QString typed = PasswordEdit->text();
    // No value tells saveSettings that nothing was typed, as distinct from a password. For the
    // file, an empty string plays that part.
    const std::optional<std::string> password =
        typed.isEmpty() ? std::nullopt : std::optional<std::string>(typed.toStdString());
    StoreResult result;
    {
        // Scoped to the saving alone, so that the message box further down does not open under the
        // wait cursor.
        WaitCursor wait;
        result = saveSettings(password, chosenFile().value_or(std::string()));
    }
    if (!result.done) {
        OutcomeLabel->setText(QString::fromStdString(result.text));
        return;
    }
    // Shown before accept(), while this dialog is still open to be the message's parent.
    if (result.passwordInFile) dialogs().message(this, QString::fromStdString(result.text));
    accept();
}
