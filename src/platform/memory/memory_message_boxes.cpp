/*
 * Records each box, then answers it from a queue of scripted answers, or with OK.
 */
#include "platform/memory/memory_message_boxes.h"

namespace ostrevane {

int MemoryMessageBoxes::MsgBox(const std::string& prompt, int buttons,
                               const std::optional<std::string>& title) {
    shown_.push_back({prompt, buttons, title});
    if (answers_.empty()) return vbOK;
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    // Already dequeued, so a box opened in here takes the next answer.
    if (answer.whileOpen) answer.whileOpen();
    return answer.button;
}

}  // namespace ostrevane
