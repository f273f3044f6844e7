#pragma once
// Runs the built program as a user would from a shell, and keeps what it said.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    bool finished = false;  // false when it did not start or did not end in time
    int status = -1;
    QByteArray out;
    QByteArray err;

    // Standard error as text, and its lines without the line breaks.
    QString errText() const { return QString::fromUtf8(err); }
    QStringList errLines() const;
};

// The program's environment for a run: this process's, without the variables that name a
// display or a toolkit platform.
QProcessEnvironment environmentWithoutDisplay();

// Runs raceexport with `arguments` in `environment` (this process's by default) and waits for
// it to end.
ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment =
                                                        QProcessEnvironment::systemEnvironment());

// The same for the program at `program` (a copy of raceexport elsewhere, for instance).
ProgramRun runProgramAt(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// What a window's start (offscreen) wrote to standard error up to and with the first whole line
// of the program's own ("raceexport: …"), and that line; the program is then ended (its window
// or message box would wait for a user). The line is empty when none came within a minute.
struct FirstLine {
    QString line;
    QString said;
};
FirstLine windowsFirstLine(const QStringList& arguments);

// The same with `input` on its standard input (a pipe, closed after it).
ProgramRun runProgramWithInput(
    const QStringList& arguments, const QByteArray& input,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace testsupport
