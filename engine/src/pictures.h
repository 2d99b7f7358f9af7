// engine/src/pictures.h — pictures read from content on their way into the texture cache: each
// one opened on the engine thread, decoded and made ready for its texture on any thread (side by
// side with others), its texture made on the engine thread by the platform (Platform::makeTexture).
// The decoding is the platform's (engine/src/sdl/picture_decoder.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Texture;

struct PictureJob {
    std::string file, path;            // as asked for; the path opened
    bool opened = false;
    int why = 0;                       // why it could not be opened (the system's error number)
    std::shared_ptr<Texture> texture;  // once made
    std::string failure;               // why there is no texture
    struct Decoded;                    // the platform's: the open file, then the picture made ready
    std::unique_ptr<Decoded> decoded;

    PictureJob();
    ~PictureJob();
    PictureJob(PictureJob&& other) noexcept;
    PictureJob& operator=(PictureJob&& other) noexcept;
};

// Engine thread: opens the job's file (opened, path, why).
void openPicture(PictureJob& job);
// The size of the job's open file in bytes (0 when unknown, or not open).
std::int64_t pictureBytes(const PictureJob& job);
// Any thread: decodes it and makes it ready for a texture. `withParts`: finds where a large
// picture is clear and where opaque too (the software renderer draws it in those parts).
void decodePicture(PictureJob& job, bool withParts);
// What the decoder keeps for a thread of ours that decoded, let go (never on the engine thread).
void releaseDecoderThread();
// Once, before pictures are decoded side by side (left to its first use, the decoder's set-up
// would run on several threads at once).
void prepareDecoders();

}  // namespace engine
