#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/tray/qt_menu.h"
#include "platform/qt/tray/qt_scrolling_popup.h"

namespace ostrevane {
namespace {

// The tray's popup as the tray form builds it: a hidden template, the launch items, a
// separator and the three fixed items, "Exit Ostrel" the default.
class ScrollingPopupTest : public testing::Test {
protected:
    ScrollingPopupTest() : runtime(QIcon()) {}

    void Build(const std::vector<std::string>& launchItems) {
        const auto add = [this](const std::string& caption, bool visible = true) -> MenuItem& {
            MenuItem& item = menu->AddItem({"", caption, visible});
            item.Click = [this, caption] { chosen.push_back(caption); };
            built.emplace_back(caption, &item);
            return item;
        };
        add("LaunchProgram", false);
        for (const std::string& caption : launchItems) launch.push_back(&add(caption));
        add("-");
        add("Edit Program List");
        add("About Ostrel");
        add("Exit Ostrel");
        menu->SetDefaultByPosition(static_cast<std::uint32_t>(launchItems.size()) + 3);
    }
    static std::vector<std::string> Programs(int count) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) names.push_back("Program " + std::to_string(i));
        return names;
    }
    QtScrollingPopup& Show() {
        auto* shown = static_cast<QtScrollingPopup*>(menu->PreparePopup(QPoint(0, 0)));
        shown->popup(QPoint(0, 0));
        QApplication::processEvents();
        return *shown;
    }
    static std::vector<std::string> Texts(const QMenu& popup) {
        std::vector<std::string> texts;
        for (QAction* action : popup.actions()) texts.push_back(action->text().toStdString());
        return texts;
    }
    static std::string Active(const QMenu& popup) {
        return popup.activeAction() ? popup.activeAction()->text().toStdString() : "";
    }
    // Where the popup shows arrows, no item it holds lies under them.
    static void ExpectItemsClearOfTheArrows(QtScrollingPopup& popup) {
        const QStyle* style = popup.style();
        const int edge = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &popup) +
                         style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, &popup);
        const int arrow = style->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, &popup);
        const QList<QAction*> held = popup.actions();
        ASSERT_FALSE(held.isEmpty());
        const int top = popup.actionGeometry(held.front()).top();
        const int bottom = popup.actionGeometry(held.back()).bottom();
        EXPECT_GE(top, edge + (popup.FirstShownRow() > 0 ? arrow : 0))
            << "the first item lies under the up arrow";
        EXPECT_LT(bottom,
                  popup.height() - edge - (Texts(popup).back() != "Exit Ostrel" ? arrow : 0))
            << "the last item lies under the down arrow";
    }
    // The active item is held by the popup and laid out inside it.
    static void ExpectActiveShown(QMenu& popup) {
        ASSERT_NE(popup.activeAction(), nullptr);
        EXPECT_TRUE(popup.actions().contains(popup.activeAction()));
        EXPECT_TRUE(popup.rect().contains(popup.actionGeometry(popup.activeAction())));
    }

    QtFormsRuntime runtime;
    std::unique_ptr<QtMenu> menu = std::make_unique<QtMenu>(runtime);
    std::vector<MenuItem*> launch;
    std::vector<std::pair<std::string, MenuItem*>> built;  // every item, by caption
    std::vector<std::string> chosen;
};

// A list that fits is laid out item for item as Qt lays out the menu that holds every item:
// hidden items take no place, separators collapse as Qt collapses them, the default is bold.
TEST_F(ScrollingPopupTest, AListThatFitsIsLaidOutExactlyAsTheWholeMenu) {
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> hidden;  // items hidden after the build, by caption
    };
    const std::vector<Case> cases = {
        {{"Mail", "&Mail && News", "Shell"}, {}},
        {{"-", "Mail", "-", "-", "Shell", "-"}, {}},
        {{"Mail", "-", "Shell"}, {"Shell"}},
        {{"Mail", "-"}, {"Edit Program List", "About Ostrel", "Exit Ostrel"}},
        {{"-"}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.items) + " hiding " +
                     testing::PrintToString(c.hidden));
        menu = std::make_unique<QtMenu>(runtime);
        launch.clear();
        built.clear();
        Build(c.items);
        for (const auto& [caption, item] : built) {
            if (std::find(c.hidden.begin(), c.hidden.end(), caption) != c.hidden.end()) {
                item->SetVisible(false);
            }
        }
        QMenu& whole = *menu->Widget();
        std::vector<std::pair<std::string, QRect>> expected;
        for (QAction* action : whole.actions()) {
            const QRect rect = whole.actionGeometry(action);
            if (!rect.isNull()) expected.emplace_back(action->text().toStdString(), rect);
        }
        QMenu& popup = *menu->PreparePopup(QPoint(0, 0));
        std::vector<std::pair<std::string, QRect>> laidOut;
        for (QAction* action : popup.actions()) {
            laidOut.emplace_back(action->text().toStdString(), popup.actionGeometry(action));
        }
        EXPECT_EQ(laidOut, expected);
        EXPECT_EQ(popup.sizeHint(), whole.sizeHint());
        EXPECT_EQ(popup.defaultAction(), whole.defaultAction());
    }
}

// Thousands of items: the popup holds only those that fit, as tall as the screen, as wide as
// its widest item wherever that is, and the keys reach every item.
TEST_F(ScrollingPopupTest, ALongListHoldsOnlyTheItemsThatFitAndTheKeysReachEveryItem) {
    std::vector<std::string> names = Programs(3000);
    names[1999] = "A program whose name is much longer than any other in the list";
    Build(names);
    const int wholeWidth = menu->Widget()->sizeHint().width();
    QtScrollingPopup& popup = Show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LT(popup.actions().size(), 100);
    EXPECT_EQ(popup.height(), screen.height()) << "the popup does not use the screen's height";
    EXPECT_EQ(popup.width(), wholeWidth);
    EXPECT_EQ(Texts(popup).front(), "Program 1");

    struct Case {
        std::vector<Qt::Key> keys;
        std::string active;
    };
    const std::vector<Case> cases = {
        {{Qt::Key_Down}, "Program 1"},
        {{Qt::Key_End}, "Exit Ostrel"},
        {{Qt::Key_End, Qt::Key_Up}, "About Ostrel"},
        {{Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, "Program 3000"},
        {{Qt::Key_End, Qt::Key_Down}, "Program 1"},
        {{Qt::Key_Home, Qt::Key_Up}, "Exit Ostrel"},
        {{Qt::Key_End, Qt::Key_Home}, "Program 1"},
        {{Qt::Key_End, Qt::Key_PageDown}, "Exit Ostrel"},
        {{Qt::Key_Home, Qt::Key_PageUp}, "Program 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        QtScrollingPopup& shown = Show();
        for (const Qt::Key key : c.keys) QTest::keyClick(&shown, key);
        EXPECT_EQ(Active(shown), c.active);
        ExpectActiveShown(shown);
        EXPECT_EQ(shown.width(), wholeWidth) << "the width changed while scrolling";
        shown.hide();
    }

    // A page down brings the item under the window to its top, selected; a page up takes it
    // back to the bottom.
    QtScrollingPopup& shown = Show();
    QTest::keyClick(&shown, Qt::Key_Home);
    const int below = shown.LastShownRow() + 1;
    QTest::keyClick(&shown, Qt::Key_PageDown);
    EXPECT_EQ(shown.FirstShownRow(), below);
    EXPECT_EQ(Active(shown), "Program " + std::to_string(below + 1));
    QTest::keyClick(&shown, Qt::Key_PageUp);
    EXPECT_EQ(shown.LastShownRow(), below - 1);
    EXPECT_EQ(Active(shown), "Program " + std::to_string(below));
    ExpectActiveShown(shown);
    EXPECT_TRUE(chosen.empty());

    // Enter chooses what the keys selected, far down the list.
    QTest::keyClick(&shown, Qt::Key_End);
    QTest::keyClick(&shown, Qt::Key_Up);
    QTest::keyClick(&shown, Qt::Key_Up);
    QTest::keyClick(&shown, Qt::Key_Up);
    QTest::keyClick(&shown, Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<std::string>{"Program 3000"});
    EXPECT_FALSE(shown.isVisible());
}

// Access keys are looked for in the whole list, not only among the items in view: the only
// item with the key is chosen; several with the same key are selected in turn.
TEST_F(ScrollingPopupTest, AccessKeysReachItemsOutOfView) {
    std::vector<std::string> names = Programs(3000);
    names[1499] = "&Zebra";
    names[999] = "&Yak";
    names[2499] = "Y&ak && yeti";
    names[2799] = "&Yarrow";
    Build(names);
    QtScrollingPopup& popup = Show();
    QTest::keyClick(&popup, Qt::Key_Y);
    EXPECT_EQ(Active(popup), "&Yak");
    ExpectActiveShown(popup);
    QTest::keyClick(&popup, Qt::Key_Y);
    EXPECT_EQ(Active(popup), "&Yarrow");
    ExpectActiveShown(popup);
    QTest::keyClick(&popup, Qt::Key_Y);
    EXPECT_EQ(Active(popup), "&Yak") << "the turn does not start again";
    EXPECT_TRUE(chosen.empty());
    QTest::keyClick(&popup, Qt::Key_Z);
    EXPECT_EQ(chosen, std::vector<std::string>{"&Zebra"});
    EXPECT_FALSE(popup.isVisible());
}

// The wheel and a hovered arrow move the items one at a time; the arrows never close the
// popup, and the last item comes into view to be clicked.
TEST_F(ScrollingPopupTest, TheWheelAndTheArrowsScrollAndTheLastItemCanBeClicked) {
    Build(Programs(3000));
    QtScrollingPopup& popup = Show();
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(20, 100), popup.mapToGlobal(QPointF(20, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&popup, &event);
    };
    wheel(120);
    EXPECT_EQ(popup.FirstShownRow(), 0) << "scrolled above the first item";
    ExpectItemsClearOfTheArrows(popup);
    // One item per turn, each way: from the top, from the middle and back from the end.
    wheel(-120);
    EXPECT_EQ(popup.FirstShownRow(), 1);
    EXPECT_EQ(Texts(popup).front(), "Program 2");
    ExpectItemsClearOfTheArrows(popup);
    wheel(120);
    EXPECT_EQ(popup.FirstShownRow(), 0);
    for (int turn = 1; turn <= 5; ++turn) wheel(-120);
    EXPECT_EQ(popup.FirstShownRow(), 5);
    ExpectItemsClearOfTheArrows(popup);
    wheel(120);
    EXPECT_EQ(popup.FirstShownRow(), 4);
    QTest::keyClick(&popup, Qt::Key_End);
    const int firstAtTheEnd = popup.FirstShownRow();
    ExpectItemsClearOfTheArrows(popup);
    wheel(120);
    EXPECT_EQ(popup.FirstShownRow(), firstAtTheEnd - 1);
    ExpectItemsClearOfTheArrows(popup);
    wheel(-120);
    EXPECT_EQ(popup.FirstShownRow(), firstAtTheEnd);
    QTest::keyClick(&popup, Qt::Key_Home);
    ASSERT_EQ(popup.FirstShownRow(), 0);

    const QPoint bottomArrow(20, popup.height() - 3);
    QTest::mouseMove(&popup, bottomArrow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup.FirstShownRow() >= 3; }, 2000))
        << "the hovered arrow does not scroll";
    QTest::mouseClick(&popup, Qt::LeftButton, {}, bottomArrow);
    EXPECT_TRUE(popup.isVisible()) << "a click on the arrow closed the popup";
    QTest::mouseMove(&popup, QPoint(20, popup.height() / 2));
    const int stopped = popup.FirstShownRow();
    QTest::qWait(200);
    EXPECT_EQ(popup.FirstShownRow(), stopped) << "the popup scrolls on without the pointer";
    EXPECT_TRUE(chosen.empty());

    for (int turn = 0; turn < 4000 && Texts(popup).back() != "Exit Ostrel"; ++turn) wheel(-120);
    QAction* exit = popup.actions().back();
    ASSERT_EQ(exit->text(), "Exit Ostrel");
    EXPECT_TRUE(popup.rect().contains(popup.actionGeometry(exit)));
    QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.actionGeometry(exit).center());
    EXPECT_EQ(chosen, std::vector<std::string>{"Exit Ostrel"});
}

// The list file edited while the popup is open: the popup shows the new items once the
// change is over.
TEST_F(ScrollingPopupTest, ItemsChangedWhileThePopupIsOpenReachIt) {
    Build(Programs(3000));
    QtScrollingPopup& popup = Show();
    MenuItem& anchor = *launch.back();  // the new item goes before it, then it goes too
    for (MenuItem* item : launch) {
        if (item != &anchor) menu->RemoveItem(*item);
    }
    menu->InsertItem({"", "Editor", true}, anchor);
    menu->RemoveItem(anchor);
    QApplication::processEvents();
    EXPECT_EQ(Texts(popup), (std::vector<std::string>{"Editor", "", "Edit Program List",
                                                      "About Ostrel", "Exit Ostrel"}));
    EXPECT_EQ(popup.height(), popup.sizeHint().height());
}

}  // namespace
}  // namespace ostrevane
