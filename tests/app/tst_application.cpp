// The application object's event dispatch: an error a handler lets out becomes the generic error
// box, and the program goes on.
#include <QtTest>

#include <stdexcept>

#include "support/ScriptedDialogs.h"
#include "app/TApplication.h"

namespace {

// An error of a layer of the program's own, which says what went wrong.
struct LayerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An object whose handling of one kind of event fails.
class Failing : public QObject {
  public:
    QString message;
    int handled = 0;

  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            throw LayerError(message.toStdString());
        }
        return QObject::event(e);
    }
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
  private slots:
    void toolkitTextsAreChinese() {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
    }

    void errorFromAHandlerIsReported_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "写流出错"
                                          << "写流出错.";
        QTest::newRow("ends in a full stop") << "不能创建文件 a.xls."
                                             << "不能创建文件 a.xls.";
        QTest::newRow("ends in a bang") << "x!"
                                        << "x!";
    }

    void errorFromAHandlerIsReported() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        testsupport::ScriptedDialogs dialogs;
        Failing target;
        target.message = message;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(target.handled, 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].error);
        QCOMPARE(dialogs.boxes[0].caption, QStringLiteral("tst_application"));
        QCOMPARE(dialogs.boxes[0].text, shown);

        // The loop goes on dispatching: a second event is handled and reported again.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(target.handled, 2);
        QCOMPARE(dialogs.boxes.size(), 2);
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
