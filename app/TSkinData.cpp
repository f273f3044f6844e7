#include "app/TSkinData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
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
    return QString::fromUtf8(file.readAll());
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
