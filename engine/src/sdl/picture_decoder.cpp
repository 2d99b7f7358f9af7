// engine/src/sdl/picture_decoder.cpp — pictures decoded by SDL_image and made textures of the renderer
// (engine/src/pictures.h).
#include "pictures.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <new>

#include "sdl/content_stream.h"
#include "sdl/memory_reserve.h"
#include "sdl/picture_decoder.h"
#include "sdl/sdl_renderer.h"
#include "sdl/texture_factory.h"

namespace engine {

struct PictureJob::Decoded {
    struct CloseStream {
        void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
    };
    std::unique_ptr<SDL_RWops, CloseStream> stream;  // handed to the decoder, which closes it
    sdl::ReadyPicture picture;
    std::string decodeError;  // the decoder's words, taken on the thread that decoded
};

PictureJob::PictureJob() = default;
PictureJob::~PictureJob() = default;
PictureJob::PictureJob(PictureJob&& other) noexcept = default;
PictureJob& PictureJob::operator=(PictureJob&& other) noexcept = default;

void openPicture(PictureJob& job) {
    job.decoded = std::make_unique<PictureJob::Decoded>();
    job.decoded->stream.reset(openContent(job.file, &job.path, &job.why));
    job.opened = job.decoded->stream != nullptr;
}

std::int64_t pictureBytes(const PictureJob& job) {
    if (!job.decoded || !job.decoded->stream) return 0;
    return SDL_RWsize(job.decoded->stream.get());
}

void decodePicture(PictureJob& job, bool withParts) {
    if (!job.decoded) return;
    PictureJob::Decoded& d = *job.decoded;
    try {
        SDL_Surface* surface = IMG_Load_RW(d.stream.release(), 1);
        if (!surface) {
            const char* said = IMG_GetError();  // none at all when SDL had no memory left for it
            d.decodeError = said ? said : "";
        }
        d.picture = sdl::readyPicture(surface, withParts);
    } catch (const std::bad_alloc&) {
        d.picture = {};  // no memory for it: the game goes on without the picture
        d.decodeError.clear();
    }
}

void releaseDecoderThread() { SDL_TLSCleanup(); }

void prepareDecoders() {
    sdl::keepAMemoryReserve();
    // SDL learns what the CPU can do the first time it is asked, and a thread that asks while
    // another is still finding out reads a half-made answer. The sound, opened on the engine
    // thread while the decoders make their first pictures, would then see no SSE2 and choose no
    // converters at all: every sound fails with "No conversion from source format to float
    // available". So it is asked here, on the engine thread, before any decoder starts.
    SDL_SIMDGetAlignment();
    IMG_Init(IMG_INIT_PNG);
}

namespace sdl {

void makePictureTexture(SdlRenderer& renderer, PictureJob& job) {
    PictureJob::Decoded* d = job.decoded.get();
    if (!d || !d->picture.pixels) {
        const std::string why = d && !d->decodeError.empty() ? d->decodeError : std::string("out of memory");
        job.failure = "cannot load \"" + job.path + "\": " + why;
        return;
    }
    // After a lost GPU context the picture is decoded again from its file.
    auto remake = [f = job.file]() -> SDL_Surface* {
        SDL_RWops* rw = openContent(f);
        return rw ? IMG_Load_RW(rw, 1) : nullptr;
    };
    std::string error;
    job.texture = textureFromReady(renderer, d->picture, job.file, &error, remake);
    d->picture = {};
    if (!job.texture) job.failure = "cannot make a texture of \"" + job.path + "\": " + error;
}

}  // namespace sdl
}  // namespace engine
