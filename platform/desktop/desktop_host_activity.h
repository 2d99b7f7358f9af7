// The desktop runner's host activity: it answers the static methods the game calls on
// "com/velmora/grillvane/AppActivity", as the Android activity does on a phone.
//   ads, loading screen, full-screen switch   one debug log line each
//   OpenURL                                   logs the link; opens it (a store link: its web
//                                             page) with the URL handler when allowed
//   saveImageToLibrary                        copies <writable>/my_image.png into the pictures folder
//                                             as Grillvane-YYYYMMDD-HHMMSS.png beside the frames
//                                             (engine/background.h), whole or not at all (a
//                                             synced temporary file renamed), then tells the
//                                             message box where it went and reports back
//                                             through nativeImageDownloaded
//   OpenShareActivityWithScore                logs the picture's path; reveals it when allowed
// A method it does not know, or a known one asked with another signature or other arguments,
// is not found (false), as a JNI lookup would fail. The URL handler ("xdg-open") runs only when
// opening is allowed and a display is present; it is spawned with an argument vector, never
// through a shell.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/background.h"
#include "engine/host.h"

namespace engine {
class Runtime;
}

namespace desktop {

// Told of each file-system step of a gallery copy just before it is taken (tests stop the game
// there); called on the thread that copies.
using FileStepWatcher = std::function<void(std::string_view step)>;

class DesktopHostActivity : public engine::HostEndpoint {
public:
    // writableDir: the game's writable directory (where my_image.png is written).
    // picturesDir: where saved pictures go; "" = defaultPicturesDir().
    // mayOpen: false in headless and test runs; then nothing is ever launched.
    DesktopHostActivity(std::string writableDir, std::string picturesDir, bool mayOpen);
    ~DesktopHostActivity() override;

    bool callStaticVoid(std::string_view className, std::string_view method,
                        std::string_view signature, std::span<const engine::HostArg> args) override;

    static std::string defaultPicturesDir();         // picturesDirOf(the process's environment)

    const std::string& picturesDir() const { return picturesDir_; }
    void setOpener(std::string program) { opener_ = std::move(program); }  // default "xdg-open" (tests)
    // The time in the names of saved pictures (default: the wall clock).
    void setClock(std::function<std::time_t()> now) { now_ = std::move(now); }
    void setFileStepWatcher(FileStepWatcher watcher) { fileSteps_ = std::move(watcher); }

protected:
    // What the three host actions do; another host (the web page) answers them its own way and
    // keeps the table of methods, their checks and the logged ones.
    virtual void openUrl(const std::string& url);
    virtual void saveImageToLibrary();
    virtual void share(std::int64_t score);
    std::string pictureFile() const;                  // <writable>/my_image.png

private:
    // Opens `target` with the desktop's opener; then tells the player in a message what came of
    // it: `opened` once the opener has done its part, or `none` (which names the target, so the
    // player can still use it) when there is no opener or it found nothing to open it with.
    // Nothing is launched or said where nothing may be opened (headless runs, tests). The
    // opener's own output goes to the debug log, each line after `what` (what it opens with, as
    // the desktop names it: "web browser") and the opener's name.
    void launchOpener(const char* what, const std::string& target, std::string opened, std::string none);
    void reapFinishedOpeners();                       // the handlers no thread waits for

    std::string writableDir_;
    std::string picturesDir_;
    bool mayOpen_;
    std::string opener_ = "xdg-open";
    std::function<std::time_t()> now_;
    FileStepWatcher fileSteps_;
    engine::BackgroundQueue gallery_;                  // the gallery copies, in the order asked for
    std::vector<pid_t> unreaped_;
};

// The Pictures folder as the desktop names it: $XDG_PICTURES_DIR; else the XDG_PICTURES_DIR line
// of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), read as xdg-user-dirs writes it
// ("$HOME/..." or an absolute path, in double quotes, the last line winning); else ~/Pictures.
// `env` looks up an environment variable, null when it is not set.
std::string picturesDirOf(const std::function<const char*(const char*)>& env);

// The page a link opens on the desktop: a store link (market://details?id=..., market://search?q=...)
// becomes the store's web page; "" for a store link of another kind. Other links are kept.
std::string webLinkOf(const std::string& url);

// Gives `runtime` the desktop's host: the services plug-ins that record what they are told and a
// DesktopHostActivity on the runtime's writable directory. Every desktop run of the game (the
// runner, the bot, the screenshot tour, benchmarks) starts this way before it launches.
//   window run     pictures go to picturesDir, else to the desktop's Pictures folder; links and
//                  shared pictures open in the desktop's applications
//   headless run   pictures go to picturesDir, else into the writable directory, named by the
//                  game's clock from 2000-01-01 00:00:00 (so a script gives the same names and
//                  events every run); nothing is ever opened
void ConnectDesktopHost(engine::Runtime& runtime, const std::string& picturesDir = "");

}  // namespace desktop
