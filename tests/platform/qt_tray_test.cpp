#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <vector>

#include "platform/qt/program_icon.h"
#include "platform/qt/qt_forms_runtime.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_session_end.h"
#include "platform/qt/qt_tray.h"

namespace ostrevane {
namespace {

// A tray form on the Qt layer as the tray form builds it: a picture box, and a popup whose
// first item is a hidden template, then a separator and three fixed items.
class QtTrayTest : public testing::Test {
protected:
    QtTrayTest() : runtime(ProgramIcon()) {}

    QtTray& MakeTray(int waitMilliseconds) {
        QtTray::Options options;
        options.waitMilliseconds = waitMilliseconds;
        options.pollMilliseconds = 10;
        options.statusNotifierHostPresent = [this] { return statusNotifierHost; };
        options.xembedTrayPresent = [this] { return xembedTray; };
        tray = std::make_unique<QtTray>(runtime, ProgramIcon(), options);
        return *tray;
    }
    void BuildForm(QtTray& tray) {
        form = tray.CreateTrayForm("frmIcon");
        pichook = &form->AddPictureBox("Pichook");
        pichook->MouseMove = [this](std::int16_t, std::int16_t, float x, float) {
            messages.push_back(x / runtime.TwipsPerPixelX());
        };
        popup = &form->Menus().AddMenu("mnuPopUp", "PopUp");
        launchTemplate = &popup->AddItem({"mnuLaunch", "LaunchProgram", false});
        dash = &popup->AddItem({"mnudash", "-", true});
        popup->AddItem({"mnuEdit", "Edit Program List", true});
        popup->AddItem({"mnuAbout", "About Ostrel", true});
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
    QMenu* PopupWidget(QtTray& tray) const {
        return tray.MenuWidget(tray.GetSubMenu(tray.GetMenu(form->hWnd()), 0));
    }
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
    std::unique_ptr<QtTray> tray;  // outlives the form, as in the program
    std::unique_ptr<TrayFormWindow> form;
    PictureBox* pichook = nullptr;
    Menu* popup = nullptr;
    MenuItem* launchTemplate = nullptr;
    MenuItem* dash = nullptr;
    MenuItem* exit = nullptr;
    std::vector<float> messages;
};

TEST_F(QtTrayTest, TheDefaultItemIsChosenByShownPositionAndStaysThroughRebuilds) {
    QtTray& tray = MakeTray(0);
    BuildForm(tray);
    const HMENU menu = tray.GetSubMenu(tray.GetMenu(form->hWnd()), 0);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(tray.GetSubMenu(tray.GetMenu(form->hWnd()), 1), 0u);
    EXPECT_NE(tray.SetMenuDefaultItem(menu, 3, static_cast<std::uint32_t>(-1)), 0);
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
    EXPECT_EQ(tray.SetMenuDefaultItem(menu, 9, 1), 0) << "no item at that position";
}

// Chooses the item with this caption from the next popup, as a click would, and closes it.
void ChooseFromNextPopup(const QString& caption) {
    QTimer::singleShot(0, [caption] {
        QWidget* shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr);
        for (QAction* action : shown->actions()) {
            if (action->text() == caption) action->trigger();
        }
        shown->hide();
    });
}

TEST_F(QtTrayTest, ThePopupGivesItsWindowBackAndACommandChosenFromItMayUnloadTheForm) {
    QtTray& tray = MakeTray(0);
    BuildForm(tray);
    int chosen = 0;
    exit->Click = [&] { ++chosen; };
    ChooseFromNextPopup("Exit Ostrel");
    form->PopupMenu(*popup);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(PopupWidget(tray)->testAttribute(Qt::WA_WState_Created))
        << "the closed popup kept its window";

    // Shown again; this time the command unloads the tray form, menu and all, while the popup
    // is still on its way back.
    exit->Click = [&] { form.reset(); };
    ChooseFromNextPopup("Exit Ostrel");
    TrayFormWindow* window = form.get();
    window->PopupMenu(*popup);
    EXPECT_EQ(form, nullptr);
}

TEST_F(QtTrayTest, TheFirstIconWaitsForATrayToAppear) {
    QtTray& tray = MakeTray(60000);
    BuildForm(tray);
    EXPECT_NE(tray.Shell_NotifyIconA(NIM_ADD, Record()), 0);
    QTest::qWait(50);
    EXPECT_EQ(tray.TrayIcon(pichook->hWnd(), 1), nullptr) << "created before any tray came";

    xembedTray = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.TrayIcon(pichook->hWnd(), 1) != nullptr; }));
    QSystemTrayIcon* icon = tray.TrayIcon(pichook->hWnd(), 1);
    EXPECT_EQ(icon->toolTip(), "Ostrevane");
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->contextMenu(), nullptr) << "an XEmbed tray's popup opens on the release";

    EXPECT_NE(tray.Shell_NotifyIconA(NIM_DELETE, Record()), 0);
    EXPECT_EQ(tray.TrayIcon(pichook->hWnd(), 1), nullptr);
    EXPECT_EQ(tray.Shell_NotifyIconA(NIM_DELETE, Record()), 0);
}

TEST_F(QtTrayTest, WithoutATrayTheIconIsCreatedWhenTheWaitRunsOut) {
    QtTray& tray = MakeTray(100);
    BuildForm(tray);
    tray.Shell_NotifyIconA(NIM_ADD, Record());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.TrayIcon(pichook->hWnd(), 1) != nullptr; }));
}

TEST_F(QtTrayTest, AStatusNotifierHostGetsThePopupAsTheIconsMenu) {
    statusNotifierHost = true;
    QtTray& tray = MakeTray(60000);
    BuildForm(tray);
    tray.Shell_NotifyIconA(NIM_ADD, Record());
    QSystemTrayIcon* icon = tray.TrayIcon(pichook->hWnd(), 1);
    ASSERT_NE(icon, nullptr) << "a host was there: no wait";
    EXPECT_EQ(icon->contextMenu(), PopupWidget(tray));
}

TEST_F(QtTrayTest, ActivationsBecomeMouseMessagesScaledToTwips) {
    statusNotifierHost = true;
    QtTray& tray = MakeTray(0);
    BuildForm(tray);
    tray.Shell_NotifyIconA(NIM_ADD, Record());
    QSystemTrayIcon* icon = tray.TrayIcon(pichook->hWnd(), 1);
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
