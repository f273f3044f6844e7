#include "app/Keyring.h"

#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace keyring {
namespace {

const QString service = QStringLiteral("raceexport");
const QString key = QStringLiteral("DatabasePassword");
// A locked keyring asks the user to unlock it; an answer that takes longer is taken for none.
constexpr int answerTimeoutMs = 120 * 1000;

// Runs `job` until the keyring answers; Unavailable without an application object or answer.
// A job left without an answer deletes itself once one comes.
template <typename Job>
Outcome run(std::unique_ptr<Job>& job) {
    if (QCoreApplication::instance() == nullptr) return Outcome::Unavailable;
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

}  // namespace

ReadResult readPassword() {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    ReadResult result;
    result.outcome = run(job);
    if (result.outcome == Outcome::Done) result.password = job->textData().toStdString();
    return result;
}

Outcome storePassword(const std::string& password) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setTextData(QString::fromStdString(password));
    return run(job);
}

Outcome removePassword() {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    return run(job);
}

}  // namespace keyring
