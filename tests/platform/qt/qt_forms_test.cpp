#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/forms/qt_form.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_wayland_activation.h"
#include "platform/qt/forms/qt_wayland_decorations.h"
#include "platform/qt/tray/qt_menu.h"

namespace ostrevane {
namespace {

class QtFormsTest : public testing::Test {
protected:
    QtFormsTest() : runtime(QIcon()) {}

    std::unique_ptr<Form> MakeForm(bool keyPreview = false) {
        FormSpec design;
        design.name = "frmTest";
        design.caption = "Test";
        design.clientWidth = 3000;
        design.clientHeight = 1500;
        design.keyPreview = keyPreview;
        return runtime.CreateForm(design);
    }

    static QWidget* Window(Form& form) { return static_cast<QtForm&>(form).Window(); }
    static QWidget* Child(Form& form, const char* name) {
        return Window(form)->findChild<QWidget*>(name);
    }

    QtFormsRuntime runtime;
};

TEST_F(QtFormsTest, TwipsBecomePixelsThroughTheScreensDotsPerInch) {
    auto form = MakeForm();
    form->AddButton({.name = "cmdOK", .rect = {300, 150, 1200, 450}, .caption = "OK"});
    const float tpp = runtime.TwipsPerPixelX();
    ASSERT_GT(tpp, 0.0f);
    EXPECT_EQ(Window(*form)->size(), QSize(qRound(3000 / tpp), qRound(1500 / tpp)));
    EXPECT_EQ(Child(*form, "cmdOK")->geometry(),
              QRect(qRound(300 / tpp), qRound(150 / tpp), qRound(1200 / tpp), qRound(450 / tpp)));
}

TEST_F(QtFormsTest, KeyPressIsRaisedOnlyForKeysThatProduceACharacter) {
    auto form = MakeForm(/*keyPreview=*/true);
    std::vector<int> keys;
    form->KeyPress = [&](int keyAscii) { keys.push_back(keyAscii); };
    form->Show();
    QWidget* window = Window(*form);
    QTest::keyClick(window, Qt::Key_Shift);
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_F5);
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(keys, (std::vector<int>{'a', '\r'}));
}

// Where the display server leaves title bars to the program (Wayland without server-side
// decorations), Qt's own would offer minimize and maximize buttons: a form draws its own, with
// its caption and a close box only, above controls that stand where the design puts them.
TEST_F(QtFormsTest, AFormThatDrawsItsTitleBarOffersOnlyTheCloseBox) {
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn by the form" : "drawn by the window system");
        runtime.SetFormsDrawTitleBars(drawn);
        auto form = MakeForm();
        form->AddButton({.name = "cmdOK", .rect = {300, 150, 1200, 450}, .caption = "OK"});
        int requests = 0;
        form->CloseRequested = [&] { ++requests; };
        form->Show();
        QWidget* window = Window(*form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), !drawn);
        EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), drawn);

        auto* bar = window->findChild<QWidget*>("titleBar");
        ASSERT_EQ(bar != nullptr, drawn);
        const int top = drawn ? bar->height() : 0;
        const float tpp = runtime.TwipsPerPixelX();
        EXPECT_EQ(window->size(), QSize(qRound(3000 / tpp), qRound(1500 / tpp) + top));
        EXPECT_EQ(Child(*form, "cmdOK")->mapTo(window, QPoint(0, 0)),
                  QPoint(qRound(300 / tpp), qRound(150 / tpp) + top));
        if (!drawn) continue;

        const auto buttons = bar->findChildren<QAbstractButton*>();
        ASSERT_EQ(buttons.size(), 1) << "a title bar with more than the close box";
        form->SetCaption("Renamed");
        EXPECT_EQ(bar->findChild<QLabel*>("titleBarCaption")->text(), "Renamed");
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
        EXPECT_EQ(requests, 1) << "the close box did not ask the form";
        EXPECT_TRUE(form->Visible());
        // A click on the bar is no click on the form's surface.
        int clicks = 0;
        form->Click = [&] { ++clicks; };
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(10, bar->height() / 2));
        EXPECT_EQ(clicks, 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, top + 5));
        EXPECT_EQ(clicks, 1);
    }
}

// Off Wayland the program asks no compositor anything, and libwayland-client (with the libffi it
// brings) is not even mapped: it is opened only once the platform is Wayland.
TEST_F(QtFormsTest, OffWaylandNeitherTheTitleBarsNorAnActivationLoadTheWaylandLibrary) {
    EXPECT_FALSE(ProgramDrawsTitleBars());
    HandOverActivation("a-token");
    auto form = MakeForm();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(*form)));
    QTest::qWait(20);  // an activation would be sent once the expose has been handled

    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("libwayland-client"), std::string::npos) << line;
    }
}

// A pause wakes early and waits out the rest; it must never end before its time, also when
// painting has taken part of it.
TEST_F(QtFormsTest, APauseNeverEndsEarly) {
    auto form = MakeForm();
    form->Show();
    for (int pause = 0; pause < 20; ++pause) {
        const auto start = std::chrono::steady_clock::now();
        runtime.Sleep(pause % 2 == 0 ? 1 : 11);
        EXPECT_GE(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(pause % 2 == 0 ? 1 : 11))
            << "pause " << pause;
    }
}

// A window shown just before a pause is on screen when the pause begins, so that everything
// painted during the pauses is shown; no timer and no input is handled inside a pause.
TEST_F(QtFormsTest, APauseShowsANewWindowFirstAndRunsNoOtherHandler) {
    auto form = MakeForm();
    int clicks = 0;
    form->Click = [&] { ++clicks; };
    bool timerRan = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { timerRan = true; });
    timer.start(0);
    form->Show();
    QWidget* window = Window(*form);
    ASSERT_FALSE(window->windowHandle()->isExposed());
    const QPointF at(5, 5);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            window,
            new QMouseEvent(type, at, window->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }

    runtime.Sleep(1);
    EXPECT_TRUE(window->windowHandle()->isExposed());
    runtime.Sleep(1);
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(clicks, 0);

    // Once the handler has returned, both run, the click made during the pauses intact.
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(clicks, 1);
}

// A display that never answers a new window (a compositor that hangs) holds up the first pause
// only, and only for a bounded time: the animation and start-up go on without the picture.
TEST_F(QtFormsTest, AWindowNeverExposedHoldsUpOnlyTheFirstPauseAndNotForLong) {
    using Clock = std::chrono::steady_clock;
    auto form = MakeForm();
    QWidget* window = Window(*form);
    // Shown as far as the program knows, but never put on screen: no expose will come.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    form->Show();
    ASSERT_TRUE(window->isVisible());
    ASSERT_NE(window->windowHandle(), nullptr);
    ASSERT_FALSE(window->windowHandle()->isExposed());

    const auto first = Clock::now();
    runtime.Sleep(1);
    const auto firstTook = Clock::now() - first;
    EXPECT_GE(firstTook, std::chrono::milliseconds(400)) << "the pause did not wait for the window";
    EXPECT_LT(firstTook, std::chrono::seconds(3)) << "the wait for the window is not bounded";

    // The rest of an animation's pauses do not wait for it again: waiting as the first did, the
    // 31 would take at least 12 s; the bound leaves room for a loaded machine.
    const auto rest = Clock::now();
    for (int pause = 0; pause < 31; ++pause) runtime.Sleep(1);
    EXPECT_LT(Clock::now() - rest, std::chrono::seconds(3)) << "every pause waited for the window";
}

// The program may be told to end before its event loop has started: the loop must still end.
TEST_F(QtFormsTest, EndBeforeTheEventLoopRunsEndsItOnceItStarts) {
    runtime.End();
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stuck.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A socket notifier (the one for SIGTERM, say) is not handled inside a pause.
TEST_F(QtFormsTest, APauseHandlesNoSocketNotifier) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    bool activated = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { activated = true; });
    auto form = MakeForm();
    form->Show();
    for (int pause = 0; pause < 5; ++pause) runtime.Sleep(2);
    EXPECT_FALSE(activated);
    notifier.setEnabled(false);
    close(fds[0]);
    close(fds[1]);
}

// The font caches fontconfig has mapped into the process.
int MappedFontconfigCaches() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/fontconfig/") != std::string::npos &&
            line.find(".cache-") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// The resident KiB of the main thread's stack.
long StackResidentKiB() {
    std::ifstream smaps("/proc/self/smaps");
    bool inStack = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find(" [stack]") != std::string::npos) inStack = true;
        if (inStack && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

// Writes `bytes` of this thread's stack below the caller, as a deep call would.
[[gnu::noinline]] void TouchStack(std::size_t bytes) {
    constexpr std::size_t kFrame = 16 * 1024;
    volatile char frame[kFrame];
    for (std::size_t i = 0; i < kFrame; i += 512) frame[i] = 1;
    if (bytes > kFrame) TouchStack(bytes - kFrame);
    frame[0] = frame[kFrame - 1];
}

// The stack pages a deep call touched while a form was shown (fontconfig reads its configuration
// that deep) are handed back once no form is shown, and the stack serves as deep a call again.
TEST_F(QtFormsTest, TheStackADeepCallTouchedIsHandedBackWhenNoFormIsShown) {
    auto shown = MakeForm();
    shown->Show();
    TouchStack(512 * 1024);
    const long touched = StackResidentKiB();
    ASSERT_GE(touched, 512);
    QCoreApplication::processEvents();
    EXPECT_GE(StackResidentKiB(), 512) << "handed back while a form was shown";

    shown.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(runtime.MemoryReleases(), 1);
    EXPECT_LT(StackResidentKiB(), touched - 400);
    TouchStack(512 * 1024);
    EXPECT_GE(StackResidentKiB(), 512);
}

// Unloading the last shown form gives Qt's font engines and fontconfig's configuration back;
// text still drawn afterwards, by a widget that kept its font throughout and by a new form, must
// come out exactly as before.
TEST_F(QtFormsTest, FontsAreReleasedOnlyWhenNoFormIsShownAndTextDrawsAsBefore) {
    QLabel survivor(QStringLiteral("Ostrevane 1.1.0"));
    survivor.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
    survivor.adjustSize();
    const QImage before = survivor.grab().toImage();
    const auto labelWidth = [this] {
        auto form = MakeForm();
        LabelSpec label;
        label.name = "lblTitle";
        label.caption = "Ostrevane 1.1.0";
        label.rect = {0, 0, 100, 100};
        label.font = FontSpec{"Arial", 20.0f, true};
        label.autoSize = true;
        form->AddLabel(label);
        form->Show();
        return Child(*form, "lblTitle")->width();
    };

    auto shown = MakeForm();
    shown->Show();
    const int widthBefore = labelWidth();  // unloaded while another form is shown
    QCoreApplication::processEvents();
    EXPECT_EQ(runtime.MemoryReleases(), 0) << "released while a form was shown";
    ASSERT_GT(MappedFontconfigCaches(), 0);

    shown.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(runtime.MemoryReleases(), 1);
    EXPECT_EQ(MappedFontconfigCaches(), 0) << "fontconfig's configuration was kept";
    EXPECT_EQ(survivor.grab().toImage(), before);
    EXPECT_EQ(labelWidth(), widthBefore);
    EXPECT_GT(MappedFontconfigCaches(), 0) << "fonts were matched without fontconfig";
}

// A field shows bytes that are not UTF-8 as replacement characters and holds at most 32,767
// characters; until the user changes its text, it hands back exactly the bytes it was given, so
// an entry edited in one field keeps the other as it was stored.
TEST_F(QtFormsTest, ATextBoxHandsBackTheBytesItWasGivenUntilItsTextChanges) {
    auto form = MakeForm();
    TextBox& box = form->AddTextBox({.name = "txtName", .rect = {0, 0, 2000, 300}, .tabIndex = 0});
    int changes = 0;
    box.Change = [&] { ++changes; };
    form->Show();
    auto* edit = static_cast<QLineEdit*>(Child(*form, "txtName"));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Latin-1", "Caf\xe9 cr\xe8me"},
        {"a lone continuation byte", std::string("a\x80") + "b"},
        {"an overlong slash", "/bin\xc0\xaftrue"},
        {"cut inside a character", "Caf\xc3"},
        {"UTF-8", "Caf\xc3\xa9"},
        {"longer than the field holds", std::string(40000, 'n') + "\xe9"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        box.SetText("");
        changes = 0;
        box.SetText(bytes);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(box.Text(), bytes);
        box.SetText(bytes);
        EXPECT_EQ(changes, 1) << "the same bytes again raised a change";

        // The first character deleted and typed again: the text is as it was given, and so are
        // the bytes. Every case starts with a character that can be typed.
        edit->home(false);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(box.Text(), edit->text().toStdString()) << "a changed text comes back as UTF-8";
        QTest::keyClicks(edit, QString(QChar(bytes[0])));
        EXPECT_EQ(box.Text(), bytes);
    }

    // Other bytes that the field shows alike are still another text.
    box.SetText("Caf\xe9");
    changes = 0;
    box.SetText("Caf\xe8");
    EXPECT_EQ(box.Text(), "Caf\xe8");
    EXPECT_EQ(changes, 1);
}

// A field holds 32,767 UTF-16 units. However a text longer than that comes in, given by the
// program or pasted by the user at the end or in the middle, the cut never falls inside a
// character: the field holds whole characters only, and reads back as the UTF-8 of those.
TEST_F(QtFormsTest, AFieldsLimitNeverSplitsACharacter) {
    auto form = MakeForm();
    TextBox& box = form->AddTextBox({.name = "txtName", .rect = {0, 0, 2000, 300}, .tabIndex = 0});
    form->Show();
    auto* edit = static_cast<QLineEdit*>(Child(*form, "txtName"));
    ASSERT_EQ(edit->maxLength(), 32767);
    const auto emoji = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "\xf0\x9f\x98\x80";
        return text;
    };
    struct Case {
        const char* what;
        std::function<void()> enter;
        std::string held;
    };
    const std::vector<Case> cases = {
        {"given by the program", [&] { box.SetText(std::string(32766, 'a') + emoji(20000)); },
         std::string(32766, 'a')},
        {"pasted", [&] { edit->insert(QString::fromStdString("Name" + emoji(20000))); },
         "Name" + emoji(16381)},
        {"pasted between two letters",
         [&] {
             edit->insert("ab");
             edit->setCursorPosition(1);
             edit->insert(QString::fromStdString("Name" + emoji(20000)));
         },
         "aName" + emoji(16380) + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.SetText("");
        c.enter();
        const std::string held = edit->text().toStdString();
        EXPECT_TRUE(held == c.held) << held.size() << " bytes, ending in "
                                    << testing::PrintToString(held.substr(held.size() - 9));
    }
    // What the user typed into a full field reads back whole too.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(box.Text() == "aName" + emoji(16380)) << box.Text().size() << " bytes";
}

// A hand-edited list may hold names of many megabytes, which Qt took over a minute to lay out.
// The editor's box shows a long name's first 255 characters and an ellipsis, converting no more
// of it than that; a launch item is cut further, to half the screen's width, so the popup stays
// on the screen. The menu item keeps its caption whole.
TEST_F(QtFormsTest, ALongNameIsShownShortenedWithAnEllipsisAndKeptWhole) {
    auto form = MakeForm();
    ListBox& box = form->AddListBox({.name = "lstPrograms", .rect = {0, 0, 2400, 1200}});
    auto* rows = static_cast<QListWidget*>(Child(*form, "lstPrograms"));
    QtMenu menu(runtime);
    const QString e = QString::fromUtf8("\xc3\xa9");
    const QString ellipsis = QString::fromUtf8("\xe2\x80\xa6");
    struct Case {
        const char* what;
        std::string name;
        QString row;  // in the editor's box
    };
    const std::vector<Case> cases = {
        {"short", "&Mail && News", "&Mail && News"},
        {"256 characters", std::string(256, 'a'), QString(256, 'a')},
        {"257 characters", std::string(257, 'a'), QString(255, 'a') + ellipsis},
        {"300 two-byte characters",
         [] {
             std::string name;
             for (int i = 0; i < 300; ++i) name += "\xc3\xa9";
             return name;
         }(),
         e.repeated(255) + ellipsis},
        {"Latin-1", std::string(300, '\xe9'), QString(255, QChar(0xFFFD)) + ellipsis},
        {"a megabyte", "Huge " + std::string(1000000, 'x'), "Huge " + QString(250, 'x') + ellipsis},
    };
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.Clear();
        box.AddItem(c.name);
        ASSERT_EQ(rows->count(), 1);
        EXPECT_EQ(rows->item(0)->text(), c.row);

        MenuItem& item = menu.AddItem({"", c.name, true});
        QMenu* widget = menu.Widget();
        ASSERT_EQ(widget->actions().size(), 1);
        const QString text = widget->actions()[0]->text();
        if (c.name.size() < 20) {
            EXPECT_EQ(text, c.row);
        } else {
            EXPECT_TRUE(text.endsWith(ellipsis) && c.row.startsWith(text.chopped(1)))
                << text.toStdString();
        }
        EXPECT_EQ(item.Caption(), c.name);
        EXPECT_LE(widget->sizeHint().width(), screenWidth);
        menu.RemoveItem(item);
    }
}

TEST_F(QtFormsTest, AModalFormReturnsWhenUnloaded) {
    auto form = MakeForm();
    CommandButton& ok = form->AddButton({.name = "cmdOK",
                                         .rect = {0, 0, 900, 300},
                                         .caption = "OK",
                                         .isDefault = true,
                                         .isCancel = true});
    bool unloaded = false;
    ok.Click = [&] {
        form->Hide();
        unloaded = true;
    };
    QTimer::singleShot(0, [&] { QTest::keyClick(Window(*form), Qt::Key_Escape); });
    form->ShowModal();
    EXPECT_TRUE(unloaded) << "Esc did not press the cancel button";
}

// Controls other than labels take the form's face, not the desktop's: a desktop font of any size
// leaves the form's pictures as they are.
TEST_F(QtFormsTest, ControlsTakeTheFormsFontWhateverTheApplicationsFont) {
    const QFont desktop = QApplication::font();
    std::vector<QImage> pictures;
    for (const qreal points : {9.0, 14.0}) {
        QFont font = desktop;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        auto form = MakeForm();
        Frame& frame =
            form->AddFrame({.name = "Frame1", .rect = {60, 60, 2800, 1300}, .caption = "Frame"});
        form->AddButton(
            {.name = "cmdOK", .rect = {100, 300, 1200, 375}, .caption = "&System Info..."}, &frame);
        form->AddTextBox({.name = "txtName", .rect = {100, 800, 1200, 285}}, &frame);
        form->Show();
        for (const char* name : {"Frame1", "cmdOK", "txtName"}) {
            const QFont used = Child(*form, name)->font();
            EXPECT_EQ(used.pointSizeF(), 8.25) << name;
        }
        pictures.push_back(Window(*form)->grab().toImage());
    }
    QApplication::setFont(desktop);
    EXPECT_EQ(pictures[0], pictures[1]);
}

// A label names its control for screen readers, whether it was added before or after the
// control, and the label relation points both ways; a list and a picture take the names they
// were given. The window looks exactly as it does without any of them.
TEST_F(QtFormsTest, LabelsNameTheirControlsForScreenReadersWithoutChangingAPixel) {
    Label* nameLabel = nullptr;
    const auto build = [&](bool named) {
        auto form = MakeForm();
        Frame& frame =
            form->AddFrame({.name = "Frame1", .rect = {60, 60, 2800, 1300}, .caption = "Frame"});
        const auto labelFor = [named](const char* control) { return named ? control : ""; };
        nameLabel = &form->AddLabel({.name = "Label1",
                                     .rect = {100, 100, 495, 255},
                                     .caption = "Name",
                                     .labelFor = labelFor("txtName")},
                                    &frame);
        form->AddTextBox({.name = "txtName", .rect = {600, 100, 1200, 285}, .tabIndex = 1}, &frame);
        form->AddComboBox({.name = "Combo1",
                           .rect = {600, 500, 1200, 315},
                           .tabIndex = 2,
                           .items = {"Normal Window", "Minimized"}},
                          &frame);
        form->AddLabel({.name = "Label3",
                        .rect = {100, 500, 495, 255},
                        .caption = "Run",
                        .labelFor = labelFor("Combo1")},
                       &frame);
        form->AddListBox({.name = "lstPrograms",
                          .rect = {600, 900, 1200, 300},
                          .tabIndex = 0,
                          .accessibleName = named ? "Programs" : ""},
                         &frame);
        form->AddImage({.name = "picIcon",
                        .rect = {2000, 100, 480, 480},
                        .stretch = false,
                        .accessibleName = named ? "The icon" : ""});
        form->Show();
        static_cast<QComboBox*>(Child(*form, "Combo1"))->setCurrentIndex(0);
        return form;
    };
    auto plain = build(false);
    const QImage unnamed = Window(*plain)->grab().toImage();
    plain.reset();
    auto form = build(true);
    EXPECT_EQ(Window(*form)->grab().toImage(), unnamed);

    const auto accessible = [&](const char* name) {
        return QAccessible::queryAccessibleInterface(Child(*form, name));
    };
    struct Case {
        const char* control;
        QString name;
        const char* label;  // nullptr: no label names it
    };
    for (const Case& c :
         {Case{"txtName", "Name", "Label1"}, Case{"Combo1", "Run", "Label3"},
          Case{"lstPrograms", "Programs", nullptr}, Case{"picIcon", "The icon", nullptr}}) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface* control = accessible(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(QAccessible::Name), c.name);
        // Qt's relations are read from the object asked: a control's Label relation leads to
        // its labels (its own first, then the frame it lies in), a label's Labelled relation to
        // the control it labels.
        std::vector<QObject*> labels;
        for (const auto& [label, relation] : control->relations(QAccessible::Label)) {
            labels.push_back(label->object());
        }
        QObject* frame = Child(*form, "Frame1");
        if (c.label == nullptr) {
            EXPECT_TRUE(labels.empty() || labels == std::vector<QObject*>{frame});
            continue;
        }
        EXPECT_EQ(labels, (std::vector<QObject*>{Child(*form, c.label), frame}));
        const auto labelled = accessible(c.label)->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled[0].first->object(), Child(*form, c.control));
    }
    EXPECT_EQ(accessible("Combo1")->text(QAccessible::Value), "Normal Window");
    QAbstractItemView* rows = static_cast<QComboBox*>(Child(*form, "Combo1"))->view();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows)->text(QAccessible::Name), "Run");
    nameLabel->SetCaption("Full name");
    EXPECT_EQ(accessible("txtName")->text(QAccessible::Name), "Full name");
}

// A timer never fires before its interval. Qt's coarse timers may fire up to 5 % early, moved
// to a nearby whole second of the monotonic clock: a 1000 ms timer started 35 ms past a whole
// second would fire 35 ms early.
TEST_F(QtFormsTest, ATimerNeverFiresBeforeItsInterval) {
    using Clock = std::chrono::steady_clock;
    auto form = MakeForm();
    Timer& timer = form->AddTimer("tmrLoadControl");
    std::optional<Clock::time_point> ticked;
    timer.Tick = [&] {
        if (!ticked) ticked = Clock::now();
    };
    timer.SetInterval(1000);
    const auto pastWholeSecond = [] {
        const auto sinceEpoch = Clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    };
    while (pastWholeSecond() != 35) {
    }
    const Clock::time_point enabled = Clock::now();
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked.has_value(); }, 3000));
    timer.SetEnabled(false);
    EXPECT_GE(*ticked - enabled, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace ostrevane
