/*
 * Drives a PopupChooser with key events sent to its text field and checks which of a menu's
 * actions Choose() returns. Choose() blocks until the window closes, so ChooseWith queues each
 * test's steps on a timer that fires inside that wait, then hands back the result. The menu is
 * built afresh for each test, while a new chooser is made for each call, so typed text and
 * selection never carry over between cases.
 */
#include "platform/qt/tray/qt_popup_chooser.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace ostrevane {
namespace {

// A popup as the tray form's looks: launch items (one with an access key, one with a literal
// ampersand), a hidden template, the separator and the fixed items, Exit the default.
class PopupChooserTest : public testing::Test {
protected:
    PopupChooserTest() {
        first = menu.addAction(QStringLiteral("&First"));
        menu.addAction(QStringLiteral("Mail && News"));
        menu.addAction(QStringLiteral("LaunchProgram"))->setVisible(false);
        third = menu.addAction(QStringLiteral("Third"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Edit Program List"));
        menu.addAction(QStringLiteral("About Ostrel"));
        exit = menu.addAction(QStringLiteral("Exit Ostrel"));
        // The default is the last item, yet the tests expect the first to be current on opening:
        // the menu's default does not set the starting selection.
        menu.setDefaultAction(exit);
    }

    // Runs `act` on the chooser once its window is up and waiting, and returns what it chose.
    QAction* ChooseWith(const std::function<void(PopupChooser&, QLineEdit&)>& act) {
        PopupChooser chooser(menu);
        // Must be queued before Choose() blocks; its event loop is what runs this.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(chooser.isVisible());
            auto* field = chooser.findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            act(chooser, *field);
            // Whatever the case did, the wait ends.
            if (chooser.isVisible()) QTest::keyClick(field, Qt::Key_Escape);
        });
        QAction* chosen = chooser.Choose();
        EXPECT_FALSE(chooser.isVisible()) << "the window stayed up";
        return chosen;
    }

    // Owns the actions; the pointers below only refer to them.
    QMenu menu;
    QAction* first = nullptr;
    QAction* third = nullptr;
    QAction* exit = nullptr;
};

TEST_F(PopupChooserTest, ListsTheShownItemsInOrderAndEnterChoosesTheFirst) {
    QAction* chosen = ChooseWith([](PopupChooser& chooser, QLineEdit& field) {
        // Eight menu entries give six names: the hidden template and the separator are left out,
        // "&First" loses its access key mark and "&&" becomes one "&".
        EXPECT_EQ(chooser.ShownItems(),
                  QStringList({"First", "Mail & News", "Third", "Edit Program List", "About Ostrel",
                               "Exit Ostrel"}));
        EXPECT_EQ(chooser.CurrentItem(), "First");
        QTest::keyClick(&field, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, first);
}

TEST_F(PopupChooserTest, TheKeysMoveNarrowAndChoose) {
    const struct {
        const char* name;
        std::function<void(QLineEdit&)> keys;
        // Empty means the list is not checked; a single empty string means no item may be shown.
        QStringList shown;   // after the keys, before Enter
        // The action's own text, so ampersands stay as the menu has them.
        const char* chosen;  // "" for nothing
    } cases[] = {
        {"down twice",
         [](QLineEdit& f) {
             // From First, one press reaches Mail & News and the second Third.
             QTest::keyClick(&f, Qt::Key_Down);
             QTest::keyClick(&f, Qt::Key_Down);
         },
         {},
         "Third"},
        {"up stays on the first",
         [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Up); },
         {},
         "&First"},
        {"page down reaches the end",
         [](QLineEdit& f) {
             QTest::keyClick(&f, Qt::Key_PageDown);
             QTest::keyClick(&f, Qt::Key_PageDown);
         },
         {},
         "Exit Ostrel"},
        {"typing narrows, whatever the case",
         [](QLineEdit& f) { QTest::keyClicks(&f, "IR"); },
         {"First", "Third"},
         "&First"},
        {"narrowed, then down",
         [](QLineEdit& f) {
             // Only First and Third are left, so a single Down skips the filtered-out Mail & News.
             QTest::keyClicks(&f, "ir");
             QTest::keyClick(&f, Qt::Key_Down);
         },
         {"First", "Third"},
         "Third"},
        {"an ampersand is typed as one",
         [](QLineEdit& f) { QTest::keyClicks(&f, "l & n"); },
         {"Mail & News"},
         "Mail && News"},
        {"a fixed item by its name",
         [](QLineEdit& f) { QTest::keyClicks(&f, "exit"); },
         {"Exit Ostrel"},
         "Exit Ostrel"},
        {"no item matches", [](QLineEdit& f) { QTest::keyClicks(&f, "zzz"); }, {""}, ""},
        {"narrowed and widened again",
         [](QLineEdit& f) {
             // "thi" leaves only Third. Once the text is erased, Down gives Mail && News, so the
             // selection was back on First; from Third it would have given Edit Program List.
             QTest::keyClicks(&f, "thi");
             for (int i = 0; i < 3; ++i) QTest::keyClick(&f, Qt::Key_Backspace);
             QTest::keyClick(&f, Qt::Key_Down);
         },
         {},
         "Mail && News"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* chosen = ChooseWith([&](PopupChooser& chooser, QLineEdit& field) {
            c.keys(field);
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(chooser.ShownItems(),
                          c.shown == QStringList{""} ? QStringList() : c.shown);
            }
            QTest::keyClick(&field, Qt::Key_Return);
            // Enter with nothing to choose leaves the window open.
            EXPECT_EQ(chooser.isVisible(), std::string(c.chosen).empty());
        });
        // A null result is compared as the empty text.
        EXPECT_EQ(chosen ? chosen->text().toStdString() : "", c.chosen);
    }
}

TEST_F(PopupChooserTest, EscapeAndAnotherWindowTakingTheFocusCloseItWithNothingChosen) {
    EXPECT_EQ(ChooseWith([](PopupChooser&, QLineEdit& field) {
                  // Moves off the first item, so that Escape is seen to drop a changed selection
                  // too.
                  QTest::keyClick(&field, Qt::Key_Down);
                  QTest::keyClick(&field, Qt::Key_Escape);
              }),
              nullptr);

    QWidget elsewhere;
    EXPECT_EQ(ChooseWith([&](PopupChooser& chooser, QLineEdit&) {
                  chooser.activateWindow();
                  // The window has to be active before it can lose the focus.
                  ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
                  elsewhere.show();
                  elsewhere.activateWindow();
                  // Checked before the steps end, since ChooseWith's closing Escape would also
                  // give a null result.
                  EXPECT_TRUE(QTest::qWaitFor([&] { return !chooser.isVisible(); }, 2000))
                      << "the window stayed up without the focus";
              }),
              nullptr);

    // Told to close by the window system (its close box, a compositor's close binding).
    EXPECT_EQ(ChooseWith([](PopupChooser& chooser, QLineEdit&) { chooser.close(); }), nullptr);
}

TEST_F(PopupChooserTest, AnItemGoneWhileTheWindowIsOpenIsNotChosen) {
    QAction* chosen = ChooseWith([&](PopupChooser&, QLineEdit& field) {
        // Deleting an action also takes it out of the menu. It was the current item, and Enter
        // must return neither the dead pointer nor a neighbour.
        delete first;
        QTest::keyClick(&field, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, nullptr);
}

}  // namespace
}  // namespace ostrevane
