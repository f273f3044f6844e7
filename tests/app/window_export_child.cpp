// The window's export in a process of its own, for the cases that end it by a signal: opens the
// window (offscreen) on the database DATABASE, chooses list 1 and race 1, names OUTPUT, presses
// "导数据", and writes the boxes it would have shown to the standard error, one a line.
#include <iostream>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/OpenDatabase.h"
#include "app/TApplication.h"
#include "app/TFlatSpinEditInteger.h"
#include "app/TRadioGroup.h"
#include "app/Unit1.h"
#include "support/ScriptedDialogs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: window_export_child DATABASE OUTPUT\n";
        return 64;
    }
    setChosenDatabaseFile(std::string(argv[1]));
    int toolkitArgc = 1;
    TApplication application(toolkitArgc, argv);
    testsupport::ScriptedDialogs dialogs;
    TForm1 form;
    form.show();
    form.RadioGroup1->setItemIndex(1);
    form.r1->setValue(1);
    form.Edit1->setText(QString::fromLocal8Bit(argv[2]));
    QTimer::singleShot(0, &form, [&] {
        form.Button1->click();
        for (const QString& text : dialogs.texts()) std::cerr << text.toStdString() << '\n';
        TApplication::quit();
    });
    return TApplication::exec();
}
