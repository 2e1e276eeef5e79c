#pragma once

namespace ostrevane {

// Lets the display server's events through while a handler pauses: a window's configure and
// expose, the painting they ask for, and the sending of what was painted. The user's clicks and
// keys, timers and socket notifiers (such as the one for the signals that end the program) are
// not handled here: they wait until the handler has returned. Calls queued for the event loop do
// run: Qt's display plug-in hands the compositor's replies to this thread that way.
void ProcessDisplayEventsOnly();

}  // namespace ostrevane
