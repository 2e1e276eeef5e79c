// The program's forms look as they were laid out whatever the desktop's font: drawn with the
// application font at several sizes, every caption fits its control and the pictures do not
// change. CMake runs these tests once at 96 and once at 144 dots per inch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QtMath>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/frm_edit.h"
#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_file_lookup.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_message_boxes.h"
#include "platform/memory/memory_registry.h"
#include "platform/memory/memory_shell.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "runtime/app.h"
#include "screens/frm_about.h"
#include "screens/frm_splash.h"

namespace ostrevane {
namespace {

// Painted in memory, so no icon file is needed. A QPixmap needs a running QApplication, so this is
// called from the fixture's constructor and not from a global.
QIcon TestIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    return QIcon(picture);
}

// The form's window; the test deletes the windows of unloaded forms before it looks.
QWidget* TopLevel(const char* name) {
    // Hidden windows are searched as well, so a window of an unloaded form would be found until
    // its deferred deletion has run.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) return window;
    }
    return nullptr;
}

// The caption as drawn: "&" marks the access key, "&&" is an ampersand.
QString Drawn(QString caption) {
    // Pairs are set aside as \x01 first, since removing the single marks would take both halves of
    // a pair. For example "A && &B" ends as "A & B".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

// Measured with the widget's own font, which may differ from the application font under test.
int TextWidth(const QWidget* widget, const QString& text) {
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

// Every caption of the window fits inside its control, across and down.
void ExpectCaptionsFit(QWidget* window) {
    for (auto* button : window->findChildren<QPushButton*>()) {
        // The style is asked for the area it leaves to the caption inside the button's frame, so a
        // caption that fits the button but runs into the frame is caught.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QString text = Drawn(button->text());
        EXPECT_LE(TextWidth(button, text), contents.width()) << text.toStdString();
        EXPECT_LE(QFontMetrics(button->font()).height(), contents.height()) << text.toStdString();
    }
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // a picture
        const std::string name = label->objectName().toStdString();
        if (label->wordWrap()) {
            // The number of wrapped lines depends on the font, so the label is asked what height
            // its text needs at its present width.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        } else {
            // Without word wrap a line breaks just where the text has a line feed, so each piece
            // must fit the width by itself.
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                EXPECT_LE(TextWidth(label, line), label->width()) << name;
            }
            EXPECT_LE(QFontMetrics(label->font()).height(), label->height()) << name;
        }
    }
    for (auto* frame : window->findChildren<QGroupBox*>()) {
        EXPECT_LE(TextWidth(frame, frame->title()), frame->width() - 16)
            << frame->title().toStdString();
    }
    for (auto* combo : window->findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        // The edit field is the part left for text beside the drop-down arrow.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        // Every choice is measured, not just the current one, because any of them may be selected
        // later.
        for (int row = 0; row < combo->count(); ++row) {
            EXPECT_LE(TextWidth(combo, combo->itemText(row)), field.width())
                << combo->itemText(row).toStdString();
        }
    }
}

class FormsLook : public testing::Test {
protected:
    FormsLook() : runtime(TestIcon()), desktopFont(QApplication::font()) {}
    // Also covers a test that ended early: the next one gets the original font back, and windows
    // still waiting for deletion are gone before it searches by name.
    ~FormsLook() override {
        QApplication::setFont(desktopFont);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Draws the window `open` brings up with the application font at 9, 11 and 14 points: the
    // captions fit at each size and the three pictures are the same.
    void ExpectSameAtEveryDesktopFontSize(const char* name, const std::function<QWidget*()>& open,
                                          const std::function<void()>& close) {
        // Used for the file name alone. Logical dots per inch times the pixel ratio, for example
        // 96 * 1.5 = 144, keeps the pictures of the two runs apart.
        const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX() *
                          QGuiApplication::primaryScreen()->devicePixelRatio();
        std::vector<QImage> pictures;
        for (const qreal points : {9.0, 11.0, 14.0}) {
            SCOPED_TRACE(testing::Message()
                         << name << " with a " << points << " point desktop font");
            // Starts from the saved font each time, so the rounds differ in size and nothing else.
            QFont font = desktopFont;
            font.setPointSizeF(points);
            // Set before the window is created, because the test is about forms that open on a
            // desktop already using this font.
            QApplication::setFont(font);
            QWidget* window = open();
            // Returns from this function without calling close; the fixture's destructor puts the
            // font back.
            ASSERT_NE(window, nullptr);
            ExpectCaptionsFit(window);
            pictures.push_back(window->grab().toImage());
            QDir().mkpath("artefacts");
            // Written for a person to look at. The comparison below uses the images in memory.
            pictures.back().save(QStringLiteral("artefacts/%1-%2dpi-%3pt.png")
                                     .arg(name)
                                     .arg(qRound(dpi))
                                     .arg(points));
            close();
            // Runs the deletions Qt has postponed. Otherwise the old window would still exist in
            // the next round and TopLevel could return it instead of the new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_EQ(pictures.size(), 3u);
        EXPECT_EQ(pictures[0], pictures[1]) << name << ": 9 and 11 points differ";
        EXPECT_EQ(pictures[0], pictures[2]) << name << ": 9 and 14 points differ";
    }

    QtFormsRuntime runtime;
    QFont desktopFont;
};

TEST_F(FormsLook, TheAboutBox) {
    MemoryMessageBoxes boxes;
    MemoryRegistry registry;
    MemoryFileLookup files;
    MemoryShell shell;
    frmAbout about{AboutServices{runtime, boxes, registry, files, shell}, BuiltInAppInfo()};
    ExpectSameAtEveryDesktopFontSize(
        "frmAbout",
        [&] {
            // Load is used because ShowModal would wait until the box is closed; the window is
            // therefore shown by hand.
            about.Load();
            QWidget* window = TopLevel("frmAbout");
            if (window) window->show();
            return window;
        },
        [&] { about.Unload(); });
}

// The etched separator above the About box's buttons: in every column it crosses, a grey row
// and right under it the white rows of the wider line, which covers none of the grey.
TEST_F(FormsLook, TheAboutBoxsSeparatorIsAGreyRowAboveWhiteRows) {
    MemoryMessageBoxes boxes;
    MemoryRegistry registry;
    MemoryFileLookup files;
    MemoryShell shell;
    frmAbout about{AboutServices{runtime, boxes, registry, files, shell}, BuiltInAppInfo()};
    about.Load();
    QWidget* window = TopLevel("frmAbout");
    ASSERT_NE(window, nullptr);
    window->show();
    const QImage picture = window->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QWidget* above = window->findChild<QWidget*>("lblDescription");
    const QWidget* below = window->findChild<QWidget*>("cmdOK");
    ASSERT_TRUE(above && below);
    const int onePixel = qRound(ratio);  // a line one pixel wide, in the picture's pixels
    const QColor grey(128, 128, 128);
    const QColor white(255, 255, 255);
    // Three columns spread over the width, given in the window's own units and scaled by ratio
    // when the picture is read.
    for (const int x : {window->width() / 4, window->width() / 2, window->width() * 3 / 4}) {
        SCOPED_TRACE(testing::Message() << "column " << x << " at " << ratio * 96 << " dpi");
        // The runs of one colour down the column between the text and the buttons.
        std::vector<std::pair<QColor, int>> runs;
        // Geometry is in logical pixels and the picture in device pixels. bottom() is the last row
        // inside the text, hence the + 1. Rounding up at the start and down at the end keeps the
        // scan off both controls: at a ratio of 1.5 a bottom of 240 gives 241 * 1.5 = 361.5, so it
        // starts at row 362.
        for (int y = qCeil((above->geometry().bottom() + 1) * ratio);
             y < qFloor(below->geometry().top() * ratio); ++y) {
            const QColor color = picture.pixelColor(qFloor(x * ratio), y);
            // A change of colour opens a new run, which the next line counts up. Five background
            // rows, one grey and two white become runs of 5, 1 and 2.
            if (runs.empty() || runs.back().first != color) runs.emplace_back(color, 0);
            ++runs.back().second;
        }
        const auto greyRun = std::find_if(runs.begin(), runs.end(),
                                          [&](const auto& run) { return run.first == grey; });
        ASSERT_NE(greyRun, runs.end()) << "no grey row";
        // Makes sure that a run follows the grey one before greyRun[1] is read.
        ASSERT_NE(greyRun + 1, runs.end());
        // The slack of one allows for rounding at fractional ratios. At 1.5 onePixel is 2, so 1 to
        // 3 grey rows pass, and 3 to 5 white ones below.
        EXPECT_NEAR(greyRun->second, onePixel, 1);
        EXPECT_EQ(greyRun[1].first, white) << "the row under the grey one is not white";
        EXPECT_NEAR(greyRun[1].second, 2 * onePixel, 1);
        // Grey must form one unbroken run; white drawn across it would split it in two.
        EXPECT_EQ(std::count_if(runs.begin(), runs.end(),
                                [&](const auto& run) { return run.first == grey; }),
                  1);
    }
    about.Unload();
}

TEST_F(FormsLook, TheEditor) {
    MemoryFileSystem files;
    MemoryMessageBoxes boxes;
    MemoryWindowsFolder windows;
    // The file has to be in place under the same path before LoadList runs below.
    files.Put("/app/Progams.lst",
              FormatListFile({{"Mail", "/usr/bin/mail", 0}, {"Terminal", "/usr/bin/xterm", 2}}));
    Module1 list{{files, boxes, windows}, "/app/Progams.lst"};
    frmEdit editor{{runtime, list, boxes}};
    // Set before LoadList, so that a call made while the list loads reaches the editor. The hook
    // refers to editor, which is destroyed before list, so it must not be called after that.
    list.Hooks().Populate_List = [&] { editor.Populate_List(); };
    list.LoadList();
    ExpectSameAtEveryDesktopFontSize(
        "frmEdit",
        [&] {
            editor.Show();
            return TopLevel("frmEdit");
        },
        [&] { editor.Unload(); });
}

TEST_F(FormsLook, TheSplashAfterItsAnimation) {
    // The last argument is what the splash calls when it hands over; an empty function keeps this
    // test to the window's look.
    frmSplash splash{runtime, BuiltInAppInfo(), [] {}};
    ExpectSameAtEveryDesktopFontSize(
        "frmSplash",
        [&] {
            // Load returns once the animation has run, so the picture shows the labels in their
            // final places. The animation plays again for each font size.
            splash.Load();
            return TopLevel("frmSplash");
        },
        [&] { splash.Unload(); });
}

}  // namespace
}  // namespace ostrevane
