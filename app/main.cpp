// Start-up: the application object, the window Form1, and the message loop until it closes.
#include <QPointer>

#include "app/TApplication.h"
#include "app/Unit1.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    QPointer<TForm1> Form1 = new TForm1;
    Form1->show();
    const int status = TApplication::exec();
    delete Form1.data();
    return status;
}
