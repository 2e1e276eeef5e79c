// The splash and the About box on the Qt layer, offscreen: what only real windows show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/memory/memory_file_lookup.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "runtime/app.h"
#include "screens/frm_about.h"
#include "screens/frm_splash.h"

namespace ostrevane {
namespace {

QIcon TestIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    return QIcon(picture);
}

QWidget* TopLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) return window;
    }
    return nullptr;
}

// The Qt run time with a look into each Sleep of the animation.
class WatchedRuntime : public FormsRuntime {
public:
    explicit WatchedRuntime(QtFormsRuntime& inner) : inner_(inner) {}
    std::unique_ptr<Form> CreateForm(const FormSpec& design) override {
        return inner_.CreateForm(design);
    }
    float TwipsPerPixelX() const override { return inner_.TwipsPerPixelX(); }
    void Sleep(int milliseconds) override {
        inner_.Sleep(milliseconds);
        if (AfterSleep) AfterSleep(++sleeps_);
    }
    void SetTaskVisible(bool visible) override { inner_.SetTaskVisible(visible); }
    void End() override { inner_.End(); }
    bool HasEnded() const override { return inner_.HasEnded(); }
    std::function<void(int sleeps)> AfterSleep;

private:
    QtFormsRuntime& inner_;
    int sleeps_ = 0;
};

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class SplashQtTest : public testing::Test {
protected:
    SplashQtTest() : qtRuntime(TestIcon()), runtime(qtRuntime) {}
    ~SplashQtTest() override {
        splash.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget* Child(const char* name) { return TopLevel("frmSplash")->findChild<QWidget*>(name); }

    QtFormsRuntime qtRuntime;
    WatchedRuntime runtime;
    int trayLoads = 0;
    frmSplash splash{runtime, BuiltInAppInfo(), [this] { ++trayLoads; }};
};

TEST_F(SplashQtTest, ShowsABorderlessWindowAtItsPlaceWithTheTimerCountingAfterwards) {
    splash.Load();
    QWidget* window = TopLevel("frmSplash");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    const float tpp = qtRuntime.TwipsPerPixelX();
    EXPECT_EQ(window->geometry(), QRect(qRound(1065 / tpp), qRound(1740 / tpp), qRound(7305 / tpp),
                                        qRound(3720 / tpp)));
    auto* timer = window->findChild<QTimer*>("tmrLoadControl");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_EQ(static_cast<QLabel*>(Child("lblPlatform"))->text(), "For Windows 95/98");
}

TEST_F(SplashQtTest, LabelsPictureAndKeysWithoutACharacterDoNotHandOver) {
    splash.Load();
    QWidget* window = TopLevel("frmSplash");
    ASSERT_NE(window, nullptr);
    for (const char* control :
         {"lblProductName", "lblPlatform", "lblVersion", "lblCopyright", "lblAuthor", "Image1"}) {
        QTest::mouseClick(Child(control), Qt::LeftButton);
        EXPECT_EQ(trayLoads, 0) << control;
    }
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Left, Qt::Key_Down, Qt::Key_F1, Qt::Key_F10}) {
        QTest::keyClick(window, key);
        EXPECT_EQ(trayLoads, 0) << key;
    }
    EXPECT_TRUE(splash.IsLoaded());

    QTest::keyClick(window, Qt::Key_Q);
    EXPECT_EQ(trayLoads, 1);
    EXPECT_FALSE(splash.IsLoaded());
}

// Nothing runs between the animation's steps: a click and a key press made during it wait in
// the queue, and once the load has returned the first of them hands over and the other finds
// the splash gone.
TEST_F(SplashQtTest, EventsMadeDuringTheAnimationWaitAndHandOverOnce) {
    runtime.AfterSleep = [](int sleeps) {
        if (sleeps != 5) return;
        QWidget* window = TopLevel("frmSplash");
        ASSERT_NE(window, nullptr);
        const QPointF at(window->width() - 5, window->height() - 5);  // bare surface
        QCoreApplication::postEvent(
            window, new QMouseEvent(QEvent::MouseButtonPress, at, window->mapToGlobal(at),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            window, new QMouseEvent(QEvent::MouseButtonRelease, at, window->mapToGlobal(at),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            window, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    };

    splash.Load();
    EXPECT_EQ(trayLoads, 0);
    EXPECT_TRUE(splash.IsLoaded());

    QCoreApplication::processEvents();
    EXPECT_EQ(trayLoads, 1);
    EXPECT_FALSE(splash.IsLoaded());
}

// The title's growth is painted while the load runs, at most once per screen frame.
TEST_F(SplashQtTest, TheAnimationIsRepaintedAtMostOncePerFrame) {
    PaintCounter counter;
    QElapsedTimer clock;
    runtime.AfterSleep = [&](int sleeps) {
        if (sleeps == 1) {
            Child("lblProductName")->installEventFilter(&counter);
            clock.start();
        }
    };

    splash.Load();
    const qint64 elapsed = clock.elapsed();

    EXPECT_GE(counter.paints, 2);
    EXPECT_LE(counter.paints, elapsed / 15 + 1);
}

// After the animation the labels stand where the slide leaves them: an auto-size label keeps
// the edge its text is aligned to, so the right-aligned ones end with their right edges at the
// design's right edge less 3120 twips; the centred title keeps its centre.
TEST_F(SplashQtTest, TheLabelsEndInPlaceAfterTheAnimation) {
    splash.Load();
    const float tpp = qtRuntime.TwipsPerPixelX();
    const auto px = [tpp](double twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const struct {
        const char* name;
        double right, top;
    } rightAligned[] = {
        {"lblPlatform", 7230 + 2880 - 3120, 2040},
        {"lblVersion", 9210 + 885 - 3120, 2400},
        {"lblCopyright", 7695 + 2415 - 3120, 2760},
        {"lblAuthor", 7695 + 2415 - 3120, 3000},
    };
    for (const auto& label : rightAligned) {
        SCOPED_TRACE(label.name);
        const QRect box = Child(label.name)->geometry();
        EXPECT_NEAR(box.x() + box.width(), px(label.right), 1);
        EXPECT_EQ(box.y(), px(label.top));
        EXPECT_TRUE(static_cast<QLabel*>(Child(label.name))->alignment() & Qt::AlignRight);
    }
    auto* title = static_cast<QLabel*>(Child("lblProductName"));
    EXPECT_NEAR(title->geometry().center().x(), px(1320 + 5385 / 2.0), 1);
    EXPECT_EQ(title->y(), px(120 + 32 * 37));
    EXPECT_EQ(title->font().pointSizeF(), 32.0);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(static_cast<QLabel*>(Child("lblCopyright"))->size(), QSize(px(2415), px(255)));
}

// A click hands over at once, and the timer's 3000 ms then pass without a second hand-over.
TEST_F(SplashQtTest, AClickLeavesNoLaterTimerHandOver) {
    splash.Load();
    QWidget* window = TopLevel("frmSplash");
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      QPoint(window->width() - 5, window->height() - 5));
    EXPECT_EQ(trayLoads, 1);
    QTest::qWait(3200);
    EXPECT_EQ(trayLoads, 1);
}

class AboutQtTest : public testing::Test {
protected:
    AboutQtTest() : runtime(TestIcon()) {}
    ~AboutQtTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opens the box modally, does `act` to it once it is up and returns whether the modal call
    // returned with the box unloaded.
    void OpenAndDo(const std::function<void(QWidget* box)>& act) {
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "About Ostrevane");
            act(box);
        });
        about.ShowModal();
    }

    QtFormsRuntime runtime;
    MemoryMessageBoxes boxes;
    MemoryRegistry registry;
    MemoryFileLookup files;
    MemoryShell shell;
    frmAbout about{AboutServices{runtime, boxes, registry, files, shell}, BuiltInAppInfo()};
};

TEST_F(AboutQtTest, EnterEscAndTheCloseBoxCloseTheBox) {
    const struct {
        const char* how;
        std::function<void(QWidget*)> act;
    } cases[] = {
        {"Enter", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Esc", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close box", [](QWidget* box) { box->close(); }},
        {"OK",
         [](QWidget* box) {
             QTest::mouseClick(box->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenAndDo(c.act);
        EXPECT_FALSE(about.IsLoaded());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Enter presses the focused button: with the focus moved to "System Info..." it starts the
// tool (here: says it is unavailable) and the box stays open.
TEST_F(AboutQtTest, EnterOnTheFocusedSystemInfoButtonPressesIt) {
    bool openAfterEnter = false;
    OpenAndDo([&](QWidget* box) {
        auto* sysInfo = box->findChild<QPushButton*>("cmdSysInfo");
        sysInfo->setFocus();
        QTest::keyClick(sysInfo, Qt::Key_Return);
        openAfterEnter = box->isVisible() && about.IsLoaded();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterEnter);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "System Information Is Unavailable At This Time");
    EXPECT_FALSE(about.IsLoaded());
}

TEST_F(AboutQtTest, SystemInfoLeavesTheBoxOpen) {
    bool openAfterSysInfo = false;
    OpenAndDo([&](QWidget* box) {
        QTest::mouseClick(box->findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
        openAfterSysInfo = box->isVisible() && about.IsLoaded();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterSysInfo);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].prompt, "System Information Is Unavailable At This Time");
    EXPECT_FALSE(about.IsLoaded());
}

}  // namespace
}  // namespace ostrevane
