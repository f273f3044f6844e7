/*
 * Starts a program as a child process and returns its exit state and both output streams.
 * runProgram, runProgramWithInput and runProgramAt hand their program path and standard input to
 * one shared helper, run. windowsFirstLine works apart from it: it reads standard error while the
 * program is still running and then kills it.
 */
#include "support/ProgramRun.h"

#include <QProcess>

namespace testsupport {

QStringList ProgramRun::errLines() const {
    QString text = errText();
    // One final line break ends the last line rather than starting another, so "a\nb\n" gives two
    // lines. Blank lines before it stay: "a\n\n" gives "a" and an empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QProcessEnvironment environmentWithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

namespace {

ProgramRun run(const QString& program, const QStringList& arguments, const QByteArray* input,
               const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    const bool started = process.waitForStarted();
    if (started && input) {
        process.write(*input);
        // Closing the channel gives the program its end of input; one that reads to the end would
        // otherwise wait until the time limit.
        process.closeWriteChannel();
    }
    // After a failed start or two minutes the result keeps its defaults: not finished, status -1,
    // no output. A crash goes on below instead, with finished false but its output kept.
    if (!started || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace

ProgramRun runProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    return run(QStringLiteral(RACEEXPORT_PROGRAM), arguments, nullptr, environment);
}

ProgramRun runProgramWithInput(const QStringList& arguments, const QByteArray& input,
                               const QProcessEnvironment& environment) {
    return run(QStringLiteral(RACEEXPORT_PROGRAM), arguments, &input, environment);
}

ProgramRun runProgramAt(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment) {
    return run(program, arguments, nullptr, environment);
}

FirstLine windowsFirstLine(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // waitForReadyRead watches the current read channel, which would otherwise be standard output.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(RACEEXPORT_PROGRAM), arguments);
    FirstLine first;
    if (!program.waitForStarted()) return first;
    // The toolkit may say things of its own first.
    const QString start = QStringLiteral("raceexport: ");
    while (first.line.isEmpty() && program.waitForReadyRead(60000)) {
        first.said += QString::fromUtf8(program.readAllStandardError());
        // Output arrives in arbitrary pieces, so the collected text is split anew each time, and a
        // line counts once its line break is there too.
        for (const QString& each : first.said.split(QLatin1Char('\n')))
            if (each.startsWith(start) && first.said.contains(each + QLatin1Char('\n')))
                first.line = each;
    }
    program.kill();
    program.waitForFinished();
    return first;
}

}  // namespace testsupport
