// engine/src/sdl/picture_decoder.h — the SDL side of engine/src/pictures.h.
#pragma once

#include "pictures.h"

namespace engine::sdl {

class SdlRenderer;

// Engine thread: the decoded picture of `job` made a texture of `renderer` (job.texture), or why
// not (job.failure).
void makePictureTexture(SdlRenderer& renderer, PictureJob& job);

}  // namespace engine::sdl
