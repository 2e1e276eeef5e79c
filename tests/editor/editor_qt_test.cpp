// What the editor relies on from the Qt layer, checked offscreen on real widgets: change events
// inside writes, the list box's selection, the answers of message boxes, the file dialog, and
// the editor window itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/frm_edit.h"
#include "list/list_file.h"
#include "list/module1.h"
#include "platform/memory/memory_file_system.h"
#include "platform/memory/memory_windows_folder.h"
#include "platform/qt/forms/qt_form.h"
#include "platform/qt/forms/qt_forms_runtime.h"
#include "platform/qt/forms/qt_message_boxes.h"
#include "support/long_prompts.h"

namespace ostrevane {
namespace {

// Runs `act` on the modal window once it is up (message box or file dialog), from inside the
// modal loop that shows it.
void WhenModalAppears(std::function<void(QWidget*)> act) {
    // A zero timer fires only once an event loop runs, so the call must come before the blocking
    // call that opens the modal window. While no modal window is up, the lambda arms another timer
    // and so polls; after `act` it arms none, so one call serves one window. `act` may capture the
    // caller's locals by reference, because the caller is still inside the blocking call when it
    // runs.
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
        } else {
            WhenModalAppears(act);
        }
    });
}

// Gives each test its own runtime and an empty form, built but not yet shown, so that controls can
// be added and checked before and after Show. Tests work the form through its control types and
// use Child to reach the Qt widget behind a control, for real mouse and key events.
class EditorQtLayer : public testing::Test {
protected:
    EditorQtLayer() : runtime(QIcon()) {
        FormSpec design;
        design.name = "frmTest";
        design.caption = "Test";
        design.clientWidth = 4000;
        design.clientHeight = 3000;
        form = runtime.CreateForm(design);
    }

    QWidget* Child(const char* name) const {
        return static_cast<QtForm&>(*form).Window()->findChild<QWidget*>(name);
    }

    // Declared before the form, so that it is built first and outlives the form it created.
    QtFormsRuntime runtime;
    std::unique_ptr<Form> form;
};

TEST_F(EditorQtLayer, AWriteRaisesChangeInsideItselfAndOnlyWhenTheTextDiffers) {
    TextBox& box = form->AddTextBox({.name = "txtName", .rect = {0, 0, 2000, 300}, .tabIndex = 0});
    std::vector<std::string> seen;  // the text as the handler saw it
    box.Change = [&] { seen.push_back(box.Text()); };

    box.SetText("Mail");
    EXPECT_EQ(seen, (std::vector<std::string>{"Mail"})) << "raised before the write returned";
    box.SetText("Mail");
    EXPECT_EQ(seen.size(), 1u) << "the same text raised a change";
    box.SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"Mail", ""}));

    // The field is empty again by now, so the two keys give two changes, "a" and then "ab", after
    // the two the writes made.
    form->Show();
    QTest::keyClicks(Child("txtName"), "ab");
    EXPECT_EQ(seen, (std::vector<std::string>{"Mail", "", "a", "ab"})) << "typing";
}

TEST_F(EditorQtLayer, TheListBoxReportsMinusOneWithoutASelectionAndClickOnlyForTheUser) {
    ListBox& list =
        form->AddListBox({.name = "lstPrograms", .rect = {0, 0, 2400, 1200}, .tabIndex = 0});
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    // Filling the list selects nothing: ListIndex stays at -1 instead of moving to the first row,
    // 0.
    for (const char* row : {"A", "B", "C"}) list.AddItem(row);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    form->Show();

    // The rows are drawn in the viewport and visualItemRect gives their place in its coordinates,
    // so the click has to go there and not to the list widget itself. Item 1 is B, hence the index
    // 1 below.
    auto* widget = static_cast<QListWidget*>(Child("lstPrograms"));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(widget->item(1)).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.SelCount(), 1);

    // Row 1 is still selected here. Clearing has to drop that selection, and the new row must not
    // inherit it.
    list.Clear();
    list.AddItem("D");
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(clicks, 1) << "the program's refill is no user selection";
}

TEST_F(EditorQtLayer, ARunStyleOutsideTheRowsLeavesTheDropDownWithoutASelection) {
    ComboBox& combo = form->AddComboBox(
        {.name = "Combo1", .rect = {0, 0, 2400, 315}, .tabIndex = 0, .items = {"N", "Min", "Max"}});
    // Each pair is the index written and the index read back. The writes go to one combo box in
    // turn, so their order counts: 7 after 2 shows that an index outside the rows drops the
    // selection instead of keeping row 2, and 0 selects again so that -1 has something to drop.
    // With three rows, 3 is the first index past the end.
    const std::vector<std::pair<int, int>> writes = {{2, 2}, {7, -1}, {0, 0}, {-1, -1}, {3, -1}};
    for (const auto& [written, read] : writes) {
        combo.SetListIndex(written);
        EXPECT_EQ(combo.ListIndex(), read) << "wrote " << written;
    }
    EXPECT_FALSE(static_cast<QComboBox*>(Child("Combo1"))->isEditable());
}

TEST(EditorQtMessageBoxes, CancelEscAndTheCloseBoxAnswerTwo) {
    QtMessageBoxes boxes("Ostrevane");
    struct Case {
        const char* how;
        std::function<void(QMessageBox*)> act;
        int answer;
    };
    // Enter and Esc go to the box itself, which passes them to its default and its escape button.
    // Closing the window handle takes the path of a window manager's close box, where no button is
    // clicked, and still has to give vbCancel.
    const std::vector<Case> cases = {
        {"OK", [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, vbOK},
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, vbOK},
        {"Cancel", [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); }, vbCancel},
        {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, vbCancel},
        {"close box", [](QMessageBox* box) { box->windowHandle()->close(); }, vbCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The box lives only while MsgBox runs, so what it showed is copied out here and checked
        // after the answer. The format starts at AutoText, under which Qt could take the prompt's
        // <b> for markup; PlainText shows the tags as typed.
        QString title;
        Qt::TextFormat format = Qt::AutoText;
        WhenModalAppears([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            format = box->textFormat();
            c.act(box);
        });
        EXPECT_EQ(boxes.MsgBox("Are you sure you want to remove <b>Mail</b> from the menu?",
                               vbOKCancelQuestion),
                  c.answer);
        EXPECT_EQ(title, "Ostrevane");
        EXPECT_EQ(format, Qt::PlainText);
    }
}

// A box belongs to the active form that shows it, and gives the focus back to it when it
// closes. A prompt's own lines are kept: the box is as wide as its longest line, up to five
// eighths of the screen's width, and only a longer line wraps. (This test's screen is 1280
// pixels wide: Qt's box alone would wrap at 500.)
TEST_F(EditorQtLayer, AMessageBoxBelongsToTheActiveFormAndKeepsThePromptsLines) {
    form->Show();
    QWidget* window = static_cast<QtForm&>(*form).Window();
    // The box takes the active form for its owner, so the form must really be active before MsgBox
    // is called, and that can come later than the return of Show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QtMessageBoxes boxes("Ostrevane");
    // Multiplying first matters in integers: 1280 * 5 / 8 is 800, while 5 / 8 on its own would be
    // 0.
    const int limit = QGuiApplication::primaryScreen()->availableGeometry().width() * 5 / 8;
    std::string paragraph;
    for (int i = 0; i < 40; ++i) paragraph += "a long paragraph ";
    // minWidth catches a box that wraps too early: the first prompt's long line does not fit Qt's
    // own 500 pixels, so its box must reach 550. The second prompt wraps at the limit, so with a
    // limit of 800 its box must measure from 740 to 800.
    const struct {
        const char* what;
        std::string prompt;
        int minWidth, maxWidth;  // of the box
        int lines;               // as shown; 0: more than one
    } cases[] = {
        {"two lines of their own",
         "Cannot find the file /home/someone/Programs and tools/a program with a long name/run "
         "it.sh.\r\nPlease check that the path and filename are correct.",
         550, limit, 2},
        {"a paragraph longer than the screen allows", paragraph, limit - 60, limit, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* owner = nullptr;
        int labelHeight = 0, lineHeight = 0, boxWidth = 0;
        WhenModalAppears([&](QWidget* modal) {
            owner = modal->parentWidget();
            // Qt gives the text label of a message box this object name; its height tells how many
            // lines were laid out.
            auto* label = modal->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            labelHeight = label->height();
            lineHeight = QFontMetrics(label->font()).lineSpacing();
            boxWidth = modal->width();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        boxes.MsgBox(c.prompt, vbExclamation);
        EXPECT_EQ(owner, window) << "the box is not the form's";
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the focus did not come back";
        EXPECT_GE(boxWidth, c.minWidth);
        EXPECT_LE(boxWidth, c.maxWidth);
        if (c.lines > 0) {
            // Two lines must stay below three line heights. The slack of nearly one line allows
            // for the label's own spacing, while a third line would still go over it.
            EXPECT_LT(labelHeight, (c.lines + 1) * lineHeight) << "a line was wrapped again";
        } else {
            EXPECT_GE(labelHeight, 2 * lineHeight);
        }
    }
}

// A box about a very long name or path, or with very many lines: it fits the screen's work area
// with every button on it. Its text and title are shortened with an ellipsis in the middle, so
// their beginning and end still show; Ctrl+C copies the whole prompt.
TEST(EditorQtMessageBoxes, ABoxWithAVeryLongTextFitsTheScreenWithItsButtons) {
    QtMessageBoxes boxes("Ostrevane");
    // This area is in screen coordinates, which is why the box is measured with its window frame
    // and each button is mapped to global coordinates before the comparison.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QChar ellipsis(0x2026);
    for (const LongPrompt& c : LongPrompts("/home/someone", '/')) {
        SCOPED_TRACE(c.what);
        const QString prompt = QString::fromStdString(c.prompt);
        const QString title = QString::fromStdString(c.title.value_or("Ostrevane"));
        QRect frame;
        std::vector<QRect> buttons;
        QString text, shownTitle, copied;
        WhenModalAppears([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            frame = box->frameGeometry();
            for (QAbstractButton* button : box->buttons()) {
                if (button->isVisible())
                    buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
            }
            text = box->findChild<QLabel*>("qt_msgbox_label")->text();
            shownTitle = box->windowTitle();
            // The keys for Copy are meant for the active window, so activation is asked for and
            // waited for first. The clipboard is read while the box is still open.
            box->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            QTest::keySequence(box, QKeySequence::Copy);
            copied = QGuiApplication::clipboard()->text();
            box->buttons().first()->click();
        });
        boxes.MsgBox(c.prompt, c.buttons, c.title);
        EXPECT_TRUE(area.contains(frame)) << frame.height() << " pixels high";
        EXPECT_EQ(buttons.size(), c.buttons == vbOKCancelQuestion ? 2u : 1u);
        for (const QRect& button : buttons) EXPECT_TRUE(area.contains(button));
        EXPECT_TRUE(text.contains(ellipsis));
        EXPECT_TRUE(text.startsWith(prompt.left(12)) && text.endsWith(prompt.right(12)))
            << text.left(40).toStdString() << " ... " << text.right(40).toStdString();
        // The window system draws the title, so its width is judged by the application's font.
        EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(shownTitle), area.width());
        EXPECT_TRUE(shownTitle.startsWith(title.left(12)) && shownTitle.endsWith(title.right(12)));
        EXPECT_EQ(copied, prompt);
    }
}

// A folder with a program, a plain file and a sub-folder to look at through the dialog.
class EditorQtFileDialog : public EditorQtLayer {
protected:
    EditorQtFileDialog() {
        EXPECT_TRUE(QDir(folder.path()).mkdir("tools"));
        program = folder.filePath("runme");
        // Opening for writing creates both files, empty. Only runme then gets the execute
        // permission, which is what sets it apart from notes.txt.
        for (const QString& path : {program, folder.filePath("notes.txt")}) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Opens the dialog, lets `act` work the dialog once it lists the folder, and returns the
    // names it listed.
    std::vector<std::string> Open(FileOpenDialog& dialog, std::function<void(QFileDialog*)> act) {
        std::vector<std::string> listed;
        WhenModalAppears([&](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(fileDialog, nullptr);
            EXPECT_EQ(fileDialog->windowTitle(), "Choose Program");
            // The searches by object name rely on the widgets of Qt's own dialog; a native one has
            // no listView or fileNameEdit to find.
            EXPECT_TRUE(fileDialog->testOption(QFileDialog::DontUseNativeDialog));
            fileDialog->setDirectory(folder.path());
            auto* view = fileDialog->findChild<QListView*>("listView");
            ASSERT_NE(view, nullptr);
            // The folder is read in the background; wait until its entries are in.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000));
            // Two rows end the wait, though the folder shows three (.., runme and tools); this
            // pause gives the last one time to arrive.
            QTest::qWait(100);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                // Column 0 of the file model holds the names. Rows are counted under the view's
                // root index, which is the folder shown and not the top of the model.
                listed.push_back(view->model()
                                     ->index(row, 0, view->rootIndex())
                                     .data()
                                     .toString()
                                     .toStdString());
            }
            act(fileDialog);
            // A dialog the act left open would block the test for good.
            QTimer::singleShot(0, [open = QPointer<QFileDialog>(fileDialog)] {
                // This runs on a later turn of the event loop, after `act`. If the dialog has been
                // deleted, the QPointer is null; if it is still visible, rejecting it lets
                // ShowOpen return, so the test fails instead of hanging.
                if (!open || !open->isVisible()) return;
                ADD_FAILURE() << "the dialog stayed open";
                open->reject();
            });
        });
        dialog.ShowOpen();
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    QTemporaryDir folder;
    QString program;
};

TEST_F(EditorQtFileDialog, ListsFoldersAndProgramsAndACancelKeepsTheFileChosenLast) {
    FileOpenDialog& dialog = form->AddFileOpenDialog("comBrowse");
    dialog.SetDialogTitle("Choose Program");
    // The filter names *.exe, yet runme is expected in the list and notes.txt is not: here the
    // execute permission tells them apart, not the extension.
    dialog.SetFilter("Programs |*.exe");
    form->Show();

    const std::vector<std::string> listed = Open(dialog, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "runme", "tools"}));
    EXPECT_EQ(dialog.FileName(), "") << "cancelled before any choice";

    Open(dialog, [&](QFileDialog* d) {
        // The user types the file's name and presses Open.
        d->findChild<QLineEdit*>("fileNameEdit")->setText("runme");
        // accept is a protected slot of QFileDialog, so it is called by name through the
        // meta-object. The bare name is looked up in the folder that Open set, which makes
        // FileName the full path of runme.
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(dialog.FileName(), program.toStdString());

    Open(dialog, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(dialog.FileName(), program.toStdString());
}

// The editor itself on real widgets, with the program list in memory.
class EditorQtWindow : public testing::Test {
protected:
    EditorQtWindow() : runtime(QIcon()) {
        // The list file has to be there before LoadList reads it, and the Qt window is fetched
        // only after Show. B has run style 2, so that loading it can be told from the default row
        // 0.
        const std::vector<Entry> entries = {{"A", "/bin/a", 0}, {"B", "/bin/b", 2}};
        files.Put("/app/Progams.lst", FormatListFile(entries));
        list.Hooks().Populate_List = [this] { frmEdit.Populate_List(); };
        list.LoadList();
        frmEdit.Show();
        window = static_cast<QtForm&>(*frmEdit.Controls().form).Window();
    }

    template <typename T>
    T* Child(const char* name) const {
        // Both the object name and the widget type must match, otherwise the result is null. The
        // search starts at `window`, so a test that shows the editor again has to fetch the new
        // window first.
        return window->findChild<T*>(name);
    }

    // The order of these members matters: the list refers to the file system, the boxes and the
    // windows folder, and the editor refers to the runtime, the list and the boxes. What is used
    // is thus built first and destroyed last.
    QtFormsRuntime runtime;
    QtMessageBoxes boxes{"Ostrevane"};
    MemoryFileSystem files;
    MemoryWindowsFolder windows;
    Module1 list{{files, boxes, windows}, "/app/Progams.lst"};
    ostrevane::frmEdit frmEdit{{runtime, list, boxes}};
    QPointer<QWidget> window;
};

TEST_F(EditorQtWindow, OpensAtItsSizeWithoutMinMaxButtonsAndTheFocusOnDone) {
    // Design sizes are in twips, 1440 to the inch. At 96 pixels an inch that is 15 to a pixel, so
    // 4710 by 4200 gives a window of 314 by 280 pixels.
    const float tpp = runtime.TwipsPerPixelX();
    EXPECT_EQ(window->size(), QSize(qRound(4710 / tpp), qRound(4200 / tpp)));
    EXPECT_EQ(window->windowTitle(), "Ostrevane");
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

    auto* frame = Child<QGroupBox>("Frame1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Child<QListWidget>("lstPrograms")->parentWidget(), frame);
    // The position counts from the parent, so it is the place inside Frame1: at 15 twips a pixel,
    // 600 and 480 give (40, 32).
    EXPECT_EQ(Child<QListWidget>("lstPrograms")->pos(),
              QPoint(qRound(600 / tpp), qRound(480 / tpp)));
    EXPECT_EQ(Child<QPushButton>("cmdDone")->parentWidget(), window);
    EXPECT_EQ(Child<QListWidget>("lstPrograms")->count(), 2);
    EXPECT_EQ(Child<QComboBox>("Combo1")->currentText(), "Normal Window");

    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdDone");
    // Tab goes through the focus order, passing over the disabled Remove, Edit and Add.
    QStringList order;
    // Each turn notes the focused widget before pressing Tab. Eight controls take the focus, so
    // the ninth name is cmdDone again and shows that the order goes round.
    for (int i = 0; i < 9; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"cmdDone", "cmdHelp", "cmdCancel", "txtName", "txtPath",
                                  "cmdBrowse", "lstPrograms", "Combo1", "cmdDone"}));

    // Saving a picture creates no folders, so this makes one first, relative to the working
    // directory.
    QDir().mkpath("artefacts");
    EXPECT_TRUE(window->grab().save("artefacts/frmEdit-offscreen.png"));
}

// The editor opens with the focus on "Done!": Enter presses it.
TEST_F(EditorQtWindow, EnterOnTheFocusedDoneButtonClosesTheEditor) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), Child<QPushButton>("cmdDone"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(frmEdit.IsLoaded());
}

TEST_F(EditorQtWindow, TheUsersClicksReachTheHandlersAndDoneUnloads) {
    auto* programs = Child<QListWidget>("lstPrograms");
    QTest::mouseClick(programs->viewport(), Qt::LeftButton, {},
                      programs->visualItemRect(programs->item(1)).center());
    // A click on a disabled button does nothing, so the test stops here if selecting the row did
    // not enable Edit.
    ASSERT_TRUE(Child<QPushButton>("cmdEdit")->isEnabled());
    QTest::mouseClick(Child<QPushButton>("cmdEdit"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("txtName")->text(), "B");
    EXPECT_EQ(Child<QLineEdit>("txtPath")->text(), "/bin/b");
    EXPECT_EQ(Child<QComboBox>("Combo1")->currentText(), "Maximized");
    EXPECT_EQ(Child<QPushButton>("cmdAdd_Apply")->text(), "Apply");
    EXPECT_TRUE(Child<QPushButton>("cmdAdd_Apply")->isEnabled());

    // The close box unloads, as "Done!" does.
    window->windowHandle()->close();
    EXPECT_FALSE(frmEdit.IsLoaded());
    // A widget handed to deleteLater is destroyed only when its DeferredDelete event is handled.
    // Sending those events here, without going back to a main loop, lets the QPointer show that
    // the window is really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // Showing the editor after an unload gives a new window, so the pointer is fetched anew. The
    // old window closed in apply mode with B in its fields; the new one has to open empty and in
    // add mode.
    frmEdit.Show();
    window = static_cast<QtForm&>(*frmEdit.Controls().form).Window();
    EXPECT_EQ(Child<QLineEdit>("txtName")->text(), "");
    EXPECT_EQ(Child<QPushButton>("cmdAdd_Apply")->text(), "Add");
    QTest::mouseClick(Child<QPushButton>("cmdDone"), Qt::LeftButton);
    EXPECT_FALSE(frmEdit.IsLoaded());
    // No deferred deletes are sent after this second close, so the hidden widget is still there to
    // be asked.
    EXPECT_FALSE(window->isVisible());
}

// A list written on a Latin-1 system: Apply stores the fields the user left alone byte for byte,
// and what the user typed as UTF-8.
TEST_F(EditorQtWindow, ApplyKeepsTheBytesOfAFieldTheUserLeftAlone) {
    // The single byte e9 is an accented e in Latin-1 but is not valid UTF-8 on its own. Once
    // decoded as UTF-8 into a text box it cannot be recovered from there, so storing what the
    // fields show would change the bytes.
    const Entry latin1 = {"Caf\xe9", "/opt/caf\xe9/run", 0};
    struct Case {
        const char* what;
        std::function<void()> edit;
        Entry stored;
    };
    // Each field is judged by itself. In the last case the name becomes the two bytes c3 a9, the
    // UTF-8 form of the same letter, while the path beside it keeps its e9; in the first, only the
    // run style goes from 0 to 2.
    const std::vector<Case> cases = {
        {"only the run style",
         [&] { Child<QComboBox>("Combo1")->setCurrentIndex(2); },
         {"Caf\xe9", "/opt/caf\xe9/run", 2}},
        {"nothing", [] {}, latin1},
        {"the name pasted anew",
         [&] {
             Child<QLineEdit>("txtName")->selectAll();
             Child<QLineEdit>("txtName")->insert(QString::fromUtf8("Caf\xc3\xa9"));
         },
         {"Caf\xc3\xa9", "/opt/caf\xe9/run", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one window and each Apply may rewrite the list, so the file, the list
        // and the program box are set back before every case.
        files.Put("/app/Progams.lst", FormatListFile({latin1}));
        list.LoadList();
        frmEdit.Populate_List();
        auto* programs = Child<QListWidget>("lstPrograms");
        QTest::mouseClick(programs->viewport(), Qt::LeftButton, {},
                          programs->visualItemRect(programs->item(0)).center());
        QTest::mouseClick(Child<QPushButton>("cmdEdit"), Qt::LeftButton);
        c.edit();
        QTest::mouseClick(Child<QPushButton>("cmdAdd_Apply"), Qt::LeftButton);
        EXPECT_EQ(list.Entries(), (std::vector<Entry>{c.stored}));
        EXPECT_EQ(files.Bytes("/app/Progams.lst"), FormatListFile({c.stored}));
    }
}

}  // namespace
}  // namespace ostrevane
