// engine/src/fonts.h — the label module's caches, one set per runtime (owned by the texture
// cache): parsed bitmap fonts, opened TrueType fonts, and TrueType text already rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/textures.h"
#include "engine/types.h"

namespace engine {

// An AngelCode BMFont (text format): glyph rectangles on one or more PNG pages.
struct BMGlyph {
    int x = 0, y = 0, width = 0, height = 0;  // on the page, pixels, origin top-left
    int xoffset = 0, yoffset = 0;             // from the pen position and the line top
    int xadvance = 0;
    int page = 0;
};

struct BMFont {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;               // page size the glyph rectangles refer to
    std::vector<std::string> pageFiles;       // as written in the file
    std::vector<std::shared_ptr<Texture>> pages;
    std::unordered_map<std::uint32_t, BMGlyph> glyphs;
    std::unordered_map<std::uint64_t, int> kerning;  // (first << 32 | second) -> amount

    const BMGlyph* glyph(std::uint32_t c) const {
        auto it = glyphs.find(c);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerningAmount(std::uint32_t first, std::uint32_t second) const {
        auto it = kerning.find((std::uint64_t(first) << 32) | second);
        return it == kerning.end() ? 0 : it->second;
    }
};

// Parses the text format. Returns false with a message naming the line for malformed input.
bool parseBMFont(std::string_view text, BMFont& font, std::string& error);

// Decodes UTF-8; malformed bytes decode as U+FFFD, one per byte.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // A parsed font with its pages loaded; null (logged once per file) when it cannot be read.
    std::shared_ptr<const BMFont> bmfont(const std::string& fntFile);
    // The pictures of the font's pages, as names of the resource folder, so that they can be
    // decoded with others before bmfont() asks for them; the file is read once for both. Empty
    // when it cannot be read (bmfont reports it).
    std::vector<std::string> pagePictures(const std::string& fntFile);

    struct Text {
        std::shared_ptr<Texture> texture;     // white text; null for an empty string
        Size size;                            // the rendered line (height = the font's height)
    };
    // TrueType text rendered once per (font path, size, text); ok false when the font is missing.
    bool text(const std::string& fontFile, float size, const std::string& text, Text& out);

    void dropUnusedText();                    // rendered text no label holds
    void dropAllText();
    std::size_t textCount() const;            // rendered texts cached
    std::size_t textHits() const { return hits_; }     // lookups answered from the cache
    std::size_t textRenders() const { return renders_; }  // texts actually rendered

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
    std::size_t hits_ = 0;
    std::size_t renders_ = 0;
};

}  // namespace engine
