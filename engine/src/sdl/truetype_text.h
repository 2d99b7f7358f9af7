// engine/src/sdl/truetype_text.h — the SDL side of engine/src/truetype.h: text made a texture.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/types.h"
#include "truetype.h"

namespace engine {
class Texture;
}

namespace engine::sdl {

class SdlRenderer;

// `text` in white in `font` (from `fontFile`), a texture of `renderer` of `size` pixels; null,
// with `error` saying what failed, on failure. After a lost GPU context the text is rendered
// again in the font `fontAgain` finds then.
std::shared_ptr<Texture> makeTextTexture(SdlRenderer& renderer, TrueTypeFont& font, const std::string& fontFile,
                                         const std::string& text, std::function<TrueTypeFont*()> fontAgain, Size& size,
                                         std::string& error);

}  // namespace engine::sdl
