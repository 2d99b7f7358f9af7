// engine/log.h — the debug log: printf-style lines to stderr and into the event log.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void messageBox(const char* title, const char* text);  // the native message box, recorded

}  // namespace engine
