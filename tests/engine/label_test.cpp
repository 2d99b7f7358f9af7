// Labels: the BMFont text format, single- and multi-line layout with kerning, glyph drawing and
// tint, missing fonts and pages; TrueType labels, their text cache and font aliases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "fonts.h"
#include "picture_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kRed;
using enginetest::Rgba;

// Glyphs: A (red) at x 0, B (blue) at x 16, C (white) at x 32, é (white) at x 48; all 12 high.
const char* const kFont =
    "info face=\"Test Sans\" size=16 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=16 base=13 scaleW=64 scaleH=16 pages=1 packed=0\r\n"
    "page id=0 file=\"glyphs.png\"\n"
    "chars count=5\n"
    "char id=65   x=0  y=0 width=8  height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=66   x=16 y=0 width=10 height=12 xoffset=2 yoffset=2 xadvance=12 page=0 chnl=15\n"
    "char id=67   x=32 y=0 width=8  height=12 xoffset=0 yoffset=2 xadvance=9  page=0 chnl=15\n"
    "char id=233  x=48 y=0 width=8  height=12 xoffset=0 yoffset=2 xadvance=9  page=0 chnl=15\n"
    "char id=32   x=0  y=0 width=0  height=0  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-2\n";

// The TrueType cases copy this system font into their own resource directory, and are skipped
// where it is not installed.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives each case a small bitmap font whose numbers are known exactly, so that sizes and pixels
// can be worked out by hand from kFont.
class LabelTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // The base set-up goes first because the lines below write into dir_, which is inherited
        // from it.
        EngineTest::SetUp();
        fs::create_directories(dir_ / "fonts");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a label can read it.
        std::ofstream(dir_ / "fonts/test.fnt") << kFont;
        // The colour bands repeat the x and width of the char lines in kFont: B, for one, has x=16
        // and width=10, so blue fills columns 16 to 25. Change the two together. Rows 12 to 15 and
        // the gaps between glyphs are transparent, so a glyph cut from the wrong place shows up as
        // a wrong or missing colour.
        enginetest::writePng((dir_ / "fonts/glyphs.png").string(), 64, 16, [](int x, int y) -> Rgba {
            if (y >= 12) return {0, 0, 0, 0};
            if (x < 8) return kRed;
            if (x >= 16 && x < 26) return kBlue;
            if ((x >= 32 && x < 40) || (x >= 48 && x < 56)) return {255, 255, 255, 255};
            return {0, 0, 0, 0};
        });
    }
    // Counts log events and not occurrences: an event that names the text twice still adds one. An
    // event without a "text" field is read as empty and does not match.
    std::size_t logLinesMentioning(const std::string& text) {
        std::size_t n = 0;
        for (const auto& e : eventsOfKind("log"))
            if (e.value("text", "").find(text) != std::string::npos) ++n;
        return n;
    }
    // Each call overwrites the same shot.png, so a picture from an earlier call stays valid only
    // because it was loaded into memory. A failed save is reported, but the load is still tried.
    enginetest::Picture shot() {
        const std::string path = (dir_ / "shot.png").string();
        EXPECT_TRUE(rt_->saveScreenshot(path));
        return enginetest::loadPng(path);
    }
    // Goes through rt_ on each call, so it follows along when a case replaces the runtime.
    FontCache& fonts() { return rt_->textures().fonts(); }
};

// The parser works on text in memory, so this needs no runtime and no files. kFont also mixes in a
// line ending in \r\n and a quoted name with a space in it, both of which have to parse.
TEST(BMFontFormat, ReadsEveryLineKind) {
    BMFont f;
    std::string error;
    ASSERT_TRUE(parseBMFont(kFont, f, error)) << error;
    EXPECT_EQ(f.lineHeight, 16);
    EXPECT_EQ(f.base, 13);
    EXPECT_EQ(f.scaleW, 64);
    EXPECT_EQ(f.scaleH, 16);
    ASSERT_EQ(f.pageFiles, (std::vector<std::string>{"glyphs.png"}));
    // Five counts the space too, which has no picture, only an advance.
    ASSERT_EQ(f.glyphs.size(), 5u);
    const BMGlyph* b = f.glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 16);
    EXPECT_EQ(b->width, 10);
    EXPECT_EQ(b->xoffset, 2);
    EXPECT_EQ(b->yoffset, 2);
    EXPECT_EQ(b->xadvance, 12);
    EXPECT_NE(f.glyph(233), nullptr);
    // Kerning belongs to an ordered pair: A then B gives -2, while B then A is not listed and
    // gives 0.
    EXPECT_EQ(f.kerningAmount('A', 'B'), -2);
    EXPECT_EQ(f.kerningAmount('B', 'A'), 0);
}

// Each text is spoiled in one way, and the error has to contain the given words, so that whoever
// edits a font can find the place.
TEST(BMFontFormat, RejectsBrokenFilesWithTheLineNamed) {
    struct Case {
        const char* name;
        std::string text;
        const char* mention;
    };
    // Shared by the cases that need a valid page, so that they fail for the reason they name. It
    // ends in a newline and therefore counts as one line of the text.
    const std::string page = "page id=0 file=\"p.png\"\n";
    const std::vector<Case> cases = {
        {"no common", page + "char id=65 xadvance=3\n", "common"},
        {"no page", "common lineHeight=10\n", "page"},
        {"zero line height", "common lineHeight=0\n" + page, "lineHeight"},
        {"bad number", "common lineHeight=10\n" + page + "char id=65 x=1O xadvance=3\n", "line 3"},
        {"char without id", "common lineHeight=10\n" + page + "char x=1 xadvance=3\n", "line 3"},
        {"page without file", "common lineHeight=10\npage id=0\n", "line 2"},
        {"binary", std::string("BMF\x03\x01", 5), "binary"},
        {"empty", "", "common"},
    };
    for (const Case& c : cases) {
        BMFont f;
        std::string error;
        EXPECT_FALSE(parseBMFont(c.text, f, error)) << c.name;
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.name << ": " << error;
    }
}

// One character of each length from one to four bytes decodes to its code point; C3 A9, for
// example, gives 3 * 64 + 0x29 = 0xE9. Broken input is never dropped silently: U+FFFD takes its
// place.
TEST(BMFontFormat, DecodesUtf8AndReplacesBrokenBytes) {
    EXPECT_EQ(decodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x94"), (std::vector<std::uint32_t>{'A', 0xE9, 0x20AC, 0x1F354}));
    EXPECT_EQ(decodeUtf8("\xC3"), (std::vector<std::uint32_t>{0xFFFD}));           // cut short
    // Each of the two bytes is replaced by itself, so the result has two entries, not one.
    EXPECT_EQ(decodeUtf8("\xC0\x80"), (std::vector<std::uint32_t>{0xFFFD, 0xFFFD}));  // overlong
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape. The B has to survive: decoding goes on right after the bad byte.
    EXPECT_EQ(decodeUtf8("\xFF" "B"), (std::vector<std::uint32_t>{0xFFFD, 'B'}));
}

// The width is that of the widest line, summed from advances and kerning, not from the glyph
// pictures: A is 8 wide but counts 10. The height is 16 for each line, so "AB\nA" is 20 x 32, and
// an empty text still has one line's height.
TEST_F(LabelTest, BitmapLayoutFollowsAdvanceKerningAndLines) {
    struct Row {
        const char* text;
        Size size;
    };
    const Row rows[] = {
        {"A", {10, 16}},
        {"AB", {20, 16}},          // 10 - 2 (kerning) + 12
        {"BA", {22, 16}},          // no kerning that way round
        {"A B", {27, 16}},         // the space has an advance only
        {"AZB", {22, 16}},         // Z is not in the font: skipped, and A-B kerning does not apply across it
        {"\xC3\xA9", {9, 16}},     // é by its code point
        {"AB\nA", {20, 32}},
        {"", {0, 16}},
    };
    for (const Row& r : rows) {
        Label* l = Label::createWithBMFont("fonts/test.fnt", r.text);
        EXPECT_EQ(l->getContentSize(), r.size) << r.text;
        EXPECT_TRUE(l->isBitmapFont());
        EXPECT_EQ(l->getFontFile(), "fonts/test.fnt");
        EXPECT_EQ(l->getString(), r.text);
        EXPECT_EQ(l->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    }
    Label* l = Label::createWithBMFont("fonts/test.fnt", "A");
    // A new string has to lay the label out again: the width goes from 10 to 20.
    l->setString("AB");
    EXPECT_EQ(l->getContentSize(), (Size{20, 16}));
}

TEST_F(LabelTest, BitmapGlyphsAreDrawnInPlaceAndTinted) {
    Label* l = Label::createWithBMFont("fonts/test.fnt", "AB");
    l->setPosition(512, 384);  // box x 502..522, y 376..392; A at x 503..511, B at 512..522, both y 378..390
    scene_->addChild(l);
    auto pic = shot();
    // Pixel rows count from the top: design y 384 is row 384, design y 391 is row 377.
    EXPECT_TRUE(pic.at(507, 384).near(kRed)) << pic.at(507, 384);
    EXPECT_TRUE(pic.at(517, 384).near(kBlue)) << pic.at(517, 384);
    // Row 376 is the top row of the label's box, design y 391 to 392. The glyphs end at 390, since
    // yoffset=2 counts down from the top of the line.
    EXPECT_TRUE(pic.at(507, 376).near(kBlack)) << "above the glyphs: yoffset";
    // Offset 2 and height 12 use 14 of the 16 rows of the line, which leaves two empty ones at the
    // bottom.
    EXPECT_TRUE(pic.at(507, 391).near(kBlack)) << "below the glyphs";
    EXPECT_TRUE(pic.at(502, 384).near(kBlack)) << "left of A: xoffset";

    // The label already drawn is changed in place, so this also shows that a new text and colour
    // reach the next frame. On a white glyph the pixel shows the tint itself.
    l->setString("C");  // white glyph, tinted
    l->setColor({0, 255, 0});
    pic = shot();
    EXPECT_TRUE(pic.at(512, 384).near({0, 255, 0})) << pic.at(512, 384);
}

// The failed lookup is remembered: three labels for each missing font leave one log line. The
// labels still exist and can be placed in the scene, with a size of 0 x 0, unlike an empty text in
// a font that was found.
TEST_F(LabelTest, AMissingFontLogsOnceAndDrawsNothing) {
    // Cleared so that the counts below cover only the lookups made in this case.
    rt_->events().clear();
    for (int i = 0; i < 3; ++i) {
        Label* l = Label::createWithBMFont("fonts/none.fnt", "AB");
        EXPECT_EQ(l->getContentSize(), (Size{0, 0}));
        l->setPosition(512, 384);
        scene_->addChild(l);
        Label* t = Label::createWithTTF("12", "none.ttf", 20);
        EXPECT_EQ(t->getContentSize(), (Size{0, 0}));
        scene_->addChild(t);
    }
    EXPECT_EQ(logLinesMentioning("fonts/none.fnt"), 1u);
    EXPECT_EQ(logLinesMentioning("none.ttf"), 1u);
    EXPECT_TRUE(shot().at(512, 384).near(kBlack));
}

TEST_F(LabelTest, AMissingPageKeepsTheMetricsAndIsReported) {
    // Only the picture goes; the .fnt stays, and its numbers alone are enough for the 20 x 16
    // size.
    fs::remove(dir_ / "fonts/glyphs.png");
    rt_->events().clear();
    Label* l = Label::createWithBMFont("fonts/test.fnt", "AB");
    EXPECT_EQ(l->getContentSize(), (Size{20, 16}));
    EXPECT_EQ(logLinesMentioning("fonts/glyphs.png"), 1u) << "the page is looked up beside the .fnt";
    l->setPosition(512, 384);
    scene_->addChild(l);
    EXPECT_TRUE(shot().at(507, 384).near(kBlack));
}

// A scene may name a bitmap font among the pictures it preloads: the font is read and its page
// decoded with the pictures, so the label finds all of it ready; a font that cannot be found is
// said once, however it is asked for.
TEST_F(LabelTest, APreloadedFontHasItsPageDecodedWithThePictures) {
    enginetest::writePng((dir_ / "wall.png").string(), 8, 8, [](int, int) { return kBlue; });
    rt_->events().clear();
    // Two pictures and a missing font go in together; the missing one adds no texture and does not
    // stop the others.
    rt_->textures().preload({"wall.png", "fonts/test.fnt", "fonts/none.fnt"});
    EXPECT_EQ(rt_->textures().size(), 2u) << "the wall and the font's page";
    // Both read already: the label needs neither file any more.
    fs::remove(dir_ / "fonts/test.fnt");
    // With both files gone, a label that read either of them again would lose its size or its red
    // pixel below.
    fs::remove(dir_ / "fonts/glyphs.png");
    Label* l = Label::createWithBMFont("fonts/test.fnt", "AB");
    EXPECT_EQ(l->getContentSize(), (Size{20, 16}));
    EXPECT_EQ(rt_->textures().size(), 2u);
    l->setPosition(512, 384);
    scene_->addChild(l);
    const auto pic = shot();
    EXPECT_TRUE(pic.at(507, 384).near(kRed)) << pic.at(507, 384);
    // The second request for this font, after the one in preload; the log was cleared before both,
    // so one line in all is expected.
    Label::createWithBMFont("fonts/none.fnt", "A");
    EXPECT_EQ(logLinesMentioning("fonts/none.fnt"), 1u);
}

// Adds a real TrueType font to the files of LabelTest.
class TrueTypeTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        // The skip returns from here, so the copy below, which would throw without its source, is
        // not reached, and the case body does not run.
        if (!fs::exists(kDejaVu)) GTEST_SKIP() << "needs fonts-dejavu-core";
        fs::copy_file(kDejaVu, dir_ / "fonts/Sans.ttf");
    }
};

// The limits are loose because the exact size depends on how the font is rendered: four digits
// must be over 3.5 times as wide as one, and double the font size over 1.8 times as high.
TEST_F(TrueTypeTest, TextHasTheSizeOfItsRenderingAndGrowsWithIt) {
    Label* one = Label::createWithTTF("1", "fonts/Sans.ttf", 24);
    Label* many = Label::createWithTTF("1111", "fonts/Sans.ttf", 24);
    Label* big = Label::createWithTTF("1", "fonts/Sans.ttf", 48);
    EXPECT_FALSE(one->isBitmapFont());
    EXPECT_GT(one->getContentSize().width, 5);
    EXPECT_GT(one->getContentSize().height, 20);
    EXPECT_LT(one->getContentSize().height, 40);
    EXPECT_GT(many->getContentSize().width, 3.5f * one->getContentSize().width);
    EXPECT_EQ(many->getContentSize().height, one->getContentSize().height);
    EXPECT_GT(big->getContentSize().height, 1.8f * one->getContentSize().height);
    Label* empty = Label::createWithTTF("", "fonts/Sans.ttf", 24);
    EXPECT_EQ(empty->getContentSize().width, 0);
    EXPECT_EQ(empty->getContentSize().height, one->getContentSize().height);
}

TEST_F(TrueTypeTest, RenderedTextIsCachedByFontSizeAndText) {
    // The counters only grow, so the checks compare with the values at the start.
    const std::size_t renders = fonts().textRenders();
    const std::size_t hits = fonts().textHits();
    // A calendar of 372 dates shows a few distinct numbers many times.
    for (int i = 0; i < 400; ++i) Label::createWithTTF(std::to_string(i % 31 + 1), "fonts/Sans.ttf", 20);
    // The texts run from 1 to 31: the first use of each is rendered, the other 369 are found in
    // the cache.
    EXPECT_EQ(fonts().textRenders() - renders, 31u);
    EXPECT_EQ(fonts().textHits() - hits, 400u - 31u);
    Label::createWithTTF("1", "fonts/Sans.ttf", 21);  // another size is another picture
    EXPECT_EQ(fonts().textRenders() - renders, 32u);

    // "7" at size 20 was rendered in the loop, so neither creating this label nor setting its text
    // again adds a render.
    Label* l = Label::createWithTTF("7", "fonts/Sans.ttf", 20);
    l->setString("7");                                  // the same text costs nothing
    EXPECT_EQ(fonts().textRenders() - renders, 32u);
    scene_->addChild(l);
    // The frame has to end before the clean-up: until then the unattached labels still hold their
    // texts. Afterwards only the "7" of the attached label is left.
    frames(1);                                          // the labels left unattached die
    rt_->textures().removeUnusedTextures();            // and the texts no label shows go
    EXPECT_EQ(fonts().textCount(), 1u);
}

TEST_F(TrueTypeTest, TextIsDrawnWhiteAndTinted) {
    Label* l = Label::createWithTTF("8888", "fonts/Sans.ttf", 40);
    l->setColor({255, 0, 0});
    l->setPosition(512, 384);
    scene_->addChild(l);
    const auto pic = shot();
    const Size s = l->getContentSize();
    int inked = 0, stray = 0;
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const Rgba c = pic.at(x, y);
            // One pixel is allowed around the box for soft glyph edges.
            const bool inside = std::abs(x - 512) <= s.width / 2 + 1 && std::abs(y - 384) <= s.height / 2 + 1;
            if (c.r > 128) ++(inside ? inked : stray);
            EXPECT_LE(c.g, 1) << "red tint: " << x << "," << y;
            // Stops at the first bad pixel, or a wrong tint would report thousands of them.
            if (c.g > 1) return;
        }
    }
    // Needed because an empty frame would pass the other checks: it has no green and no stray ink.
    EXPECT_GT(inked, 200);
    EXPECT_EQ(stray, 0);
}

TEST_F(TrueTypeTest, FontAliasesResolveNamesTheGameDoesNotShip) {
    std::ofstream(dir_ / "font-aliases.txt") << "# a free font stands in\nPaidFont-Regular.ttf=fonts/Sans.ttf\n";
    // A copy, taken before the runtime that holds the options is destroyed.
    RuntimeOptions o = rt_->options();
    rt_.reset();  // the alias table is read when the runtime starts
    rt_ = std::make_unique<Runtime>(o);
    Label* l = Label::createWithTTF("42", "PaidFont-Regular.ttf", 30);
    // A font that is not found gives a width of 0, so this shows that the alias led to the file.
    EXPECT_GT(l->getContentSize().width, 10);
    EXPECT_EQ(l->getFontFile(), "PaidFont-Regular.ttf") << "the label keeps the name it was given";
}

}  // namespace
