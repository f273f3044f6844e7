// Damage in the catalog (MSysObjects) and in page 0 of the club database, on the window and on
// the command line: each gives the undamaged file's own outcome or "数据库文件已损坏", never a
// table or field that seems to be missing, and never another list's rows.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/FixturePasswords.h"
#include "support/HeaderCases.h"
#include "support/JetBytes.h"
#include "support/JetStructures.h"
#include "support/ProgramRun.h"
#include "support/WindowTest.h"

using namespace testsupport;

namespace {

const QString damaged = QStringLiteral("数据库文件已损坏");
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");

// --- The catalog's rows, found the way the format lays them out ------------------------------

constexpr int kCatalogPage = 2;

// A column of the catalog's definition: its number, and its place in a row.
struct CatalogColumn {
    bool fixed = false;
    int varIndex = 0;
    int fixedOffset = 0;
};

std::map<QString, CatalogColumn> catalogColumns(const QByteArray& b) {
    const int at = kCatalogPage * kJetPageSize;
    const int columns = u16(b, at + 45);
    const int entries = at + 63 + 12 * int(u32(b, at + 51));
    int name = entries + 25 * columns;
    std::map<QString, CatalogColumn> found;
    for (int i = 0; i < columns; ++i) {
        const int entry = entries + 25 * i;
        const int length = u16(b, name);
        const QString n = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(b.constData() + name + 2), length / 2);
        found[n] = {(u8(b, entry + 15) & 0x01) != 0, u16(b, entry + 7), u16(b, entry + 21)};
        name += 2 + length;
    }
    return found;
}

// Where the fields of one catalog row lie (file offsets).
struct CatalogRow {
    QString name;
    int nameAt = 0;
    int nameLength = 0;
    int nameStartEntry = 0;  // the offset-table entries where Name starts and ends
    int nameEndEntry = 0;
    int idAt = 0;
    int typeAt = 0;
    int flagsAt = 0;
};

// The text of a stored Name: compressed (0xFF 0xFE, then a byte a character) or UTF-16.
QString storedText(const QByteArray& b, int at, int length) {
    if (length >= 2 && u8(b, at) == 0xff && u8(b, at + 1) == 0xfe)
        return QString::fromLatin1(b.mid(at + 2, length - 2));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at), length / 2);
}

// The live row of the catalog that names `name`.
std::optional<CatalogRow> catalogRow(const QByteArray& b, const QString& name) {
    const std::map<QString, CatalogColumn> columns = catalogColumns(b);
    if (columns.count("Name") == 0 || columns.count("Id") == 0 || columns.count("Type") == 0 ||
        columns.count("Flags") == 0)
        return std::nullopt;
    for (const Row& r : liveRowsOf(b, kCatalogPage)) {
        const VarTable t = varTable(b, r);
        CatalogRow row;
        row.nameStartEntry = t.entryAt(columns.at("Name").varIndex);
        row.nameEndEntry = t.entryAt(columns.at("Name").varIndex + 1);
        row.nameAt = r.at + u16(b, row.nameStartEntry);
        row.nameLength = r.at + u16(b, row.nameEndEntry) - row.nameAt;
        row.name = storedText(b, row.nameAt, row.nameLength);
        row.idAt = r.at + 2 + columns.at("Id").fixedOffset;
        row.typeAt = r.at + 2 + columns.at("Type").fixedOffset;
        row.flagsAt = r.at + 2 + columns.at("Flags").fixedOffset;
        if (row.name == name) return row;
    }
    return std::nullopt;
}

// The definition page of the table `name`, from its catalog row; -1 when there is none.
int definitionPageOf(const QByteArray& b, const QString& name) {
    const std::optional<CatalogRow> row = catalogRow(b, name);
    return row ? int(u32(b, row->idAt) & 0xffffff) : -1;
}

// --- The damages ------------------------------------------------------------------------------

// A change to a copy of club.mdb; false when the structure to change was not found.
using Damage = std::function<bool(QByteArray&)>;

// `from` renamed to `to` (a name of the same length), with its ASCII letters' case switched
// when `otherCase`.
Damage renamed(const QString& from, const QString& to, bool otherCase) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> a = catalogRow(b, from);
        const std::optional<CatalogRow> other = catalogRow(b, to);
        if (!a || !other || a->nameLength != other->nameLength) return false;
        QByteArray name = b.mid(other->nameAt, other->nameLength);
        for (char& c : name)
            if (otherCase && QChar::fromLatin1(c).isLetter() && uchar(c) < 0x80) c ^= 0x20;
        b.replace(a->nameAt, name.size(), name);
        return true;
    };
}

// The definition of `table` given the usage map of `other`'s (the four bytes of its pointer).
Damage usageMapOf(const QString& table, const QString& other) {
    return [=](QByteArray& b) {
        const int a = definitionPageOf(b, table);
        const int o = definitionPageOf(b, other);
        if (a < 0 || o < 0) return false;
        put32(b, a * kJetPageSize + 55, u32(b, o * kJetPageSize + 55));
        return true;
    };
}

// The definition page of `table` made a copy of `other`'s.
Damage definitionCopied(const QString& table, const QString& other) {
    return [=](QByteArray& b) {
        const int a = definitionPageOf(b, table);
        const int o = definitionPageOf(b, other);
        if (a < 0 || o < 0) return false;
        b.replace(a * kJetPageSize, kJetPageSize, b.mid(o * kJetPageSize, kJetPageSize));
        return true;
    };
}

// The catalog row of `table` with a name of no characters: its end moved to its start.
Damage emptyName(const QString& table) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put16(b, row->nameEndEntry, u16(b, row->nameStartEntry));
        return true;
    };
}

// The second character of `table`'s name made U+0001.
Damage controlCharacter(const QString& table) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row || row->nameLength < 4) return false;
        if (u8(b, row->nameAt) == 0xff && u8(b, row->nameAt + 1) == 0xfe) {
            b[row->nameAt + 3] = char(0x01);
        } else {
            b[row->nameAt + 2] = char(0x01);
            b[row->nameAt + 3] = char(0x00);
        }
        return true;
    };
}

// The catalog row of `table` given the object type `type`.
Damage objectType(const QString& table, int type) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put16(b, row->typeAt, type);
        return true;
    };
}

// The catalog row of `table` given the flags `flags`.
Damage flagged(const QString& table, quint32 flags) {
    return [=](QByteArray& b) {
        const std::optional<CatalogRow> row = catalogRow(b, table);
        if (!row) return false;
        put32(b, row->flagsAt, flags);
        return true;
    };
}

Damage creationDate(double day) {
    return [=](QByteArray& b) {
        setCreationDate(b, day);
        return true;
    };
}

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
