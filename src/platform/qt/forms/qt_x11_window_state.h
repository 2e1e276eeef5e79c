#pragma once

class QWindow;

namespace ostrevane {

// Asks the window manager to leave a window out of task bars and pagers
// (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), for a window that is not a tool window. Call it
// before the window is shown: Qt keeps the states it finds on a window it maps. Does nothing
// off X11.
void KeepOutOfTaskbar(QWindow& window);

}  // namespace ostrevane
