// Content tests: every file the game loads is built, decodes, and fits where the game
// puts it; and every content name written in the game's sources is in the manifest.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds lists of names and decoded measurements from the content on disk, then holds them against
// fixed limits. The manifest is the common starting point: some tests walk it entry by entry,
// while another searches the game's sources for names that it lacks. Pictures, sounds and fonts
// are opened through the SDL libraries, so a file that exists but cannot be decoded fails too. The
// sound tests read raw samples and depend on the mixer format that the suite opens before its
// first test. The CONTENT_ macros must be defined by the build, as they give the paths.
const fs::path kRes = CONTENT_RESOURCES_DIR;

// Yields one name per line, with blanks trimmed at both ends and # lines skipped. Spaces inside a
// name stay, which "game_thumb_btn_ (1).png" needs. A file that cannot be opened gives an empty
// list, not an error, so callers check for that.
std::vector<std::string> readManifest() {
    std::ifstream in(CONTENT_MANIFEST);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        // On a line of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole line is erased. The next erase then works on an empty string, which is allowed.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

// Splits each line at its first '=' into the listed name and the file that stands in for it.
// Nothing is trimmed, so blanks around the '=' become part of the name or the file. If a name
// comes twice, the later line wins.
std::map<std::string, std::string> readAliases() {
    std::ifstream in(kRes / "font-aliases.txt");
    std::map<std::string, std::string> m;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
}

// The size test must come first: the sizes are unsigned, so for a shorter string the subtraction
// would wrap to a huge offset and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Size { int w = 0, h = 0; };

// Returns 0 x 0 when the picture cannot be loaded, so callers need a lower bound above zero to
// notice the failure. The surface is freed here and only the numbers leave.
Size pictureSize(const fs::path& p) {
    SDL_Surface* s = IMG_Load(p.c_str());
    if (!s) return {};
    Size z{s->w, s->h};
    SDL_FreeSurface(s);
    return z;
}

// The parts of a text .fnt file that the tests compare: the line height, the declared page size
// and each glyph's rectangle in page pixels. An empty page name means that no usable page line was
// read.
struct Fnt {
    int lineHeight = 0, scaleW = 0, scaleH = 0;
    std::string page;
    struct Char { int id, x, y, w, h; };
    std::vector<Char> chars;
};

// Finds key=number and returns -1 when it is absent. The word boundary and the '=' make the key
// match whole: "x" finds x=10 but neither xoffset=2 nor the end of a longer word. For a glyph's
// rectangle the -1 then fails the test's check against negative values.
int field(const std::string& line, const std::string& key) {
    std::smatch m;
    std::regex re("\\b" + key + "=(-?\\d+)");
    return std::regex_search(line, m, re) ? std::stoi(m[1]) : -1;
}

Fnt readFnt(const fs::path& p) {
    std::ifstream in(p);
    Fnt f;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 looks only at the start of the line. The space in each prefix
        // matters: without it, the "chars count=" line would be read as a glyph.
        if (line.rfind("common ", 0) == 0) {
            f.lineHeight = field(line, "lineHeight");
            f.scaleW = field(line, "scaleW");
            f.scaleH = field(line, "scaleH");
        } else if (line.rfind("page ", 0) == 0) {
            std::smatch m;
            if (std::regex_search(line, m, std::regex("file=\"([^\"]+)\""))) f.page = m[1];
        } else if (line.rfind("char ", 0) == 0) {
            f.chars.push_back({field(line, "id"), field(line, "x"), field(line, "y"), field(line, "width"), field(line, "height")});
        }
    }
    return f;
}

class Content : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dummy driver lets the mixer open on a machine without a sound card. It has to be set
        // before SDL_Init, and the last argument, 0, keeps a driver already chosen in the
        // environment.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        Mix_Init(MIX_INIT_MP3);
        // Mix_LoadWAV converts each sound to the format opened here. The length calculation and
        // the casts to Sint16 in the sound tests rely on 44100 Hz, 16 bits and two channels, so
        // they must change together with this line.
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    // Decoded length in seconds of an MP3 at the mixer's format (44.1 kHz, stereo, s16).
    static double seconds(const Mix_Chunk* c) { return c->alen / (44100.0 * 2 * 2); }
};

TEST_F(Content, EveryManifestEntryIsBuiltAndDecodes) {
    const auto names = readManifest();
    ASSERT_FALSE(names.empty());
    const auto aliases = readAliases();
    const std::set<std::string> backgrounds = {"game_bg.png", "career_bg.png", "career_bg2.png", "default_bg.png", "splash_bg.png"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        fs::path p = kRes / name;
        if (!fs::exists(p) && aliases.count(name)) p = kRes / aliases.at(name);
        // A failed ASSERT ends the whole test, so entries after a missing file go unchecked in
        // that run, while the EXPECT checks below let the loop go on.
        ASSERT_TRUE(fs::is_regular_file(p)) << p << " is missing";
        ASSERT_GT(fs::file_size(p), 0u);
        if (endsWith(name, ".png")) {
            Size s = pictureSize(p);
            EXPECT_GT(s.w, 0) << IMG_GetError();
            EXPECT_LE(s.w, 1024);
            EXPECT_LE(s.h, 768);
            if (backgrounds.count(name)) {
                EXPECT_EQ(s.w, 1024);
                EXPECT_EQ(s.h, 768);
            }
        } else if (endsWith(name, ".mp3")) {
            Mix_Chunk* c = Mix_LoadWAV(p.c_str());
            ASSERT_NE(c, nullptr) << Mix_GetError();
            // The music is held to a minimum length only; every other sound counts as an effect
            // and must be short.
            if (name == "bg.mp3") {
                EXPECT_GE(seconds(c), 30.0);
            } else {
                EXPECT_GT(seconds(c), 0.02);
                EXPECT_LT(seconds(c), 1.6) << "effects are short";
            }
            Mix_FreeChunk(c);
        } else if (endsWith(name, ".fnt")) {
            Fnt f = readFnt(p);
            EXPECT_GE(f.lineHeight, 48);
            EXPECT_LE(f.lineHeight, 80);
            ASSERT_FALSE(f.page.empty());
            // The page name inside the .fnt file is relative to that file's own folder.
            Size page = pictureSize(p.parent_path() / f.page);
            ASSERT_GT(page.w, 0) << "page " << f.page << " does not load";
            EXPECT_EQ(page.w, f.scaleW);
            EXPECT_EQ(page.h, f.scaleH);
            std::set<int> ids;
            for (const auto& c : f.chars) {
                ids.insert(c.id);
                // A glyph may touch the page's edge: on a page 512 wide, x 500 with width 12 still
                // fits. A width or height of 0 also passes, since a space has nothing to draw.
                EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.w >= 0 && c.h >= 0 && c.x + c.w <= page.w && c.y + c.h <= page.h)
                    << "char " << c.id << " lies outside the page";
            }
            // Each of these characters needs a glyph, the space included. The cast to unsigned
            // char keeps the code from turning negative where char is signed.
            for (char ch : std::string("0123456789+-: ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
                EXPECT_TRUE(ids.count(static_cast<unsigned char>(ch))) << "no glyph for '" << ch << "'";
        } else if (endsWith(name, ".ttf")) {
            TTF_Font* font = TTF_OpenFont(p.c_str(), 30);
            EXPECT_NE(font, nullptr) << TTF_GetError();
            if (font) TTF_CloseFont(font);
        } else {
            // A new kind of content fails here until it is given a branch with its own check.
            ADD_FAILURE() << "unexpected kind of content file";
        }
    }
}

// Pictures must fit where the game puts them: buttons 88.5 apart in a row and about 102
// between rows, calendar cells 99 x 92, burger layers stacked 20 apart from y 200 under a
// top bun, sides on the tray in rows 136 apart.
TEST_F(Content, PicturesFitTheirPlaces) {
    // Both ends of each range are allowed. The lower bounds also catch a picture that is missing,
    // because its size reads as 0 x 0.
    struct Fit { std::string name; int minW, maxW, minH, maxH; };
    std::vector<Fit> fits;
    for (int i = 1; i <= 18; ++i) fits.push_back({"game_thumb_btn_ (" + std::to_string(i) + ").png", 60, 88, 60, 100});
    for (const char* n : {"calendar_box_grey_1.png", "calendar_box_grey_2.png", "calendar_box_red_1.png", "calendar_box_red_2.png"})
        fits.push_back({n, 80, 99, 76, 92});
    // The least height, 22, is more than the 20 between stacked layers, so neighbouring layers
    // overlap by at least 2 and no gap shows in the burger.
    for (const char* n : {"sauce.png", "tomato.png", "spanich.png", "lattice.png", "cheese.png", "fish_meat.png", "bacon.png",
                          "onion.png", "cucumber.png", "mayonnaise_cheese.png"})
        fits.push_back({n, 150, 182, 22, 46});
    fits.push_back({"bun.png", 150, 182, 30, 56});
    fits.push_back({"bun_1.png", 150, 182, 50, 100});
    for (const char* n : {"cup_cake.png", "lemon_juice.png", "popcorn.png", "ice_cream_cone.png", "coke.png", "french_fries.png"})
        fits.push_back({n, 60, 130, 80, 140});
    for (int i = 0; i <= 9; ++i) fits.push_back({"game_timer_digital_" + std::to_string(i) + ".png", 16, 30, 30, 50});
    fits.push_back({"career_calendar_right.png", 20, 90, 20, 80});
    fits.push_back({"career_calendar_circle.png", 20, 90, 20, 80});
    for (const auto& f : fits) {
        SCOPED_TRACE(f.name);
        Size s = pictureSize(kRes / f.name);
        EXPECT_GE(s.w, f.minW);
        EXPECT_LE(s.w, f.maxW);
        EXPECT_GE(s.h, f.minH);
        EXPECT_LE(s.h, f.maxH);
    }
}

// The music loops: it starts and ends quietly, so the join makes no click.
TEST_F(Content, MusicLoopJoinsWithoutAClick) {
    Mix_Chunk* c = Mix_LoadWAV((kRes / "bg.mp3").c_str());
    ASSERT_NE(c, nullptr) << Mix_GetError();
    const auto* s = reinterpret_cast<const Sint16*>(c->abuf);
    // Counts single samples, with left and right alternating, so one moment of sound takes two of
    // them.
    const size_t n = c->alen / sizeof(Sint16);
    // Also keeps n - 2 * 44 below from wrapping, as n is unsigned.
    ASSERT_GT(n, 4000u);
    // Gives the largest sample size in [from, to) as a share of full scale, so 16384 becomes 0.5.
    // Samples are widened to int because -32768 has no positive counterpart in 16 bits.
    auto peak = [&](size_t from, size_t to) {
        int m = 0;
        for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(int(s[i])));
        return m / 32768.0;
    };
    double whole = peak(0, n);
    EXPECT_GT(whole, 0.3) << "the music is too quiet";
    // 2 * 44 samples are 44 moments in stereo, about one millisecond at 44.1 kHz.
    EXPECT_LT(peak(0, 2 * 44) , 0.05) << "starts with a jump";
    EXPECT_LT(peak(n - 2 * 44, n), 0.05) << "ends with a jump";
    Mix_FreeChunk(c);
}

// Every effect has headroom and sounds about as loud as the others: no sample reaches full
// scale, the peak stays 1 dB below it, and the loudness (the highest RMS over 0.4 s, or over
// the whole sound when shorter, leading and trailing silence left out) is within 3 dB of the
// effects' median. A buzzer or an alarm much louder than the clicks around it startles.
TEST_F(Content, EffectsShareOneLoudnessWithHeadroom) {
    struct Level { std::string name; double peakDb, loudnessDb; };
    std::vector<Level> levels;
    for (const auto& name : readManifest()) {
        if (!endsWith(name, ".mp3") || name == "bg.mp3") continue;
        SCOPED_TRACE(name);
        Mix_Chunk* c = Mix_LoadWAV((kRes / name).c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        const auto* s = reinterpret_cast<const Sint16*>(c->abuf);
        std::vector<double> x;  // the left channel
        for (size_t i = 0; i + 1 < c->alen / sizeof(Sint16); i += 2) x.push_back(s[i] / 32768.0);
        Mix_FreeChunk(c);
        double peak = 0;
        for (double v : x) peak = std::max(peak, std::abs(v));
        // Samples up to 0.001 of full scale, which is -60 dB, count as silence at the two ends;
        // quiet stretches between louder ones are kept.
        const double quiet = 0.001;
        const auto first = std::find_if(x.begin(), x.end(), [&](double v) { return std::abs(v) > quiet; });
        // base() turns the reverse iterator into the position just after the last audible sample,
        // so [first, last) includes it. In a silent sound first is the end and last the beginning,
        // so the check below fails before any logarithm of zero.
        const auto last = std::find_if(x.rbegin(), x.rend(), [&](double v) { return std::abs(v) > quiet; }).base();
        ASSERT_LT(first, last) << "silent";
        const std::vector<double> heard(first, last);
        // The window is 17640 samples, or 0.4 s, and shrinks to the whole sound when that is
        // shorter.
        const size_t n = std::min<size_t>(heard.size(), 44100 * 4 / 10);
        double acc = 0;
        for (size_t i = 0; i < n; ++i) acc += heard[i] * heard[i];
        double best = acc;
        for (size_t i = n; i < heard.size(); ++i) {
            // Slides the window by one sample, adding the new square and dropping the oldest, so
            // the sum over n samples is never recomputed from scratch.
            acc += heard[i] * heard[i] - heard[i - n] * heard[i - n];
            best = std::max(best, acc);
        }
        // The peak is an amplitude and takes 20 * log10, while the mean square is already a power
        // and takes 10 * log10. A peak of 0.5 gives about -6 dB, and a mean square of 0.01 gives
        // -20 dB.
        levels.push_back({name, 20 * std::log10(peak), 10 * std::log10(best / double(n))});
        EXPECT_LE(levels.back().peakDb, -1.0) << "no headroom";
    }
    ASSERT_GT(levels.size(), 10u);
    std::vector<double> loudness;
    for (const Level& l : levels) loudness.push_back(l.loudnessDb);
    // nth_element puts only the middle value in its sorted place, which is all the median needs.
    // With an even count this is the upper of the two middle values.
    std::nth_element(loudness.begin(), loudness.begin() + long(loudness.size() / 2), loudness.end());
    const double median = loudness[loudness.size() / 2];
    for (const Level& l : levels)
        EXPECT_NEAR(l.loudnessDb, median, 3.0) << l.name << " against the effects' median of " << median << " dB";
}

// Every content file name the game's sources write is in the manifest. A name holding
// %d (e.g. "Task_%d.png") must match at least one manifest entry.
TEST_F(Content, EveryNameInTheGameSourcesIsInTheManifest) {
    const fs::path classes = CONTENT_CLASSES_DIR;
    std::vector<fs::path> sources;
    if (fs::is_directory(classes))
        for (const auto& e : fs::recursive_directory_iterator(classes))
            if (e.is_regular_file() && (e.path().extension() == ".cpp" || e.path().extension() == ".h"))
                sources.push_back(e.path());
    if (sources.empty()) GTEST_SKIP() << "Classes/ has no sources yet";

    const auto names = readManifest();
    const std::set<std::string> manifest(names.begin(), names.end());
    // files the game writes rather than loads
    const std::set<std::string> written = {"my_image.png"};
    // Matches a quoted string that ends in one of the four extensions and contains no backslash.
    // The search runs over raw text, so a name quoted in a source comment counts as well.
    const std::regex literal("\"([^\"\\\\]*\\.(png|mp3|fnt|ttf))\"");
    int seen = 0;
    for (const auto& src : sources) {
        std::ifstream in(src);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (written.count(name)) continue;
            ++seen;
            SCOPED_TRACE(src.string() + ": \"" + name + "\"");
            if (name.find('%') == std::string::npos) {
                EXPECT_TRUE(manifest.count(name)) << "not in content/manifest.txt";
                continue;
            }
            std::string pattern;
            // Turns the name into a regular expression: %d becomes an optional minus and digits,
            // and special characters are escaped. "Task_%d.png" becomes Task_-?[0-9]+\.png, which
            // matches Task_12.png but not Task_.png. The extra ++i skips the d.
            for (size_t i = 0; i < name.size(); ++i) {
                if (name.compare(i, 2, "%d") == 0) { pattern += "-?[0-9]+"; ++i; }
                else if (std::string("()[]{}.+*?^$|\\").find(name[i]) != std::string::npos) { pattern += '\\'; pattern += name[i]; }
                else pattern += name[i];
            }
            const std::regex re(pattern);
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) { return std::regex_match(n, re); }))
                << "no manifest entry matches this pattern";
        }
    }
    RecordProperty("content_names_in_sources", seen);
}

}  // namespace

namespace {

// The Android launcher icon the content build draws: each density's pictures at their sizes,
// the adaptive icon's burger inside the circle every launcher's mask leaves whole (66 of its
// 108 units), its plate opaque to the edges, and the names the manifest and the adaptive icon
// give all made.
TEST_F(Content, TheLauncherIconHasEveryDensityAndItsBurgerSurvivesEveryMask) {
    const fs::path res = CONTENT_ANDROID_RES_DIR;
    // Pixels for every two dp, which keeps the 1.5 scale of hdpi a whole number: 48 dp gives 48 *
    // 3 / 2 = 72 pixels.
    const std::pair<const char*, int> densities[] = {{"mdpi", 2}, {"hdpi", 3}, {"xhdpi", 4}, {"xxhdpi", 6}, {"xxxhdpi", 8}};
    for (const auto& [bucket, perTwoDp] : densities) {
        SCOPED_TRACE(bucket);
        const fs::path folder = res / (std::string("mipmap-") + bucket);
        const struct {
            const char* name;
            int dp;
        } pictures[] = {{"ic_launcher", 48}, {"ic_launcher_foreground", 108}, {"ic_launcher_background", 108}};
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.name);
            SDL_Surface* loaded = IMG_Load((folder / (std::string(p.name) + ".png")).c_str());
            ASSERT_NE(loaded, nullptr) << IMG_GetError();
            // RGBA32 fixes the byte order in memory as red, green, blue, alpha, so the alpha
            // lambda can read byte 3 of each pixel whatever format the PNG was decoded to.
            SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->w, p.dp * perTwoDp / 2);
            EXPECT_EQ(s->h, s->w);
            auto alpha = [&](int x, int y) { return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
            // The circle's radius is 33 of 108 units, which is 132 pixels in a picture 432 wide.
            // The centre lies between the middle pixels, at 215.5 there, because pixels are
            // counted from 0.
            const float centre = (s->w - 1) / 2.0f, whole = s->w * 33.0f / 108.0f;
            int outside = 0, drawn = 0, clear = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    // The two limits leave some tolerance: alpha up to 8 counts as nothing drawn,
                    // and alpha from 250 counts as solid.
                    const bool opaque = alpha(x, y) > 8;
                    drawn += opaque;
                    clear += alpha(x, y) < 250;
                    if (opaque && std::hypot(x - centre, y - centre) > whole) ++outside;
                }
            const std::string name = p.name;
            if (name == "ic_launcher_foreground") {
                EXPECT_EQ(outside, 0) << "the burger reaches where a launcher's mask cuts";
                EXPECT_GT(drawn, s->w * s->h / 8) << "the burger is too small to see";
            } else if (name == "ic_launcher_background") {
                EXPECT_EQ(clear, 0) << "the plate must fill the whole square";
            } else {
                EXPECT_GT(drawn, s->w * s->h / 2);
            }
            SDL_FreeSurface(s);
        }
    }

    // Every @mipmap/ name the manifest and the adaptive icon use is made for every density.
    std::set<std::string> named;
    const std::regex mipmap("@mipmap/([a-z_]+)");
    for (const fs::path& f : {fs::path(CONTENT_ANDROID_APP_DIR) / "AndroidManifest.xml",
                             fs::path(CONTENT_ANDROID_APP_DIR) / "res/mipmap-anydpi-v26/ic_launcher.xml"}) {
        std::ifstream in(f);
        ASSERT_TRUE(in) << f;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), mipmap), end; it != end; ++it) named.insert((*it)[1]);
    }
    // Without this check, an empty set of names would let the loop below pass having tested
    // nothing.
    EXPECT_TRUE(named.count("ic_launcher")) << "the manifest names no launcher icon";
    for (const std::string& n : named)
        for (const auto& [bucket, perTwoDp] : densities)
            EXPECT_TRUE(fs::is_regular_file(res / (std::string("mipmap-") + bucket) / (n + ".png"))) << bucket << " " << n;
}

}  // namespace
