#include "platform/win32/win32_running_copy.h"

#include <windows.h>

#include <sddl.h>

#include <optional>
#include <vector>

#include "platform/win32/win32_handles.h"

namespace ostrevane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kWindowClass[] = "OstrevaneRunningCopy";
// The answer of a running copy that took a request: no default handling returns it.
constexpr LRESULT kTaken = 0x4F6B;
// What the window posts itself to act on a request once the sender has had its answer.
constexpr UINT kActOnRequest = WM_APP + 1;

UINT RequestMessage() {
    static const UINT message = RegisterWindowMessageA("Ostrevane running copy request");
    return message;
}

WPARAM RequestCode(RunningCopyRequest request) {
    return request == RunningCopyRequest::Edit ? 2 : 1;
}

std::optional<RunningCopyRequest> RequestOfCode(WPARAM code) {
    if (code == RequestCode(RunningCopyRequest::Menu)) return RunningCopyRequest::Menu;
    if (code == RequestCode(RunningCopyRequest::Edit)) return RunningCopyRequest::Edit;
    return std::nullopt;
}

// The SID of the user a process runs as, as text; empty when it cannot be read.
std::string UserOfProcess(::HANDLE process) {
    ::HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    const UniqueHandle owner(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return {};
    }
    std::string sid(text);
    LocalFree(text);
    return sid;
}

std::string UserOfWindow(::HWND window, DWORD& processId) {
    processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? UserOfProcess(process.get()) : std::string();
}

std::string ThisUser() { return UserOfProcess(GetCurrentProcess()); }

// Calls a Win32 function that fills a buffer and returns the length it needs when the buffer is
// too small; empty when it fails.
template <typename Fill>
std::string FilledText(Fill fill) {
    std::string text(MAX_PATH, '\0');
    DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length >= text.size()) {
        text.resize(length);
        length = fill(text.data(), static_cast<DWORD>(text.size()));
    }
    text.resize(length < text.size() ? length : 0);
    return text;
}

// The list file's full path spelled one way: long names for short ones where the file is
// there, one kind of separator, letters in one case as Windows compares names.
std::string FoldedFullPath(const std::string& path) {
    std::string full = FilledText([&](char* buffer, DWORD size) {
        return GetFullPathNameA(path.c_str(), size, buffer, nullptr);
    });
    if (full.empty()) full = path;
    const std::string longName = FilledText(
        [&](char* buffer, DWORD size) { return GetLongPathNameA(full.c_str(), buffer, size); });
    if (!longName.empty()) full = longName;
    for (char& c : full) {
        if (c == '/') c = '\\';
    }
    CharUpperBuffA(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

void RegisterWindowClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExA(&windowClass) != 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

// The message-only window later starts send their requests to.
struct Win32RunningCopy::Window {
    ::HWND handle = nullptr;
    std::function<void(RunningCopyRequest)> requestReceived;

    ~Window() {
        if (handle != nullptr) DestroyWindow(handle);
    }

    static LRESULT CALLBACK Procedure(::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self != nullptr && message == RequestMessage()) {
            // Answered at once; acted on from the event loop, as the popup or the editor may
            // take a while and the sender is waiting.
            if (!RequestOfCode(wParam)) return 0;
            PostMessageA(window, kActOnRequest, wParam, 0);
            return kTaken;
        }
        if (self != nullptr && message == kActOnRequest) {
            const auto request = RequestOfCode(wParam);
            if (request && self->requestReceived) {
                // A copy: the handler may end the program, and this window with it.
                auto handler = self->requestReceived;
                handler(*request);
            }
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

Win32RunningCopy::Win32RunningCopy(const std::string& listFilePath) {
    const std::string key = RunningCopyKey(ThisUser() + "|" + FoldedFullPath(listFilePath));
    mutexName_ = "Local\\Ostrevane-" + key;
    windowName_ = "Ostrevane-" + key;
}

Win32RunningCopy::~Win32RunningCopy() {
    window_.reset();
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32RunningCopy::TryToBeFirst() {
    if (owned_) return true;
    if (mutex_ == nullptr) mutex_ = CreateMutexA(nullptr, FALSE, mutexName_.c_str());
    // No mutex: the name is taken by an object this user may not open, so a copy cannot be
    // told apart from a squatter; no copy of ours can start here either.
    if (mutex_ == nullptr) return false;
    // A copy that was killed left its mutex abandoned: that is taken over like a free one.
    const DWORD waited = WaitForSingleObject(mutex_, 0);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    return owned_;
}

HandOverResult Win32RunningCopy::HandOver(RunningCopyRequest request,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::string user = ThisUser();
    while (true) {
        ::HWND window = nullptr;
        DWORD processId = 0;
        while ((window = FindWindowExA(HWND_MESSAGE, window, kWindowClass, windowName_.c_str())) !=
               nullptr) {
            if (!user.empty() && UserOfWindow(window, processId) == user) break;
        }
        if (window != nullptr) {
            // The popup or the editor comes to the front: the user asked for it here.
            AllowSetForegroundWindow(processId);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            DWORD_PTR answer = 0;
            const LRESULT sent = SendMessageTimeoutA(
                window, RequestMessage(), RequestCode(request), 0,
                SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                static_cast<UINT>(left.count() > 0 ? left.count() : 1), &answer);
            if (sent != 0) {
                return answer == static_cast<DWORD_PTR>(kTaken) ? HandOverResult::Taken
                                                                : HandOverResult::NoAnswer;
            }
            // Unless the copy ended while it was asked, it did not answer in time.
            if (IsWindow(window) || Clock::now() >= deadline) return HandOverResult::NoAnswer;
            continue;
        }
        // The copy that owned the mutex has ended while this start looked for its window.
        if (TryToBeFirst()) return HandOverResult::NoCopy;
        if (Clock::now() >= deadline) return HandOverResult::NoAnswer;
        Sleep(20);
    }
}

bool Win32RunningCopy::Listen(std::function<void(RunningCopyRequest)> requestReceived) {
    RegisterWindowClass(&Window::Procedure);
    auto window = std::make_unique<Window>();
    window->requestReceived = std::move(requestReceived);
    window->handle =
        CreateWindowExA(0, kWindowClass, windowName_.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                        GetModuleHandleA(nullptr), window.get());
    if (window->handle == nullptr) return false;
    window_ = std::move(window);
    return true;
}

}  // namespace ostrevane
