// engine/src/truetype.h — TrueType fonts, opened by the platform (engine/src/sdl/truetype_text.cpp:
// SDL_ttf) from content by name at a size. Their text is made a texture by the platform
// (Platform::makeText), rendered once in white: a label tints it when drawing.
#pragma once

#include <string>

namespace engine {

struct TrueTypeFont;  // the platform's: one open font at one size

// Sets TrueType up (counted: each call that succeeds is paired with endTrueType); false, with
// the reason, where it cannot be had.
bool beginTrueType(std::string& error);
void endTrueType();
// Opens content `name` at `points`, ready to render (its first glyph loaded); null when it cannot
// be, for want of memory too. `found`: whether the file could be read at all; `error`: why the
// font did not open; `path`: the path opened. The font reads its glyphs from the file as it needs
// them, until it is closed.
TrueTypeFont* openTrueType(const std::string& name, int points, std::string& path, bool& found, std::string& error);
void closeTrueType(TrueTypeFont* font);
int lineHeight(const TrueTypeFont& font);  // in pixels

}  // namespace engine
