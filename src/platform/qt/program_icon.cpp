/*
 * Builds the icon from one embedded PNG per size, so each size listed needs a resource of that
 * name.
 */
#include "platform/qt/program_icon.h"

namespace ostrevane {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 128}) {
        icon.addFile(QStringLiteral(":/ostrevane/icons/ostrevane-%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QString ProgramPicturePath() { return QStringLiteral(":/ostrevane/icons/ostrevane-128.png"); }

}  // namespace ostrevane
