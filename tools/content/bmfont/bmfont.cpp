// grillvane_bmfont: builds a bitmap font (AngelCode BMFont text format + one PNG page)
// from a TrueType/OpenType font. Each glyph is drawn as: drop shadow, outline, fill
// (a vertical two-colour gradient). The result is deterministic for a given font file.
//
//   grillvane_bmfont --font FILE --size PX --out DIR/NAME.fnt [--outline PX] [--shadow PX]
//                    [--fill RRGGBB] [--fill2 RRGGBB] [--outline-color RRGGBB]
//                    [--shadow-color RRGGBB] [--chars TEXT] [--page-width PX]
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Every problem, from a bad option to a failed write, ends the run through one exit function, so
// later code can take its inputs as valid. Options are read first, then each distinct character is
// stamped layer by layer on its own float canvas, trimmed to its ink and kept in one glyph list.
// Packing gives those glyphs their page positions, which both the PNG and the .fnt text then use,
// so packing must come before either is written. The list's order decides packing and output
// order.
struct Rgb { int r = 255, g = 255, b = 255; };

struct Options {
    std::string font, out;
    int size = 56, outline = 3, shadow = 3, pageWidth = 512;
    Rgb fill{255, 255, 255}, fill2{255, 255, 255}, outlineColor{59, 35, 20}, shadowColor{0, 0, 0};
    std::string chars = "0123456789+-: ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
};

// Exits without unwinding the callers' locals. As it never returns, callers can use a pointer
// right after checking it here.
[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "grillvane_bmfont: %s\n", msg.c_str());
    std::exit(1);
}

// Takes exactly six hex digits, no leading "#". The digit check comes first because strtoul alone
// would accept a sign, spaces or "0x". 3B2314 gives 59, 35, 20.
Rgb parseRgb(const std::string& s) {
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        die("colour must be RRGGBB, got '" + s + "'");
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    return Rgb{int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

int parseInt(const std::string& s, const char* what, int lo, int hi) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing text such as "12px" leaves end on the "p" and is refused. A number too big for long
    // saturates and fails the range test, and since lo and hi are ints the cast below loses
    // nothing.
    if (s.empty() || *end != '\0' || v < lo || v > hi)
        die(std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got '" + s + "'");
    return int(v);
}

Options parseArgs(int argc, char** argv) {
    Options o;
    // Options come strictly in pairs, and a repeated one overrides the earlier. --fill sets both
    // ends of the gradient, so --fill2 has to come after it to keep its own value.
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        if (i + 1 >= argc) die("option " + k + " needs a value");
        std::string v = argv[++i];
        if (k == "--font") o.font = v;
        else if (k == "--out") o.out = v;
        else if (k == "--size") o.size = parseInt(v, "--size", 4, 512);
        else if (k == "--outline") o.outline = parseInt(v, "--outline", 0, 32);
        else if (k == "--shadow") o.shadow = parseInt(v, "--shadow", 0, 32);
        else if (k == "--page-width") o.pageWidth = parseInt(v, "--page-width", 64, 4096);
        else if (k == "--fill") o.fill = o.fill2 = parseRgb(v);
        else if (k == "--fill2") o.fill2 = parseRgb(v);
        else if (k == "--outline-color") o.outlineColor = parseRgb(v);
        else if (k == "--shadow-color") o.shadowColor = parseRgb(v);
        else if (k == "--chars") o.chars = v;
        else die("unknown option " + k);
    }
    if (o.font.empty() || o.out.empty()) die("--font and --out are required");
    if (o.out.size() < 5 || o.out.substr(o.out.size() - 4) != ".fnt") die("--out must end in .fnt");
    return o;
}

// A premultiplied-free RGBA canvas with "over" compositing.
struct Canvas {
    int w = 0, h = 0;
    std::vector<float> px;  // r g b a, 0..1
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 0.f) {}
    // Colours are stored unmultiplied, so the blend is divided by the resulting alpha. White at
    // 0.5 over black at 0.55 gives alpha 0.5 + 0.55 * 0.5 = 0.775 and colour 0.5 / 0.775, about
    // 0.65. Pixels off the canvas are dropped, so callers needn't clip.
    void over(int x, int y, float r, float g, float b, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.f) return;
        float* d = &px[(size_t(y) * w + x) * 4];
        float oa = a + d[3] * (1.f - a);
        if (oa <= 0.f) return;
        d[0] = (r * a + d[0] * d[3] * (1.f - a)) / oa;
        d[1] = (g * a + d[1] * d[3] * (1.f - a)) / oa;
        d[2] = (b * a + d[2] * d[3] * (1.f - a)) / oa;
        d[3] = oa;
    }
    float alpha(int x, int y) const { return px[(size_t(y) * w + x) * 4 + 3]; }
};

// Draws the coverage of a rendered glyph surface at (dx, dy) in one colour (or a
// vertical gradient from top to bottom of the canvas' glyph box).
void stamp(Canvas& c, SDL_Surface* s, int dx, int dy, Rgb top, Rgb bottom, int boxTop, int boxBottom) {
    // This format fixes the byte order as r, g, b, a on any machine, which the read of byte 3 as
    // coverage relies on.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) die(std::string("cannot convert glyph surface: ") + SDL_GetError());
    for (int y = 0; y < conv->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch;
        int cy = y + dy;
        // An empty box (0, 0) keeps t at 0, which gives the plain top colour. With a box from 13
        // to 53, row 33 gets t = 0.5, and rows outside are clamped to the end colours.
        float t = boxBottom > boxTop ? std::clamp(float(cy - boxTop) / float(boxBottom - boxTop), 0.f, 1.f) : 0.f;
        float r = (top.r + (bottom.r - top.r) * t) / 255.f;
        float g = (top.g + (bottom.g - top.g) * t) / 255.f;
        float b = (top.b + (bottom.b - top.b) * t) / 255.f;
        for (int x = 0; x < conv->w; ++x) c.over(x + dx, cy, r, g, b, row[x * 4 + 3] / 255.f);
    }
    SDL_FreeSurface(conv);
}

// A width of 0 marks a glyph without ink: it takes no room on the page but still gets its char
// line and advance.
struct Glyph {
    uint32_t id = 0;
    int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, adv = 0;
    Canvas img{0, 0};
};

std::string baseName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parseArgs(argc, argv);
    if (TTF_Init() != 0) die(std::string("TTF_Init: ") + TTF_GetError());
    TTF_Font* fill = TTF_OpenFont(o.font.c_str(), o.size);
    // The outline is a setting of the whole font handle, so a second handle carries it. Metrics
    // and kerning are read from the plain one.
    TTF_Font* line = TTF_OpenFont(o.font.c_str(), o.size);
    if (!fill || !line) die("cannot open font '" + o.font + "': " + TTF_GetError());
    TTF_SetFontHinting(fill, TTF_HINTING_LIGHT);
    TTF_SetFontHinting(line, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(line, o.outline);

    const int pad = o.outline;               // the outline grows the glyph on every side
    // With the default outline and shadow of 3, a cell is the font height plus 9.
    const int cellH = TTF_FontHeight(fill) + 2 * pad + o.shadow;
    const int base = TTF_FontAscent(fill) + pad;
    const SDL_Color white{255, 255, 255, 255};

    std::vector<Glyph> glyphs;
    for (unsigned char ch : o.chars) {
        uint32_t cp = ch;
        // A repeated character is skipped, so each id appears once in the output and the first
        // occurrence sets its place.
        if (std::any_of(glyphs.begin(), glyphs.end(), [&](const Glyph& g) { return g.id == cp; })) continue;
        if (!TTF_GlyphIsProvided32(fill, cp)) die(std::string("the font has no glyph for '") + char(ch) + "'");
        int minx, maxx, miny, maxy, adv;
        TTF_GlyphMetrics32(fill, cp, &minx, &maxx, &miny, &maxy, &adv);
        Glyph g;
        g.id = cp;
        g.adv = adv + pad;
        if (cp == ' ') { glyphs.push_back(std::move(g)); continue; }
        SDL_Surface* f = TTF_RenderGlyph32_Blended(fill, cp, white);
        SDL_Surface* l = o.outline > 0 ? TTF_RenderGlyph32_Blended(line, cp, white) : nullptr;
        if (!f || (o.outline > 0 && !l)) die(std::string("cannot render glyph: ") + TTF_GetError());
        Canvas c(f->w + 2 * pad + o.shadow, cellH);
        SDL_Surface* shape = l ? l : f;
        int sx = l ? 0 : pad, sy = l ? 0 : pad;
        // The shadow goes down first and alone, because the loop below scales the alpha of the
        // whole canvas; an outline or fill stamped earlier would fade too.
        if (o.shadow > 0) stamp(c, shape, sx + o.shadow, sy + o.shadow, o.shadowColor, o.shadowColor, 0, 0);
        // shadow is drawn at half strength
        for (size_t i = 3; i < c.px.size(); i += 4) c.px[i] *= 0.55f;
        if (l) stamp(c, l, 0, 0, o.outlineColor, o.outlineColor, 0, 0);
        // The gradient spans this glyph's own ink, not the cell. maxy and miny count upwards from
        // the baseline: pad 3, ascent 50, maxy 40 and miny 0 give rows 13 to 53.
        stamp(c, f, pad, pad, o.fill, o.fill2, pad + TTF_FontAscent(fill) - maxy, pad + TTF_FontAscent(fill) - miny);
        SDL_FreeSurface(f);
        if (l) SDL_FreeSurface(l);
        // trim to the inked box
        int x0 = c.w, x1 = -1, y0 = c.h, y1 = -1;
        // The threshold lies just above 1/255, so the faintest 8-bit step doesn't widen the box.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (c.alpha(x, y) > 0.004f) { x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y); }
        if (x1 < 0) { glyphs.push_back(std::move(g)); continue; }
        g.w = x1 - x0 + 1;
        g.h = y1 - y0 + 1;
        // The canvas starts pad pixels left of the fill's origin, so ink in column 0 gets offset
        // -pad. yoff needs no such shift because base and cellH already include pad.
        g.xoff = x0 - pad;
        g.yoff = y0;
        g.img = Canvas(g.w, g.h);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                for (int k = 0; k < 4; ++k) g.img.px[(size_t(y) * g.w + x) * 4 + k] = c.px[(size_t(y + y0) * c.w + x + x0) * 4 + k];
        glyphs.push_back(std::move(g));
    }

    // shelf packing, 2 px apart
    const int gap = 2;
    int px = gap, py = gap, shelf = 0;
    for (auto& g : glyphs) {
        if (g.w == 0) continue;
        // Guarantees that any glyph fits on a fresh shelf, so the wrap below needs no second
        // check.
        if (g.w + 2 * gap > o.pageWidth) die("a glyph is wider than the page; raise --page-width");
        // On a 512 page, px 480 and width 35 need 517, so a new shelf starts. If the tallest glyph
        // so far was 60, py moves from 2 to 64.
        if (px + g.w + gap > o.pageWidth) { px = gap; py += shelf + gap; shelf = 0; }
        g.x = px; g.y = py;
        px += g.w + gap;
        shelf = std::max(shelf, g.h);
    }
    // The height doubles until the last shelf and its bottom gap fit: 126 rows needed give 128.
    int pageH = 16;
    while (pageH < py + shelf + gap) pageH *= 2;

    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, o.pageWidth, pageH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!page) die(std::string("cannot make the page: ") + SDL_GetError());
    SDL_memset(page->pixels, 0, size_t(page->pitch) * page->h);
    for (const auto& g : glyphs) {
        for (int y = 0; y < g.h; ++y) {
            auto* row = static_cast<uint8_t*>(page->pixels) + size_t(g.y + y) * page->pitch;
            for (int x = 0; x < g.w; ++x) {
                const float* s = &g.img.px[(size_t(y) * g.w + x) * 4];
                uint8_t* d = row + (g.x + x) * 4;
                // Adding 0.5 rounds to the nearest byte instead of down.
                for (int k = 0; k < 4; ++k) d[k] = uint8_t(std::clamp(s[k], 0.f, 1.f) * 255.f + 0.5f);
            }
        }
    }

    // For "fonts/big.fnt" the page is "big.png" and dir is "fonts/". The .fnt names the page
    // without a directory, so the two files must stay together.
    const std::string pageName = baseName(o.out.substr(0, o.out.size() - 4)) + ".png";
    const std::string dir = o.out.substr(0, o.out.size() - baseName(o.out).size());
    if (IMG_SavePNG(page, (dir + pageName).c_str()) != 0) die("cannot write " + dir + pageName + ": " + IMG_GetError());
    SDL_FreeSurface(page);

    std::map<std::pair<uint32_t, uint32_t>, int> kern;
    for (const auto& a : glyphs)
        for (const auto& b : glyphs) {
            // Ordered pairs are asked for separately, since "AV" and "VA" can differ. Zero amounts
            // are left out, and the map writes the rest sorted by id.
            int k = TTF_GetFontKerningSizeGlyphs32(fill, a.id, b.id);
            if (k != 0) kern[{a.id, b.id}] = k;
        }

    std::ofstream f(o.out, std::ios::binary | std::ios::trunc);
    if (!f) die("cannot write " + o.out);
    const char* family = TTF_FontFaceFamilyName(fill);
    f << "info face=\"" << (family ? family : "font") << "\" size=" << o.size
      << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
      << gap << "," << gap << " outline=" << o.outline << "\n";
    f << "common lineHeight=" << cellH << " base=" << base << " scaleW=" << o.pageWidth << " scaleH=" << pageH
      << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    f << "page id=0 file=\"" << pageName << "\"\n";
    f << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs)
        f << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.w << " height=" << g.h
          << " xoffset=" << g.xoff << " yoffset=" << g.yoff << " xadvance=" << g.adv << " page=0 chnl=15\n";
    if (!kern.empty()) {
        f << "kernings count=" << kern.size() << "\n";
        for (const auto& [pair, k] : kern)
            f << "kerning first=" << pair.first << " second=" << pair.second << " amount=" << k << "\n";
    }
    if (!f.good()) die("write failed for " + o.out);
    TTF_CloseFont(fill);
    TTF_CloseFont(line);
    TTF_Quit();
    std::printf("%s: %zu glyphs, line height %d, page %dx%d\n", o.out.c_str(), glyphs.size(), cellH, o.pageWidth, pageH);
    return 0;
}
