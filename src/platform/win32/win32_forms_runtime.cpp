/*
 * Drives the program's windows from one thread: it pumps messages, waits on kernel objects beside
 * them and shares out fonts. Run and RunUntil repeat the same round: place moved labels, fetch a
 * message through NextMessage, hand it to Dispatch, which offers keys to the form they were typed
 * in before normal delivery. End sets a flag and posts WM_QUIT; the flag stops callbacks and
 * nested loops at once, while the quit message unwinds the loops from the inside out. Forms,
 * labels and watched objects are held as raw pointers or handles, so each has to be withdrawn
 * before it dies.
 */
#include "platform/win32/win32_forms_runtime.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_window_classes.h"

namespace ostrevane {

namespace {

constexpr int kProgramIconResource = 1;

// Each shown window of this thread, painted now: a handler that pauses keeps the loop from
// painting, and what it changed before the pause is to be seen during it.
BOOL CALLBACK PaintNow(HWND window, LPARAM) {
    if (IsWindowVisible(window)) {
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

}  // namespace

Win32Font::~Win32Font() {
    if (font_) DeleteObject(font_);
}

Win32FormsRuntime::Win32FormsRuntime() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClasses();
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // There are 1440 twips to an inch, so 96 dots per inch give 15 twips per pixel and 120 give
    // 12. If the screen reports nothing usable, the member defaults stay, and ToPixels never
    // divides by zero.
    if (dpiX > 0) twipsPerPixelX_ = 1440.0f / static_cast<float>(dpiX);
    if (dpiY > 0) pixelsPerInchY_ = dpiY;
    // A real top-level window without a parent, not a message-only one, because the session
    // messages are not sent to message-only windows.
    hiddenOwner_ = CreateWindowExA(0, kHiddenOwnerClass, "Ostrevane", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hiddenOwner_) SetWindowHandler(hiddenOwner_, this);
}

Win32FormsRuntime::~Win32FormsRuntime() {
    if (hiddenOwner_) {
        // Detached first, since DestroyWindow sends messages of its own while this object is
        // already being torn down.
        SetWindowHandler(hiddenOwner_, nullptr);
        DestroyWindow(hiddenOwner_);
    }
}

std::intptr_t Win32FormsRuntime::HandleMessage(unsigned message, std::uintptr_t wParam,
                                               std::intptr_t lParam) {
    const auto endRequested = [&](EndCause cause) {
        if (ended_) return;
        // Calls a copy, so a handler that replaces or clears EndRequested does not destroy the
        // function it is running in.
        if (auto handler = EndRequested) handler(cause);
    };
    switch (message) {
        case WM_QUERYENDSESSION:
            // Agrees only; another program may still refuse. The work waits for WM_ENDSESSION,
            // whose wParam is zero when the session goes on after all.
            return TRUE;
        case WM_ENDSESSION:
            // Windows ends the process once this returns: the icon goes first.
            if (wParam) endRequested(EndCause::SessionEnding);
            return 0;
        case WM_CLOSE:
            endRequested(EndCause::CloseRequested);
            // Not passed to DefWindowProcA, which would destroy the hidden window.
            return 0;
        default:
            return DefWindowProcA(hiddenOwner_, message, wParam, lParam);
    }
}

void Win32FormsRuntime::WhenEndRequested(std::function<void(Cause)> handler) {
    // An empty function has to clear EndRequested: wrapped in the lambda it would look set and
    // throw when called.
    if (!handler) {
        EndRequested = nullptr;
        return;
    }
    EndRequested = [handler = std::move(handler)](EndCause cause) {
        handler(cause == EndCause::SessionEnding ? Cause::SessionEnding : Cause::Stopped);
    };
}

// The form keeps a reference to this runtime, which must therefore outlive it.
std::unique_ptr<Form> Win32FormsRuntime::CreateForm(const FormSpec& design) {
    return std::make_unique<Win32Form>(*this, design);
}

int Win32FormsRuntime::ToPixels(float twips) const {
    // Rounds to the nearest pixel: at 15 twips per pixel, 1000 twips are 66.67 and become 67.
    return static_cast<int>(std::lround(twips / twipsPerPixelX_));
}

// Paints the shown windows first, so what the handler changed is seen during the pause; no
// message is handled during it.
void Win32FormsRuntime::Sleep(int milliseconds) {
    // Labels move before the painting, so they are drawn where the handler last put them.
    PlacePending();
    EnumThreadWindows(GetCurrentThreadId(), PaintNow, 0);
    GdiFlush();
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
}

void Win32FormsRuntime::End() {
    // WM_QUIT is delivered only once the queue holds no other posted message; the flag takes
    // effect immediately.
    ended_ = true;
    PostQuitMessage(0);
}

HICON Win32FormsRuntime::LoadProgramIcon(int size) const {
    auto icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                              MAKEINTRESOURCEA(kProgramIconResource), IMAGE_ICON,
                                              size, size, LR_DEFAULTCOLOR));
    // The system's own icon is shared; the caller gets a copy it may destroy.
    if (!icon) icon = CopyIcon(LoadIconA(nullptr, IDI_APPLICATION));
    return icon;
}

std::shared_ptr<Win32Font> Win32FormsRuntime::Font(const FontSpec& face) {
    const auto key = std::make_tuple(face.name, face.size, face.bold);
    // The table holds weak pointers, so it keeps no font alive. A miss leaves an empty entry here
    // that is filled below.
    if (auto shared = fonts_[key].lock()) return shared;
    // A point size is a character height of size/72 inch; a negative height asks for the
    // character's height rather than the cell's.
    const int height =
        -static_cast<int>(std::lround(face.size * static_cast<float>(pixelsPerInchY_) / 72.0f));
    // For example, 8 points at 96 pixels per inch are 10.67, giving a height of -11.
    auto font = std::make_shared<Win32Font>(
        CreateFontA(height, 0, 0, 0, face.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, face.name.c_str()));
    fonts_[key] = font;
    // Faces no control uses any more leave the table.
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // The new font survives this sweep because the local pointer still holds it.
        it = it->second.expired() ? fonts_.erase(it) : std::next(it);
    }
    return font;
}

Win32Form* Win32FormsRuntime::FormOf(HWND window) const {
    const auto found = forms_.find(window);
    return found == forms_.end() ? nullptr : found->second;
}

void Win32FormsRuntime::PlaceSoon(Win32Label& label) {
    if (std::find(toPlace_.begin(), toPlace_.end(), &label) == toPlace_.end()) {
        toPlace_.push_back(&label);
    }
}

void Win32FormsRuntime::Forget(Win32Label& label) {
    toPlace_.erase(std::remove(toPlace_.begin(), toPlace_.end(), &label), toPlace_.end());
}

void Win32FormsRuntime::PlacePending() {
    // The list is emptied before the walk, so a label queued by PlaceNow joins a fresh list
    // instead of disturbing this one.
    for (Win32Label* label : std::exchange(toPlace_, {})) label->PlaceNow();
}

void Win32FormsRuntime::Dispatch(MSG& message) {
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        // A key message names the control with the focus; the form is registered under its
        // top-level window.
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (Win32Form* form = FormOf(root)) {
            // Even when it returns false, its handlers may have unloaded the form or ended the
            // program, so both are checked again before the window is used.
            if (form->PreTranslateKey(message)) return;
            // Tab, the arrows and the access keys, as on any dialog.
            if (!HasEnded() && IsWindow(root) && IsDialogMessageA(root, &message)) return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void Win32FormsRuntime::WatchObject(void* object, std::function<void()> signalled) {
    // Keeps one entry per object: a later callback replaces the earlier one, and the wait in
    // NextMessage rejects duplicate handles.
    StopWatching(object);
    watched_.emplace_back(object, std::make_shared<std::function<void()>>(std::move(signalled)));
}

void Win32FormsRuntime::StopWatching(void* object) {
    std::erase_if(watched_, [object](const auto& watched) { return watched.first == object; });
}

void Win32FormsRuntime::RunCallbackOf(void* object) {
    const auto found =
        std::find_if(watched_.begin(), watched_.end(),
                     [object](const auto& watched) { return watched.first == object; });
    // Looked up afresh, as a callback run earlier may have stopped watching this object.
    if (found == watched_.end() || ended_) return;
    const auto callback = found->second;
    (*callback)();
}

// Returns as GetMessageA does: positive for a message, 0 for WM_QUIT, -1 on failure.
int Win32FormsRuntime::NextMessage(MSG& message) {
    for (;;) {
        // Once the program has ended, no callback runs: an object left signalled must not keep
        // the loop from waiting.
        if (watched_.empty() || ended_) return GetMessageA(&message, nullptr, 0, 0);
        // Waiting messages come before signalled objects.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            return message.message == WM_QUIT ? 0 : 1;
        }
        std::vector<HANDLE> objects;
        // Rebuilt on every round, because a callback can change the watched set.
        for (const auto& watched : watched_) objects.push_back(watched.first);
        const DWORD count = static_cast<DWORD>(objects.size());
        // MWMO_INPUTAVAILABLE also wakes for input already seen but still queued, which would
        // otherwise be slept through.
        const DWORD woken = MsgWaitForMultipleObjectsEx(count, objects.data(), INFINITE,
                                                        QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_FAILED) return -1;
        // With two objects, result 1 runs the second one's callback; result 2 means a message
        // arrived, and the next round fetches it.
        if (woken < WAIT_OBJECT_0 + count) RunCallbackOf(objects[woken - WAIT_OBJECT_0]);
    }
}

int Win32FormsRuntime::Run() {
    MSG message;
    int got;
    for (;;) {
        PlacePending();
        if ((got = NextMessage(message)) <= 0) break;
        Dispatch(message);
    }
    // A failed fetch gives exit code 1, as no quit message was received.
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void Win32FormsRuntime::RunUntil(const std::function<bool()>& done) {
    MSG message;
    while (!ended_ && !done()) {
        PlacePending();
        const int got = NextMessage(message);
        if (got <= 0) {
            // The loop around this one ends too.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

void Win32FormsRuntime::ProcessPendingMessages() {
    PlacePending();
    std::vector<HANDLE> signalled;
    for (const auto& watched : watched_) {
        // A zero timeout only polls. The wait may reset the object, so the signal is noted here
        // and its callback run after the walk, when changing the watched set does no harm.
        if (WaitForSingleObject(watched.first, 0) == WAIT_OBJECT_0) {
            signalled.push_back(watched.first);
        }
    }
    for (HANDLE object : signalled) RunCallbackOf(object);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Put back for the loop that runs next, which would otherwise never learn of the end.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

}  // namespace ostrevane
