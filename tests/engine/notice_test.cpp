// The in-game notice: messages shown over the running scene while the frames go on, dismissed
// by a tap (which still reaches the game) or by Escape (which goes no further), gone after a
// few seconds, one after the other.
#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "engine/notice.h"
#include "picture_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace enginetest;

// A pale blue floor over the whole design area.
class Floor : public Node {
public:
    static Floor* create() { return new Floor(); }
    void draw(Renderer& r, const Affine&, float) override { r.fillRect({{0, 0}, {1024, 768}}, {200, 230, 250}, 1); }
};

class NoticeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt_.reset();
        fs::create_directories(dir_ / "fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir_ / "fonts/Sans.ttf");
        RuntimeOptions o;
        o.writableDir = dir_.string();
        o.resourceDir = dir_.string();
        o.audio = false;
        o.echoLogToStderr = false;
        o.notices = true;
        rt_ = std::make_unique<Runtime>(o);
        GLView* view = GLView::create("test");
        rt_->director().setOpenGLView(view);
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        setNoticeFont("fonts/Sans.ttf", 22);
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
    }
    std::string shownText() const {
        const auto n = shownNotice();
        return n ? n->text : std::string();
    }
};

TEST_F(NoticeTest, AMessageIsShownOverTheRunningSceneAndTheFramesGoOn) {
    int ticks = 0;
    scene_->schedule("tick", [&](float) { ++ticks; }, 0.0f);
    messageBox("Saved", "The picture is in your gallery");
    // The message is recorded as it always was.
    const auto boxes = eventsOfKind("message");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["title"], "Saved");
    EXPECT_EQ(boxes[0]["text"], "The picture is in your gallery");

    const auto n = shownNotice();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title, "Saved");
    EXPECT_EQ(n->opacity, 1.0f);
    frames(60);
    EXPECT_EQ(ticks, 60) << "the game runs under the notice";

    // Drawn over the scene: the top middle of the frame holds the panel's dark brown, a pale
    // background elsewhere.
    scene_->addChild(Floor::create());
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(rt_->saveScreenshot(path));
    const Picture p = loadPng(path);
    ASSERT_TRUE(p.ok());
    const Rgba panel = p.at(340, 36), away = p.at(512, 700);
    EXPECT_LT(int(panel.r) + panel.g + panel.b, 250) << "no panel at the top";
    EXPECT_EQ(away.b, 250);
}

TEST_F(NoticeTest, ItStaysLongerForLongerWordsThenFades) {
    struct Case {
        const char* why;
        std::string text;
    };
    const Case cases[] = {
        {"short", "Saved."},
        {"long", std::string(120, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        messageBox("", c.text.c_str());
        const double stay = NoticeBoard::staySeconds("", c.text);
        EXPECT_GE(stay, 4.0);
        frames(int(stay * 60) - 2);
        ASSERT_TRUE(shownNotice());
        EXPECT_EQ(shownNotice()->opacity, 1.0f);
        frames(int(NoticeBoard::kFadeSeconds * 60 / 2) + 2);
        ASSERT_TRUE(shownNotice()) << "it fades out, not away at once";
        EXPECT_GT(shownNotice()->opacity, 0.2f);
        EXPECT_LT(shownNotice()->opacity, 0.8f);
        frames(int(NoticeBoard::kFadeSeconds * 60));
        EXPECT_FALSE(shownNotice());
    }
    EXPECT_GT(NoticeBoard::staySeconds("", std::string(120, 'x')), NoticeBoard::staySeconds("", "Saved."));
}

TEST_F(NoticeTest, ATapDismissesItAndStillReachesTheGame) {
    int began = 0;
    auto* button = Node::create();
    button->setContentSize({1024, 768});
    scene_->addChild(button);
    TouchListener listener;
    listener.onTouchBegan = [&](const Touch&) {
        ++began;
        return true;
    };
    touches().addListener(std::move(listener), button);
    messageBox("", "first");
    messageBox("", "second");
    EXPECT_EQ(shownText(), "first");
    EXPECT_EQ(shownNotice()->waiting, 1);
    tap({512, 700});  // on the notice itself
    EXPECT_EQ(began, 1);
    EXPECT_EQ(shownText(), "second") << "the next one waited its turn, with its own time";
    EXPECT_EQ(shownNotice()->opacity, 1.0f);
    tap({100, 100});
    EXPECT_EQ(began, 2);
    EXPECT_FALSE(shownNotice());
}

TEST_F(NoticeTest, EscapeDismissesItAndGoesNoFurther) {
    std::vector<Key> heard;
    KeyListener listener;
    listener.onKeyPressed = [&](Key k) {
        heard.push_back(k);
        return true;
    };
    keys().addListener(std::move(listener), scene_);
    messageBox("", "a message");
    rt_->injectKey(Key::Q);  // other keys play on
    rt_->injectKey(Key::Escape);
    frames(1);
    EXPECT_EQ(heard, std::vector<Key>{Key::Q});
    EXPECT_FALSE(shownNotice());
    rt_->injectKey(Key::Escape);  // with nothing shown, Escape is the game's again
    frames(1);
    EXPECT_EQ(heard, (std::vector<Key>{Key::Q, Key::Escape}));
}

// The host's account (where a picture went) is what a notice says; the game's own words are
// still the message's text in the record.
TEST_F(NoticeTest, TheHostsAccountTakesThePlaceOfTheGamesWords) {
    queueMessageBoxDetail("Saved to Pictures: Grillvane-20240611-090807.png");
    messageBox("Image Downloaded...", "Image has been downloaded to Gallery...");
    EXPECT_EQ(shownText(), "Saved to Pictures: Grillvane-20240611-090807.png");
    const auto boxes = eventsOfKind("message");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["text"], "Image has been downloaded to Gallery...");
    EXPECT_EQ(boxes[0]["detail"], "Saved to Pictures: Grillvane-20240611-090807.png");
}

// A long path without spaces is wrapped (at its slashes) to stay inside the frame.
TEST_F(NoticeTest, ALongPathStaysInsideTheFrame) {
    std::string path = "No image viewer could be opened. Your picture is at ";
    for (int i = 0; i < 12; ++i) path += "/a-rather-long-folder-name";
    messageBox("", path.c_str());
    const std::string file = (dir_ / "shot.png").string();
    ASSERT_TRUE(rt_->saveScreenshot(file));
    const Picture p = loadPng(file);
    ASSERT_TRUE(p.ok());
    // The panel's pale edge lies inside the frame on both sides, with the text between.
    int left = p.width, right = -1;
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.at(x, y);
            if (c.r > 200 && c.g > 160 && c.b > 90 && c.b < 150) left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_GT(left, 0);
    EXPECT_LT(right, p.width - 1);
    EXPECT_GT(right - left, p.width / 3);
}

}  // namespace
