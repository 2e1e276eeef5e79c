#include "platform/qt/forms/qt_program_icon.h"

#include <QImageReader>
#include <QPixmap>

namespace ostrevane {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 128}) {
        // Read as PNG outright. Left to find the format itself, Qt loads every image format
        // plugin installed (SVG, JPEG, GIF, ICO …) to ask each, and they stay in memory for the
        // life of the program.
        QImageReader reader(QStringLiteral(":/ostrevane/icons/ostrevane-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

}  // namespace ostrevane
