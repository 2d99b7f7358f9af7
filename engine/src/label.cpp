// engine/src/label.cpp — text labels and the font caches behind them.
//
// Bitmap fonts: the AngelCode BMFont text format (info/common/page/chars/char/kerning lines),
// pages loaded through the texture cache relative to the .fnt file's folder. A line is laid
// out glyph by glyph: the pen moves by xadvance plus the kerning of each pair; a glyph's box
// sits at xoffset right of the pen and yoffset below the line top. The content size is the
// widest line by lineHeight times the number of lines ('\n' starts a line).
//
// TrueType: SDL_ttf renders the text once, in white, and the label tints it when drawing, so
// the same text in two colours shares one texture. Rendered texts are cached by (font name,
// size, text) and opened fonts by (name, size), per runtime.
#include "engine/label.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <new>
#include <sstream>
#include <unordered_set>

#include "engine/log.h"
#include "engine/files.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "content.h"
#include "fonts.h"
#include "platform.h"
#include "truetype.h"

namespace engine {

// --- UTF-8 ---

std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    // Every code point takes at least one byte, so the byte count is an upper bound and the vector
    // never regrows.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // extra is the number of continuation bytes the lead byte announces, and least the
        // smallest code point that needs that length. A stray continuation byte matches none of
        // the cases and leaves extra at 0, which counts as malformed.
        std::size_t extra = 0;
        std::uint32_t c = 0, least = 0;
        // For the bytes C3 A9, C3 gives extra 1 and c = 3; the loop below then makes (3 << 6) |
        // 0x29 = 0xE9.
        if ((b >> 5) == 0x6) extra = 1, c = b & 0x1Fu, least = 0x80;
        else if ((b >> 4) == 0xE) extra = 2, c = b & 0x0Fu, least = 0x800;
        else if ((b >> 3) == 0x1E) extra = 3, c = b & 0x07u, least = 0x10000;
        // The last byte of the sequence is at i + extra, so a sequence cut off by the end of the
        // text is refused before anything is read past it.
        bool ok = extra > 0 && i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb >> 6) == 0x2;
            c = (c << 6) | (cb & 0x3Fu);
        }
        // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 decodes to
        // 0, which is below 0x80, so it is not accepted as a NUL.
        ok = ok && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        out.push_back(ok ? c : 0xFFFDu);
        // A malformed sequence costs one byte only, and decoding resumes at the next. A text
        // ending in E2 82 therefore yields two U+FFFD.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

// --- BMFont text format ---

namespace {

struct Pairs {
    // std::less<> allows lookups by string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> values;
    bool has(std::string_view k) const { return values.find(k) != values.end(); }
};

// Splits `key=value key="quoted value" ...` after the tag.
Pairs splitPairs(std::string_view rest) {
    Pairs p;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        const std::size_t k0 = i;
        while (i < rest.size() && rest[i] != '=' && rest[i] != ' ' && rest[i] != '\t') ++i;
        const std::string key(rest.substr(k0, i - k0));
        std::string value;
        if (i < rest.size() && rest[i] == '=') {
            ++i;
            if (i < rest.size() && rest[i] == '"') {
                // Blanks inside quotes belong to the value, as in face="My Font". Without a
                // closing quote the value runs to the end of the line.
                const std::size_t v0 = ++i;
                while (i < rest.size() && rest[i] != '"') ++i;
                value = std::string(rest.substr(v0, i - v0));
                if (i < rest.size()) ++i;
            } else {
                const std::size_t v0 = i;
                while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') ++i;
                value = std::string(rest.substr(v0, i - v0));
            }
        }
        // A word without '=' is kept with an empty value, a repeated key keeps its last value, and
        // the empty key left by trailing blanks is dropped.
        if (!key.empty()) p.values[key] = value;
    }
    return p;
}

}  // namespace

// Starts from an empty font and stops at the first faulty line, with the reason in error. After a
// false return the font may be partly filled and must not be used.
bool parseBMFont(std::string_view text, BMFont& font, std::string& error) {
    font = BMFont{};
    if (text.substr(0, 3) == "BMF") {
        error = "binary BMFont files are not read; export the text format";
        return false;
    }
    bool haveCommon = false;
    int number = 0;
    std::size_t pos = 0;
    // With <=, a text ending in '\n' gets one more round on an empty line, which is skipped; pos
    // then passes the size and ends the loop.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // Files with CRLF line ends would otherwise carry the '\r' into the last value and spoil
        // it as a number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t t0 = line.find_first_not_of(" \t");
        if (t0 == std::string_view::npos) continue;
        const std::size_t t1 = std::min(line.find_first_of(" \t", t0), line.size());
        const std::string_view tag = line.substr(t0, t1 - t0);
        // Other tags, such as info and chars, are passed over, so the glyph count a file declares
        // plays no part.
        if (tag != "common" && tag != "page" && tag != "char" && tag != "kerning") continue;
        const Pairs p = splitPairs(line.substr(t1));

        bool bad = false;
        std::string badKey;
        // Reads a whole value as an int, or gives the fallback when the key is absent. "12px", an
        // empty value and an overflowing number all set bad rather than returning from the parser,
        // so each branch tests bad before it stores under an id.
        auto num = [&](std::string_view key, int fallback = 0) {
            auto it = p.values.find(key);
            if (it == p.values.end()) return fallback;
            int v = 0;
            const char* b = it->second.data();
            const char* e = b + it->second.size();
            auto [ptr, ec] = std::from_chars(b, e, v);
            if (ec != std::errc() || ptr != e) {
                bad = true;
                badKey = std::string(key);
            }
            return v;
        };
        // Checks presence only; whether the value is a number is left to num.
        auto need = [&](std::initializer_list<const char*> keys) {
            for (const char* k : keys) {
                if (!p.has(k)) {
                    error = "line " + std::to_string(number) + ": \"" + std::string(tag) + "\" without " + k;
                    return false;
                }
            }
            return true;
        };

        if (tag == "common") {
            if (!need({"lineHeight"})) return false;
            font.lineHeight = num("lineHeight");
            font.base = num("base");
            font.scaleW = num("scaleW");
            font.scaleH = num("scaleH");
            haveCommon = true;
        } else if (tag == "page") {
            if (!need({"id", "file"})) return false;
            const int id = num("id");
            // The id is checked before it sizes the vector below, so a wild number cannot ask for
            // a huge allocation or a negative index.
            if (!bad && (id < 0 || id > 255)) {
                error = "line " + std::to_string(number) + ": page id " + std::to_string(id) + " out of range";
                return false;
            }
            if (!bad) {
                // Pages may come in any order: page 2 read first makes three slots, and those
                // never filled keep an empty name, which bmfont turns into a null page.
                if (font.pageFiles.size() <= std::size_t(id)) font.pageFiles.resize(std::size_t(id) + 1);
                font.pageFiles[std::size_t(id)] = p.values.find("file")->second;
            }
        } else if (tag == "char") {
            if (!need({"id", "xadvance"})) return false;
            const int id = num("id");
            BMGlyph g;
            g.x = num("x");
            g.y = num("y");
            g.width = num("width");
            g.height = num("height");
            g.xoffset = num("xoffset");
            g.yoffset = num("yoffset");
            g.xadvance = num("xadvance");
            g.page = num("page");
            if (!bad && id >= 0) font.glyphs[std::uint32_t(id)] = g;  // id -1 is the "missing glyph" of some tools
        } else {  // kerning
            if (!need({"first", "second", "amount"})) return false;
            const int first = num("first"), second = num("second"), amount = num("amount");
            // The pair is packed into one 64-bit key, first in the upper half: 65 followed by 86
            // is stored under (65 << 32) | 86. Negative ids are left out, as they name no
            // character.
            if (!bad && first >= 0 && second >= 0)
                font.kerning[(std::uint64_t(std::uint32_t(first)) << 32) | std::uint32_t(second)] = amount;
        }
        // One check for all the branches above, since num only records the failure; the message
        // names the last bad key of the line.
        if (bad) {
            error = "line " + std::to_string(number) + ": \"" + badKey + "\" is not a number";
            return false;
        }
    }
    if (!haveCommon || font.lineHeight <= 0) {
        error = "no \"common\" line with a positive lineHeight";
        return false;
    }
    if (font.pageFiles.empty()) {
        error = "no \"page\" line";
        return false;
    }
    return true;
}

// --- the caches ---

struct FontCache::Impl {
    bool ttfReady = false;
    std::string ttfProblem;  // why TrueType is unavailable
    std::unordered_map<std::string, std::shared_ptr<const BMFont>> bmfonts;  // by the name asked for
    std::unordered_map<std::string, std::shared_ptr<BMFont>> unpaged;        // read, pages not yet loaded
    std::unordered_set<std::string> reported;                                // fonts already logged
    std::map<std::pair<std::string, int>, TrueTypeFont*> ttfFonts;           // by (name, size)
    std::unordered_map<std::string, Text> texts;                             // by name \0 size \0 text

    static constexpr std::size_t kTextLimit = 1024;  // past this, texts no label shows are dropped

    // True only the first time a name comes in. For bitmap fonts the set is also the memory of
    // failures: bmfont and pagePictures give up on a name found in it.
    bool reportOnce(const std::string& name) { return reported.insert(name).second; }
    // The font read and parsed, its pages not loaded; null (logged once) when it cannot be read.
    std::shared_ptr<BMFont> read(const std::string& fntFile);

    // The font `name` at `size` points, opened once. A missing font is remembered (and logged
    // once); one that is there and does not open (memory ran short, most likely) is logged once
    // and tried again at its next ask. The font keeps its file open: it reads glyphs from it as
    // it needs them.
    TrueTypeFont* ttf(const std::string& name, int size) {
        const auto key = std::make_pair(name, size);
        if (auto it = ttfFonts.find(key); it != ttfFonts.end()) return it->second;
        std::string path, error = ttfProblem;
        bool found = false;
        TrueTypeFont* font = ttfReady ? openTrueType(name, size, path, found, error) : nullptr;
        if (!ttfReady) found = contentExists(files(), name);
        const std::string told = name + '\0' + std::to_string(size);
        if (!found) {
            if (reportOnce(name)) engine::warn("font: cannot find \"%s\"", name.c_str());
        } else if (!font) {
            if (reportOnce(told))
                engine::warn("font: cannot open \"%s\" at %d points: %s%s", path.empty() ? name.c_str() : path.c_str(),
                             size, error.c_str(), ttfReady ? "; tried again at its next text" : "");
            if (ttfReady) return nullptr;  // not remembered
        } else {
            reported.erase(told);  // opened after all: a later failure is told again
        }
        ttfFonts[key] = font;
        return font;
    }

    // A font whose text could not be made is closed: a glyph that failed to load (memory ran
    // short) may have left its face half set up for the next one, and what the font holds is
    // given back. The next ask opens it afresh.
    void closeAfterFailure(const std::string& name, int size) {
        const auto it = ttfFonts.find(std::make_pair(name, size));
        if (it == ttfFonts.end()) return;
        closeTrueType(it->second);
        ttfFonts.erase(it);
    }
};

FontCache::FontCache() : impl_(std::make_unique<Impl>()) {
    impl_->ttfReady = beginTrueType(impl_->ttfProblem);  // paired with endTrueType below
    if (!impl_->ttfReady) engine::warn("font: TrueType is unavailable: %s", impl_->ttfProblem.c_str());
}

FontCache::~FontCache() {
    impl_->texts.clear();
    for (auto& [key, font] : impl_->ttfFonts) {
        closeTrueType(font);
    }
    impl_->ttfFonts.clear();
    if (impl_->ttfReady) endTrueType();
}

std::shared_ptr<BMFont> FontCache::Impl::read(const std::string& fntFile) {
    if (auto it = unpaged.find(fntFile); it != unpaged.end()) return it->second;
    std::string path;
    std::string bytes;
    const ContentRead reading = readContent(fntFile, bytes, &path);
    if (reading == ContentRead::Missing) {
        if (reportOnce(fntFile)) engine::warn("font: cannot find \"%s\"", fntFile.c_str());
        return nullptr;
    }
    const bool read = reading == ContentRead::Read;
    auto font = std::make_shared<BMFont>();
    std::string error;
    if (!read || !parseBMFont(bytes, *font, error)) {
        if (reportOnce(fntFile))
            engine::warn("font: cannot read \"%s\": %s", path.c_str(), error.empty() ? "read error" : error.c_str());
        return nullptr;
    }
    unpaged.emplace(fntFile, font);
    return font;
}

namespace {
// The resource name of a page picture: the page file is named relative to its .fnt.
std::string pagePicture(const std::string& fntFile, const std::string& page) {
    // "fonts/a.fnt" with page "a_0.png" gives "fonts/a_0.png"; a .fnt name without a folder gives
    // the page name alone.
    const std::size_t slash = fntFile.rfind('/');
    return (slash == std::string::npos ? std::string() : fntFile.substr(0, slash + 1)) + page;
}
}  // namespace

// Tells which pictures a font will need without loading them, leaving the parsed font in unpaged
// for bmfont. The list is empty for a font already loaded or already known to fail.
std::vector<std::string> FontCache::pagePictures(const std::string& fntFile) {
    std::vector<std::string> out;
    if (impl_->bmfonts.count(fntFile) || impl_->reported.count(fntFile)) return out;
    if (const std::shared_ptr<BMFont> font = impl_->read(fntFile))
        for (const std::string& page : font->pageFiles)
            if (!page.empty()) out.push_back(pagePicture(fntFile, page));
    return out;
}

std::shared_ptr<const BMFont> FontCache::bmfont(const std::string& fntFile) {
    if (auto it = impl_->bmfonts.find(fntFile); it != impl_->bmfonts.end()) return it->second;
    // A font that failed before is not read again until dropAllText clears the record.
    if (impl_->reported.count(fntFile)) return nullptr;
    const std::shared_ptr<BMFont> font = impl_->read(fntFile);
    if (!font) return nullptr;
    // The local shared_ptr keeps the font alive once it has left unpaged.
    impl_->unpaged.erase(fntFile);
    // pages stays parallel to pageFiles: an unnamed page adds a null entry, so that the glyphs'
    // page numbers still point at the right slot.
    for (const std::string& page : font->pageFiles)
        font->pages.push_back(page.empty() ? nullptr : engine::textures().addImage(pagePicture(fntFile, page)));
    impl_->bmfonts.emplace(fntFile, font);
    return font;
}

bool FontCache::text(const std::string& fontFile, float size, const std::string& text, Text& out) {
    const int points = std::max(1, int(std::lround(size)));
    std::string key = fontFile;
    key += '\0';
    key += std::to_string(points);
    key += '\0';
    key += text;
    if (auto it = impl_->texts.find(key); it != impl_->texts.end()) {
        ++hits_;
        out = it->second;
        return true;
    }
    TrueTypeFont* font = impl_->ttf(fontFile, points);
    if (!font) return false;
    Text made;
    made.size = {0, float(lineHeight(*font))};
    if (!text.empty()) {
        std::string error;
        // After a lost GPU context the text is rendered again, with the font of the runtime then.
        auto fontAgain = [fontFile, points]() { return engine::textures().fonts().impl_->ttf(fontFile, points); };
        try {
            made.texture = platform().makeText(*font, fontFile, text, fontAgain, made.size, error);
        } catch (const std::bad_alloc&) {
            impl_->closeAfterFailure(fontFile, points);
            throw;
        }
        if (!made.texture) {
            impl_->closeAfterFailure(fontFile, points);  // first: what it held may be what the line needs
            engine::warn("font: %s; the font is opened afresh for its next text", error.c_str());
            return false;
        }
    }
    ++renders_;
    if (impl_->texts.size() >= Impl::kTextLimit) dropUnusedText();
    impl_->texts.emplace(std::move(key), made);
    out = made;
    return true;
}

void FontCache::dropUnusedText() {
    // A use count of 1 means the cache is the last holder. Entries without a texture, made for
    // empty text, go too, as they cost little to make again.
    std::erase_if(impl_->texts, [](const auto& e) { return !e.second.texture || e.second.texture.use_count() == 1; });
    std::erase_if(impl_->bmfonts, [](const auto& e) { return e.second.use_count() == 1; });
    // A font parsed but not yet loaded is simply read again when next asked for.
    impl_->unpaged.clear();
}

// Clearing reported lets bitmap fonts that failed be tried and logged again. The opened TrueType
// fonts stay, as do the remembered failures among them.
void FontCache::dropAllText() {
    impl_->texts.clear();
    impl_->bmfonts.clear();
    impl_->unpaged.clear();
    impl_->reported.clear();
}

std::size_t FontCache::textCount() const { return impl_->texts.size(); }

// --- Label ---

struct Label::Layout {
    struct Glyph {
        Rect box;           // in the label's space
        Vec2 uvTopLeft, uvBottomRight;
        int page = 0;
    };
    std::shared_ptr<const BMFont> bmfont;
    std::vector<Glyph> glyphs;
    FontCache::Text ttf;
};

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() = default;

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text) {
    auto* label = new Label();
    label->bitmap_ = true;
    label->font_ = fntFile;
    label->text_ = text;
    // Comes after the fields are set, because relayout reads the font, the text and the kind of
    // label from them.
    label->relayout();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size) {
    auto* label = new Label();
    label->bitmap_ = false;
    label->font_ = fontFile;
    label->size_ = size;
    label->text_ = text;
    label->relayout();
    return label;
}

void Label::setString(const std::string& text) {
    // The same text costs nothing once a layout exists; a new text is laid out from scratch.
    if (text == text_ && layout_) return;
    text_ = text;
    relayout();
}

// Builds the new layout aside and swaps it in at the end. If the font cannot be had, the label
// ends up with an empty layout and zero size, and draws nothing.
void Label::relayout() {
    auto layout = std::make_unique<Layout>();
    FontCache& fonts = engine::textures().fonts();
    Size size;
    if (bitmap_) {
        layout->bmfont = fonts.bmfont(font_);
        if (const BMFont* f = layout->bmfont.get()) {
            // Lines first, so that each line's top is known.
            std::vector<std::vector<std::uint32_t>> lines(1);
            for (std::uint32_t c : decodeUtf8(text_)) {
                if (c == '\n') lines.emplace_back();
                else lines.back().push_back(c);
            }
            const float lh = float(f->lineHeight);
            size.height = lh * float(lines.size());
            for (std::size_t n = 0; n < lines.size(); ++n) {
                // The y axis points up while lines run down: three lines of height 20 have their
                // tops at 60, 40 and 20.
                const float top = size.height - lh * float(n);
                float pen = 0, right = 0;
                // 0 stands for "no character yet", so no kerning is applied at the start of a
                // line.
                std::uint32_t previous = 0;
                for (std::uint32_t c : lines[n]) {
                    if (previous) pen += float(f->kerningAmount(previous, c));
                    // Set before the glyph lookup, so a character the font lacks still counts as
                    // the left half of the next pair.
                    previous = c;
                    const BMGlyph* g = f->glyph(c);
                    if (!g) continue;  // not in the font: nothing drawn, no advance
                    // A glyph without a picture, such as a space, adds no box but still moves the
                    // pen below.
                    if (g->width > 0 && g->height > 0) {
                        Layout::Glyph out;
                        const float x = pen + float(g->xoffset);
                        // Turns the offset from the line top into the box's lower edge: with top
                        // 32, yoffset 4 and height 20, y is 8 and the box reaches up to 28.
                        const float y = top - float(g->yoffset) - float(g->height);
                        out.box = {{x, y}, {float(g->width), float(g->height)}};
                        // The cast turns a negative page into a huge number, so the one comparison
                        // covers both ends of the range.
                        const std::shared_ptr<Texture>* page =
                            std::size_t(g->page) < f->pages.size() ? &f->pages[std::size_t(g->page)] : nullptr;
                        // The sheet width comes from the font file, else from the loaded page,
                        // else 1, which avoids a division by zero.
                        const float pw = f->scaleW > 0 ? float(f->scaleW) : (page && *page ? float((*page)->width()) : 1.0f);
                        const float ph = f->scaleH > 0 ? float(f->scaleH) : (page && *page ? float((*page)->height()) : 1.0f);
                        // Pixel positions become fractions of the sheet: x 64 and width 16 on a
                        // 256 wide sheet span 0.25 to 0.3125.
                        out.uvTopLeft = {float(g->x) / pw, float(g->y) / ph};
                        out.uvBottomRight = {float(g->x + g->width) / pw, float(g->y + g->height) / ph};
                        out.page = g->page;
                        layout->glyphs.push_back(out);
                        right = std::max(right, x + float(g->width));
                    }
                    pen += float(g->xadvance);
                }
                // The last glyph may stick out past its advance, or end short of it. With pen at
                // 30 and right at 33 the line counts as 33 wide.
                size.width = std::max(size.width, std::max(pen, right));
            }
        }
    } else if (fonts.text(font_, size_, text_, layout->ttf)) {
        size = layout->ttf.size;
    }
    layout_ = std::move(layout);
    setContentSize(size);
}

void Label::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!layout_) return;
    const Color3B tint = getColor();
    if (!bitmap_) {
        const Texture* t = layout_->ttf.texture.get();
        // Empty text and a failed render both end here without a texture.
        if (!t) return;
        const Size s = layout_->ttf.size;
        Quad q;
        // Corners run from bottom left through bottom right and top right to top left; the uv list
        // must keep the same order.
        q.corners = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}), toWorld.apply({s.width, s.height}),
                     toWorld.apply({0, s.height})};
        // v is 0 at the top of the picture while y is 0 at the bottom of the label, so the lower
        // corners take v = 1.
        q.uv = {Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}};
        renderer.drawQuad(*t, q, tint, opacity);
        return;
    }
    const BMFont* f = layout_->bmfont.get();
    if (!f) return;
    for (const Layout::Glyph& g : layout_->glyphs) {
        // A glyph whose page is absent or failed to load is skipped here, though its advance still
        // counted in the layout, so its neighbours keep their places.
        if (std::size_t(g.page) >= f->pages.size() || !f->pages[std::size_t(g.page)]) continue;
        const Rect& b = g.box;
        Quad q;
        q.corners = {toWorld.apply({b.minX(), b.minY()}), toWorld.apply({b.maxX(), b.minY()}),
                     toWorld.apply({b.maxX(), b.maxY()}), toWorld.apply({b.minX(), b.maxY()})};
        // The bottom corners take the larger v, uvBottomRight.y, for the same flip as in the
        // TrueType case.
        q.uv = {Vec2{g.uvTopLeft.x, g.uvBottomRight.y}, Vec2{g.uvBottomRight.x, g.uvBottomRight.y},
                Vec2{g.uvBottomRight.x, g.uvTopLeft.y}, Vec2{g.uvTopLeft.x, g.uvTopLeft.y}};
        renderer.drawQuad(*f->pages[std::size_t(g.page)], q, tint, opacity);
    }
}

}  // namespace engine
