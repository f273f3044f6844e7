#include "app/Unit1.h"

#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <optional>

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWindow>
#include <fontconfig/fontconfig.h>

#include "app/AppIcon.h"
#include "app/ToolkitText.h"
#include "app/Dialogs.h"
#include "app/FirstStart.h"
#include "command/ExportCommand.h"
#include "data/connection/ExportKinds.h"
#include "app/Modules.h"
#include "app/OpenDatabase.h"
#include "app/TApplication.h"
#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/TSaveDialog.h"
#include "app/TSkinData.h"
#include "app/WaitCursor.h"

namespace {

// Client area and font height, for 96 pixels per inch.
constexpr int clientWidth = 315;
constexpr int clientHeight = 252;
constexpr int fontPixels = 16;

// `text` without its leading and trailing spaces and control characters.
QString trimSpacesAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ') ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ') --end;
    return text.mid(begin, end - begin);
}

// Tells the font configuration of this process that `family` is drawn by the first installed
// one of `standIns`, in their order: a look-up of the missing family then lands on it at once.
bool preferInFontConfiguration(std::string_view family, const QStringList& standIns) {
    FcConfig* configuration = FcConfigGetCurrent();
    if (configuration == nullptr) return false;
    QByteArray rule = QByteArrayLiteral(
                          "<?xml version=\"1.0\"?>"
                          "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                          "<fontconfig><alias><family>") +
                      QByteArray(family.data(), static_cast<qsizetype>(family.size())) +
                      QByteArrayLiteral("</family><prefer>");
    for (const QString& standIn : standIns)
        rule += QByteArrayLiteral("<family>") + standIn.toUtf8() + QByteArrayLiteral("</family>");
    rule += QByteArrayLiteral("</prefer></alias></fontconfig>");
    return FcConfigParseAndLoadFromMemory(configuration,
                                          reinterpret_cast<const FcChar8*>(rule.constData()),
                                          FcFalse) == FcTrue;
}

// Gives the window's font family a Song/Ming-style stand-in where it is not installed. The
// stand-ins go to the font configuration as the family's preferred alternatives, so that a
// look-up of the family lands on the first installed one at once. Named to the toolkit as
// substitutes (where the configuration takes no rule), each first tried the missing family and
// then sorted every installed font twice more for each script of the window's texts, before the
// first frame. Either way the same face draws the same glyphs.
void substituteWindowFont() {
    static const bool done = [] {
        const QStringList standIns = {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                      QStringLiteral("AR PL UMing TW"),
                                      QStringLiteral("Noto Serif CJK SC")};
        if (preferInFontConfiguration(texts::windowFontFamily, standIns)) return true;
        QFont::insertSubstitutions(texts::qt(texts::windowFontFamily), standIns);
        return true;
    }();
    (void)done;
}

// Draws the items of a drop-down list at one fixed height.
class FixedHeightItems : public QStyledItemDelegate {
  public:
    FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
    }

  private:
    int height_;
};

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ADOQuery1(ADOConnection1) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts::qt(texts::windowCaption));
    setWindowIconText(windowTitle());
    setWindowIcon(programIcon());
    substituteWindowFont();
    QFont windowFont(texts::qt(texts::windowFontFamily));
    windowFont.setPixelSize(scaled(fontPixels));
    setFont(windowFont);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(scaled(clientWidth), scaled(clientHeight));

    SkinData1 = new TSkinData(this);
    SkinData1->setObjectName(QStringLiteral("SkinData1"));
    createControls();
    ADOConnection1.setLoginPrompt(false);

    centreOnDesktop(QMargins());
    FormCreate();
}

TForm1::~TForm1() = default;

double TForm1::screenScale() {
    const QScreen* desktop = QGuiApplication::primaryScreen();
    return desktop ? desktop->logicalDotsPerInchY() / 96.0 : 1.0;
}

int TForm1::scaled(int pixels) const {
    return static_cast<int>(std::lround(pixels * screenScale()));
}

void TForm1::createControls() {
    createKindGroup();
    // The skin is installed here. A control made after it gets its look once, when it is first
    // shown; one made before has it worked out under the sheet at once, and again when shown.
    // The kind group comes first all the same: its items, made inside it under the sheet, would
    // not take the window's font.
    SkinData1->setActive(true);
    createRaceControls();
    createFileControls();
    createButtons();
    setTabOrderAndFocus();
    connectHandlers();
}

void TForm1::place(QWidget* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
}

void TForm1::createKindGroup() {
    RadioGroup1 = new TRadioGroup(this);
    place(RadioGroup1, "RadioGroup1", 23, 4, 272, 83);
    RadioGroup1->setTitle(texts::qt(texts::kindGroupCaption));
    RadioGroup1->setColumns(2);
    QStringList kinds;
    for (const data::connection::ExportKind& kind : data::connection::exportKinds())
        kinds << texts::qt(kind.caption);
    RadioGroup1->setItems(kinds);
    RadioGroup1->setItemIndex(0);
}

void TForm1::createRaceControls() {
    Label2 = new QLabel(texts::qt(texts::raceLabel), this);
    place(Label2, "Label2", 41, 111, 110, 16);

    r1 = new TFlatSpinEditInteger(this);
    place(r1, "r1", 184, 108, 70, 23);
    r1->setMinValue(0);
    r1->setMaxValue(10000);
    r1->setValue(0);

    Label3 = new QLabel(texts::qt(texts::batchLabel), this);
    place(Label3, "Label3", 42, 136, 111, 16);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    p1 = new QComboBox(this);
    place(p1, "p1", 184, 134, 73, 24);
    p1->setEditable(false);
    for (const std::string_view batch : texts::batches) p1->addItem(texts::qt(batch));
    p1->setCurrentIndex(0);
    // The list's items get their height with the list itself, which is made after the first
    // frame (or when the box is used before that).
    p1->installEventFilter(this);
}

void TForm1::sizeBatchItems() {
    if (batchItemsSized_) return;
    batchItemsSized_ = true;
    p1->setItemDelegate(new FixedHeightItems(scaled(16), p1));
}

void TForm1::createFileControls() {
    Label1 = new QLabel(texts::qt(texts::fileLabel), this);
    place(Label1, "Label1", 25, 164, 88, 16);

    Edit1 = new QLineEdit(this);
    place(Edit1, "Edit1", 22, 186, 249, 24);
    Edit1->setReadOnly(true);
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    SpeedButton1 = new QToolButton(this);
    place(SpeedButton1, "SpeedButton1", 271, 187, 23, 22);
    SpeedButton1->setText(texts::qt(texts::chooseFileButton));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TForm1::createButtons() {
    Button1 = new QPushButton(texts::qt(texts::exportButton), this);
    place(Button1, "Button1", 54, 216, 75, 25);
    Button5 = new QPushButton(texts::qt(texts::exitButton), this);
    place(Button5, "Button5", 182, 216, 72, 25);
    for (QPushButton* button : {Button1, Button5}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
}

void TForm1::setTabOrderAndFocus() {
    setTabOrder(Button5, Button1);
    QWidget* previous = Button1;
    for (int i = 0; i < RadioGroup1->count(); ++i) {
        setTabOrder(previous, RadioGroup1->button(i));
        previous = RadioGroup1->button(i);
    }
    setTabOrder(previous, Edit1);
    setTabOrder(Edit1, r1);
    setTabOrder(r1, p1);
    Button5->setFocus();
}

void TForm1::connectHandlers() {
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { dispatchGuarded([this] { SpeedButton1Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { dispatchGuarded([this] { Button1Click(); }); });
    connect(Button5, &QPushButton::clicked, this,
            [this] { dispatchGuarded([this] { Button5Click(); }); });
}

QFileDialog* TForm1::saveDialog() {
    if (SaveDialog1) return SaveDialog1;
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    // The filter box shows the filter's description alone, "EXCEL文件".
    SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                            QFileDialog::HideNameFilterDetails);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setNameFilter(texts::qt(texts::worksheetFilter));
    SaveDialog1->setDefaultSuffix(QString());
    SaveDialog1->setSizeGripEnabled(true);
    return SaveDialog1;
}

void TForm1::showMessage(const QString& text) { dialogs().message(this, text); }

void TForm1::FormCreate() {
    OpenAttempt attempt;
    try {
        openRaceDatabase(ADOConnection1, chosenDatabaseFile(), programStandardError(), &attempt);
        return;
    } catch (const std::bad_alloc&) {
        handleException(std::current_exception());
        return;
    } catch (const std::exception&) {
    }
    // At a first start the set-up dialog comes first; once it has stored its values the open is
    // tried once more, with them.
    if (isFirstStart(attempt) && runFirstStartSetup(attempt, chosenDatabaseFile(), this)) {
        setChosenDatabaseFile(std::nullopt);
        try {
            openRaceDatabase(ADOConnection1, std::nullopt, programStandardError());
            return;
        } catch (const std::bad_alloc&) {
            handleException(std::current_exception());
            return;
        } catch (const std::exception&) {
        }
    }
    showMessage(texts::qt(texts::databaseMissing));
}

void TForm1::SpeedButton1Click() {
    QFileDialog* dialog = saveDialog();
    if (!lastChosenFile_.isEmpty()) dialog->selectFile(lastChosenFile_);
    const std::optional<QString> chosen = dialogs().saveFileName(*dialog);
    if (!chosen) return;
    lastChosenFile_ = *chosen;
    Edit1->setText(*chosen + QStringLiteral(".xls"));
}

void TForm1::Button1Click() {
    if (trimSpacesAndControls(Edit1->text()).isEmpty()) {
        showMessage(texts::qt(texts::noFileName));
        return;
    }
    // Closes the query, sets its text from the choice, opens it and, when it counts rows,
    // writes them with their headings to the file named by Edit1's text, untrimmed.
    const command::ExportChoice choice{RadioGroup1->itemIndex(), r1->value(), p1->currentIndex()};
    WaitCursor wait;
    const command::ExportOutcome outcome = command::runExport(
        ADOQuery1, choice, Edit1->text().toStdString(), worksheet::ExportOptions{});
    wait.restore();
    showMessage(
        texts::qt(outcome == command::ExportOutcome::Exported ? texts::exported : texts::noRows));
}

void TForm1::Button5Click() {
    ADOConnection1.close();
    close();
}

void TForm1::centreOnDesktop(const QMargins& frame) {
    const QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!desktop) return;
    const QRect area = desktop->availableGeometry();
    const QSize outer = size().grownBy(frame);
    const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2,
                              area.y() + (area.height() - outer.height()) / 2);
    // The client area's place, whatever the window system takes a position to mean.
    setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), size()));
}

bool TForm1::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The drop-down list of the batch box is no part of the first frame: it is made once that
    // frame is drawn.
    if (event->type() == QEvent::Paint && !batchItemsSized_ && !batchItemsQueued_) {
        batchItemsQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { sizeBatchItems(); }, Qt::QueuedConnection);
    }
    // A taskbar that shows the window's icon text shows its caption.
    if (event->type() == QEvent::WindowTitleChange && windowIconText() != windowTitle())
        setWindowIconText(windowTitle());
    // The frame's size is known only once a window manager has framed the shown window: the
    // window is then centred again, by its frame, once.
    if (!centredByFrame_ && isVisible() && windowHandle() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull()) {
            centredByFrame_ = true;
            centreOnDesktop(frame);
        }
    }
    return handled;
}

void TForm1::closeEvent(QCloseEvent* event) { FormClose(event); }

void TForm1::FormClose(QCloseEvent* event) {
    event->accept();
    deleteLater();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A press or a key may open the batch box's list: its items are sized first.
    if (watched == p1 && !batchItemsSized_ &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress))
        sizeBatchItems();
    // A focused push button answers Enter as it answers Space; there is no default button.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !key->isAutoRepeat() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
