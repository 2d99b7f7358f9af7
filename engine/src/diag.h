// engine/src/diag.h — one-line diagnostics for the I/O modules (files, store, textures, fonts,
// audio). They are trouble, not debug chatter: with a runtime the line goes through engine::warn
// (always on stderr, and into the event log); a bare object without a runtime (a store opened by
// a tool or a test) writes to stderr only.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine::detail {

__attribute__((format(printf, 1, 2))) inline void diag(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (Runtime::exists())
        engine::warn("%s", line);
    else
        std::fprintf(stderr, "%s\n", line);
}

}  // namespace engine::detail
