#include "platform/qt/forms/qt_forms_runtime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <fontconfig/fontconfig.h>

#include <thread>

#include "platform/qt/forms/qt_display_events.h"
#include "platform/qt/forms/qt_form.h"
#include "platform/qt/forms/qt_wayland_decorations.h"

namespace ostrevane {

bool QtFormsRuntime::FormsDrawTitleBars() const {
    return formsDrawTitleBars_.value_or(ProgramDrawsTitleBars());
}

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
    // The first text laid out in a face reads the font configuration and loads the face, some
    // 15 ms; done here, at start-up, it is not paid inside the splash's load. The splash draws
    // in Arial only; the other forms' face is loaded when one of them first opens.
    for (const bool bold : {false, true}) {
        QFont font(QStringLiteral("Arial"));
        font.setBold(bold);
        (void)QFontMetrics(font).horizontalAdvance(QStringLiteral("Ostrevane"));
    }
}

std::unique_ptr<Form> QtFormsRuntime::CreateForm(const FormSpec& design) {
    return std::make_unique<QtForm>(*this, design);
}

// Blocks for the given time. The painting and font preparation that the pause makes room for
// are done first, inside it, so they do not lengthen the handler that pauses. The pause ends at
// its deadline, not a whole millisecond or a wake-up late: an animation of 32 pauses would
// otherwise run many milliseconds long. A window shown just before is first waited for until it
// is on screen; that wait is not counted in the pause.
void QtFormsRuntime::Sleep(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    WaitUntilShownWindowsAreExposed();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    RepaintShownWindowsOncePerFrame();
    PrepareFonts();
    // The kernel wakes a sleeper some 0.1-0.2 ms after the time asked for; the thread wakes that
    // much early and yields until the deadline.
    constexpr auto kWakeUpLatency = std::chrono::microseconds(250);
    std::this_thread::sleep_until(deadline - kWakeUpLatency);
    while (Clock::now() < deadline) std::this_thread::yield();
}

void QtFormsRuntime::PrepareFontDuringNextSleep(const QFont& font, const QString& text) {
    fontsToPrepare_.emplace_back(font, text);
}

// Qt makes a font engine for each size the first time it is used, which takes about a
// millisecond; laying the text out here makes it.
void QtFormsRuntime::PrepareFonts() {
    if (fontsToPrepare_.empty()) return;
    for (const auto& [font, text] : fontsToPrepare_) (void)QFontMetrics(font).boundingRect(text);
    fontsToPrepare_.clear();
}

namespace {

// A Wayland compositor answers a new window with its first configure, and no picture of the
// window is shown before the client has handled it; an X server maps the window and sends an
// expose. A compositor that never answers delays start-up by this much, once per window.
constexpr int kFirstExposeTimeoutMs = 500;

bool AwaitsFirstExpose(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && !handle->isExposed() &&
           !handle->property("ostrevaneExposeAwaited").toBool();
}

#if defined(__GLIBC__)
// A thread's stack keeps every page its deepest call ever touched. Fontconfig reads its
// configuration files in nested calls about 60 KiB deep, which the program would otherwise hold
// for as long as it idles in the tray. Nothing below the caller's frame is in use (the pages
// kept below it cover the calls still to come from here), and a later call as deep gets fresh
// zeroed pages, as the first one did.
void ReleaseStackBelowCaller() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known) return;
    constexpr std::uintptr_t kKept = 16 * 1024;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const auto start = reinterpret_cast<std::uintptr_t>(lowest);
    const std::uintptr_t end = ((here - kKept) & ~(page - 1));
    // Only the stack's own range is named; pages of it never used are not mapped, which madvise
    // reports and skips.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}
#endif

}  // namespace

// A window shown by a handler that then pauses would otherwise be configured only when the
// handler returns: every picture painted during the pauses would go nowhere but the last.
void QtFormsRuntime::WaitUntilShownWindowsAreExposed() {
    std::vector<QPointer<QWidget>> waiting;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (AwaitsFirstExpose(window)) waiting.emplace_back(window);
    }
    if (waiting.empty()) return;
    QElapsedTimer waited;
    waited.start();
    const auto anyUnexposed = [&] {
        for (const QPointer<QWidget>& window : waiting) {
            if (window && window->windowHandle() && !window->windowHandle()->isExposed()) {
                return true;
            }
        }
        return false;
    };
    while (anyUnexposed() && waited.elapsed() < kFirstExposeTimeoutMs) {
        ProcessDisplayEventsOnly();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const QPointer<QWidget>& window : waiting) {
        if (window && window->windowHandle()) {
            window->windowHandle()->setProperty("ostrevaneExposeAwaited", true);
        }
    }
    // The expose itself asks for the first picture; it is painted and sent now.
    ProcessDisplayEventsOnly();
}

// A handler that sleeps keeps the event loop from running, so nothing it changes would be drawn
// before it returns. For an animation to be seen, the shown windows are painted here, synchronously
// and at most once per screen frame, and the pictures are handed to the display server at once (a
// Wayland client's requests otherwise wait in its buffer until the event loop runs again).
void QtFormsRuntime::RepaintShownWindowsOncePerFrame() {
    if (sinceRepaint_.isValid() && sinceRepaint_.elapsed() < frameMilliseconds_) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
    ProcessDisplayEventsOnly();
    sinceRepaint_.start();
}

void QtFormsRuntime::ReleaseMemoryWhenNoFormIsShown() {
    if (releaseScheduled_) return;
    releaseScheduled_ = true;
    QTimer::singleShot(0, &alive_, [this] {
        releaseScheduled_ = false;
        ReleaseMemoryIfNoFormIsShown();
    });
}

// Qt keeps a font engine for every face and size it has drawn until the program ends: the
// splash's growing title alone leaves 32 of them, with their glyph caches and mapped font
// files, about 1 MB that a program idling in the tray for days would hold for nothing.
// Dropping the font cache is safe while fonts are still referenced: Qt starts a new cache and
// makes the engines again when text is next drawn, a millisecond or so per face and size.
//
// Fontconfig's configuration goes too: the rules read from its XML files and the font caches it
// maps, another 0.4 MiB. Qt keeps only file names from it; the next font to match reads the
// configuration again (a few milliseconds, paid by the first popup after a form has gone, which
// makes its font engines anew anyway). Whoever took a reference of their own to the
// configuration keeps it: only the library's current one is let go.
void QtFormsRuntime::ReleaseMemoryIfNoFormIsShown() {
    if (QApplication::activePopupWidget()) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QDialog*>(window)) return;
    }
    // The windows of the forms unloaded so far, which still hold their fonts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFont::cleanup();
#if FC_VERSION >= 21400  // earlier versions take no empty configuration here
    FcConfigSetCurrent(nullptr);
#endif
    ++memoryReleases_;
#if defined(__GLIBC__)
    malloc_trim(0);  // the freed heap goes back to the system, not only to the allocator
    ReleaseStackBelowCaller();
#endif
}

void QtFormsRuntime::End() {
    ended_ = true;
    QCoreApplication::exit(0);
    // Asked before the event loop runs (a SIGTERM handled while the splash loads), that exit
    // reaches no loop, and every handler is closed from now on: the program would stay on
    // screen for good. A timer leaves the loop as soon as it has started.
    auto* leave = new QTimer(&alive_);
    leave->setSingleShot(true);
    QObject::connect(leave, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    leave->start(0);
}

int QtFormsRuntime::ToPixels(float twips) const {
    return static_cast<int>(std::lround(twips / twipsPerPixelX_));
}

}  // namespace ostrevane
