// engine/src/content.h — the one way content is read: an SDL file stream (SDL_RWops) opened
// by name through the runtime's FileUtils (engine/files.h). Pictures, fonts, sounds, music and
// text files all come through here, so a platform whose files are not plain paths (APK assets)
// needs nothing else.
#pragma once

#include <SDL_rwops.h>

#include <string>

namespace engine {

class FileUtils;

// Opens content `name` for reading: its alias's file first, then the name itself. Null when
// the name is refused, nothing by that name can be read, or it is a folder. `path` gets the
// path that was opened (or, on failure, the last one tried; "" for a refused name). The caller
// owns the stream (hand it on with freesrc = 1). `why` gets the system's error of the last open
// that failed (0 when none did, or the name was refused): EMFILE or ENFILE mean that the process
// is out of file descriptors, not that the content is missing.
SDL_RWops* openContent(const FileUtils& files, const std::string& name, std::string* path = nullptr, int* why = nullptr);
SDL_RWops* openContent(const std::string& name, std::string* path = nullptr, int* why = nullptr);  // the current runtime's files

// Whether an open failed for want of file descriptors (the file may well be there).
bool outOfFileDescriptors(int why);

// Reads the stream to its end into `bytes` and closes it. False when it stopped short.
bool readAll(SDL_RWops* rw, std::string& bytes);

}  // namespace engine
