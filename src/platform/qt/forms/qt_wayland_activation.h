#pragma once

#include <chrono>
#include <string>

class QWidget;

namespace ostrevane {

// A later start may be handed the right to bring a window forward by whoever started it: on
// Wayland a launcher sets XDG_ACTIVATION_TOKEN, and the compositor gives the keyboard focus to a
// window activated with that token. The later start passes the token on with its request; the
// running copy holds it for the window the request brings up, which may come a moment later (the
// popup opens from the event loop).
//
// Holds `token`, the later start's (empty when it had none), for the next window shown within
// kActivationTime; a token held before is dropped.
void HandOverActivation(std::string token);
inline constexpr std::chrono::milliseconds kActivationTime{2000};

// The activation token this process was started with (XDG_ACTIVATION_TOKEN), taken out of the
// environment so that the programs it starts do not inherit it; empty when it had none. Called
// before the application object is made, so that the toolkit leaves the token to the program.
std::string TakeLaunchActivationToken();

// Activates `window`, just shown, with the token handed over, if a request holds one: on Wayland
// through the compositor's xdg_activation_v1, as soon as the window is on the screen (a
// compositor activates only a mapped window). Called right after a hidden window is shown. The
// token is used once and kept nowhere else. Elsewhere, or without a token, nothing is done.
void UseHandedOverActivation(QWidget* window);

}  // namespace ostrevane
