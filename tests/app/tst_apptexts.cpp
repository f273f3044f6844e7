// The program's texts are worded in one place: no source of app/ outside the catalogue holds a
// text of its own, and the catalogue words no text twice.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The source `text` without its comments (string literals kept as they are).
QString withoutComments(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A literal, copied to its closing quote.
            const qsizetype start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == QLatin1Char('\\')) ++i;
            result += text.mid(start, i - start + 1);
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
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
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList found;
    for (const QRegularExpressionMatch& match : literal.globalMatch(code))
        found << match.captured(1);
    return found;
}

bool holdsText(const QString& literal) {
    for (const QChar c : literal)
        if (c.unicode() > 0x7f) return true;
    return false;
}

const QString appFolder = QStringLiteral(SOURCE_DIR "/app");

}  // namespace

class TstAppTexts : public QObject {
    Q_OBJECT

  private slots:
    void literalsAreFound() {
        // The reader of the sources sees the catalogue's texts and not its comments' words.
        const QStringList catalogue = literals(appFolder + QStringLiteral("/AppTexts.h"));
        QVERIFY(catalogue.contains(QStringLiteral("系统提示")));
        QVERIFY(catalogue.contains(QStringLiteral("文件转存成功!")));
        QVERIFY(!catalogue.contains(QStringLiteral("EXCEL文件")));
    }

    void noSourceOutsideTheCatalogueHoldsAText() {
        const QStringList sources = QDir(appFolder).entryList({"*.cpp", "*.h"}, QDir::Files);
        QVERIFY(sources.size() > 10);
        QStringList offending;
        for (const QString& name : sources) {
            if (name.startsWith(QLatin1String("AppTexts."))) continue;
            for (const QString& literal : literals(appFolder + QLatin1Char('/') + name))
                if (holdsText(literal)) offending << name + QStringLiteral(": ") + literal;
        }
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QStringLiteral(" | "))));
    }

    void theCatalogueWordsNoTextTwice() {
        QStringList texts;
        for (const char* name : {"/AppTexts.h", "/AppTexts.cpp"})
            for (const QString& literal : literals(appFolder + QLatin1String(name)))
                if (holdsText(literal)) texts << literal;
        QVERIFY(texts.size() > 20);
        QStringList twice;
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts.indexOf(texts[i], i + 1) > 0) twice << texts[i];
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TstAppTexts)
#include "tst_apptexts.moc"
