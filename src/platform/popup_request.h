#pragma once

namespace ostrevane {

// A later start asking the running copy for its popup: the program's icons get the right
// button's release as if the user had released it over them, and open the popup from their own
// handler. Nothing happens while no icon is there.
class PopupRequest {
public:
    virtual ~PopupRequest() = default;
    virtual void ActAsIfRightButtonReleased() = 0;
};

}  // namespace ostrevane
