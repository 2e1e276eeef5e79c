#include "platform/qt/qt_forms_runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cmath>

#include "platform/qt/qt_form.h"

namespace ostrevane {

QtFormsRuntime::QtFormsRuntime(QIcon programIcon) : programIcon_(std::move(programIcon)) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal dpi = screen->logicalDotsPerInchX();
        if (dpi > 0) twipsPerPixelX_ = static_cast<float>(1440.0 / dpi);
        const qreal hertz = screen->refreshRate();
        if (hertz >= 20 && hertz <= 500) frameMilliseconds_ = static_cast<int>(1000.0 / hertz);
    }
    // The forms ask for these faces by name; where the system lacks them, the metric-compatible
    // sans faces stand in.
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    QFont::insertSubstitutions("MS Sans Serif", {"DejaVu Sans", "Liberation Sans"});
}

std::unique_ptr<Form> QtFormsRuntime::CreateForm(const FormSpec& design) {
    return std::make_unique<QtForm>(*this, design);
}

void QtFormsRuntime::Sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
    RepaintShownWindowsOncePerFrame();
}

// A handler that sleeps lets no event run, so nothing it changes would be drawn before it
// returns. For an animation to be seen, the shown windows are painted here, synchronously and
// at most once per screen frame; the user's clicks and keys stay queued until the handler ends.
void QtFormsRuntime::RepaintShownWindowsOncePerFrame() {
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < frameMilliseconds_) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
    sinceRepaint_.start();
}

void QtFormsRuntime::End() {
    ended_ = true;
    QCoreApplication::exit(0);
}

int QtFormsRuntime::ToPixels(float twips) const {
    return static_cast<int>(std::lround(twips / twipsPerPixelX_));
}

}  // namespace ostrevane
