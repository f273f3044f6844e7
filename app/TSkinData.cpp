#include "app/TSkinData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <optional>

#include "app/AppIcon.h"

namespace {

// The skin that is installed at the moment, if any.
QPointer<TSkinData> installedSkin;
// The style sheet a destroyed skin had replaced, while it waits to be put back.
std::optional<QString> pendingRestore;

// Whether the widget's tag exempts it from the skin.
bool exempt(const QWidget* widget) {
    bool isNumber = false;
    return widget->property("tag").toInt(&isNumber) == 99 && isNumber;
}

// Whether `widget` is one of the kinds of control that the skin draws.
bool ofSkinnedKind(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget) ||
           qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
           qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
           qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
           qobject_cast<const QToolBar*>(widget) || qobject_cast<const QStatusBar*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
           qobject_cast<const QDialog*>(widget);
}

// Has the style sheet look of `widget` worked out again after its skin property changed.
void repolish(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Takes the skin property off every widget and puts back the style sheet the skin replaced.
void uninstall(const QString& previousStyleSheet) {
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) widget->setProperty(TSkinData::skinProperty(), QVariant());
    qApp->setStyleSheet(previousStyleSheet);
}

}  // namespace

TSkinData::TSkinData(QObject* parent) : QObject(parent) {}

TSkinData::~TSkinData() {
    if (!active_ || !qApp) return;
    qApp->removeEventFilter(this);
    if (installedSkin == this) installedSkin = nullptr;
    // The owner may be half destroyed now; the style sheet is put back once control returns to the
    // loop.
    pendingRestore = previousStyleSheet_;
    QTimer::singleShot(0, qApp, [] {
        if (!pendingRestore || installedSkin) return;
        const QString previous = *pendingRestore;
        pendingRestore.reset();
        uninstall(previous);
    });
}

void TSkinData::setActive(bool active) {
    if (active == active_ || !qApp) return;
    active_ = active;
    if (active) {
        // A skin destroyed just before has not yet put back the sheet it replaced: that one is ours
        // to keep.
        previousStyleSheet_ = pendingRestore ? *pendingRestore : qApp->styleSheet();
        pendingRestore.reset();
        qApp->installEventFilter(this);
        installedSkin = this;
        const QString sheet = styleSheet();
        const QList<QWidget*> widgets = QApplication::allWidgets();
        if (qApp->styleSheet() == sheet) {
            // Our sheet is still in place (its skin was destroyed just before): setting it again
            // would have Qt work out the not yet shown controls anew and lose the fonts they take
            // from their window.
            for (QWidget* widget : widgets)
                if (mark(widget)) repolish(widget);
        } else {
            for (QWidget* widget : widgets) mark(widget);
            qApp->setStyleSheet(sheet);
        }
    } else {
        qApp->removeEventFilter(this);
        if (installedSkin == this) installedSkin = nullptr;
        uninstall(previousStyleSheet_);
    }
}

bool TSkinData::active() const { return active_; }

QString TSkinData::styleSheet() const {
    programIcon();  // makes sure the resources are registered
    QFile file(QStringLiteral(":/resources/skin.qss"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return scaledSheet(QString::fromUtf8(file.readAll()), sizeScale());
}

QString TSkinData::scaledImage(const QString& resource, double scale) {
    // One folder for the process, removed at its end.
    static QTemporaryDir folder;
    const QImage original(resource);
    if (!folder.isValid() || original.isNull()) return resource;
    const QString path = folder.filePath(
        QStringLiteral("%1-%2.png").arg(QFileInfo(resource).baseName()).arg(qRound(scale * 100)));
    if (QFileInfo::exists(path)) return path;
    const QImage copy =
        original.scaled(qRound(original.width() * scale), qRound(original.height() * scale),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy.save(path, "PNG") ? path : resource;
}

double TSkinData::sizeScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

QString TSkinData::scaledSheet(const QString& sheet, double scale) {
    if (qAbs(scale - 1.0) < 0.01) return sheet;
    // Sizes given for 96 pixels per inch grow in proportion; lines one pixel wide stay one pixel.
    static const QRegularExpression size(QStringLiteral("\\b(\\d+)px\\b"));
    QString scaled;
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = size.globalMatch(sheet);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int pixels = match.captured(1).toInt();
        scaled += sheet.mid(from, match.capturedStart() - from);
        scaled +=
            QString::number(pixels <= 1 ? pixels : qRound(pixels * scale)) + QStringLiteral("px");
        from = match.capturedEnd();
    }
    scaled += sheet.mid(from);
    // The images are drawn at their own size, which the toolkit never enlarges: copies in
    // proportion take their place.
    static const QRegularExpression image(QStringLiteral("url\\((:/resources/skin/[^)]+)\\)"));
    QString withImages;
    from = 0;
    matches = image.globalMatch(scaled);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        withImages += scaled.mid(from, match.capturedStart() - from);
        withImages += QStringLiteral("url(%1)").arg(scaledImage(match.captured(1), scale));
        from = match.capturedEnd();
    }
    withImages += scaled.mid(from);
    scaled = withImages;
    return scaled;
}

const char* TSkinData::skinProperty() { return "skinned"; }

bool TSkinData::covers(const QWidget* widget) {
    return widget && ofSkinnedKind(widget) && !exempt(widget);
}

bool TSkinData::mark(QWidget* widget) {
    const bool wanted = covers(widget);
    if (widget->property(skinProperty()).toBool() == wanted) return false;
    widget->setProperty(skinProperty(), wanted ? QVariant(true) : QVariant());
    return true;
}

bool TSkinData::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        // Before the style sees a new widget, so that its first look already follows the skin.
        mark(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::DynamicPropertyChange && watched->isWidgetType()) {
        const auto* change = static_cast<QDynamicPropertyChangeEvent*>(event);
        if (change->propertyName() == "tag") {
            auto* widget = static_cast<QWidget*>(watched);
            if (mark(widget)) repolish(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}
