// engine/src/sdl/truetype_text.cpp — TrueType fonts and their text through SDL_ttf (engine/src/truetype.h).
#include "truetype.h"

#include <SDL_ttf.h>

#include "sdl/content_stream.h"
#include "sdl/sdl_renderer.h"
#include "sdl/texture_factory.h"
#include "sdl/truetype_text.h"

namespace engine {

struct TrueTypeFont {
    TTF_Font* font = nullptr;
};

bool beginTrueType(std::string& error) {
    if (TTF_Init() == 0) return true;  // counted by SDL_ttf
    error = TTF_GetError();
    return false;
}

void endTrueType() { TTF_Quit(); }

TrueTypeFont* openTrueType(const std::string& name, int points, std::string& path, bool& found, std::string& error) {
    SDL_RWops* rw = openContent(name, &path);
    found = rw != nullptr;
    if (!rw) return nullptr;
    TTF_Font* font = TTF_OpenFontRW(rw, 1, points);  // the stream stays open with the font
    if (!font) {
        error = TTF_GetError();
        return nullptr;
    }
    return new TrueTypeFont{font};
}

void closeTrueType(TrueTypeFont* font) {
    if (!font) return;
    TTF_CloseFont(font->font);
    delete font;
}

int lineHeight(const TrueTypeFont& font) { return TTF_FontHeight(font.font); }

namespace sdl {
namespace {

// White text, one line or several.
SDL_Surface* renderText(TTF_Font* font, const std::string& text) {
    const SDL_Color white{255, 255, 255, 255};
    return text.find('\n') == std::string::npos ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                                                : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
}

}  // namespace

std::shared_ptr<Texture> makeTextTexture(SdlRenderer& renderer, TrueTypeFont& font, const std::string& fontFile,
                                         const std::string& text, std::function<TrueTypeFont*()> fontAgain, Size& size,
                                         std::string& error) {
    SDL_Surface* surface = renderText(font.font, text);
    if (!surface) {
        error = "cannot render \"" + text + "\" with " + fontFile + ": " + TTF_GetError();
        return nullptr;
    }
    size = {float(surface->w), float(surface->h)};
    // After a lost GPU context the text is rendered again, with the font found then.
    auto remake = [fontAgain = std::move(fontAgain), text]() -> SDL_Surface* {
        TrueTypeFont* again = fontAgain ? fontAgain() : nullptr;
        return again ? renderText(again->font, text) : nullptr;
    };
    std::string why;
    std::shared_ptr<Texture> texture = textureFromSurface(renderer, surface, fontFile + ":" + text, &why, remake);
    SDL_FreeSurface(surface);
    if (!texture) error = "cannot make a texture for \"" + text + "\": " + why;
    return texture;
}

}  // namespace sdl
}  // namespace engine
