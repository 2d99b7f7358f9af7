// The creator's photo and save buttons: the picture "my_image.png" shows the creation without
// the controls, and the host is asked to share it or to save it to the gallery, after which the
// player sees the host's answer.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "creator_fixture.h"
#include "engine/picture_helpers.h"

namespace creatortest {
namespace {

namespace fs = std::filesystem;

using enginetest::loadPng;
using enginetest::Picture;

class CreatorPhoto : public CreatorTest {
protected:
    std::string photoPath() const { return (fs::path(writableDir()) / "my_image.png").string(); }

    std::vector<engine::Node*> controls() const {
        std::vector<engine::Node*> out{creator->pauseButton, creator->photoButton, creator->redoButton,
                                       creator->bellButton,  creator->upperPanel,  creator->lowerPanel,
                                       creator->saveButton};
        for (int i = 1; i <= 18; ++i) out.push_back(button(i));
        return out;
    }

    // What the player sees now, and the same frame with every control taken away.
    Picture screen(const std::string& name) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(rt_->saveScreenshot(path));
        return loadPng(path);
    }
    Picture screenWithoutControls(const std::string& name) {
        for (engine::Node* n : controls()) n->setVisible(false);
        Picture p = screen(name);
        for (engine::Node* n : controls()) n->setVisible(true);
        return p;
    }

    // Taps the button and waits for the host call the capture leads to.
    void capture(engine::Node* which, const std::string& hostMethod) {
        waitIdle(which);
        const std::size_t before = callsOf(hostMethod);
        press(which);
        for (engine::Node* n : controls()) EXPECT_TRUE(n->isVisible()) << "controls are back before the frame is drawn";
        ASSERT_TRUE(waitForDisk([&] { return callsOf(hostMethod) > before; })) << hostMethod;
    }
    // The picture is written on a worker thread, in real time: frames go on while it works.
    bool waitForDisk(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::size_t callsOf(const std::string& method) const {
        std::size_t n = 0;
        for (const auto& c : hostCalls()) n += c.value("method", "") == method;
        return n;
    }

    // Pixels that differ by more than a rounding step, inside a design-space box (y up).
    static int differing(const Picture& a, const Picture& b, engine::Rect box) {
        int n = 0;
        for (int y = int(box.minY()); y < int(box.maxY()); ++y)
            for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
                const int row = a.height - 1 - y;
                const enginetest::Rgba pa = a.at(x, row), pb = b.at(x, row);
                if (std::abs(pa.r - pb.r) > 2 || std::abs(pa.g - pb.g) > 2 || std::abs(pa.b - pb.b) > 2) ++n;
            }
        return n;
    }
    static engine::Rect whole(const Picture& p) { return {{0, 0}, {float(p.width), float(p.height)}}; }
};

TEST_F(CreatorPhoto, ThePictureShowsTheCreationAndTheArrowButNoControl) {
    place({3});  // refused: the arrow over the bun button starts bouncing
    place({1, 5, 6, 12, 17, 18});
    step(0.3);   // placement pulses over; the arrow still has a while to go
    ASSERT_NE(child(98), nullptr);

    waitIdle(creator->photoButton);
    const Picture expected = screenWithoutControls("expected.png");
    const Picture seen = screen("seen.png");
    clearEvents();
    capture(creator->photoButton, "OpenShareActivityWithScore");

    const Picture photo = loadPng(photoPath());
    ASSERT_TRUE(photo.ok()) << photoPath();
    ASSERT_EQ(photo.width, 1024);
    ASSERT_EQ(photo.height, 768);
    EXPECT_EQ(differing(photo, expected, whole(photo)), 0) << "the picture is the frame without the controls";
    for (engine::Node* n : {static_cast<engine::Node*>(creator->bellButton), static_cast<engine::Node*>(button(1))}) {
        const engine::Rect box = engine::worldBox(n);
        EXPECT_GT(differing(seen, photo, box), int(box.size.width * box.size.height) / 4)
            << "the player sees the control there; the picture shows what lies behind it";
    }

    std::vector<std::string> lines = logLines();
    const std::string expectedLine = "filepath : " + photoPath();
    EXPECT_NE(std::find(lines.begin(), lines.end(), expectedLine), lines.end()) << expectedLine;
    const auto calls = hostCalls();
    EXPECT_EQ(calls.back()["args"], nlohmann::json::array({0})) << calls.back().dump();
    EXPECT_EQ(effects(), std::vector<std::string>{"btn.mp3"});
}

TEST_F(CreatorPhoto, ASecondCaptureReplacesTheFirst) {
    place({1, 2});
    step(0.3);
    capture(creator->photoButton, "OpenShareActivityWithScore");
    const Picture first = loadPng(photoPath());

    place({12, 16});
    step(0.3);
    const Picture expected = screenWithoutControls("expected.png");
    capture(creator->saveButton, "saveImageToLibrary");
    const Picture second = loadPng(photoPath());
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_GT(differing(first, second, engine::worldBox(child(103))), 0) << "the top bun is only on the second";
    EXPECT_EQ(differing(second, expected, whole(second)), 0);
}

TEST_F(CreatorPhoto, TheShareStillHappensWhenTheCreatorIsGoneBeforeThePictureIsWritten) {
    place({1, 2});
    press(creator->photoButton);
    runScene(BurgerCreatorModeScene::createScene());  // as retry from the pause overlay would
    creator = nullptr;
    ASSERT_TRUE(waitForDisk([&] { return callsOf("OpenShareActivityWithScore") == 1; }));
    EXPECT_TRUE(loadPng(photoPath()).ok());
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The host copies the picture into the pictures folder and reports back; the player is told.
struct GallerySave {
    const char* name;
    bool picturesFolderUsable;
    const char* title;
    const char* text;
};

class CreatorGallery : public CreatorPhoto, public ::testing::WithParamInterface<GallerySave> {};

TEST_P(CreatorGallery, SaveEndsInTheHostsMessage) {
    const GallerySave& c = GetParam();
    if (!c.picturesFolderUsable) {
        std::ofstream(picturesDir()) << "a file where the folder should be";
    }
    place({1, 4, 12});
    step(0.3);
    clearEvents();
    capture(creator->saveButton, "saveImageToLibrary");
    ASSERT_TRUE(waitForDisk([&] { return !eventsOfKind("message").empty(); }));

    const auto messages = eventsOfKind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].value("title", "?"), c.title);
    EXPECT_EQ(messages[0].value("text", "?"), c.text);
    const std::vector<std::string> lines = logLines();
    const std::string report = std::string("nativeImageDownloaded : flag : ") + (c.picturesFolderUsable ? "1" : "0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), report), lines.end()) << report;

    if (c.picturesFolderUsable) {
        std::vector<fs::path> saved;
        for (const auto& e : fs::directory_iterator(picturesDir())) saved.push_back(e.path());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(contents(saved[0]), contents(photoPath())) << "the gallery has the creator's picture";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CreatorGallery,
    ::testing::Values(GallerySave{"Saved", true, "Image Downloaded...", "Image has been downloaded to Gallery..."},
                      GallerySave{"Failed", false, "",
                                  "There is some problem in downloading the Image. Please try after some time."}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture cannot be written whole (a disk that is full; the file size limit of the process
// stands in for it), or a symbolic link waits at one of the picture's names in the data folder.
// A picture that is not written whole is never handed on: the save ends in its failure message,
// the share is not offered, and no part of a picture is left. A link is never written through.
struct PictureFault {
    const char* name;
    bool share;         // the photo button (share), else the save button (gallery)
    bool diskFull;
    const char* link;   // a link to a file outside the data folder, at this name, or null
    bool written;       // the picture reaches the disk and is handed to the host
};

class CreatorPictureFaults : public CreatorPhoto, public ::testing::WithParamInterface<PictureFault> {};

// While it lives, files of this process cannot grow past `bytes` (writes past it fail with EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_P(CreatorPictureFaults, OnlyAWholePictureIsHandedOn) {
    const PictureFault& c = GetParam();
    const fs::path victim = dir_ / "players-own-file.txt";
    const std::string victimBytes = "a file of the player's that the game must not write\n";
    std::ofstream(victim) << victimBytes;
    if (c.link) fs::create_symlink(victim, fs::path(writableDir()) / c.link);

    place({1, 4, 12});
    step(0.3);
    engine::Node* which = c.share ? creator->photoButton : creator->saveButton;
    waitIdle(which);
    clearEvents();
    {
        std::optional<FileSizeLimit> full;
        if (c.diskFull) full.emplace(16384);  // the store is smaller; a picture is far larger
        press(which);
        ASSERT_TRUE(waitForDisk([&] {
            const auto lines = logLines();
            return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("filepath : ", 0) == 0; });
        })) << "the capture never called back";
    }
    ASSERT_TRUE(waitForDisk([&] { return !hostCalls().empty() || !eventsOfKind("message").empty() || !c.written; }));
    frames(2);

    EXPECT_EQ(contents(victim), victimBytes) << "the game wrote through a link";
    EXPECT_FALSE(fs::exists(photoPath() + ".part")) << "a part of a picture was left";
    const std::string hostMethod = c.share ? "OpenShareActivityWithScore" : "saveImageToLibrary";
    const auto messages = eventsOfKind("message");
    if (c.written) {
        EXPECT_EQ(callsOf(hostMethod), 1u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(photoPath()))) << "the picture is a file of its own";
        EXPECT_TRUE(loadPng(photoPath()).ok());
        return;
    }
    EXPECT_EQ(callsOf(hostMethod), 0u) << "a picture that was not written was handed on";
    EXPECT_FALSE(fs::exists(photoPath())) << "a picture that was not written is on the disk";
    if (c.share) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].value("text", "?"), "There is some problem in downloading the Image. Please try after some time.");
    }
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("render texture: cannot write", 0) == 0 && l.find("my_image.png.part") != std::string::npos;
    })) << "the log does not say which file could not be written";
}

INSTANTIATE_TEST_SUITE_P(
    , CreatorPictureFaults,
    ::testing::Values(PictureFault{"SaveOnAFullDisk", false, true, nullptr, false},
                      PictureFault{"ShareOnAFullDisk", true, true, nullptr, false},
                      PictureFault{"PartFileIsALink", false, false, "my_image.png.part", true},
                      PictureFault{"PictureIsALink", true, false, "my_image.png", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace creatortest
