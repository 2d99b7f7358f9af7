// engine/log.h — the debug log, lines about real trouble, and the native message box.
//
// Every line goes into the event log ({"kind":"log","text":...}). On stderr:
//   log     the game's debug log: only when the runtime echoes it (RuntimeOptions::echoLogToStderr;
//           the desktop runner's --verbose), so a played game keeps the terminal quiet
//   warn    trouble a player or maintainer must hear of (a missing file, a store that cannot be
//           written, a picture that cannot be saved): always
// Without a runtime both go to stderr only.
#pragma once

#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Any thread (a host report): the line is logged on the engine thread of the runtime that is
// whole now, at its next step; with none, it goes straight to the platform's log output.
void logFromHost(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The native message box, recorded as {"kind":"message","title","text"} (plus "detail" when one
// was given). A window run shows it as a window message over the game window, which waits for
// the player; a headless run only records it. With no runtime (a start that failed) it is a
// line on the platform's log output and, where there is a screen for it, SDL's own box.
void messageBox(const char* title, const char* text);
// A line for a message box still to come, shown under its text (and recorded as "detail"): the
// host says what the game's own words cannot, such as where a saved picture went. Each box takes
// the oldest line waiting, so two saves reported one after the other name their own files.
void queueMessageBoxDetail(std::string detail);

}  // namespace engine
