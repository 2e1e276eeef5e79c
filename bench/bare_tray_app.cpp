// The yardstick for the popup and for the resident memory: the smallest Qt program that shows a
// tray icon whose context menu holds ten items.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("BareTray");
    QApplication::setQuitOnLastWindowClosed(false);
    QMenu menu;
    for (int i = 1; i <= 10; ++i) menu.addAction(QString("Program %1").arg(i));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip("BareTray");
    icon.setContextMenu(&menu);
    icon.show();
    return QApplication::exec();
}
