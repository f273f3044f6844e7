#pragma once
// Every text the program's own window, boxes and warnings show, worded once. The window's layout
// and handlers take their texts from here; nothing else in app/ writes a user-visible text.
#include <QString>
#include <QStringView>

namespace texts {

// The window and its controls.
inline constexpr QStringView windowCaption = u"EXCEL格式导出工具9-4-21";
inline constexpr QStringView kindGroupCaption = u"导出类型选择";
// The export kinds, in item order 0 to 5.
inline constexpr QStringView exportKinds[] = {u"训放成绩", u"比赛成绩", u"交鸽资料",
                                              u"赛鸽资料", u"鸽主资料", u"关赛成绩"};
inline constexpr QStringView raceLabel = u" 赛事编号选择";
inline constexpr QStringView batchLabel = u"赛鸽批次选择";
// The batches, in item order 0 to 2.
inline constexpr QStringView batches[] = {u"1", u"2", u"3"};
inline constexpr QStringView fileLabel = u"文件保存为:";
inline constexpr QStringView chooseFileButton = u"……";
inline constexpr QStringView exportButton = u"导数据";
inline constexpr QStringView exitButton = u"退出";

// The save dialog's one filter; the dialog shows only its description, "EXCEL文件".
inline constexpr QStringView worksheetFilter = u"EXCEL文件 (*.xls)";

// The program's own messages and their caption.
inline constexpr QStringView messageCaption = u"系统提示";
inline constexpr QStringView databaseMissing = u"数据库不存在,无法进行数据操作";
inline constexpr QStringView noFileName = u"请输入你要保存的文件名!";
inline constexpr QStringView exported = u"文件转存成功!";
inline constexpr QStringView noRows = u"当前没有数据可供导出";

// The generic error box's text for an error that carries none.
inline constexpr QStringView unknownError = u"未知错误";

// The warning line (without its line end) for a settings file at `path` that group or others may
// read or write.
inline QString settingsOpenToOthers(const QString& path) {
    return QStringLiteral("raceexport: 设置文件 %1 可被其他用户读写,已忽略 (请执行 chmod 600)")
        .arg(path);
}

}  // namespace texts
