// Damage in the catalog (MSysObjects) and in page 0 of the club database, on the window and on
// the command line: each gives the undamaged file's own outcome or "数据库文件已损坏", never a
// table or field that seems to be missing, and never another list's rows.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>
#include <vector>

#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/CatalogDamage.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/FixturePasswords.h"
#include "support/ProgramRun.h"
#include "support/WindowTest.h"

using namespace testsupport;

namespace {

const QString damaged = QStringLiteral("数据库文件已损坏");
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");

// One choice of the window: the kind, and the batch (0 to 2) where the kind takes one.
struct Choice {
    int kind = 0;
    int batch = 0;
};

struct Case {
    const char* name;
    Damage damage;
    Choice choice;
    bool isDamage;  // false: the undamaged file's own outcome
};

const std::vector<Case>& cases() {
    constexpr Choice pigeons1{3, 0};
    constexpr Choice pigeons2{3, 1};
    constexpr Choice pigeons3{3, 2};
    constexpr Choice hosts{4, 0};
    const double inf = std::numeric_limits<double>::infinity();
    static const std::vector<Case> list = {
        // Two tables of one name, without regard to case.
        {"pigeon2 renamed pigeon3, batch 3", renamed("pigeon2", "pigeon3", false), pigeons3, true},
        {"pigeon2 renamed pigeon3, batch 2", renamed("pigeon2", "pigeon3", false), pigeons2, true},
        {"pigeon2 renamed PIGEON3", renamed("pigeon2", "pigeon3", true), pigeons3, true},
        {"pigeon3 renamed PIGEON2", renamed("pigeon3", "pigeon2", true), pigeons2, true},
        {"xldj renamed HOST", renamed("xldj", "host", true), hosts, true},
        // Two definitions with one usage map.
        {"pigeon given pigeon3's usage map", usageMapOf("pigeon", "pigeon3"), pigeons1, true},
        {"pigeon's definition a copy of pigeon3's", definitionCopied("pigeon", "pigeon3"), pigeons1,
         true},
        {"pigeon3's definition a copy of pigeon2's", definitionCopied("pigeon3", "pigeon2"),
         pigeons3, true},
        // Catalog rows no engine could have written.
        {"host's name empty", emptyName("host"), hosts, true},
        {"host's name with a control character", controlCharacter("host"), hosts, true},
        {"host of an object type Jet has not", objectType("host", 99), hosts, true},
        {"host of object type -1", objectType("host", -1), hosts, true},
        // Flags decide nothing: the table is found by its name.
        {"host flagged system", flagged("host", 0x80000000u), hosts, false},
        {"host flagged hidden", flagged("host", 0x2u), hosts, false},
        {"host flagged system and hidden", flagged("host", 0x80000002u), hosts, false},
        {"pigeon3 flagged system", flagged("pigeon3", 0x80000000u), pigeons3, false},
        // Creation dates no file can have.
        {"creation date +inf", creationDate(inf), hosts, true},
        {"creation date 1e9", creationDate(1e9), hosts, true},
        {"creation date 10000-01-01", creationDate(2958466), hosts, true},
    };
    return list;
}

// What one export gave: the program's status, its lines, and the bytes it wrote.
struct Outcome {
    int status = -1;
    QStringList lines;
    QByteArray bytes;
};

}  // namespace

class TestCatalogDamage : public WindowTest {
    Q_OBJECT

    // The command line's export of `choice` from the installed database.
    Outcome exportOnCommandLine(const Choice& choice) {
        const QString file = prefix().outputPath(QStringLiteral("command.xls"));
        const ProgramRun run =
            runProgram({"--kind", QString::number(choice.kind), "--race", "1", "--batch",
                        QString::number(choice.batch + 1), "--output", file});
        Outcome o;
        if (!run.finished) return o;
        o.status = run.status;
        o.lines = run.errLines();
        o.bytes = readWholeFile(file);
        QFile::remove(file);
        return o;
    }

    // The window's export of `choice`; the texts of the boxes it showed and the file it wrote.
    Outcome exportInWindow(const Choice& choice) {
        const qsizetype before = dialogs().boxes.size();
        const QString file = prefix().outputPath(QStringLiteral("window.xls"));
        QTest::mouseClick(form_->RadioGroup1->button(choice.kind), Qt::LeftButton);
        form_->r1->setValue(1);
        form_->p1->setCurrentIndex(choice.batch);
        form_->Edit1->setText(file);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        Outcome o;
        o.lines = dialogs().texts().mid(before);
        o.bytes = readWholeFile(file);
        if (dialogs().boxes.size() > before) o.status = dialogs().boxes.last().error ? 3 : 0;
        QFile::remove(file);
        return o;
    }

  private slots:
    void init() { QVERIFY(setUpWindowTest()); }
    void cleanup() { tearDownWindowTest(); }

    void outcome_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << int(i);
    }

    void outcome() {
        QFETCH(int, index);
        const Case& c = cases()[std::size_t(index)];
        QVERIFY(prefix().writePassword(kClubPassword));

        // The undamaged file's own outcome.
        QVERIFY(prefix().installDatabase());
        const Outcome clean = exportOnCommandLine(c.choice);
        QVERIFY(clean.status == 0 || clean.status == 1);
        QVERIFY(prefix().removeDatabase());

        QByteArray bytes = readWholeFile(fixturePath(QStringLiteral("club.mdb")));
        QVERIFY2(c.damage(bytes), "the structure to damage was not found");
        QVERIFY(writeWholeFile(prefix().databasePath(), bytes));
        prefix().files().watch(prefix().databasePath());

        // The command line: the same lines and bytes, or the open's cause is damage.
        const Outcome command = exportOnCommandLine(c.choice);
        if (c.isDamage) {
            QCOMPARE(command.status, 3);
            QVERIFY(!command.lines.isEmpty());
            const QString line = command.lines.first();
            QVERIFY2(line.startsWith(QStringLiteral("raceexport: 无法打开数据库 ")),
                     qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral(": ") + damaged), qPrintable(line));
            QVERIFY(command.bytes.isEmpty());
        } else {
            QCOMPARE(command.status, clean.status);
            QCOMPARE(command.lines, clean.lines);
            QCOMPARE(command.bytes, clean.bytes);
        }

        // The window: at start-up its box, then the export's error box says damage; or nothing
        // at start-up and the undamaged file's export.
        QVERIFY(openWindow());
        QCOMPARE(dialogs().texts(), c.isDamage ? QStringList{databaseMissing} : QStringList());
        const Outcome window = exportInWindow(c.choice);
        QCOMPARE(window.lines.size(), 1);
        if (c.isDamage) {
            QCOMPARE(window.status, 3);
            QVERIFY2(window.lines.first().startsWith(damaged), qPrintable(window.lines.first()));
            QVERIFY(window.bytes.isEmpty());
        } else {
            QCOMPARE(window.status, 0);
            QCOMPARE(window.lines.last(), clean.lines.last());
            QCOMPARE(window.bytes, clean.bytes);
        }
    }
};

QTEST_MAIN(TestCatalogDamage)
#include "tst_catalogdamage.moc"
