#include "app/TSaveDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

namespace {

// The columns of the file list.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

// The program's texts are Chinese, and so are the dialog's, whatever the locale says.
QLocale chinese() { return QLocale(QLocale::Chinese, QLocale::China); }

// The file list's sizes, types and dates in Chinese. The toolkit writes sizes and dates by the
// system locale and types by the locale's MIME texts; its Chinese translation has no text for
// a folder's type in the file list.
class ChineseFileTexts : public QIdentityProxyModel {
  public:
    ChineseFileTexts(const QFileDialog* dialog, QObject* parent)
        : QIdentityProxyModel(parent), dialog_(dialog) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == NameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
            case SizeColumn:
                return info.isDir() ? QString() : chinese().formattedDataSize(info.size());
            case TypeColumn:
                if (info.isDir()) return QCoreApplication::translate("QFileDialog", "Folder");
                if (const QString type = filterType(info.fileName()); !type.isEmpty()) return type;
                return QIdentityProxyModel::data(index, role);
            case DateColumn:
                return chinese().toString(info.lastModified(), QLocale::ShortFormat);
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }

    // The description of the dialog's name filter that `name` matches, "EXCEL文件" for a
    // worksheet; empty when none does.
    QString filterType(const QString& name) const {
        static const QRegularExpression described(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
        const QStringList filters = dialog_->nameFilters();
        for (const QString& filter : filters) {
            const QRegularExpressionMatch match = described.match(filter);
            if (!match.hasMatch()) continue;
            const QStringList patterns =
                match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& pattern : patterns) {
                const QRegularExpression wildcard(
                    QRegularExpression::wildcardToRegularExpression(pattern),
                    QRegularExpression::CaseInsensitiveOption);
                if (wildcard.match(name).hasMatch()) return match.captured(1).trimmed();
            }
        }
        return {};
    }

  private:
    const QFileDialog* dialog_;
};

}  // namespace

TSaveDialog::TSaveDialog(QWidget* parent) : QFileDialog(parent) {
    // The widgets of the dialog exist only when the toolkit's own dialog is used.
    setOption(QFileDialog::DontUseNativeDialog);
    setProxyModel(new ChineseFileTexts(this, this));
    watchCompletionLists();
}

void TSaveDialog::fitColumns() {
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    const int margin = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                       metrics.horizontalAdvance(QLatin1Char('M'));
    // The widest texts each column shows: its heading and its longest value.
    const auto fit = [&](int column, const QStringList& samples) {
        int wanted = metrics.horizontalAdvance(
                         list->model()->headerData(column, Qt::Horizontal).toString()) +
                     margin;
        for (const QString& sample : samples)
            wanted = qMax(wanted, metrics.horizontalAdvance(sample) + margin);
        return wanted;
    };
    const QString folder = QCoreApplication::translate("QFileDialog", "Folder");
    const int size = fit(SizeColumn, {chinese().formattedDataSize(qint64(1023) << 20)});
    const int type =
        fit(TypeColumn,
            {folder,
             static_cast<ChineseFileTexts*>(proxyModel())->filterType(QStringLiteral("a.xls"))});
    const int date = fit(
        DateColumn,
        {chinese().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat)});
    // A name column wide enough for a usual file name beside its icon. Where the fonts grow and
    // the toolkit's scaling does not (QT_FONT_DPI), the dialog's first size leaves it no room;
    // the dialog is widened once, as far as the screen allows.
    const int name = fit(NameColumn, {sampleFileName()}) + list->iconSize().width();
    header->resizeSection(SizeColumn, size);
    header->resizeSection(TypeColumn, type);
    header->resizeSection(DateColumn, date);
    int rest = list->viewport()->width() - size - type - date;
    if (rest < name && !widened_) {
        widened_ = true;
        int room = name - rest;
        int left = x() - room / 2;
        if (const QScreen* desktop = screen()) {
            const QRect area = desktop->availableGeometry();
            room = qMin(room, qMax(0, area.width() - frameGeometry().width()));
            left = qBound(area.left(), x() - room / 2,
                          area.right() + 1 - frameGeometry().width() - room);
        }
        // Widened about its middle, so that it stays centred on the window.
        resize(width() + room, height());
        move(left, y());
        rest = list->viewport()->width() - size - type - date;
    }
    header->resizeSection(NameColumn, qMax(rest, name));
}

QString TSaveDialog::sampleFileName() { return QStringLiteral("week-12-results.xls"); }

void TSaveDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    fitColumns();
}

void TSaveDialog::watchCompletionLists() {
    const QList<QCompleter*> completers = findChildren<QCompleter*>();
    for (QCompleter* completer : completers)
        if (QAbstractItemView* list = completer->popup()) list->installEventFilter(this);
}

void TSaveDialog::closePopups() {
    // A completion list is a window of its own, without the dialog as its parent.
    const QList<QCompleter*> completers = findChildren<QCompleter*>();
    for (QCompleter* completer : completers)
        if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
    const QList<QComboBox*> lists = findChildren<QComboBox*>();
    for (QComboBox* list : lists) list->hidePopup();
    const QList<QMenu*> menus = findChildren<QMenu*>();
    for (QMenu* menu : menus)
        if (menu->isVisible()) menu->close();
    // Any other pop-up still open was opened from the modal dialog: it is the dialog's.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
}

void TSaveDialog::done(int result) {
    closePopups();
    QFileDialog::done(result);
    closePopups();
}

void TSaveDialog::hideEvent(QHideEvent* event) {
    closePopups();
    QFileDialog::hideEvent(event);
}

bool TSaveDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !isVisible()) {
        if (auto* list = qobject_cast<QWidget*>(watched)) {
            list->hide();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}
