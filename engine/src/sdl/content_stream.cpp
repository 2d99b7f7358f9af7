// engine/src/sdl/content_stream.cpp — content read through SDL's file streams, which read a phone's APK
// assets as they read plain files (engine/src/content.h, engine/src/sdl/content_stream.h).
#include "sdl/content_stream.h"

#include <cerrno>

#include "engine/files.h"
#include "engine/runtime.h"

namespace engine {
namespace {

// A stream on a folder opens (fopen does) but reads nothing: only a stream that yields its
// first byte, or is an empty file, is content.
bool readable(SDL_RWops* rw) {
    char first = 0;
    if (SDL_RWread(rw, &first, 1, 1) == 1) return SDL_RWseek(rw, 0, RW_SEEK_SET) == 0;
    return SDL_RWsize(rw) == 0;
}

SDL_RWops* openPath(const std::string& path, int* why = nullptr) {
    errno = 0;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw && why) *why = errno;
    if (rw && !readable(rw)) {
        SDL_RWclose(rw);
        rw = nullptr;
    }
    return rw;
}

ContentRead readWhole(SDL_RWops* rw, std::string& bytes) {
    if (!rw) return ContentRead::Missing;
    return readAll(rw, bytes) ? ContentRead::Read : ContentRead::Failed;
}

}  // namespace

bool readAll(SDL_RWops* rw, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const std::size_t got = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    const Sint64 size = SDL_RWsize(rw);
    SDL_RWclose(rw);
    return size < 0 || Sint64(bytes.size()) == size;  // a stream that stops short failed to read
}

SDL_RWops* openContent(const FileUtils& files, const std::string& name, std::string* path, int* why) {
    if (path) path->clear();
    if (why) *why = 0;
    for (const std::string& p : files.contentPaths(name)) {
        if (path) *path = p;
        if (SDL_RWops* rw = openPath(p, why)) return rw;
        // Out of file descriptors, every other path fails the same way: the first one is the
        // one to report.
        if (why && outOfFileDescriptors(*why)) return nullptr;
    }
    return nullptr;
}

SDL_RWops* openContent(const std::string& name, std::string* path, int* why) {
    return openContent(files(), name, path, why);
}

ContentRead readContent(const FileUtils& files, const std::string& name, std::string& bytes, std::string* path, int* why) {
    return readWhole(openContent(files, name, path, why), bytes);
}

ContentRead readContent(const std::string& name, std::string& bytes, std::string* path, int* why) {
    return readWhole(openContent(name, path, why), bytes);
}

ContentRead readPath(const std::string& path, std::string& bytes) { return readWhole(openPath(path), bytes); }

bool contentExists(const FileUtils& files, const std::string& name) {
    SDL_RWops* rw = openContent(files, name);
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

}  // namespace engine
