#pragma once

namespace ostrevane {

// Whether windows get their title bars from the program itself: on Wayland when the compositor
// offers no server-side decorations (no zxdg_decoration_manager_v1, as under GNOME's mutter),
// where Qt would otherwise draw a title bar of its own with minimize and maximize buttons for
// every window. False on X11, where the window manager draws them, and off any display. Asked
// of the compositor once per process.
bool ProgramDrawsTitleBars();

}  // namespace ostrevane
