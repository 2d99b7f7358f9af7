// engine/log.h — the debug log: printf-style lines to stderr and into the event log.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void messageBox(const char* title, const char* text);  // the native message box, recorded
// Any thread (a host report): the line is logged on the engine thread of the runtime that is
// whole now, at its next step; with none, it goes straight to the platform's log output.
void logFromHost(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
