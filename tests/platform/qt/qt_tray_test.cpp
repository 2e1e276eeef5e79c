#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_message_boxes.h"
#include "platform/qt/forms/qt_program_icon.h"
#include "platform/qt/system/qt_session_end.h"
#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_no_tray_notice.h"
#include "platform/qt/tray/qt_popup_chooser.h"
#include "platform/qt/tray/qt_tray.h"

namespace ostrevane {
namespace {

// A tray form on the Qt layer as the tray form builds it: a picture box, and a popup whose
// first item is a hidden template, then a separator and three fixed items.
class QtTrayTest : public testing::Test {
protected:
    QtTrayTest() : runtime(ProgramIcon()) {}

    QtTray& MakeTray(bool waitForTray, bool popupAsWindow = false) {
        QtTray::Options options;
        options.waitForTray = waitForTray;
        options.popupAsWindow = popupAsWindow;
        options.statusNotifierHostPresent = [this] {
            ++trayQueries;
            return statusNotifierHost;
        };
        options.xembedTrayPresent = [this] {
            ++trayQueries;
            return xembedTray;
        };
        options.watchForTrays = [this](QObject&, std::function<void()> mayHaveAppeared) {
            trayMayHaveAppeared = std::move(mayHaveAppeared);
        };
        options.noTrayCame = [this] { ++noTrayNotices; };
        options.noTrayFor = std::chrono::milliseconds(150);
        tray = std::make_unique<QtTray>(runtime, ProgramIcon(), options);
        return *tray;
    }
    void BuildForm(QtTray& tray) {
        form = tray.Windows().CreateTrayForm("frmIcon");
        pichook = &form->AddPictureBox("Pichook");
        pichook->MouseMove = [this](std::int16_t, std::int16_t, float x, float) {
            messages.push_back(x / runtime.TwipsPerPixelX());
        };
        popup = &form->Menus().AddMenu("mnuPopUp", "PopUp");
        launchTemplate = &popup->AddItem({"mnuLaunch", "LaunchProgram", false});
        dash = &popup->AddItem({"mnudash", "-", true});
        popup->AddItem({"mnuEdit", "Edit Program List", true});
        about = &popup->AddItem({"mnuAbout", "About Ostrel", true});
        exit = &popup->AddItem({"mnuExit", "Exit Ostrel", true});
    }
    NOTIFYICONDATA Record() const {
        NOTIFYICONDATA record;
        record.cbSize = 88;
        record.hWnd = pichook->hWnd();
        record.uID = 1;
        record.uFlags = 7;
        record.uCallbackMessage = WM_MOUSEMOVE;
        record.hIcon = pichook->PictureHandle();
        record.szTip.fill(' ');
        const std::string tip = "Ostrevane";
        std::copy(tip.begin(), tip.end(), record.szTip.begin());
        record.szTip[tip.size()] = '\0';
        return record;
    }
    // The popup's handle, found from the form's window as the tray form finds it.
    HMENU PopupHandle(QtTray& tray) const {
        return tray.Menus().GetSubMenu(tray.Menus().GetMenu(form->hWnd()), 0);
    }
    QMenu* PopupWidget(QtTray& tray) const { return tray.Menus().MenuWidget(PopupHandle(tray)); }
    // The popup's shown items as the QMenu holds them: captions, "-" for a separator, "*"
    // before the default one.
    std::vector<std::string> Shown(QtTray& tray) const {
        const QMenu& menu = *PopupWidget(tray);
        std::vector<std::string> shown;
        for (QAction* action : menu.actions()) {
            if (!action->isVisible()) continue;
            const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
            shown.push_back((action == menu.defaultAction() ? "*" + text : text).toStdString());
        }
        return shown;
    }

    QtFormsRuntime runtime;
    bool statusNotifierHost = false;
    bool xembedTray = false;
    int trayQueries = 0;
    int noTrayNotices = 0;
    // What the desktop would call when a tray may have come.
    std::function<void()> trayMayHaveAppeared;
    std::unique_ptr<QtTray> tray;  // outlives the form, as in the program
    std::unique_ptr<TrayFormWindow> form;
    PictureBox* pichook = nullptr;
    Menu* popup = nullptr;
    MenuItem* launchTemplate = nullptr;
    MenuItem* dash = nullptr;
    MenuItem* about = nullptr;
    MenuItem* exit = nullptr;
    std::vector<float> messages;
};

TEST_F(QtTrayTest, TheDefaultItemIsChosenByShownPositionAndStaysThroughRebuilds) {
    QtTray& tray = MakeTray(false);
    BuildForm(tray);
    const HMENU menu = PopupHandle(tray);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(tray.Menus().GetSubMenu(tray.Menus().GetMenu(form->hWnd()), 1), 0u);
    EXPECT_NE(tray.Menus().SetMenuDefaultItem(menu, 3, static_cast<std::uint32_t>(-1)), 0);
    EXPECT_EQ(Shown(tray),
              (std::vector<std::string>{"-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));

    MenuItem& a = popup->InsertItem({"", "&Mail && News", true}, *dash);
    MenuItem& b = popup->InsertItem({"", "-", true}, *dash);
    EXPECT_EQ(Shown(tray), (std::vector<std::string>{"&Mail && News", "-", "-", "Edit Program List",
                                                     "About Ostrel", "*Exit Ostrel"}));
    popup->RemoveItem(a);
    popup->RemoveItem(b);
    EXPECT_EQ(Shown(tray),
              (std::vector<std::string>{"-", "Edit Program List", "About Ostrel", "*Exit Ostrel"}));
    // A rebuilt list of items, which may reuse the actions of the removed ones.
    popup->InsertItem({"", "Editor", true}, *dash);
    popup->InsertItem({"", "Shell", true}, *dash);
    EXPECT_EQ(Shown(tray), (std::vector<std::string>{"Editor", "Shell", "-", "Edit Program List",
                                                     "About Ostrel", "*Exit Ostrel"}));
    EXPECT_EQ(tray.Menus().SetMenuDefaultItem(menu, 9, 1), 0) << "no item at that position";
}

// Chooses the item with this caption from the next popup, as a click would, and closes it;
// `popup` is told which widget that was.
void ChooseFromNextPopup(const QString& caption, QPointer<QWidget>* popup = nullptr) {
    QTimer::singleShot(0, [caption, popup] {
        QWidget* shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr);
        if (popup) *popup = shown;
        for (QAction* action : shown->actions()) {
            if (action->text() == caption) action->trigger();
        }
        shown->hide();
    });
}

// The popup's window goes when it closes; its fonts stay, since making them again for every
// popup took most of the time from the click to the popup on screen.
TEST_F(QtTrayTest, ThePopupGivesItsWindowBackKeepsItsFontsAndACommandChosenMayUnloadTheForm) {
    QtTray& tray = MakeTray(false);
    BuildForm(tray);
    int chosen = 0;
    exit->Click = [&] { ++chosen; };
    QPointer<QWidget> shown;
    ChooseFromNextPopup("Exit Ostrel", &shown);
    form->PopupMenu(*popup);
    EXPECT_EQ(chosen, 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->testAttribute(Qt::WA_WState_Created)) << "the closed popup kept its window";
    QCoreApplication::processEvents();
    EXPECT_EQ(runtime.MemoryReleases(), 0) << "the closed popup dropped the fonts";

    // Shown again; this time the command unloads the tray form, menu and all, while the popup
    // is still on its way back.
    exit->Click = [&] { form.reset(); };
    ChooseFromNextPopup("Exit Ostrel");
    TrayFormWindow* window = form.get();
    window->PopupMenu(*popup);
    EXPECT_EQ(form, nullptr);
}

// The popup opens on the right button's release. The press before it readies the popup without
// showing anything: the release then finds its rows laid out and its window made, and shows it
// in that window.
TEST_F(QtTrayTest, APressReadiesThePopupAndTheReleaseShowsItInTheWindowMadeThen) {
    QtTray& tray = MakeTray(false);
    BuildForm(tray);
    auto& menu = dynamic_cast<QtMenu&>(*popup);
    menu.PrepareToPopUp(QPoint(20, 20));
    QMenu* readied = menu.PreparePopup(QPoint(20, 20));
    ASSERT_NE(readied, nullptr);
    EXPECT_TRUE(readied->testAttribute(Qt::WA_WState_Created)) << "no window was made";
    EXPECT_FALSE(readied->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const WId window = readied->winId();

    QWidget* shown = nullptr;
    WId shownWindow = 0;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown) shownWindow = shown->winId();
        if (shown) shown->hide();
    });
    form->PopupMenu(*popup);
    EXPECT_EQ(shown, readied);
    EXPECT_EQ(shownWindow, window);
}

// Where no popup may open without a click (Wayland), the popup is a window of its own; what
// is chosen there runs the item's command, after the window has gone, and that command may
// unload the tray form.
TEST_F(QtTrayTest, APopupShownAsAWindowRunsTheChosenCommandAfterItCloses) {
    QtTray& tray = MakeTray(false, true);
    BuildForm(tray);
    popup->InsertItem({"", "&Shell", true}, *dash);
    tray.Menus().SetMenuDefaultItem(PopupHandle(tray), 4, 1);
    const auto typeAndChoose = [&](const char* typed) {
        QTimer::singleShot(0, [this, &tray, typed] {
            PopupChooser* chooser = tray.Windows().OpenChooser();
            ASSERT_NE(chooser, nullptr) << "no window";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup opened too";
            EXPECT_EQ(chooser->ShownItems(),
                      QStringList({"Shell", "Edit Program List", "About Ostrel", "Exit Ostrel"}));
            // Asked for again while it is open: the same window, no second one, no wait.
            form->PopupMenu(*popup);
            EXPECT_EQ(tray.Windows().OpenChooser(), chooser);
            int shown = 0;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                shown += top->isVisible() && dynamic_cast<PopupChooser*>(top) ? 1 : 0;
            }
            EXPECT_EQ(shown, 1);
            auto* field = chooser->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
    };
    int aboutChosen = 0;
    bool chooserGoneWhenChosen = false;
    about->Click = [&] {
        ++aboutChosen;
        chooserGoneWhenChosen = tray.Windows().OpenChooser() == nullptr;
    };
    typeAndChoose("about");
    form->PopupMenu(*popup);
    EXPECT_EQ(aboutChosen, 1);
    EXPECT_TRUE(chooserGoneWhenChosen);

    exit->Click = [&] { form.reset(); };
    typeAndChoose("exit");
    TrayFormWindow* window = form.get();
    window->PopupMenu(*popup);
    EXPECT_EQ(form, nullptr);
}

// The program ended while the window waits (a signal): the wait ends, and nothing is chosen.
TEST_F(QtTrayTest, TheProgramEndingWhileThePopupWindowIsOpenChoosesNothing) {
    QtTray& tray = MakeTray(false, true);
    BuildForm(tray);
    int chosen = 0;
    exit->Click = [&] { ++chosen; };
    bool returned = false;
    QTimer::singleShot(0, [&] {
        form->PopupMenu(*popup);
        returned = true;
    });
    QTimer::singleShot(100, [&] {
        ASSERT_NE(tray.Windows().OpenChooser(), nullptr);
        // Exit is the current item once typed, but the end comes first.
        QTest::keyClicks(tray.Windows().OpenChooser()->findChild<QLineEdit*>(), "exit");
        runtime.End();
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // a loop that was not left
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(tray.Windows().OpenChooser(), nullptr);
}

// A long list would make Qt lay the popup out in columns running off the screen, the fixed
// items with them. The popup stays on the screen and scrolls; the keys and the wheel reach the
// fixed items.
TEST_F(QtTrayTest, ALongPopupStaysOnTheScreenAndItsFixedItemsCanBeReached) {
    QtTray& tray = MakeTray(false);
    BuildForm(tray);
    for (int i = 1; i <= 2000; ++i) {
        popup->InsertItem({"", "Program " + std::to_string(i), true}, *dash);
    }
    int aboutChosen = 0, exitChosen = 0;
    about->Click = [&] { ++aboutChosen; };
    exit->Click = [&] { ++exitChosen; };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto onScreen = [&](QMenu* menu) {
        const QRect shown = menu->geometry();
        EXPECT_TRUE(screen.contains(shown))
            << "popup " << shown.width() << "x" << shown.height() << " at " << shown.x() << ","
            << shown.y() << " on a " << screen.width() << "x" << screen.height() << " screen";
    };
    const auto active = [](QMenu* menu) {
        return menu->activeAction() ? menu->activeAction()->text().toStdString() : "";
    };

    // End goes to the last item, Up to the one above it, Enter chooses it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        onScreen(menu);
        QTest::keyClick(menu, Qt::Key_End);
        EXPECT_EQ(active(menu), "Exit Ostrel");
        QTest::keyClick(menu, Qt::Key_Up);
        EXPECT_EQ(active(menu), "About Ostrel");
        QTest::keyClick(menu, Qt::Key_Return);
    });
    form->PopupMenu(*popup);
    EXPECT_EQ(aboutChosen, 1);

    // The wheel scrolls the last item into the popup, where a click chooses it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        onScreen(menu);
        // The popup holds the items in view and those come into it as it scrolls.
        const auto lastInView = [menu] {
            QAction* last = menu->actions().last();
            return last->text() == "Exit Ostrel" &&
                   menu->rect().contains(menu->actionGeometry(last));
        };
        for (int turn = 0; turn < 3000 && !lastInView(); ++turn) {
            QWheelEvent wheel(QPointF(10, 10), menu->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(menu, &wheel);
        }
        ASSERT_TRUE(lastInView());
        onScreen(menu);
        QAction* last = menu->actions().last();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(last).center());
    });
    form->PopupMenu(*popup);
    EXPECT_EQ(exitChosen, 1);
}

// The program's icon is read from raw pixels the build made of its PNG files whenever a size is
// asked for, and kept nowhere; every size and mode must give the picture an icon holding the four
// PNG files decoded gives.
TEST(ProgramIcon, EverySizeAndModeLooksAsFromTheFourDecodedPictures) {
    QIcon kept;
    for (const int size : {16, 32, 48, 128}) {
        kept.addPixmap(
            QPixmap(QStringLiteral(OSTREVANE_ICON_FOLDER "/ostrevane-%1.png").arg(size), "png"));
    }
    // The pixels alone: the PNG files' gamma and chromaticities come with them as a colour space,
    // which Qt keeps beside the pixels and does not draw with.
    const auto pixels = [](const QPixmap& pixmap) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        image.setColorSpace(QColorSpace());
        return image;
    };
    const QIcon icon = ProgramIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), kept.availableSizes());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
        for (const int side : {8, 16, 22, 24, 32, 40, 48, 64, 128, 256}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << side << " pixels");
            const QSize size(side, side);
            EXPECT_EQ(icon.actualSize(size, mode), kept.actualSize(size, mode));
            const QImage picture = pixels(icon.pixmap(size, mode));
            const QImage expected = pixels(kept.pixmap(size, mode));
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.size(), expected.size());
            EXPECT_TRUE(picture == expected);
        }
    }
    // Painted into a rectangle, as a tray draws it.
    const auto painted = [](const QIcon& from, int side) {
        QImage image(side + 6, side + 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        from.paint(&painter, QRect(1, 1, side + 4, side));
        return image;
    };
    for (const int side : {16, 22, 64}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(painted(icon, side) == painted(kept, side));
    }
}

TEST_F(QtTrayTest, TheFirstIconWaitsForATrayToAppearWithoutLookingForItMeanwhile) {
    QtTray& tray = MakeTray(true);
    BuildForm(tray);
    EXPECT_NE(tray.Icons().Shell_NotifyIconA(NIM_ADD, Record()), 0);
    ASSERT_TRUE(trayMayHaveAppeared) << "nothing watches for a tray";
    const int queries = trayQueries;
    // However long no tray comes, nothing is made and nothing asks again: no wake-ups.
    QTest::qWait(300);
    EXPECT_EQ(tray.Icons().TrayIcon(pichook->hWnd(), 1), nullptr) << "created before any tray came";
    EXPECT_EQ(trayQueries, queries);

    // Told that something came that is no tray: still nothing.
    trayMayHaveAppeared();
    EXPECT_EQ(tray.Icons().TrayIcon(pichook->hWnd(), 1), nullptr);

    xembedTray = true;
    trayMayHaveAppeared();
    QSystemTrayIcon* icon = tray.Icons().TrayIcon(pichook->hWnd(), 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "Ostrevane");
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->contextMenu(), nullptr) << "an XEmbed tray's popup opens on the release";

    EXPECT_NE(tray.Icons().Shell_NotifyIconA(NIM_DELETE, Record()), 0);
    EXPECT_EQ(tray.Icons().TrayIcon(pichook->hWnd(), 1), nullptr);
    EXPECT_EQ(tray.Icons().Shell_NotifyIconA(NIM_DELETE, Record()), 0);
}

TEST_F(QtTrayTest, WhenNoTrayComesTheUserIsToldOnceAndALaterTrayStillGetsTheIcon) {
    QtTray& tray = MakeTray(true);
    BuildForm(tray);
    tray.Icons().Shell_NotifyIconA(NIM_ADD, Record());
    QTest::qWait(50);
    EXPECT_EQ(noTrayNotices, 0) << "told before the wait was over";
    EXPECT_TRUE(QTest::qWaitFor([&] { return noTrayNotices > 0; }, 2000));
    // Neither waiting on nor an icon deleted and added again tells it a second time.
    tray.Icons().Shell_NotifyIconA(NIM_DELETE, Record());
    tray.Icons().Shell_NotifyIconA(NIM_ADD, Record());
    QTest::qWait(400);
    EXPECT_EQ(noTrayNotices, 1);

    xembedTray = true;
    trayMayHaveAppeared();
    EXPECT_NE(tray.Icons().TrayIcon(pichook->hWnd(), 1), nullptr);
    EXPECT_EQ(noTrayNotices, 1);
}

TEST_F(QtTrayTest, NobodyIsToldOfATrayThatIsThereOrComesInTime) {
    struct Case {
        const char* what;
        bool hostAtStart;
        bool trayComesSoon;
        bool iconDeletedSoon;
    };
    for (const Case& c : {Case{"a host at start", true, false, false},
                          Case{"a tray soon after", false, true, false},
                          Case{"the icon deleted while it waits", false, false, true}}) {
        SCOPED_TRACE(c.what);
        form.reset();
        tray.reset();
        noTrayNotices = 0;
        statusNotifierHost = c.hostAtStart;
        xembedTray = false;
        QtTray& made = MakeTray(true);
        BuildForm(made);
        made.Icons().Shell_NotifyIconA(NIM_ADD, Record());
        QTest::qWait(50);
        if (c.trayComesSoon) {
            xembedTray = true;
            trayMayHaveAppeared();
        }
        if (c.iconDeletedSoon) made.Icons().Shell_NotifyIconA(NIM_DELETE, Record());
        QTest::qWait(400);
        EXPECT_EQ(noTrayNotices, 0);
    }
}

TEST(NoTrayNotice, SaysHowToReachTheProgramAndOnGnomeWhatShowsTheIcon) {
    struct Case {
        const char* desktops;
        bool gnome;
    };
    for (const Case& c :
         {Case{"GNOME", true}, Case{"ubuntu:GNOME", true}, Case{"gnome-classic:gnome", true},
          Case{"XFCE", false}, Case{"GNOME-Flashback-Like", false}, Case{"", false}}) {
        SCOPED_TRACE(c.desktops);
        const NoTrayNotice notice = NoTrayNoticeFor(c.desktops);
        EXPECT_NE(notice.summary.find("running"), std::string::npos);
        EXPECT_NE(notice.body.find("start Ostrevane again"), std::string::npos);
        EXPECT_NE(notice.body.find("\"ostrevane --menu\""), std::string::npos);
        EXPECT_EQ(notice.body.find("AppIndicator extension") != std::string::npos, c.gnome);
    }
}

TEST_F(QtTrayTest, AHostThatComesLateGetsTheIconWithThePopupAsItsMenu) {
    QtTray& tray = MakeTray(true);
    BuildForm(tray);
    tray.Icons().Shell_NotifyIconA(NIM_ADD, Record());
    QTest::qWait(100);
    statusNotifierHost = true;
    trayMayHaveAppeared();
    QSystemTrayIcon* icon = tray.Icons().TrayIcon(pichook->hWnd(), 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->contextMenu(), PopupWidget(tray));
}

TEST_F(QtTrayTest, AStatusNotifierHostGetsThePopupAsTheIconsMenu) {
    statusNotifierHost = true;
    QtTray& tray = MakeTray(true);
    BuildForm(tray);
    tray.Icons().Shell_NotifyIconA(NIM_ADD, Record());
    QSystemTrayIcon* icon = tray.Icons().TrayIcon(pichook->hWnd(), 1);
    ASSERT_NE(icon, nullptr) << "a host was there: no wait";
    EXPECT_EQ(icon->contextMenu(), PopupWidget(tray));
}

TEST_F(QtTrayTest, ActivationsBecomeMouseMessagesScaledToTwips) {
    statusNotifierHost = true;
    QtTray& tray = MakeTray(false);
    BuildForm(tray);
    tray.Icons().Shell_NotifyIconA(NIM_ADD, Record());
    QSystemTrayIcon* icon = tray.Icons().TrayIcon(pichook->hWnd(), 1);
    ASSERT_NE(icon, nullptr);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        std::vector<float> messages;
    } cases[] = {
        {QSystemTrayIcon::Context, {517}},
        {QSystemTrayIcon::Trigger, {513, 514}},
        {QSystemTrayIcon::DoubleClick, {515}},
        {QSystemTrayIcon::MiddleClick, {519, 520}},
    };
    for (const auto& c : cases) {
        messages.clear();
        emit icon->activated(c.reason);
        QTest::qWait(20);  // delivered from the event loop, never inside the tray's own event
        EXPECT_EQ(messages, c.messages) << c.reason;
    }
}

TEST(QtSessionEnd, ATerminationSignalAsksTheProgramToEnd) {
    QtSessionEnd sessionEnd;
    int requests = 0;
    sessionEnd.EndRequested = [&](QtSessionEnd::Cause cause) {
        EXPECT_EQ(cause, QtSessionEnd::Cause::Signal);
        ++requests;
    };
    raise(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests > 0; }, 2000));
    raise(SIGHUP);
    QTest::qWait(50);
    EXPECT_EQ(requests, 1) << "the program is asked once";
}

// The session manager's quit reaches the application as a Quit event (its "die" message). The
// program hears of it before Qt closes any window: Qt would answer an open box with its escape
// button and give up the quit when a form keeps its window.
TEST(QtSessionEnd, TheSessionManagersQuitIsHeardBeforeAnyWindowIsClosed) {
    QtSessionEnd sessionEnd;
    QMessageBox box;
    box.setText("Open when the session ends");
    box.show();
    std::vector<QtSessionEnd::Cause> causes;
    bool boxOpenWhenAsked = false;
    sessionEnd.EndRequested = [&](QtSessionEnd::Cause cause) {
        causes.push_back(cause);
        boxOpenWhenAsked = box.isVisible();
    };
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_EQ(causes, std::vector<QtSessionEnd::Cause>{QtSessionEnd::Cause::SessionQuit});
    EXPECT_TRUE(boxOpenWhenAsked);
    EXPECT_TRUE(box.isVisible()) << "Qt closed the box itself";
}

// A signal while a message box waits in its nested loop: the end leaves that loop, the box
// answers Cancel, and a box opened after the end returns at once instead of waiting.
TEST(QtSessionEnd, ABoxOpenWhenTheProgramEndsAnswersCancelAndNoLaterBoxWaits) {
    QtFormsRuntime runtime(ProgramIcon());
    QtMessageBoxes boxes("Ostrevane");
    QtSessionEnd sessionEnd;
    sessionEnd.EndRequested = [&](QtSessionEnd::Cause) { runtime.End(); };
    std::vector<int> answers;
    QTimer::singleShot(0, [&] {
        answers.push_back(boxes.MsgBox("Open when the session ends", vbOKCancelQuestion));
        answers.push_back(boxes.MsgBox("Opened after the end", vbOKOnly));
    });
    QTimer::singleShot(100, [] { raise(SIGTERM); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // a loop that was not left
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(runtime.HasEnded());
    EXPECT_EQ(answers, (std::vector<int>{vbCancel, vbCancel}));
}

}  // namespace
}  // namespace ostrevane
