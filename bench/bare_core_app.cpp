// The yardstick for a second start: a Qt core application that exits as soon as it exists.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    return 0;
}
