// engine/src/sdl/png_file.cpp — see png_file.h.
#include "sdl/png_file.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform.h"

namespace engine::sdl {
namespace {

// An SDL stream over a growing byte vector (the PNG encoder writes into it).
using Bytes = std::vector<unsigned char>;

// A write position over a vector that belongs to the caller. `at` stays within 0..bytes.size():
// memSeek refuses to pass the end, and memWrite grows the vector before moving on.
struct MemoryStream {
    Bytes& bytes;
    std::size_t at = 0;
};

MemoryStream& streamOf(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL memSize(SDL_RWops* rw) { return Sint64(streamOf(rw).bytes.size()); }

// Any `whence` other than SET or CUR counts from the end: with 100 bytes, offset -8 gives 92,
// while offset 1 gives 101 and is refused with -1, the position unchanged.
Sint64 SDLCALL memSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryStream& m = streamOf(rw);
    const Sint64 size = Sint64(m.bytes.size());
    const Sint64 to = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? Sint64(m.at) + offset : size + offset;
    if (to < 0 || to > size) return SDL_SetError("seek outside the picture");
    m.at = std::size_t(to);
    return to;
}

size_t SDLCALL memRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

// Overwrites what lies under the position and grows the vector only by what sticks out: at 10 of
// 12 bytes, writing 4 makes it 14 long.
size_t SDLCALL memWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    MemoryStream& m = streamOf(rw);
    const std::size_t n = size * count;
    if (m.at + n > m.bytes.size()) m.bytes.resize(m.at + n);
    if (n) std::memcpy(m.bytes.data() + m.at, data, n);
    m.at += n;
    return count;
}

// Frees the SDL_RWops alone; the MemoryStream lives on encodePng's stack and the bytes are its
// caller's.
int SDLCALL memClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool encodePng(SDL_Surface* pixels, Bytes& out, std::string& error) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    MemoryStream stream{out};
    rw->size = memSize;
    rw->seek = memSeek;
    rw->read = memRead;
    rw->write = memWrite;
    rw->close = memClose;
    rw->hidden.unknown.data1 = &stream;
    // The 1 has SDL_image close the stream, through memClose, so `rw` must not be touched or freed
    // afterwards, and nothing points at `stream` once this function returns.
    const bool ok = IMG_SavePNG_RW(pixels, rw, 1) == 0;
    if (!ok) error = std::string("cannot encode the picture: ") + IMG_GetError();
    return ok;
}

// Reads errno, so call it straight after the failing call, before a close or unlink can change it.
std::string failed(const std::string& what, const std::string& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

// Writes every byte, then syncs and closes; false with `error` on the first failure.
bool writeAll(int fd, const Bytes& bytes, const std::string& name, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked; the loop goes on from `done`.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno; EIO gives the message a cause.
            if (n == 0) errno = EIO;
            error = failed("cannot write", name);
            ::close(fd);
            return false;
        }
        done += std::size_t(n);
    }
    // The file is renamed into place next: it must be whole on the disk before its name is.
    if (::fsync(fd) != 0) {
        error = failed("cannot sync", name);
        ::close(fd);
        return false;
    }
    // A write error may surface only here, so it counts as failure too.
    if (::close(fd) != 0) {
        error = failed("cannot close", name);
        return false;
    }
    return true;
}

}  // namespace

bool writePngFile(SDL_Surface* pixels, const std::string& path, std::string& error) {
    if (!pixels) {
        error = "no picture to write to " + path;
        return false;
    }
    struct stat st {};
    // lstat looks at a link itself, not its target: a link passes and is later replaced by the
    // rename, while a folder, device or pipe is refused. A path that doesn't exist passes as well.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        error = path + " is not a regular file; not written";
        return false;
    }
    Bytes bytes;
    if (!encodePng(pixels, bytes, error)) return false;

    // In the same folder as `path`, so that the rename stays within one file system and replaces
    // the old file in one step.
    const std::string part = path + ".part";
    if (::unlink(part.c_str()) != 0 && errno != ENOENT) {
        error = failed("cannot remove the stale", part);
        return false;
    }
    // With O_EXCL the open fails if the name has reappeared since the unlink.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = failed("cannot create", part);
        return false;
    }
    bool ok = writeAll(fd, bytes, part, error);
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        error = failed("cannot rename " + part + " to", path);
        ok = false;
    }
    // Up to here `path` still holds its old content, if any.
    if (!ok) {
        ::unlink(part.c_str());
        return false;
    }
    // The new name lasts through a power cut only once the folder that holds it is on the disk.
    const std::string folder = path.find('/') == std::string::npos ? std::string(".") : path.substr(0, path.rfind('/') + 1);
    // "shots/a.png" gives "shots/", a bare "a.png" gives ".". The picture is already in place, so
    // a failure here isn't reported.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine::sdl

namespace engine {

bool writePngFile(const Image& pixels, bool withAlpha, const std::string& path, std::string& error) {
    // A 2 x 2 picture needs 16 bytes; with fewer, SDL would read past the end.
    if (pixels.empty() || pixels.rgba.size() < std::size_t(pixels.width) * std::size_t(pixels.height) * 4) {
        error = "no pixels to write to " + path;
        return false;
    }
    // The bytes as they are (RGBA32), or converted by SDL to RGB24.
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                           pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    // With alpha, `picture` is `rgba` itself, otherwise a separate copy; hence the comparison
    // before freeing below.
    SDL_Surface* picture = rgba && !withAlpha ? SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_RGB24, 0) : rgba;
    if (!picture) {
        error = std::string("cannot convert the pixels for ") + path + ": " + SDL_GetError();
        if (rgba) SDL_FreeSurface(rgba);
        return false;
    }
    const bool ok = sdl::writePngFile(picture, path, error);
    if (picture != rgba) SDL_FreeSurface(picture);
    SDL_FreeSurface(rgba);
    return ok;
}

}  // namespace engine
