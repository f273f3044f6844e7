// The command line on its own: what it accepts, --help and --version, usage errors, the exit
// status and the one line of every outcome, and an export that needs no display.
#include <QtTest>

#include "app/CommandLine.h"
#include "app/Modules.h"
#include "command/ExportCommand.h"
#include "data/connection/BuiltInConnectionString.h"
#include "data/connection/TADOConnection.h"
#include "data/connection/TADOQuery.h"
#include "data/errors/DataError.h"
#include "support/Files.h"
#include "support/ClubPrefix.h"
#include "support/FixturePasswords.h"
#include "support/ProgramRun.h"
#include "support/WorksheetCells.h"

using testsupport::ClubPrefix;
using testsupport::kClubPassword;
using testsupport::ProgramRun;
using testsupport::runProgram;
using testsupport::runProgramAt;

using texts::AppErrorCode;

// QTest stores table cells by their metatype, so an enum used in addColumn and QFETCH needs one.
// The macro has to stand at global scope, which is why both lines come before the anonymous
// namespace.
Q_DECLARE_METATYPE(CommandLine::Mode)
Q_DECLARE_METATYPE(texts::AppErrorCode)

namespace {

// These texts are compared as whole lines of stderr, not searched for within them, so a change of
// a single punctuation mark in the program's message fails the tests that use them.
const QString exported = QStringLiteral("文件转存成功!");
const QString noRows = QStringLiteral("当前没有数据可供导出");
const QString databaseMissing = QStringLiteral("数据库不存在,无法进行数据操作");

// Runs the parser inside the test process, with no program started. The arguments go over as
// UTF-8, in order and without a program name in front, so a row holds just what a user types after
// the command.
CommandLine parse(const QStringList& arguments) {
    std::vector<std::string> list;
    for (const QString& argument : arguments) list.push_back(argument.toStdString());
    return parseCommandLine(list);
}

// The folder that a relative --database is expected to be resolved against. It is asked of the
// test process itself, which is right because parse() runs in that same process.
std::string currentFolder() { return QDir::currentPath().toStdString(); }

}  // namespace

// Two kinds of tests share this class. The parsing tests call parse() and look at the CommandLine
// it returns; the others start the built program through runProgram and judge its exit status, its
// output and the files it leaves. QTest fills a test's table from its _data function before init()
// runs, so a table can't use prefix_: paths below the prefix are made in the test bodies.
class TestCommandLine : public QObject {
    Q_OBJECT

    ClubPrefix* prefix_ = nullptr;

  private slots:
    // Runs before each row of a table, not once per test function, so a row starts on a prefix of
    // its own. The "no database" row of exitStatuses depends on this: it installs nothing and must
    // not find the database of the row before it.
    void init() {
        prefix_ = new ClubPrefix;
        QVERIFY(prefix_->isValid());
    }

    // A failed QVERIFY or QCOMPARE returns from the test body at once, so the prefix is released
    // here and not at the end of the bodies. The pointer needs no reset, as init() assigns it
    // again before the next body.
    void cleanup() { delete prefix_; }

    // The export of a query run on a connection opened before its password is refused before
    // any file is made; once the password is confirmed, the same query's rows are written.
    void exportWaitsForThePasswordsCheck() {
        QVERIFY(prefix_->installDatabase());
        data::connection::TADOConnection connection;
        data::connection::TADOQuery query(connection);
        QVERIFY(connection.openBeforePassword(data::connection::buildConnectionString("")));
        command::runQuery(query, {4, 0, 0});
        // Rows are already there before the password is confirmed. The refusal that follows
        // therefore comes from exportRows and can't be mistaken for the outcome of an empty query.
        QVERIFY(query.recordCount() > 0);
        const QString output = prefix_->outputPath(QStringLiteral("鸽主.xls"));
        const QDir folder = QFileInfo(output).absoluteDir();
        QVERIFY_THROWS_EXCEPTION(data::errors::DataError,
                                 command::exportRows(query, output.toStdString(), {}));
        // Hidden files are listed too, so a temporary file under a dot name would also fail this.
        // The refusal has to come before the output folder is touched at all.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
        // The query is not run again after this. The second exportRows gets the same object with
        // the rows it already held, so the confirmation of the password is the one thing that
        // changed between the refusal and the success.
        QVERIFY(connection.confirmPassword(data::connection::buildConnectionString(kClubPassword)));
        QVERIFY(command::exportRows(query, output.toStdString(), {}) ==
                command::ExportOutcome::Exported);
        QVERIFY(testsupport::readWholeFile(output).size() > 0);
    }

    // A row gives the arguments and the value expected in each field, with 0 or an empty text for
    // what was not given. Bare string literals are stored as QString by QTest, so they fit the
    // QString columns.
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Mode>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("race");
        QTest::addColumn<int>("batch");  // the list's item index
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("database");  // empty: none
        using M = CommandLine::Mode;
        const QString here = QString::fromStdString(currentFolder());
        QTest::newRow("nothing") << QStringList() << M::Window << 0 << 0 << 0 << ""
                                 << "";
        QTest::newRow("window on a file")
            << QStringList{"--database", "/d/r.mdb"} << M::Window << 0 << 0 << 0 << ""
            << "/d/r.mdb";
        // A lone --database with nothing after it still opens the window, with no database chosen.
        // The same option left without a value at the end of an export's arguments is an error;
        // usageErrorCodes_data holds that other half of the rule.
        QTest::newRow("database left without its file by a launcher")
            << QStringList{"--database"} << M::Window << 0 << 0 << 0 << ""
            << "";
        // A relative path comes back absolute: 俱乐部/r.mdb becomes the current folder, a slash and
        // 俱乐部/r.mdb. The absolute /d/r.mdb of the window row stays as it is.
        QTest::newRow("relative database") << QStringList{"--database=俱乐部/r.mdb"} << M::Window
                                           << 0 << 0 << 0 << "" << here + "/俱乐部/r.mdb";
        QTest::newRow("defaults") << QStringList{"--kind", "0", "--output", "a.xls"} << M::Export
                                  << 0 << 0 << 0 << "a.xls"
                                  << "";
        // Kind 1 and race 3 come through unchanged, but --batch 2 becomes 1, because batches count
        // from 1 for the user and from 0 in the item index. The database path has a space in it
        // and the output name is not ASCII, and neither may be altered.
        QTest::newRow("everything")
            << QStringList{"--database", "/x y/r.mdb", "--kind", "1",        "--race",
                           "3",          "--batch",    "2",      "--output", "第3场.xls"}
            << M::Export << 1 << 3 << 1 << "第3场.xls"
            << "/x y/r.mdb";
        // The first equals sign alone ends the option's name, so --output=a=b gives the file name
        // a=b. The numbers are the upper limits: race 10000 is accepted where 10001 is refused,
        // and batch 3 becomes index 2 where 4 is refused.
        QTest::newRow("with equals signs")
            << QStringList{"--kind=5", "--race=10000", "--batch=3", "--output=a=b"} << M::Export
            << 5 << 10000 << 2 << "a=b"
            << "";
        // A kind may be given by its name in place of its number; 赛鸽资料 stands for 3. Race and
        // batch stay 0 when they are left out, whichever way the kind is written.
        QTest::newRow("kind by name")
            << QStringList{"--kind", "赛鸽资料", "--output", "o"} << M::Export << 3 << 0 << 0 << "o"
            << "";
        QTest::newRow("last kind by name")
            << QStringList{"--output", "o", "--kind", "关赛成绩"} << M::Export << 5 << 0 << 0 << "o"
            << "";
        // Spaces around a name are part of it and are not trimmed. A name made of nothing but
        // blanks is another matter, refused as NoFileName in usageErrorCodes_data.
        QTest::newRow("output used as given") << QStringList{"--kind", "0", "--output", " list "}
                                              << M::Export << 0 << 0 << 0 << " list "
                                              << "";
        // Whatever follows --output is taken as its value, even when it is spelled like an option.
        // The mode therefore stays Export here and does not turn into Help.
        QTest::newRow("output that looks like an option")
            << QStringList{"--kind", "0", "--output", "--help"} << M::Export << 0 << 0 << 0
            << "--help"
            << "";
        QTest::newRow("help") << QStringList{"--help"} << M::Help << 0 << 0 << 0 << ""
                              << "";
        // Kind 9 is out of range and would be InvalidKind by itself. With --help on the line no
        // error is reported, and kind keeps its default of 0 rather than the refused 9.
        QTest::newRow("help wins")
            << QStringList{"--kind", "9", "--help"} << M::Help << 0 << 0 << 0 << ""
            << "";
        QTest::newRow("version") << QStringList{"--version"} << M::Version << 0 << 0 << 0 << ""
                                 << "";
    }

    // Each usage error by its code and the argument its text names; the texts themselves are
    // checked once against the catalogue in tst_apptexts.
    void usageErrorCodes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<AppErrorCode>("code");
        // A list is used so that two cases stay apart: an empty list means the argument is not
        // compared, while a list holding one empty text, as in "kind empty", demands that the
        // error name an empty value.
        QTest::addColumn<QStringList>("named");  // the error's first argument, if any
        // The helper streams the cells in the order of the columns above, and its parameter types
        // let the rows be written as plain brace lists.
        const auto usage = [](const char* name, const QStringList& arguments, AppErrorCode code,
                              const QStringList& named) {
            QTest::newRow(name) << arguments << code << named;
        };
        // Apart from --colour and its value this is a complete, valid export. Rows of this kind
        // keep the rest of the line correct so that the code can come from one cause alone.
        usage("unknown option", {"--kind", "0", "--output", "o", "--colour", "red"},
              AppErrorCode::UnknownOption, {"--colour"});
        usage("short option", {"-k", "0"}, AppErrorCode::UnknownOption, {"-k"});
        usage("toolkit option", {"-platform", "xcb"}, AppErrorCode::UnknownOption, {"-platform"});
        usage("stray argument", {"--kind", "0", "--output", "o", "extra"},
              AppErrorCode::ExtraArgument, {"extra"});
        // One past the last export kind.
        const QString pastTheLast = QString::number(exportKindNames().size());
        // Kinds are numbered from 0, so the number of names is the first one refused. The last
        // kind that parses_data accepts is 5, which makes this value 6. As it is worked out from
        // the list, the row keeps its meaning when a kind is added.
        usage("kind too large", {"--kind", pastTheLast, "--output", "o"}, AppErrorCode::InvalidKind,
              {pastTheLast});
        usage("kind negative", {"--kind", "-1", "--output", "o"}, AppErrorCode::InvalidKind,
              {"-1"});
        usage("kind unknown name", {"--kind", "训放", "--output", "o"}, AppErrorCode::InvalidKind,
              {"训放"});
        usage("kind empty", {"--kind=", "--output", "o"}, AppErrorCode::InvalidKind, {""});
        usage("race too large", {"--kind", "1", "--race", "10001", "--output", "o"},
              AppErrorCode::InvalidRace, {"10001"});
        usage("race negative", {"--kind", "1", "--race", "-1", "--output", "o"},
              AppErrorCode::InvalidRace, {"-1"});
        // The whole value has to be a number: 3a is refused and not read as 3. The error names the
        // text as it was typed.
        usage("race not a number", {"--kind", "1", "--race", "3a", "--output", "o"},
              AppErrorCode::InvalidRace, {"3a"});
        // 99999999999 is larger than a 32-bit int can hold (2147483647). It has to end as the same
        // InvalidRace as 10001, with its digits intact in the error, and not wrap round to some
        // number that might lie in the range.
        usage("race huge", {"--kind", "1", "--race", "99999999999", "--output", "o"},
              AppErrorCode::InvalidRace, {"99999999999"});
        // Together with the next row this fixes the range of --batch at 1 to 3. Zero is the index
        // of the first batch inside the program, but it is not a value the user may type.
        usage("batch zero", {"--kind", "3", "--batch", "0", "--output", "o"},
              AppErrorCode::InvalidBatch, {"0"});
        usage("batch four", {"--kind", "3", "--batch", "4", "--output", "o"},
              AppErrorCode::InvalidBatch, {"4"});
        usage("no output", {"--kind", "0"}, AppErrorCode::OutputMissing, {});
        // A blank name has a code of its own, apart from OutputMissing in the row before, where
        // the option is not there at all.
        usage("blank output", {"--kind", "0", "--output", " \t"}, AppErrorCode::NoFileName, {});
        usage("missing value", {"--kind", "0", "--output"}, AppErrorCode::OptionNeedsValue,
              {"--output"});
        usage("repeated option", {"--kind", "0", "--kind", "1", "--output", "o"},
              AppErrorCode::OptionRepeated, {"--kind"});
        // Export options without --kind are refused; they don't fall back to kind 0 or to opening
        // the window. The three rows cover a race, an output and a format, each on its own.
        usage("race without kind", {"--race", "3"}, AppErrorCode::OptionsNeedKind, {});
        usage("output without kind", {"--output", "o"}, AppErrorCode::OptionsNeedKind, {});
        usage("format without kind", {"--format", "xlsx"}, AppErrorCode::OptionsNeedKind, {});
        usage("unknown format", {"--kind", "1", "--format", "ods", "--output", "o"},
              AppErrorCode::InvalidFormat, {"ods"});
        usage("format names are lower case", {"--kind", "1", "--format", "XLSX", "--output", "o"},
              AppErrorCode::InvalidFormat, {"XLSX"});
        // A repeat is an error even when both values agree, and the two spellings, "--format csv"
        // and "--format=csv", count as the same option.
        usage("repeated format",
              {"--kind", "1", "--format", "csv", "--format=csv", "--output", "o"},
              AppErrorCode::OptionRepeated, {"--format"});
        // An empty value that is present differs from a missing one: this is EmptyDatabaseOption,
        // whereas --database as the last and sole argument opens the window.
        usage("empty database", {"--database", ""}, AppErrorCode::EmptyDatabaseOption, {});
        usage("database without its file after other options",
              {"--kind", "0", "--output", "o", "--database"}, AppErrorCode::OptionNeedsValue,
              {"--database"});
        // The error names the option without the part from the equals sign on: --help, not
        // --help=1.
        usage("help with a value", {"--help=1"}, AppErrorCode::OptionTakesNoValue, {"--help"});
    }

    // The mode is compared first and the error is checked before it is dereferenced; since a
    // failed check returns, the later lines can rely on an error being there. Of the error's
    // arguments just the first is compared, and only when the row names one.
    void usageErrorCodes() {
        QFETCH(QStringList, arguments);
        QFETCH(AppErrorCode, code);
        QFETCH(QStringList, named);
        const CommandLine command = parse(arguments);
        QCOMPARE(command.mode, CommandLine::Mode::UsageError);
        QVERIFY(command.error);
        QCOMPARE(command.error->code(), code);
        if (!named.isEmpty())
            QCOMPARE(QString::fromStdString(command.error->arguments().at(0)), named.first());
    }

    // Checks the fields one by one, after making sure that no error was set. value_or turns an
    // absent database into an empty text, so the database column does not tell an absent path from
    // an empty one.
    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Mode, mode);
        QFETCH(int, kind);
        QFETCH(int, race);
        QFETCH(int, batch);
        QFETCH(QString, output);
        QFETCH(QString, database);
        const CommandLine command = parse(arguments);
        QCOMPARE(command.mode, mode);
        QVERIFY(!command.error);
        QCOMPARE(command.kind, kind);
        QCOMPARE(command.race, race);
        QCOMPARE(command.batch, batch);
        QCOMPARE(QString::fromStdString(command.output), output);
        QCOMPARE(QString::fromStdString(command.database.value_or("")), database);
    }

    // --format picks the file format of an export; without it the worksheet is written. Its
    // usage errors are among usageErrorCodes.
    void formats_data() {
        // The format is carried as an int, so the worksheet enum needs no metatype declaration
        // like those at the top.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("format");
        using F = worksheet::OutputFormat;
        // A complete export to which the rows add their --format. The first row uses it unchanged
        // and so pins the default, Xls.
        const QStringList kind{"--kind", "1", "--output", "o"};
        QTest::newRow("no --format") << kind << int(F::Xls);
        QTest::newRow("xls") << (kind + QStringList{"--format", "xls"}) << int(F::Xls);
        QTest::newRow("xlsx") << (kind + QStringList{"--format", "xlsx"}) << int(F::Xlsx);
        QTest::newRow("csv, joined") << (kind + QStringList{"--format=csv"}) << int(F::Csv);
    }

    void formats() {
        QFETCH(QStringList, arguments);
        QFETCH(int, format);
        const CommandLine command = parse(arguments);
        QVERIFY(!command.error);
        QCOMPARE(command.mode, CommandLine::Mode::Export);
        QCOMPARE(int(command.format), format);
    }

    // Help and version are answers and not errors: status 0, the text on stdout and an empty
    // stderr.
    void helpAndVersion() {
        const ProgramRun help = runProgram({"--help"});
        QVERIFY(help.finished);
        QCOMPARE(help.status, 0);
        QCOMPARE(help.err, QByteArray());
        const QString text = QString::fromUtf8(help.out);
        // This list is kept by hand, so a new option has to be added here to be covered. The kinds
        // below come from exportKindNames(), so the help must name a new kind as soon as it is in
        // that list. QVERIFY2 reports which option is missing.
        for (const char* option : {"--database", "--kind", "--race", "--batch", "--output",
                                   "--format", "--help", "--version"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
        for (const std::string& name : exportKindNames())
            QVERIFY(text.contains(QString::fromStdString(name)));
        QVERIFY(text.contains(QStringLiteral("用法")));
        QVERIFY(text.contains(QStringLiteral("DatabasePassword")));

        const ProgramRun version = runProgram({"--version"});
        QVERIFY(version.finished);
        QCOMPARE(version.status, 0);
        QCOMPARE(version.err, QByteArray());
        QVERIFY(QString::fromUtf8(version.out).startsWith(QStringLiteral("raceexport ")));
        // One newline in the whole output: the version is a single, terminated line with nothing
        // after it that a script would have to strip.
        QCOMPARE(version.out.count('\n'), 1);
    }

    // A usage error: exit status 2, what is wrong and a short usage on stderr, nothing written.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        // The @ stands for the output file. Its path lies below the prefix, which does not exist
        // yet while this table is filled, so usageErrors puts the real path in its place.
        QTest::newRow("unknown option")
            << QStringList{"--kind", "0", "--output", "@", "--verbose"} << "未知选项 --verbose";
        const QString pastTheLast = QString::number(exportKindNames().size());
        QTest::newRow("kind out of range") << QStringList{"--kind", pastTheLast, "--output", "@"}
                                           << QStringLiteral("--kind 的值无效: ") + pastTheLast;
        QTest::newRow("race out of range")
            << QStringList{"--kind", "1", "--race", "10001", "--output", "@"}
            << "--race 的值无效: 10001";
        QTest::newRow("batch out of range")
            << QStringList{"--kind", "3", "--batch", "4", "--output", "@"} << "--batch 的值无效: 4";
        QTest::newRow("missing output") << QStringList{"--kind", "0"} << "缺少 --output";
    }

    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        // With a database and its password in place, an export that went ahead in spite of the bad
        // argument could really write the file. That gives the last check, that no file exists,
        // its meaning.
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        const QString file = prefix_->outputPath(QStringLiteral("usage.xls"));
        // Every @ in every argument is replaced, so a row can't use that character for anything
        // else. The row without --output has none and passes through unchanged.
        arguments.replaceInStrings(QStringLiteral("@"), file);
        const ProgramRun run = runProgram(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        const QStringList lines = run.errLines();
        QVERIFY(lines.size() >= 2);
        // The first line has to begin with the program's name and the expected message, but may go
        // on after it. The usage follows as a second line, so scripts and users find the cause at
        // the top.
        QVERIFY2(lines.first().startsWith(QStringLiteral("raceexport: ") + said),
                 qPrintable(lines.first()));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("用法: raceexport")));
        QVERIFY(run.errText().contains(QStringLiteral("--kind")));
        QVERIFY(!QFile::exists(file));
    }

    // Every outcome of an export: its status and its one line, the box's text.
    void exitStatuses_data() {
        QTest::addColumn<QString>("fixture");  // empty: no database
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // the last line
        QTest::addColumn<bool>("written");
        // The statuses tell the outcomes apart: 0 for a written file, 1 for a query without rows,
        // 3 for a failure to open or to query. Status 2, for wrong usage, belongs to usageErrors.
        // The output option is missing from the rows because exitStatuses adds it.
        QTest::newRow("written") << "club.mdb" << QStringList{"--kind", "4"} << 0 << exported
                                 << true;
        // Race 7 has no rows in this fixture, while runsWithoutADisplay exports race 1 of the same
        // kind from the default one. A new race in the fixture could upset this row and those in
        // commandLineLoadsNoToolkit_data.
        QTest::newRow("no rows") << "club.mdb" << QStringList{"--kind", "1", "--race", "7"} << 1
                                 << noRows << false;
        QTest::newRow("no rows in batch 3")
            << "club.mdb" << QStringList{"--kind", "赛鸽资料", "--batch", "3"} << 1 << noRows
            << false;
        QTest::newRow("no database")
            << "" << QStringList{"--kind", "4"} << 3 << databaseMissing << false;
        // The texts of errors are compared with the window's in tst_commandlinewindow.
        QTest::newRow("query fails")
            << "types.mdb" << QStringList{"--kind", "0"} << 3 << "" << false;
    }

    void exitStatuses() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(bool, written);
        // An empty fixture leaves the prefix without a database. The password is written in both
        // cases, so the "no database" row fails over the database and not over a missing password.
        if (!fixture.isEmpty()) QVERIFY(prefix_->installDatabase(fixture));
        QVERIFY(prefix_->writePassword(kClubPassword));
        // An old file of that name is replaced by an export, and left alone otherwise.
        const QString file = prefix_->outputPath(QStringLiteral("list.xls"));
        QVERIFY(testsupport::writeWholeFile(file, "the old file"));
        const ProgramRun run = runProgram(arguments << "--output" << file);
        QVERIFY(run.finished);
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, QByteArray());
        const QStringList lines = run.errLines();
        QVERIFY(!lines.isEmpty());
        // An empty text in the table leaves the message open, as in "query fails"; the status and
        // the number of lines are still checked for such a row.
        if (!said.isEmpty()) QCOMPARE(lines.last(), said);
        // Only a failed open says more: why, in one line before the outcome.
        QCOMPARE(lines.size(), fixture.isEmpty() ? 2 : 1);
        // The old content was plain text, so a readable sheet with its opening and closing records
        // and more than one row proves that the file was replaced as a whole. In the other case
        // the old bytes must be there unchanged, so a failed export may not even empty the file.
        if (written) {
            const testsupport::WorksheetCells sheet = testsupport::readWorksheetCells(file);
            QVERIFY(sheet.readable && sheet.startsWithBof && sheet.endsWithEof);
            QVERIFY(sheet.rows.size() > 1);
        } else {
            QCOMPARE(testsupport::readWholeFile(file), QByteArray("the old file"));
        }
    }

    // The output name is used as given: nothing is appended, spaces stay.
    void outputNameAsGiven() {
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        // The name begins and ends with a space and has no extension, so trimming as well as an
        // added .xls would show.
        const QString file = prefix_->outputPath(QStringLiteral(" 鸽主 "));
        const ProgramRun run = runProgram({"--kind", "鸽主资料", "--output", file});
        QCOMPARE(run.status, 0);
        QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);
        // Listing the folder catches what opening the file can't: a second file under a corrected
        // name. The one entry must match exactly, both spaces included.
        QCOMPARE(QDir(prefix_->outputPath(QString())).entryList(QDir::Files),
                 QStringList{QStringLiteral(" 鸽主 ")});
    }

    // No display and no toolkit platform is needed: none is loaded.
    void runsWithoutADisplay_data() {
        QTest::addColumn<QString>("platform");  // empty: QT_QPA_PLATFORM unset
        QTest::newRow("nothing set") << "";
        QTest::newRow("a platform that does not exist") << "no-such-platform";
        QTest::newRow("a display that cannot be reached") << "xcb";
    }

    void runsWithoutADisplay() {
        QFETCH(QString, platform);
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        // The start is an environment without a display for each row. The two rows that name a
        // platform then add it together with a DISPLAY that is meant to lead nowhere, so loading a
        // platform plugin would fail visibly.
        QProcessEnvironment environment = testsupport::environmentWithoutDisplay();
        if (!platform.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
        }
        const QString file = prefix_->outputPath(QStringLiteral("第3场.xls"));
        const ProgramRun run =
            runProgram({"--kind", "1", "--race", "1", "--output", file}, environment);
        QVERIFY(run.finished);
        // The list has to hold the success message and nothing else. A warning from a toolkit on
        // stderr would be a second line and fail the test even if the export succeeded. The lines
        // are compared before the status so that a failure shows the program's own message.
        QCOMPARE(run.errLines(), QStringList{exported});
        QCOMPARE(run.status, 0);
        QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);
    }

    // The command line runs on the layers below the window alone: its process maps none of the
    // toolkit's libraries, nor the keyring's client (the dynamic loader's own log of every
    // object it maps says so). The keyring is asked by a short child process, which loads the
    // keyring's module; its lines in the log carry its own process number. Only an xlsx export
    // maps the xlsx writer's module and libxlsxwriter with the libraries it needs.
    void commandLineLoadsNoToolkit_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("bus");  // "address" as the suites set it, "none", "socket"
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asksTheKeyring");
        QTest::addColumn<bool>("writesXlsx");
        // The keyring is expected to be asked when an export gets as far as opening its database
        // and a bus can be looked for. Help, version and usage errors end earlier, so they expect
        // false although the bus address is set.
        QTest::newRow("--version") << QStringList{"--version"} << "address" << 0 << false << false;
        QTest::newRow("--help") << QStringList{"--help"} << "address" << 0 << false << false;
        // The name x.xls also serves as a mark: commandLineLoadsNoToolkit gives its own output
        // path to the rows with --kind that lack this name.
        QTest::newRow("usage error")
            << QStringList{"--kind", "9", "--output", "x.xls"} << "address" << 2 << false << false;
        QTest::newRow("export") << QStringList{"--kind", "4"} << "address" << 0 << true << false;
        QTest::newRow("no rows") << QStringList{"--kind", "1", "--race", "7"} << "address" << 1
                                 << true << false;
        QTest::newRow("export, no bus")
            << QStringList{"--kind", "4"} << "none" << 0 << false << false;
        QTest::newRow("export, a bus socket in the runtime folder")
            << QStringList{"--kind", "4"} << "socket" << 0 << true << false;
        QTest::newRow("csv export")
            << QStringList{"--kind", "4", "--format", "csv"} << "none" << 0 << false << false;
        QTest::newRow("xlsx export")
            << QStringList{"--kind", "4", "--format", "xlsx"} << "none" << 0 << false << true;
        QTest::newRow("xlsx export asking the keyring")
            << QStringList{"--kind", "4", "--format", "xlsx"} << "address" << 0 << true << true;
        // With no rows there is nothing to write, so the writer's module must stay unloaded even
        // though xlsx was asked for. The format alone does not load it.
        QTest::newRow("xlsx export, no rows")
            << QStringList{"--kind", "1", "--race", "7", "--format", "xlsx"} << "none" << 1 << false
            << false;
    }

    void commandLineLoadsNoToolkit() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, bus);
        QFETCH(int, status);
        QFETCH(bool, asksTheKeyring);
        QFETCH(bool, writesXlsx);
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        QProcessEnvironment environment = bus == "address"
                                              ? QProcessEnvironment::systemEnvironment()
                                              : testsupport::environmentWithoutDisplay();
        // D-Bus clients fall back on a socket named bus in XDG_RUNTIME_DIR when no address is set.
        // Removing the address is therefore not enough: the variable has to point to this empty
        // folder, or the bus of the user's own session could be found.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (bus != "address") {
            environment.remove("DBUS_SESSION_BUS_ADDRESS");
            environment.insert("XDG_RUNTIME_DIR", runtime.path());
            // Nothing answers on it: the keyring is then unavailable, as with no bus.
            if (bus == "socket") QVERIFY(testsupport::writeWholeFile(runtime.filePath("bus"), ""));
        }
        // With LD_DEBUG=files the glibc loader logs the objects it maps, and LD_DEBUG_OUTPUT sends
        // that log to a file whose name gets a dot and the process number added. This keeps stderr
        // free for the program's own lines.
        environment.insert("LD_DEBUG", "files");
        environment.insert("LD_DEBUG_OUTPUT", logs.filePath("loader"));
        // Takes the extension from the value after --format, so csv gives list.csv, and falls back
        // to xls when the option is absent. It finds just the spelling with a separate value; a
        // row with --format=csv would get list.xls.
        const qsizetype format = arguments.indexOf("--format");
        const QString extension = format < 0 ? QStringLiteral("xls") : arguments.at(format + 1);
        if (arguments.contains("--kind") && !arguments.contains("x.xls"))
            arguments << "--output" << prefix_->outputPath("list." + extension);
        const ProgramRun run = runProgram(arguments, environment);
        QVERIFY(run.finished);
        QCOMPARE(run.status, status);
        // One log, named after the program's process; a forked child writes to it too.
        const QStringList files = QDir(logs.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // A log called loader.1234 gives 1234, the number of the program's own process. The loop
        // compares it with the number at the start of each line to tell the program from its
        // child.
        const QString program = files.first().section('.', -1);
        QFile log(logs.filePath(files.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
        const QRegularExpression toolkit(
            QStringLiteral("libQt6|qt6keychain|libsecret|libgcrypt|raceexport-window|"
                           "raceexport-keyring|libxcb|libX11|libEGL|libGL"));
        const QRegularExpression xlsxWriter(
            QStringLiteral("raceexport-xlsx|libxlsxwriter|libminizip|libcrypto"));
        // These record that the expected lines were really seen. Without programMapped, a log in
        // an unexpected form would match nothing and the checks for forbidden libraries would pass
        // without having looked at anything.
        bool programMapped = false;
        bool childMappedKeyring = false;
        QStringList xlsxMapped;  // the program's lines that map the xlsx writer's objects
        // A line looks like "1234: file=libc.so.6 [0]; ...": the text before the first colon is
        // the process number, and lines without file= are about other steps of the loader. The
        // program may map no toolkit object, the child may map the keyring's module, and no
        // process but the program's may map the xlsx writer.
        for (const QString& line : lines) {
            const QString pid = line.section(':', 0, 0).trimmed();
            if (!line.contains("file=")) continue;
            if (pid == program) {
                programMapped = true;
                QVERIFY2(!line.contains(toolkit), qPrintable(line));
                if (line.contains(xlsxWriter)) xlsxMapped << line;
            } else if (line.contains("raceexport-keyring.so")) {
                childMappedKeyring = true;
            }
            QVERIFY2(pid == program || !line.contains(xlsxWriter), qPrintable(line));
        }
        QVERIFY(programMapped);
        QCOMPARE(childMappedKeyring, asksTheKeyring);
        if (!writesXlsx) {
            QVERIFY2(xlsxMapped.isEmpty(), qPrintable(xlsxMapped.join('\n')));
        } else {
            // Each of these three must turn up in an xlsx export. libcrypto is in the pattern
            // above but not in this list, so it is forbidden to the other exports without being
            // demanded of this one.
            for (const char* object : {"raceexport-xlsx.so", "libxlsxwriter", "libminizip"})
                QVERIFY2(xlsxMapped.filter(QLatin1String(object)).size() > 0, object);
        }
    }

    // Nor does the window's process map the xlsx writer: the window writes no xlsx file. Its
    // start on a database that does not open says so in its first line, with the window's
    // module loaded and its form made.
    void windowLoadsNoXlsxWriter() {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        // windowsFirstLine is given arguments but no environment, so the variables are set in the
        // test process for the window to inherit. The loader reads them when a process starts, so
        // the running test itself is not logged.
        qputenv("LD_DEBUG", "files");
        qputenv("LD_DEBUG_OUTPUT", QFile::encodeName(logs.filePath("loader")));
        const auto [line, said] =
            testsupport::windowsFirstLine({"--database", logs.filePath("none.mdb")});
        // Unset before the first check that follows the run: a failed QVERIFY returns at once and
        // would leave the variables set for the programs that later tests start.
        qunsetenv("LD_DEBUG");
        qunsetenv("LD_DEBUG_OUTPUT");
        QVERIFY2(line.contains(QStringLiteral("无法打开数据库")), qPrintable(said));
        QString log;
        // Joins whatever logs were written, as the window's start may involve more than one
        // process. Unlike in commandLineLoadsNoToolkit, the lines are not sorted by process
        // number.
        for (const QString& name : QDir(logs.path()).entryList(QDir::Files)) {
            QFile file(logs.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            log += QString::fromUtf8(file.readAll());
        }
        // Shows that the log covers the loading of the window's module; the absence of the xlsx
        // writer below would prove nothing on an empty log.
        QVERIFY(log.contains("raceexport-window.so"));
        const QRegularExpression xlsxWriter(
            QStringLiteral("file=\\S*(raceexport-xlsx|libxlsxwriter|libminizip|libcrypto)"));
        QVERIFY2(!log.contains(xlsxWriter), qPrintable(xlsxWriter.match(log).captured()));
    }

    // The window's module looks in its own libraries first only when nothing was preloaded
    // but valgrind's own libraries, which replace functions whoever looks them up.
    void preloadsThatLetTheModuleLookInItsOwnLibrariesFirst_data() {
        QTest::addColumn<QString>("preload");
        QTest::addColumn<bool>("allowed");
        const QString core = QStringLiteral("/usr/libexec/valgrind/vgpreload_core-amd64-linux.so");
        const QString tool =
            QStringLiteral("/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so");
        // Entries may be separated by colons or spaces, and empty ones between separators are
        // ignored, so " : " counts as nothing preloaded.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("separators only") << QStringLiteral(" : ") << true;
        QTest::newRow("valgrind") << core + ":" + tool << true;
        QTest::newRow("valgrind, spaces") << " " + core + "  " + tool + " " << true;
        QTest::newRow("valgrind by bare name")
            << QStringLiteral("vgpreload_core-amd64-linux.so") << true;
        QTest::newRow("an allocator") << QStringLiteral("/usr/lib/libjemalloc.so.2") << false;
        // One foreign library is enough to refuse, wherever it stands: this row has it last and
        // the next one has it first.
        QTest::newRow("valgrind and an allocator") << core + ":/usr/lib/libjemalloc.so.2" << false;
        QTest::newRow("an allocator and valgrind") << "libtcmalloc.so " + core << false;
        // The file's own name decides, not its path: /opt/vgpreload_x/libfake.so is refused
        // although vgpreload_ occurs in its folder, while the bare vgpreload_core name further up
        // is accepted without a folder.
        QTest::newRow("valgrind's name in a folder only")
            << QStringLiteral("/opt/vgpreload_x/libfake.so") << false;
    }
    void preloadsThatLetTheModuleLookInItsOwnLibrariesFirst() {
        QFETCH(QString, preload);
        QFETCH(bool, allowed);
        // Kept in a variable because the string_view in the next line points into its bytes and
        // does not own them.
        const QByteArray value = preload.toUtf8();
        QCOMPARE(preloadAllowsOwnLibrariesFirst(std::string_view(value.constData(), value.size())),
                 allowed);
    }

    // A program file without its modules beside it (copied elsewhere, or a module removed)
    // still answers on the command line and exports; the window says in Chinese that it cannot
    // open and ends with status 2; without the keyring's module the keyring is unavailable,
    // said in one line, and the password comes from the settings file. Without the xlsx
    // writer's module, or with one that cannot be loaded, an xlsx export fails as an export
    // does, touching no file, while csv is still written.
    void modulesMissing() {
        // The steps build on each other. The copied program starts with no modules at all, and the
        // xlsx part later puts an unloadable one in place, so checks that need an empty modules
        // folder have to come before that loop.
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QVERIFY(QDir(elsewhere.path()).mkdir("bin"));
        const QString copy = elsewhere.filePath("bin/raceexport");
        QVERIFY(QFile::copy(QStringLiteral(RACEEXPORT_PROGRAM), copy));
        // Binds the copied program, so that no step below starts the installed one, which has its
        // modules.
        const auto start = [&copy](const QStringList& arguments,
                                   const QProcessEnvironment& environment) {
            return runProgramAt(copy, arguments, environment);
        };
        // The modules' folder is named from the program's: bin/../lib/... as lib/...
        QString relative = QStringLiteral(RACEEXPORT_MODULE_FOLDER);
        // Cutting three characters turns ../lib/x into lib/x, which is only right if the path
        // begins with ../ and is therefore checked first. The folder is made canonical because the
        // messages are compared in full, and a symbolic link in the temporary path would make the
        // text differ.
        QVERIFY(relative.startsWith("../"));
        relative.remove(0, 3);
        const QString modules =
            QFileInfo(elsewhere.path()).canonicalFilePath() + "/" + relative + "/";

        const ProgramRun version = start({"--version"}, QProcessEnvironment::systemEnvironment());
        QVERIFY(version.finished);
        QCOMPARE(version.status, 0);
        QVERIFY(version.out.startsWith("raceexport "));

        // The offscreen platform rules out a missing display as the reason. That refusal ends with
        // status 2 as well, so the exact message below is what shows that the missing module was
        // the cause.
        QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
        offscreen.insert("QT_QPA_PLATFORM", "offscreen");
        const ProgramRun window = start({}, offscreen);
        QVERIFY(window.finished);
        QCOMPARE(window.status, 2);
        QCOMPARE(window.errLines(),
                 QStringList{"raceexport: 程序的组件 " + modules +
                             "raceexport-window.so 缺失或无法载入,无法打开窗口,请重新安装 "
                             "raceexport。不用窗口导出请用 --kind,详见 raceexport --help"});

        const QString file = prefix_->outputPath(QStringLiteral("list.xls"));
        // A missing keyring module does not fail the export: the status stays 0 and the notice
        // comes first, followed by the usual success line.
        const ProgramRun exportRun =
            start({"--kind", "4", "--output", file}, QProcessEnvironment::systemEnvironment());
        QVERIFY(exportRun.finished);
        QCOMPARE(exportRun.status, 0);
        QCOMPARE(exportRun.errLines(),
                 (QStringList{"raceexport: 程序的组件 " + modules +
                                  "raceexport-keyring.so 缺失或无法载入,密钥环不可用",
                              exported}));
        QVERIFY(testsupport::readWorksheetCells(file).endsWithEof);

        const QString keyringMissing = "raceexport: 程序的组件 " + modules +
                                       "raceexport-keyring.so 缺失或无法载入,密钥环不可用";
        const QString xlsxMissing = "程序的组件 " + modules +
                                    "raceexport-xlsx.so 缺失或无法载入,无法写出 xlsx 文件,请重新"
                                    "安装 raceexport。xls 和 csv 文件仍可导出.";
        const QString old = prefix_->outputPath(QStringLiteral("list.xlsx"));
        QVERIFY(testsupport::writeWholeFile(old, "old"));
        const QString fresh = prefix_->outputPath(QStringLiteral("new.xlsx"));
        const QDir outputs = QFileInfo(old).dir();
        const QStringList before = outputs.entryList(QDir::AllEntries | QDir::Hidden);
        // The first pass runs with no module file at all, the second with a text file under the
        // module's name, which exists but can't be loaded. Both have to give the same message and
        // status.
        for (const QString& module : {QString(), QStringLiteral("not a shared object")}) {
            if (!module.isEmpty()) {
                QVERIFY(QDir().mkpath(modules));
                QVERIFY(
                    testsupport::writeWholeFile(modules + "raceexport-xlsx.so", module.toUtf8()));
            }
            // Tries a name that already exists and one that does not. After both, the old file
            // must keep its bytes, and the folder listing, hidden entries included, must equal the
            // one taken before: no new.xlsx and no temporary file left behind.
            for (const QString& output : {old, fresh}) {
                const ProgramRun xlsxRun =
                    start({"--kind", "4", "--format", "xlsx", "--output", output},
                          QProcessEnvironment::systemEnvironment());
                QVERIFY(xlsxRun.finished);
                QCOMPARE(xlsxRun.status, 3);
                QCOMPARE(xlsxRun.errLines(), (QStringList{keyringMissing, xlsxMissing}));
            }
            QCOMPARE(testsupport::readWholeFile(old), QByteArray("old"));
            QCOMPARE(outputs.entryList(QDir::AllEntries | QDir::Hidden), before);
        }
        // The unloadable xlsx module is still in place from the loop's second pass, so this shows
        // that a csv export does not depend on it.
        const QString csv = prefix_->outputPath(QStringLiteral("list.csv"));
        const ProgramRun csvRun = start({"--kind", "4", "--format", "csv", "--output", csv},
                                        QProcessEnvironment::systemEnvironment());
        QVERIFY(csvRun.finished);
        QCOMPARE(csvRun.status, 0);
        QCOMPARE(csvRun.errLines(), (QStringList{keyringMissing, exported}));
        // The csv begins with the three bytes of the UTF-8 byte order mark, by which spreadsheet
        // programs recognise the encoding of the Chinese text.
        QVERIFY(testsupport::readWholeFile(csv).startsWith("\xEF\xBB\xBF"));
    }

    // The window without a display says so in Chinese and ends at once, instead of the
    // toolkit's abort; a platform named in QT_QPA_PLATFORM is still left to the toolkit.
    void windowWithoutADisplay() {
        QVERIFY(prefix_->installDatabase());
        QVERIFY(prefix_->writePassword(kClubPassword));
        // The second start names a database, yet the one line expected is the same. The display is
        // thus checked before anything is said about the database, and a bad path can't hide the
        // real reason.
        for (const QStringList& arguments : {QStringList{}, QStringList{"--database", "x.mdb"}}) {
            const ProgramRun run = runProgram(arguments, testsupport::environmentWithoutDisplay());
            QVERIFY(run.finished);
            QCOMPARE(run.status, 2);
            QCOMPARE(run.errLines(), QStringList{QStringLiteral(
                                         "raceexport: 没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY "
                                         "都未设置),无法打开窗口。不用窗口导出请用 "
                                         "--kind,详见 raceexport --help")});
            QVERIFY(run.out.isEmpty());
        }
    }
};

// The guiless main makes a QCoreApplication, enough for running processes, so this test needs no
// display or platform plugin of its own and can run where the exports it checks are meant to run.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
