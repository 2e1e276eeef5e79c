#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace ostrevane {

// Records every message box and answers each with the next button a test scripted (OK when
// nothing is scripted), or runs what a test scripted to happen while it is open.
class MemoryMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string prompt;
        int buttons = 0;
        std::optional<std::string> title;
    };

    int MsgBox(const std::string& prompt, int buttons,
               const std::optional<std::string>& title = std::nullopt) override;

    void ScriptAnswer(int button) { answers_.push_back({button, {}}); }
    // The next box runs `events` while it is open, as events its own loop delivers would, and
    // is answered OK.
    void WhileNextBoxIsOpen(std::function<void()> events) {
        answers_.push_back({vbOK, std::move(events)});
    }
    // The next box runs `whileOpen` while it is open (a test ends the program there) and
    // returns Cancel, as a box the program's end closes does.
    void ScriptWhileOpen(std::function<void()> whileOpen) {
        answers_.push_back({vbCancel, std::move(whileOpen)});
    }
    const std::vector<Shown>& Boxes() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    struct Answer {
        int button = vbOK;
        std::function<void()> whileOpen;
    };
    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace ostrevane
