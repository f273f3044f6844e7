#include "support/ProgramRun.h"

#include <QProcess>

namespace testsupport {

QStringList ProgramRun::errLines() const {
    QString text = errText();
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

ProgramRun run(const QStringList& arguments, const QByteArray* input,
               const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RACEEXPORT_PROGRAM), arguments);
    ProgramRun run;
    const bool started = process.waitForStarted();
    if (started && input) {
        process.write(*input);
        process.closeWriteChannel();
    }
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
    return run(arguments, nullptr, environment);
}

ProgramRun runProgramWithInput(const QStringList& arguments, const QByteArray& input,
                               const QProcessEnvironment& environment) {
    return run(arguments, &input, environment);
}

}  // namespace testsupport
