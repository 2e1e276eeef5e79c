#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/forms.h"

namespace ostrevane {

// The forms run time on Qt Widgets: forms are QDialogs, twips become pixels through the
// screen's logical dots per inch, and End leaves every event loop: the running ones return, and
// one started after it returns at once (Qt's exit stays in force until the main loop is left).
class QtFormsRuntime : public FormsRuntime {
public:
    explicit QtFormsRuntime(QIcon programIcon);

    std::unique_ptr<Form> CreateForm(const FormSpec& design) override;
    float TwipsPerPixelX() const override { return twipsPerPixelX_; }
    void Sleep(int milliseconds) override;
    void SetTaskVisible(bool visible) override { taskVisible_ = visible; }
    void End() override;
    bool HasEnded() const override { return ended_; }

    bool TaskVisible() const { return taskVisible_; }
    const QIcon& ProgramIcon() const { return programIcon_; }
    // Whether forms with a title bar draw it themselves (close only): where the display server
    // leaves it to the program (Wayland without server-side decorations), and Qt's own would
    // offer minimize and maximize buttons the forms do not have. Asked of the display when the
    // first such form is made, unless set.
    bool FormsDrawTitleBars() const;
    void SetFormsDrawTitleBars(bool drawn) { formsDrawTitleBars_ = drawn; }
    int ToPixels(float twips) const;

    // Asks for the text to be laid out in this font during the next Sleep, when the thread would
    // otherwise be idle: a label that is being resized step by step gets its next size ready.
    void PrepareFontDuringNextSleep(const QFont& font, const QString& text);

    // Called when a form is unloaded or a popup closes. Once control is back in the event loop,
    // if no form, message box or popup is shown, Qt's font engines and the heap they leave are
    // given back.
    void ReleaseMemoryWhenNoFormIsShown();
    int MemoryReleases() const { return memoryReleases_; }

private:
    void WaitUntilShownWindowsAreExposed();
    void RepaintShownWindowsOncePerFrame();
    void PrepareFonts();
    void ReleaseMemoryIfNoFormIsShown();

    QIcon programIcon_;
    float twipsPerPixelX_ = 15.0f;
    bool taskVisible_ = true;
    std::optional<bool> formsDrawTitleBars_;
    bool ended_ = false;
    int frameMilliseconds_ = 16;
    QElapsedTimer sinceRepaint_;
    std::vector<std::pair<QFont, QString>> fontsToPrepare_;
    bool releaseScheduled_ = false;
    // What queued calls into this object are tied to, so that none runs after it is gone.
    QObject alive_;
    int memoryReleases_ = 0;
};

}  // namespace ostrevane
