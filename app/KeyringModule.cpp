// The keyring's module: QtKeychain's jobs, each run until the keyring answers with the event
// loop running. A process without an application object (the command line) gets one made here.
#include "app/KeyringModule.h"

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "app/Keyring.h"

namespace keyring {
namespace {

const QString service = QStringLiteral("raceexport");
const QString key = QStringLiteral("DatabasePassword");
// A locked keyring asks the user to unlock it; an answer that takes longer is taken for none.
constexpr int answerTimeoutMs = 120 * 1000;

QtMessageHandler toolkitHandler = nullptr;

// The toolkit's own messages are English and meant for developers: with QT_LOGGING_RULES set,
// a developer sees them; nobody else does.
void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") || type == QtFatalMsg) {
        if (toolkitHandler != nullptr) toolkitHandler(type, context, text);
    }
}

QCoreApplication* ownApplication = nullptr;

// The application object the jobs need: the program's, or one of the module's own.
void needApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "raceexport";
    static char* argv[] = {name, nullptr};
    toolkitHandler = qInstallMessageHandler(onToolkitMessage);
    ownApplication = new QCoreApplication(argc, argv);
}

// Runs `job` until the keyring answers; Unavailable without an answer. A job left without an
// answer deletes itself once one comes.
template <typename Job>
Outcome run(std::unique_ptr<Job>& job) {
    job->setAutoDelete(false);
    job->setKey(key);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool answered = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&answered, &loop] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!answered) loop.exec();
    if (!answered) {
        QObject::disconnect(job.get(), &QKeychain::Job::finished, &loop, nullptr);
        job.release()->setAutoDelete(true);
        return Outcome::Unavailable;
    }
    switch (job->error()) {
        case QKeychain::NoError:
            return Outcome::Done;
        case QKeychain::EntryNotFound:
            return Outcome::NotFound;
        default:
            // The keyring's own text is English and not shown.
            return Outcome::Unavailable;
    }
}

int readHere(std::string& password) {
    needApplication();
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    const Outcome outcome = run(job);
    if (outcome == Outcome::Done) password = job->textData().toStdString();
    return static_cast<int>(outcome);
}

int storeHere(const std::string& password) {
    needApplication();
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setTextData(QString::fromStdString(password));
    return static_cast<int>(run(job));
}

int removeHere() {
    needApplication();
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    return static_cast<int>(run(job));
}

void finishHere() {
    delete ownApplication;
    ownApplication = nullptr;
}

}  // namespace
}  // namespace keyring

extern "C" __attribute__((visibility("default"))) const keyring::ModuleCalls*
raceexport_keyring_calls() {
    static const keyring::ModuleCalls calls{keyring::readHere, keyring::storeHere,
                                            keyring::removeHere, keyring::finishHere};
    return &calls;
}
