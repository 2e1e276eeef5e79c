#include "platform/qt/forms/qt_program_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <array>

namespace ostrevane {
namespace {

constexpr std::array<int, 4> kSizes = {16, 32, 48, 128};

// The smallest picture at least `wanted` pixels wide, else the largest: the one that scales down
// to it, as Qt picks among an icon's pictures.
int PictureFor(const QSize& wanted) {
    const int side = std::max(wanted.width(), wanted.height());
    for (const int size : kSizes) {
        if (size >= side) return size;
    }
    return kSizes.back();
}

// The picture `size` pixels wide, from the raw RGBA pixels the build made of the PNG file
// (qt_icon_pixels.cpp). Reading them takes none of the PNG decoder's code and none of Qt's image
// format plugins.
QPixmap Decode(int size) {
    const QResource resource(QStringLiteral(":/ostrevane/icons/ostrevane-%1.rgba").arg(size));
    const QByteArray pixels = resource.uncompressedData();
    const qsizetype row = qsizetype(size) * 4;
    if (pixels.size() != row * size) return {};
    const QImage picture(reinterpret_cast<const uchar*>(pixels.constData()), size, size, row,
                         QImage::Format_RGBA8888);
    return QPixmap::fromImage(picture);
}

// The icon's pictures are read from the program's resources whenever a size is asked for and
// kept nowhere: the tray and the windows take their copies when the icon is set (a tray paints
// it again only when its window is exposed), so the four decoded sizes (78 KiB) would otherwise
// sit on the heap for the life of the program for nothing. Reading one takes well under a
// millisecond.
class ProgramIconEngine final : public QIconEngine {
public:
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("ostrevane.program"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kSizes) sizes.append(QSize(size, size));
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int picture = PictureFor(size);
        return QSize(picture, picture)
            .scaled(size.boundedTo(QSize(picture, picture)), Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture = Decode(PictureFor(size));
        const QSize actual = actualSize(size, mode, state);
        if (!picture.isNull() && picture.size() != actual) {
            picture = picture.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // A disabled or selected icon looks the way the style draws any icon in that mode.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        const QSize shown = picture.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                          (rect.height() - shown.height()) / 2),
                                  shown),
                            picture);
    }
};

}  // namespace

QIcon ProgramIcon() { return QIcon(new ProgramIconEngine); }

}  // namespace ostrevane
