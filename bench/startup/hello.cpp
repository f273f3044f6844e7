// The start-up anchor: the smallest Qt Widgets program that maps a window, built with the same
// flags as the program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("你好"));
    label.show();
    return QApplication::exec();
}
