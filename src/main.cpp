#include <QApplication>

#include "program.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ostrevane::Program program;
    program.Start();
    return QApplication::exec();
}
