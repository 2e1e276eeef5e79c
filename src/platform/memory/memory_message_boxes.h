#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace ostrevane {

// Records every message box and answers each with the next button a test scripted (OK when
// nothing is scripted).
class MemoryMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string prompt;
        int buttons = 0;
        std::optional<std::string> title;
    };

    int MsgBox(const std::string& prompt, int buttons,
               const std::optional<std::string>& title = std::nullopt) override;

    void ScriptAnswer(int button) { answers_.push_back(button); }
    // Runs once while the next box is open, as events the box's own loop delivers would.
    void WhileNextBoxIsOpen(std::function<void()> events) { whileOpen_ = std::move(events); }
    const std::vector<Shown>& Boxes() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::function<void()> whileOpen_;
    std::vector<Shown> shown_;
};

}  // namespace ostrevane
