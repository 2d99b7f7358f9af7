// engine/src/sdl/truetype_text.cpp — TrueType fonts and their text through SDL_ttf (engine/src/truetype.h).
#include "truetype.h"

#include <SDL_ttf.h>
#include <cstdlib>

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

namespace {

// FreeType (2.12) makes a face's glyph loader at the first glyph with an outline in two steps:
// room for the points, then room for the copies of them that hinting works on. When memory runs
// out between the two, the loader keeps the room for the points and has none for the copies, and
// the next glyph that fits is hinted into nothing: a crash. HarfBuzz measures a text glyph after
// glyph, so that next glyph comes in the same render as the one that failed. A font is therefore
// made ready as it opens, one glyph of an outline loaded the way text loads its glyphs; once that
// load has succeeded, a later shortage leaves the loader empty rather than half made. That first
// load also sets up the hinting of the font's size, which FreeType cannot survive running out of
// memory in either (a size left without its hinting context, then used), so it is made only with
// room for it: a block the C library keeps among its small ones (the first load takes some 12 KiB)
// is had and given back first. False, with the reason, when there is not room or the load fails.
constexpr std::size_t kFirstGlyphRoom = std::size_t(64) << 10;

bool loadFirstGlyph(TTF_Font* font, std::string& error) {
    void* volatile room = std::malloc(kFirstGlyphRoom);  // volatile: had for real, not left out
    if (!room) {
        error = "out of memory";
        return false;
    }
    std::free(room);
    for (const Uint32 c : {Uint32('H'), Uint32('0'), Uint32('x'), Uint32('.')}) {
        if (!TTF_GlyphIsProvided32(font, c)) continue;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0) {
            error = std::string("out of memory? ") + TTF_GetError();
            return false;
        }
        if (maxX > minX && maxY > minY) return true;
    }
    return true;  // none of them drawn: a font of other letters, used as it is
}

}  // namespace

TrueTypeFont* openTrueType(const std::string& name, int points, std::string& path, bool& found, std::string& error) {
    SDL_RWops* rw = openContent(name, &path);
    found = rw != nullptr;
    if (!rw) return nullptr;
    TTF_Font* font = TTF_OpenFontRW(rw, 1, points);  // the stream stays open with the font
    if (!font) {
        error = TTF_GetError();
        return nullptr;
    }
    if (!loadFirstGlyph(font, error)) {
        TTF_CloseFont(font);
        error = "its first glyph cannot be loaded: " + error;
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
