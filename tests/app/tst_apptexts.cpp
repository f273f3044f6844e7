// The program's texts are worded in one place: no source of app/ outside the catalogue holds a
// text of its own, and the catalogue words no text twice; and the text of each of the program's
// own error codes, checked here once (the other suites compare codes).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "app/AppTexts.h"

using texts::AppError;
using texts::AppErrorCode;

// Reads the sources of app/ as plain text, collects their string literals and checks where those
// with characters beyond ASCII stand; a separate table-driven test ties each error code to its
// wording. Comments are stripped first, because a quoted word in one would otherwise pass for a
// literal. The two declarations make the error types known to Qt's meta-type system, which QTest
// needs for the columns of its data tables.
Q_DECLARE_METATYPE(texts::AppErrorCode)
Q_DECLARE_METATYPE(texts::AppError)

namespace {

// The source `text` without its comments (string literals kept as they are).
QString withoutComments(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Literals are tried before comment marks, so the slashes in "a//b" stay text instead of
        // starting a comment.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A literal, copied to its closing quote.
            const qsizetype start = i;
            // A backslash takes the next character with it, so an escaped quote does not close the
            // literal. The loop leaves i on the closing quote, and the outer ++i steps past it.
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == QLatin1Char('\\')) ++i;
            result += text.mid(start, i - start + 1);
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
            // The newline is put back so that the code before and after the comment stays on
            // separate lines.
            result += QLatin1Char('\n');
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            i = text.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) break;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// The string literals of a source file, comments left out.
QStringList literals(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable %1>").arg(path)};
    const QString code = withoutComments(QString::fromUtf8(file.readAll()));
    // Matches a run of plain characters or backslash pairs between two quotes. The capture leaves
    // out the quotes and keeps escapes as written; adjacent literals that the compiler would join
    // count as separate entries.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList found;
    for (const QRegularExpressionMatch& match : literal.globalMatch(code))
        found << match.captured(1);
    return found;
}

// A single character above 0x7f makes a literal a text: "选项" is one, "--kind" is not. Plain
// English wording therefore goes unnoticed.
bool holdsText(const QString& literal) {
    for (const QChar c : literal)
        if (c.unicode() > 0x7f) return true;
    return false;
}

// SOURCE_DIR must be a quoted literal from the build, since it is joined to "/app" at compile
// time.
const QString appFolder = QStringLiteral(SOURCE_DIR "/app");

}  // namespace

class TestAppTexts : public QObject {
    Q_OBJECT

  private slots:
    void literalsAreFound() {
        // The reader of the sources sees the catalogue's texts and not its comments' words.
        const QStringList catalogue = literals(appFolder + QStringLiteral("/AppTexts.h"));
        // A reader that found nothing would let the search for stray texts pass, so known texts
        // must turn up first.
        QVERIFY(catalogue.contains(QStringLiteral("系统提示")));
        QVERIFY(catalogue.contains(QStringLiteral("文件转存成功!")));
        QVERIFY(!catalogue.contains(QStringLiteral("EXCEL文件")));
    }

    void noSourceOutsideTheCatalogueHoldsAText() {
        const QStringList sources = QDir(appFolder).entryList({"*.cpp", "*.h"}, QDir::Files);
        // A wrong folder would give an empty list, and the loop below would pass without looking
        // at anything.
        QVERIFY(sources.size() > 10);
        QStringList offending;
        for (const QString& name : sources) {
            // The dot limits the exemption to the catalogue itself; a file named AppTextsExtra.cpp
            // would still be checked.
            if (name.startsWith(QLatin1String("AppTexts."))) continue;
            for (const QString& literal : literals(appFolder + QLatin1Char('/') + name))
                if (holdsText(literal)) offending << name + QStringLiteral(": ") + literal;
        }
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QStringLiteral(" | "))));
    }

    void theCatalogueWordsNoTextTwice() {
        // Header and source share one list, so a text that stands once in each also counts as a
        // repeat.
        QStringList texts;
        for (const char* name : {"/AppTexts.h", "/AppTexts.cpp"})
            for (const QString& literal : literals(appFolder + QLatin1String(name)))
                if (holdsText(literal)) texts << literal;
        QVERIFY(texts.size() > 20);
        QStringList twice;
        // Looks only behind position i, so a hit is at least 1 and no hit is -1. A text at 0, 1
        // and 2 is reported twice, from 0 and from 1.
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts.indexOf(texts[i], i + 1) > 0) twice << texts[i];
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(" | "))));
    }

    void errorTextOfEachCode_data() {
        QTest::addColumn<AppError>("error");
        QTest::addColumn<AppErrorCode>("code");
        QTest::addColumn<QString>("text");
        using C = AppErrorCode;
        const auto row = [](const char* name, const AppError& error, C code, const char* text) {
            QTest::newRow(name) << error << code << QString::fromUtf8(text);
        };
        row("takes no value", texts::optionTakesNoValue("--help"), C::OptionTakesNoValue,
            "选项 --help 不带值");
        row("needs a value", texts::optionNeedsValue("--output"), C::OptionNeedsValue,
            "选项 --output 缺少值");
        row("repeated", texts::optionRepeated("--kind"), C::OptionRepeated, "选项 --kind 重复");
        row("unknown", texts::unknownOption("--colour"), C::UnknownOption, "未知选项 --colour");
        row("extra", texts::extraArgument("extra"), C::ExtraArgument, "多余的参数 extra");
        row("empty database", texts::emptyDatabaseOption(), C::EmptyDatabaseOption,
            "--database 的值不能为空");
        row("options need a kind", texts::optionsNeedKind(), C::OptionsNeedKind,
            "--race、--batch、--format 和 --output 只能与 --kind 一起使用");
        // The 5 comes back as the upper end of "0–5", and the names follow as given.
        row("kind", texts::invalidKind("6", 5, "训放成绩、比赛成绩"), C::InvalidKind,
            "--kind 的值无效: 6 (应为 0–5 或 训放成绩、比赛成绩)");
        row("race", texts::invalidRace("10001"), C::InvalidRace,
            "--race 的值无效: 10001 (应为 0–10000)");
        row("batch", texts::invalidBatch("4"), C::InvalidBatch, "--batch 的值无效: 4 (应为 1–3)");
        row("format", texts::invalidFormat("ods"), C::InvalidFormat,
            "--format 的值无效: ods (应为 xls、xlsx 或 csv)");
        row("output missing", texts::outputMissing(), C::OutputMissing, "缺少 --output");
        row("blank file name", texts::blankFileName(), C::NoFileName, "请输入你要保存的文件名!");
    }
    void errorTextOfEachCode() {
        QFETCH(AppError, error);
        QFETCH(AppErrorCode, code);
        QFETCH(QString, text);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromStdString(error.text()), text);
        // The code and the stored arguments alone must rebuild the same wording, so text() and
        // appErrorText() cannot drift apart.
        QCOMPARE(QString::fromStdString(texts::appErrorText(code, error.arguments())), text);
    }
};

QTEST_MAIN(TestAppTexts)
#include "tst_apptexts.moc"
