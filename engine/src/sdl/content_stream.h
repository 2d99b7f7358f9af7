// engine/src/sdl/content_stream.h — content opened as an SDL file stream (SDL_RWops), for the decoders
// that read from one (SDL_image, SDL_ttf, SDL_mixer); engine/src/content.h says how names are
// found.
#pragma once

#include <SDL_rwops.h>

#include <string>

#include "content.h"

namespace engine {

// Opens content `name` for reading; null when it cannot be read (`path` and `why` as for
// readContent). The caller owns the stream (hand it on with freesrc = 1).
SDL_RWops* openContent(const FileUtils& files, const std::string& name, std::string* path = nullptr, int* why = nullptr);
SDL_RWops* openContent(const std::string& name, std::string* path = nullptr, int* why = nullptr);  // the current runtime's files

// Reads the stream to its end into `bytes` and closes it. False when it stopped short.
bool readAll(SDL_RWops* rw, std::string& bytes);

}  // namespace engine
