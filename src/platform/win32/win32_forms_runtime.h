#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/end_request.h"
#include "platform/forms.h"
#include "platform/win32/win32_window_classes.h"

struct HFONT__;
struct HICON__;
struct HWND__;
struct tagMSG;

namespace ostrevane {

class Win32Form;
class Win32Label;

// A font made by CreateFontA, deleted when the last control using it lets it go.
class Win32Font {
public:
    explicit Win32Font(HFONT__* font) : font_(font) {}
    ~Win32Font();
    Win32Font(const Win32Font&) = delete;
    Win32Font& operator=(const Win32Font&) = delete;
    HFONT__* Handle() const { return font_; }

private:
    HFONT__* font_;
};

// The forms run time on the Win32 API. Forms are top-level windows with the standard controls
// on them; twips become pixels through the screen's dots per inch. The event loop and every
// loop nested in it (a modal form, a message box, a popup, the file dialog) end on WM_QUIT,
// which End posts: a nested loop that sees it posts it again for the loop around it.
class Win32FormsRuntime : public FormsRuntime, public EndRequests, private WindowMessageHandler {
public:
    // Why the system asks the program to end.
    enum class EndCause { SessionEnding, CloseRequested };

    Win32FormsRuntime();
    ~Win32FormsRuntime() override;
    Win32FormsRuntime(const Win32FormsRuntime&) = delete;
    Win32FormsRuntime& operator=(const Win32FormsRuntime&) = delete;

    std::unique_ptr<Form> CreateForm(const FormSpec& design) override;
    float TwipsPerPixelX() const override { return twipsPerPixelX_; }
    void Sleep(int milliseconds) override;
    void SetTaskVisible(bool visible) override { taskVisible_ = visible; }
    void End() override;
    bool HasEnded() const override { return ended_; }

    // Runs the event loop until the program ends; returns the code End's WM_QUIT carried.
    int Run();
    // Runs the event loop until `done` is true or the program ends (a modal form's loop).
    void RunUntil(const std::function<bool()>& done);
    // Handles the messages waiting now, and runs the callbacks of the watched objects signalled
    // now, then returns (tests act as the user in between).
    void ProcessPendingMessages();

    // A kernel object (a change notification, a waitable timer) the program's own loops wait on
    // beside the messages: when it is signalled, `signalled` runs. Only Run, RunUntil and
    // ProcessPendingMessages run it, never a loop the system runs inside a call (a message box,
    // the popup, the file dialog): what it does cannot change a menu or a list such a call shows,
    // and what was signalled meanwhile is handled once the call returns.
    void WatchObject(void* object, std::function<void()> signalled);
    void StopWatching(void* object);

    bool TaskVisible() const { return taskVisible_; }
    int ToPixels(float twips) const;
    // The hidden window that owns the forms listed nowhere: an owned window has no task-bar
    // button.
    HWND__* HiddenOwner() const { return hiddenOwner_; }
    // The program's icon (resource 1 of the executable; the system's application icon in a
    // program without one) at the given size in pixels. The caller destroys it.
    HICON__* LoadProgramIcon(int size) const;
    // One font object per face, size and weight, shared by every control that shows it.
    std::shared_ptr<Win32Font> Font(const FontSpec& face);

    // A label moved or resized from code has its window placed once control is back in the
    // event loop, or before a pause or a form is shown: a handler that slides labels a twip at a
    // time moves each window once, not at every step.
    void PlaceSoon(Win32Label& label);
    void Forget(Win32Label& label);
    void PlacePending();

    // Forms tell the loop about their windows, so keys reach the form they were typed in.
    void FormCreated(HWND__* window, Win32Form& form) { forms_[window] = &form; }
    void FormDestroyed(HWND__* window) { forms_.erase(window); }
    Win32Form* FormOf(HWND__* window) const;

    // The system asks the program to end: the session is ending (WM_ENDSESSION), or someone
    // asked the program's windows to close (WM_CLOSE on its hidden owner window, as a task
    // list's "end task" does). The program unloads its forms and ends.
    std::function<void(EndCause)> EndRequested;
    // The same, for the program: the session's end as SessionEnding, a close as Stopped.
    void WhenEndRequested(std::function<void(Cause)> handler) override;

private:
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) override;

    // Hands a key typed in a form to the form first, then dispatches the message.
    void Dispatch(tagMSG& message);
    // GetMessageA that also waits on the watched objects, running their callbacks meanwhile.
    int NextMessage(tagMSG& message);
    // Runs the callback of a watched object, if it is still watched.
    void RunCallbackOf(void* object);

    float twipsPerPixelX_ = 15.0f;
    int pixelsPerInchY_ = 96;
    bool taskVisible_ = true;
    bool ended_ = false;
    HWND__* hiddenOwner_ = nullptr;
    std::map<HWND__*, Win32Form*> forms_;
    std::vector<Win32Label*> toPlace_;
    std::map<std::tuple<std::string, float, bool>, std::weak_ptr<Win32Font>> fonts_;
    // Shared, so a callback that stops watching its own object runs on to its end.
    std::vector<std::pair<void*, std::shared_ptr<std::function<void()>>>> watched_;
};

}  // namespace ostrevane
