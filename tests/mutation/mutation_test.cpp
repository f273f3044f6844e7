// The mutation test: damaged copies of the test databases, each read by the driver in a child
// process with a time limit, every verdict checked against the undamaged file's run.
//
//   mutation_test [--per-file N] [--real-per-file N] [--first ID] [--seed S] [--jobs J]
//                 [--timeout SECONDS] [--driver PATH]
//   mutation_test --file NAME --variant ID [--seed S] [--write PATH]   (one variant, verbosely)
//
// Each variant is named by its file and number; the same seed and number always give the same
// damage, so every reported failure comes with the command that repeats it.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mutation/ChildRun.h"
#include "mutation/JetLayout.h"
#include "mutation/Mutation.h"
#include "mutation/Verdict.h"
#include "support/FixturePasswords.h"

namespace {

using namespace mutation;

// Defaults for a plain run; parseOptions overwrites what the command line names, and the last
// occurrence of an option wins.
struct Options {
    std::uint64_t seed = 20090315;
    std::uint64_t perFile = 100;
    std::uint64_t realPerFile = 20;
    // Variant ids run from `first` up to first + perFile - 1: with --first 200 and 100 per file,
    // ids 200 to 299.
    std::uint64_t first = 0;
    unsigned jobs = 2;
    unsigned timeout = 30;
    std::string driver = MUTATION_DRIVER;
    std::string onlyFile;
    // -1 runs the whole range of ids; zero or more picks that one variant and makes record print
    // its details.
    long long onlyVariant = -1;
    std::string writePath;
};

// Filled in stages: databases() sets the fields down to `variants`, main then reads `bytes`,
// derives `layout`, and last stores `baseline` from the undamaged run. Jobs point into the vector
// of these, so it must not grow or shrink once jobs exist.
struct Database {
    std::string name;  // as in the reports: "club.mdb", "real/overflowTestV2000.mdb"
    std::string path;
    std::string password;
    std::string mode;  // "exports" or "scan"
    std::uint64_t variants = 0;
    // Stays empty for a database that --file left out, which is how main's later loop knows to
    // skip it.
    std::string bytes;
    Layout layout;
    std::map<std::string, std::string> baseline;
};

// One child run to do. `variant` stays empty while the job waits in the queue; startJob fills it
// in.
struct Job {
    const Database* db = nullptr;
    long long id = -1;  // -1: the undamaged file
    Variant variant;
};

// A working folder and the one child that may be using it. A `pid` of -1 means the slot is free;
// `job` stays in place after the child ends, until the next startJob replaces it.
struct Slot {
    std::string dir;
    std::string dbPath;
    pid_t pid = -1;
    Job job;
};

// Totals over the judged variants. The four counts after `variants` add up to it, since record
// puts each variant in exactly one class.
struct Tally {
    std::uint64_t variants = 0;
    std::uint64_t structural = 0;
    std::uint64_t dataOnly = 0;
    std::uint64_t orderKept = 0;
    std::uint64_t renamed = 0;
    std::uint64_t items = 0;
    std::uint64_t errorItems = 0;
    std::uint64_t identicalItems = 0;
    std::uint64_t changedDataItems = 0;
    std::uint64_t failed = 0;
    // Counts variants, not problems: two problems with the same cause in one variant add one here.
    std::map<std::string, std::uint64_t> problemsByCause;
    std::map<std::string, std::uint64_t> messages;
    std::map<std::string, std::uint64_t> damageKinds;  // "memo" for "memo.length=+1"
    // One text per problem, so it can hold more entries than `failed`, which counts variants.
    std::vector<std::string> failures;
};

// Creates each leading part of the path in turn: "/tmp/a/b" makes "/tmp", "/tmp/a", then
// "/tmp/a/b". The test i > 0 keeps the leading slash from giving an empty part, and EEXIST is
// accepted because the upper folders are usually there.
bool makeDirs(const std::string& path) {
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Empties a folder depth first, as rmdir only takes empty ones. A missing path is passed over
// silently, which startJob needs the first time it uses a slot.
void removeTree(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st {};
            // lstat does not follow symbolic links, so a link to a folder is unlinked itself and
            // the folder it points to is left alone.
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

std::vector<std::string> mdbFilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The size test keeps the compare position in range and leaves out a file called just
            // ".mdb".
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mdb") == 0)
                names.push_back(name);
        }
        ::closedir(d);
    }
    // readdir gives names in no fixed order; sorting keeps the order of the runs the same from one
    // run to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// The three empty braces that end each entry are bytes, layout and baseline, which main fills in
// later.
std::vector<Database> databases(const Options& o) {
    const std::string data = TEST_DATA_DIR;
    std::vector<Database> list = {
        {"club.mdb",
         data + "/club.mdb",
         testsupport::kClubPassword,
         "exports",
         o.perFile,
         {},
         {},
         {}},
        {"club-nopass.mdb", data + "/club-nopass.mdb", "", "exports", o.perFile, {}, {}, {}},
        {"types.mdb", data + "/types.mdb", "", "scan", o.perFile, {}, {}, {}}};
    const std::string real = std::string(SHARED_DIR) + "/fixtures/real";
    // The "real/" prefix is more than a label: main looks for it to waive the memo field check,
    // and --file must include it. A missing folder just adds no entries.
    for (const std::string& name : mdbFilesIn(real))
        list.push_back({"real/" + name, real + "/" + name, "", "scan", o.realPerFile, {}, {}, {}});
    return list;
}

// The id is the variant's own number, not its place in the queue, so the command needs no --first
// or --per-file to reach the same damage.
std::string reproduceCommand(const Options& o, const Job& job) {
    return std::string(PROGRAM_PATH) + " --seed " + std::to_string(o.seed) + " --file " +
           job.db->name + " --variant " + std::to_string(job.id);
}

// Prepares the slot's folder and starts the driver on the job's bytes without waiting for it; the
// caller waits for the pid and then calls finishJob. False means that the files could not be
// written or no child was started.
bool startJob(const Options& o, Slot& slot, Job job) {
    // Made only now, so that a run over large files holds two copies per slot at most.
    if (job.id >= 0 && job.variant.bytes.empty())
        job.variant = makeVariant(job.db->bytes, job.db->layout, o.seed, job.db->name,
                                  static_cast<std::uint64_t>(job.id));
    // For a variant this refers into `job`, so it must not be used after the job is moved into the
    // slot below.
    const std::string& bytes = job.id < 0 ? job.db->bytes : job.variant.bytes;
    // Reports left by the slot's previous job would otherwise be counted against this one, as
    // finishJob takes any file in this folder for a report.
    removeTree(slot.dir + "/san");
    if (!makeDirs(slot.dir + "/san") || !writeWholeFile(slot.dbPath, bytes)) return false;
    ChildCommand command;
    command.argv = {o.driver, job.db->mode, slot.dir + "/out"};
    // Each slot has its own prefix, configuration and report folders, so children running side by
    // side do not touch each other's files. The sanitizers add the process id to log_path, giving
    // names such as "report.1234".
    command.env = {
        "WINEPREFIX=" + slot.dir + "/wineprefix", "XDG_CONFIG_HOME=" + slot.dir + "/config",
        "LC_ALL=C.UTF-8", "ASAN_OPTIONS=log_path=" + slot.dir + "/san/report:detect_leaks=1",
        "UBSAN_OPTIONS=log_path=" + slot.dir + "/san/report:print_stacktrace=1:halt_on_error=1"};
    // The driver reads one line, so a database without a password still gets an empty line.
    command.input = job.db->password + "\n";
    command.outputPath = slot.dir + "/stdout";
    command.errorPath = slot.dir + "/stderr";
    command.timeLimitSeconds = o.timeout;
    slot.pid = startChild(command);
    slot.job = std::move(job);
    return slot.pid > 0;
}

// Gathers what the child left behind and frees the slot. Call it only after waitpid has collected
// the child, and before the slot's next startJob, which clears the reports and overwrites the
// database.
RunRecord finishJob(Slot& slot, int status) {
    RunRecord run;
    run.end = childEnd(status);
    run.output = readWholeFile(slot.dir + "/stdout");
    run.errors = readWholeFile(slot.dir + "/stderr");
    const std::string& bytes = slot.job.id < 0 ? slot.job.db->bytes : slot.job.variant.bytes;
    // Compared with the bytes startJob wrote, not with the undamaged file, so the damage itself
    // never counts as a change by the driver.
    run.databaseChanged = readWholeFile(slot.dbPath) != bytes;
    if (DIR* d = ::opendir((slot.dir + "/san").c_str())) {
        // The reports' names depend on process ids, so every entry not starting with a dot is
        // taken, and its text joins the standard error for the failure report.
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') {
                run.sanitizerReport = true;
                run.errors += readWholeFile(slot.dir + "/san/" + e->d_name);
            }
        ::closedir(d);
    }
    // Marks the slot free for main's loop; the job stays, because record still needs it.
    slot.pid = -1;
    return run;
}

// The bytes a variant changed, with the page type and the class of each.
void printChanges(const Database& db, const Variant& v) {
    // The loop below compares only the length both files share, so bytes cut off or added show up
    // in this line alone.
    if (v.bytes.size() != db.bytes.size())
        std::cout << "  size " << db.bytes.size() << " -> " << v.bytes.size() << "\n";
    // Indexed by the numeric value of a byte's class in the layout, so the order here must follow
    // that enumeration.
    const char* classNames[] = {"other", "structure", "data", "free", "name"};
    const std::size_t n = std::min(v.bytes.size(), db.bytes.size());
    // Stops after 32 changed bytes; unchanged ones do not count towards the limit.
    for (std::size_t i = 0, shown = 0; i < n && shown < 32; ++i) {
        if (v.bytes[i] == db.bytes[i]) continue;
        ++shown;
        // With pages of 4096 bytes, byte 0x2010 is on page 2 at +0x10. The page type printed is
        // that page's first byte in the undamaged file.
        const std::size_t page = i / db.layout.pageSize;
        std::printf("  byte 0x%zx (page %zu type %02x, +0x%zx): %02x -> %02x, %s\n", i, page,
                    unsigned(std::uint8_t(db.bytes[page * db.layout.pageSize])),
                    i % db.layout.pageSize, unsigned(std::uint8_t(db.bytes[i])),
                    unsigned(std::uint8_t(v.bytes[i])),
                    classNames[static_cast<int>(db.layout.classes[i])]);
    }
    std::fflush(stdout);
}

// The cause under which a problem is counted: its text before the first ':'.
std::string causeOf(const std::string& problem) { return problem.substr(0, problem.find(':')); }

// Judges one finished variant against its database's baseline and adds the result to the tally. It
// needs the job's variant still in place, so it runs before the slot is used again.
void record(const Options& o, const Job& job, const RunRecord& run, Tally& tally, bool verbose) {
    if (job.id < 0) return;
    const Variant& var = job.variant;
    // Any of these three marks lets judge accept other output as a result; without one, output
    // that differs from the baseline is a problem.
    const bool undetectable = var.dataOnly || var.orderKept || var.renamed;
    const Verdict v =
        judge(job.db->baseline, run, var.label, undetectable, var.nameChanged, job.db->password);
    ++tally.variants;
    // The marks are tested in this order and the first one set decides, so a variant with several
    // is still counted once. The name built below uses the same order.
    ++(var.dataOnly    ? tally.dataOnly
       : var.orderKept ? tally.orderKept
       : var.renamed   ? tally.renamed
                       : tally.structural);
    tally.items += job.db->baseline.size() - 2;
    // A verdict's counts are never negative.
    tally.errorItems += static_cast<std::uint64_t>(v.errorItems);
    tally.identicalItems += static_cast<std::uint64_t>(v.identicalItems);
    tally.changedDataItems += static_cast<std::uint64_t>(v.changedDataItems);
    for (const std::string& m : v.messages) ++tally.messages[m];
    // Cut at the first '.' or '='; a label with neither is kept whole.
    ++tally.damageKinds[job.variant.label.substr(0, job.variant.label.find_first_of(".="))];
    const std::string name = job.db->name + "#" + std::to_string(job.id) + " [" + var.label +
                             (var.dataOnly    ? ", data"
                              : var.orderKept ? ", order kept"
                              : var.renamed   ? ", renamed"
                                              : ", structural") +
                             "]";
    if (verbose) {
        std::cout << name << "\n";
        printChanges(*job.db, job.variant);
        std::cout << run.output;
        if (!run.errors.empty()) std::cout << "stderr:\n" << run.errors << "\n";
    }
    if (v.problems.empty()) return;
    ++tally.failed;
    std::set<std::string> causes;
    for (const std::string& p : v.problems) {
        // The cause is paired with the label up to '=', so "memo.length=+1" and "memo.length=-1"
        // are counted together under "(memo.length)". The set removes repeats within this variant.
        causes.insert(causeOf(p) + " (" + job.variant.label.substr(0, job.variant.label.find('=')) +
                      ")");
        tally.failures.push_back("FAIL " + name + " " + p +
                                 "\n     reproduce: " + reproduceCommand(o, job));
    }
    for (const std::string& c : causes) ++tally.problemsByCause[c];
    // Added to the last failure only, so the text appears once per variant however many problems
    // it has, and stays with that failure when main sorts them. In verbose mode it has been
    // printed already.
    if (run.sanitizerReport && !verbose) tally.failures.back() += "\n" + run.errors;
}

// Arguments are read in pairs of option and value, so an option at the end without a value, or an
// unknown name, makes the whole line invalid.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (a == "--seed")
            o.seed = std::stoull(v);
        else if (a == "--per-file")
            o.perFile = std::stoull(v);
        else if (a == "--real-per-file")
            o.realPerFile = std::stoull(v);
        else if (a == "--first")
            o.first = std::stoull(v);
        else if (a == "--jobs")
            o.jobs = unsigned(std::max(1ull, std::stoull(v)));
        else if (a == "--timeout")
            o.timeout = unsigned(std::stoul(v));
        else if (a == "--driver")
            o.driver = v;
        else if (a == "--file")
            o.onlyFile = v;
        else if (a == "--variant")
            o.onlyVariant = std::stoll(v);
        else if (a == "--write")
            o.writePath = v;
        else
            return false;
    }
    return true;
}

// Prints the failures first and the totals after them, so the end of a long output shows the
// result.
void printSummary(const Tally& t) {
    for (const std::string& f : t.failures) std::cout << f << "\n";
    std::cout << "\nvariants: " << t.variants << " (" << t.structural << " structural, "
              << t.dataOnly << " row data only, " << t.orderKept
              << " field boundaries moved in order, " << t.renamed
              << " column names changed), failed: " << t.failed << "\n"
              << "exports and scans: " << t.items << ": " << t.errorItems << " ended in a message, "
              << t.identicalItems << " identical to the undamaged file's, " << t.changedDataItems
              << " other output after a change no reader can detect\n";
    std::cout << "damage:";
    for (const auto& [kind, n] : t.damageKinds) std::cout << " " << kind << " " << n;
    std::cout << "\n";
    for (const auto& [cause, n] : t.problemsByCause)
        std::cout << "  variants with " << cause << ": " << n << "\n";
    // The count comes first in the pair, so sorting in reverse puts the most frequent messages on
    // top, and the loop shows at most twelve.
    std::vector<std::pair<std::uint64_t, std::string>> top;
    for (const auto& [m, n] : t.messages) top.emplace_back(n, m);
    std::sort(top.rbegin(), top.rend());
    for (std::size_t i = 0; i < top.size() && i < 12; ++i)
        std::cout << "  message x" << top[i].first << ": " << top[i].second << "\n";
}

}  // namespace

// Returns 0 when every variant passed, 1 when one failed or an undamaged file could not serve as a
// measure, and 2 when the options or the set-up failed.
int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::cerr << "usage: see the comment at the top of mutation_test.cpp\n";
        return 2;
    }
    // Writing to a pipe whose reader has already ended now returns an error instead of killing the
    // whole test.
    std::signal(SIGPIPE, SIG_IGN);
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters in place, so `root` holds the real folder name
    // afterwards. An empty TMPDIR is treated like an unset one.
    std::string root =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/raceexport-mutation-XXXXXX";
    if (::mkdtemp(root.data()) == nullptr) {
        std::cerr << "cannot create a temporary folder\n";
        return 2;
    }

    std::vector<Database> dbs = databases(o);
    std::vector<Job> work;
    for (Database& db : dbs) {
        if (!o.onlyFile.empty() && db.name != o.onlyFile) continue;
        db.bytes = readWholeFile(db.path);
        // readWholeFile's empty result is taken as a failure to read, so an empty database file
        // stops the run here too.
        if (db.bytes.empty()) {
            std::cerr << "cannot read " << db.path << "\n";
            return 2;
        }
        db.layout = describeJet4(db.bytes);
        // A layout that misses the structures would turn the test into random damage only.
        const bool hasMemo = std::any_of(db.layout.fields.begin(), db.layout.fields.end(),
                                         [](const Field& f) { return f.label == "memo.length"; });
        if (db.layout.tdefPages.empty() || db.layout.dataPages.empty() ||
            db.layout.dataBytes.empty() || (db.name.rfind("real/", 0) != 0 && !hasMemo)) {
            std::cout << "FAIL " << db.name << ": its layout was not recognised\n";
            return 1;
        }
    }
    std::vector<Slot> slots(o.jobs);
    for (unsigned i = 0; i < o.jobs; ++i) {
        slots[i].dir = root + "/w" + std::to_string(i);
        // Below the WINEPREFIX that startJob passes to the child; the driver gets no database path
        // as an argument and finds the file through its built-in connection string.
        const std::string data = slots[i].dir + "/wineprefix/drive_c/Program Files/zelt/data";
        slots[i].dbPath = data + "/rova.mdb";
        if (!makeDirs(data) || !makeDirs(slots[i].dir + "/out") ||
            !makeDirs(slots[i].dir + "/config")) {
            std::cerr << "cannot create " << data << "\n";
            return 2;
        }
    }

    // The undamaged files first: their runs are what the damaged ones are judged against.
    Tally tally;
    int status = 0;
    // These runs go one at a time through slot 0, and all finish before the first variant starts,
    // so record always finds a complete baseline.
    for (Database& db : dbs) {
        if (db.bytes.empty()) continue;
        Job job{&db, -1, {}};
        if (!startJob(o, slots[0], job)) return 2;
        ::waitpid(slots[0].pid, &status, 0);
        const RunRecord run = finishJob(slots[0], status);
        db.baseline = parseResult(run.output);
        // The driver adds an "open" item whether or not the open succeeded, so a missing one means
        // that no usable RESULT line was printed.
        if (db.baseline.count("open") == 0 || run.end.signalled || run.end.exitCode != 0 ||
            run.sanitizerReport) {
            std::cout << "FAIL " << db.name << " (undamaged) " << run.output << run.errors << "\n";
            return 1;
        }
        std::cout << "undamaged " << db.name << ": " << run.output;
        // Without --file, the chosen variant number is queued for every database.
        if (o.onlyVariant >= 0) {
            work.push_back({&db, o.onlyVariant, {}});
            // Built again from the same seed, name and id, so the written file has the same bytes
            // as the one the child will read.
            if (!o.writePath.empty())
                writeWholeFile(o.writePath, makeVariant(db.bytes, db.layout, o.seed, db.name,
                                                        static_cast<std::uint64_t>(o.onlyVariant))
                                                .bytes);
            continue;
        }
        for (std::uint64_t id = o.first; id < o.first + db.variants; ++id)
            work.push_back({&db, static_cast<long long>(id), {}});
    }

    std::size_t next = 0;
    unsigned running = 0;
    // Goes on after the last job is handed out until the last child has been collected; `running`
    // counts children started but not yet waited for.
    while (next < work.size() || running > 0) {
        for (Slot& s : slots) {
            if (s.pid > 0 || next >= work.size()) continue;
            // Moving the job out of the queue leaves its variant, once made, held by the slot
            // alone, and it is released when the slot takes its next job.
            if (!startJob(o, s, std::move(work[next++]))) {
                std::cerr << "cannot start " << o.driver << "\n";
                return 2;
            }
            ++running;
        }
        // Waits for whichever child ends first; the loop below finds its slot by pid, and the next
        // round refills that slot at once, so a slow child does not hold up the others.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (Slot& s : slots) {
            if (s.pid != pid) continue;
            --running;
            const RunRecord run = finishJob(s, status);
            record(o, s.job, run, tally, o.onlyVariant >= 0);
        }
    }
    removeTree(root);
    // Children end in a varying order, and sorting makes the report repeatable. The order is that
    // of text, so "#10" comes before "#9".
    std::sort(tally.failures.begin(), tally.failures.end());
    printSummary(tally);
    return tally.failed == 0 ? 0 : 1;
}
