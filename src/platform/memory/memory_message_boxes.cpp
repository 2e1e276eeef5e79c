#include "platform/memory/memory_message_boxes.h"

namespace ostrevane {

int MemoryMessageBoxes::MsgBox(const std::string& prompt, int buttons,
                               const std::optional<std::string>& title) {
    shown_.push_back({prompt, buttons, title});
    if (auto events = std::move(whileOpen_)) {
        whileOpen_ = nullptr;
        events();
    }
    if (answers_.empty()) return vbOK;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace ostrevane
