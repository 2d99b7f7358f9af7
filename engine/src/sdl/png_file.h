// engine/src/sdl/png_file.h — a picture written as a PNG file so that nothing half-written is
// ever taken for a picture: encoded in memory, written to "<path>.part", every write, the sync
// and the close checked, then renamed over the file. The engine's own pictures (captures) and
// the runner's screenshots both go through here.
#pragma once

#include <SDL.h>

#include <string>

namespace engine::sdl {

// Writes `pixels` as a PNG at `path`. On failure `path` is as it was, no "<path>.part" is left,
// and `error` says why (one line, naming the file). A symbolic link at either name is never
// followed: a stale "<path>.part" (link or file) is removed first and the new one made with
// O_EXCL, and the rename replaces a link at `path` itself rather than writing where it points.
// An existing `path` that is not a regular file (a device, a folder) is refused.
bool writePngFile(SDL_Surface* pixels, const std::string& path, std::string& error);

}  // namespace engine::sdl
