// The desktop host activity; see desktop_host_activity.h.
#include "desktop_host_activity.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <variant>
#include <vector>

#include "bridge/NativeInterface.h"
#include "bridge/NativeMethods.h"
#include "desktop_services.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/runtime.h"

extern char** environ;

namespace desktop {

namespace fs = std::filesystem;

namespace {

enum class Answer { LogOnly, OpenUrl, SaveImage, Share };

struct HostMethod {
    const char* name;
    const char* signature;
    Answer answer;
    const char* what;  // the log line of a LogOnly method: what it comes to on a desktop
};

// Every static method of the Android activity the game calls. (The log names what a call comes
// to on the desktop, never the phone's classes.)
constexpr HostMethod kMethods[] = {
    {"moveBannerAdAtTop", "()V", Answer::LogOnly, "no banner ad to move to the top"},
    {"moveBannerAdAtBottom", "()V", Answer::LogOnly, "no banner ad to move to the bottom"},
    {"hideBannerAd", "()V", Answer::LogOnly, "no banner ad to hide"},
    {"loadAdmobFullScreen", "()V", Answer::LogOnly, "no full-screen ad to load"},
    {"loadAdmobRewarded", "()V", Answer::LogOnly, "no rewarded ad to load"},
    {"LoadHouseAd", "()V", Answer::LogOnly, "no house ad to load"},
    {"DontAllowFullScreen", "()V", Answer::LogOnly, "full-screen ads not allowed now (there are none)"},
    {"AllowFullScreen", "()V", Answer::LogOnly, "full-screen ads allowed now (there are none)"},
    {"ShowLoadingScreen", "(Ljava/lang/String;)V", Answer::LogOnly, "no loading screen to show"},
    {"DismissLoadingScreen", "()V", Answer::LogOnly, "no loading screen to dismiss"},
    {"sendToBackground", "()V", Answer::LogOnly, "the window stays where it is (a phone would leave the game)"},
    {"OpenURL", "(Ljava/lang/String;)V", Answer::OpenUrl, nullptr},
    {"saveImageToLibrary", "()V", Answer::SaveImage, nullptr},
    {"OpenShareActivityWithScore", "(J)V", Answer::Share, nullptr},
};

const HostMethod* findMethod(std::string_view name, std::string_view signature) {
    for (const HostMethod& m : kMethods)
        if (name == m.name && signature == m.signature) return &m;
    return nullptr;
}

bool displayPresent() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Writes a copy of `from` into `temporary` (a new file: a leftover of that name is removed
// first, never written through) and syncs it to the disk. False, with errno, when that fails; a
// partial copy is removed.
bool writeSyncedCopy(const std::string& from, const std::string& temporary, const FileStepWatcher& step) {
    if (step) step("open the picture");
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    ::unlink(temporary.c_str());
    if (step) step("create the temporary file");
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return false;
    }
    int failure = 0;  // the errno of what went wrong
    char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            break;
        }
        if (step) step("write");
        for (ssize_t done = 0; done < n && !failure;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failure = w < 0 ? errno : EIO;
            else done += w;
        }
        if (failure) break;
    }
    ::close(in);
    if (step && !failure) step("sync the temporary file");
    if (!failure && ::fsync(out) != 0) failure = errno;
    if (step && !failure) step("close the temporary file");
    if (::close(out) != 0 && !failure) failure = errno;
    if (failure) ::unlink(temporary.c_str());
    errno = failure;
    return failure == 0;
}

// Gives `temporary` the name `to` when nothing has that name yet (EEXIST otherwise), in one step:
// a reader sees no `to` or the whole picture.
bool renameIfFree(const std::string& temporary, const std::string& to) {
#ifdef RENAME_NOREPLACE  // (a C library without it, as a web build's, has only the link below)
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the no-replace rename: a hard link fails as well when `to` is there.
    if (::link(temporary.c_str(), to.c_str()) != 0) return false;
    ::unlink(temporary.c_str());
    return true;
}

// What a gallery copy found out: set by its work, reported by its `done` on the engine thread.
struct GalleryCopy {
    bool ok = false;
    std::string saved, trouble;
};

// Copies `picture` into `folder` under the first free name "Grillvane-<stamp>[-n].png", whole or
// not at all: the bytes go to a hidden temporary file in the folder, which is synced, renamed to
// the free name (never over a file that is there) and the folder synced, so a game killed at any
// moment leaves no part of a picture under a picture's name.
GalleryCopy copyIntoGallery(const std::string& picture, const std::string& folder, const std::string& stamp,
                            const FileStepWatcher& step) {
    GalleryCopy out;
    std::error_code ec;
    const std::string base = "Grillvane-" + stamp;
    const std::string temporary = (fs::path(folder) / ("." + base + ".png.part-" + std::to_string(::getpid()))).string();
    if (!fs::is_regular_file(picture, ec)) {
        out.trouble = "there is no picture at " + picture;
    } else if (fs::create_directories(folder, ec); ec) {
        out.trouble = "cannot create " + folder + " (" + ec.message() + ")";
    } else if (!writeSyncedCopy(picture, temporary, step)) {
        out.trouble = "could not write into " + folder + " (" + std::strerror(errno) + ")";
    } else {
        int why = 0;
        for (int n = 0; n < 1000 && !out.ok; ++n) {
            const std::string target = (fs::path(folder) / (base + (n ? "-" + std::to_string(n) : "") + ".png")).string();
            if (step) step("rename");
            if (renameIfFree(temporary, target)) {
                out.ok = true;
                out.saved = target;
            } else if ((why = errno) != EEXIST) {
                break;
            }
        }
        if (out.ok) {
            if (step) step("sync the folder");
            if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        } else {
            ::unlink(temporary.c_str());
            out.trouble = "could not write into " + folder + " (" + std::strerror(why) + ")";
        }
    }
    return out;
}

// The opener's output so far, from the file it wrote into (its first lines, blank ones left out),
// each a line of the debug log after `said`; the file is closed.
void logOpenerOutput(int output, const std::string& said) {
    if (output < 0) return;
    constexpr std::size_t kMostBytes = 8192;
    std::string text(kMostBytes, '\0');
    ssize_t n = 0;
    do n = ::pread(output, text.data(), text.size(), 0);
    while (n < 0 && errno == EINTR);
    ::close(output);
    text.resize(n > 0 ? std::size_t(n) : 0);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            engine::logFromHost("%s: %s", said.c_str(), line.c_str());
        start = end + 1;
    }
}

// What a player reads after a save: the folder by its own name (the Pictures folder, as the
// desktop calls it) and the file's name.
std::string savedWording(const std::string& path) {
    const fs::path p(path);
    return "Saved to " + p.parent_path().filename().string() + ": " + p.filename().string();
}

// The hidden part files of gallery copies killed part way (".Grillvane-<stamp>[-n].png.part-<pid>",
// see copyIntoGallery) whose process is gone: never a picture, removed. A part file whose process
// is still there (another game copying now) is left alone.
void removeStaleParts(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t at = name.rfind(".png.part-");
        if (name.rfind(".Grillvane-", 0) != 0 || at == std::string::npos) continue;
        const std::string digits = name.substr(at + 10);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code kind;
        if (!fs::is_regular_file(it->symlink_status(kind))) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) engine::log("gallery: removed %s, left by a copy that was cut short", name.c_str());
    }
}

}  // namespace

DesktopHostActivity::DesktopHostActivity(std::string writableDir, std::string picturesDir, bool mayOpen)
    : writableDir_(std::move(writableDir)),
      picturesDir_(picturesDir.empty() ? defaultPicturesDir() : std::move(picturesDir)),
      mayOpen_(mayOpen) {
    removeStaleParts(picturesDir_);
}

std::string DesktopHostActivity::defaultPicturesDir() {
    return picturesDirOf([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

std::string picturesDirOf(const std::function<const char*(const char*)>& env) {
    auto value = [&](const char* name) {
        const char* v = env(name);
        return std::string(v ? v : "");
    };
    if (std::string dir = value("XDG_PICTURES_DIR"); !dir.empty()) return dir;
    const std::string home = value("HOME");
    std::string config = value("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    std::string found;
    if (!config.empty()) {
        // Lines of the form  XDG_PICTURES_DIR="$HOME/Pictures"  (or an absolute path); a backslash
        // keeps the character after it. Anything else is skipped, as xdg-user-dirs does.
        std::ifstream in(config + "/user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            std::size_t i = line.find_first_not_of(" \t");
            constexpr std::string_view key = "XDG_PICTURES_DIR";
            if (i == std::string::npos || line.compare(i, key.size(), key) != 0) continue;
            i = line.find_first_not_of(" \t", i + key.size());
            if (i == std::string::npos || line[i] != '=') continue;
            i = line.find_first_not_of(" \t", i + 1);
            if (i == std::string::npos || line[i] != '"') continue;
            ++i;
            std::string dir;
            if (line.compare(i, 5, "$HOME") == 0) {
                if (home.empty()) continue;
                dir = home;
                i += 5;
            } else if (i >= line.size() || line[i] != '/') {
                continue;
            }
            for (; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                dir += line[i];
            }
            found = dir;
        }
    }
    if (!found.empty()) return found;
    return home.empty() ? std::string("Pictures") : home + "/Pictures";
}

std::string webLinkOf(const std::string& url) {
    constexpr std::string_view store = "market://";
    if (url.compare(0, store.size(), store) != 0) return url;
    const std::string rest = url.substr(store.size());
    if (rest.starts_with("details?")) return "https://play.google.com/store/apps/" + rest;
    if (rest.starts_with("search?")) return "https://play.google.com/store/" + rest + "&c=apps";
    return {};
}

bool DesktopHostActivity::callStaticVoid(std::string_view className, std::string_view method,
                                         std::string_view signature, std::span<const engine::HostArg> args) {
    if (className != kHostActivityClass) return false;
    const HostMethod* m = findMethod(method, signature);
    if (!m) return false;
    switch (m->answer) {
        case Answer::LogOnly:
            if (signature == "()V" && !args.empty()) return false;
            if (signature != "()V" && (args.size() != 1 || !std::holds_alternative<std::string>(args[0]))) return false;
            engine::log("desktop: %s", m->what);
            return true;
        case Answer::OpenUrl:
            if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) return false;
            openUrl(std::get<std::string>(args[0]));
            return true;
        case Answer::SaveImage:
            if (!args.empty()) return false;
            saveImageToLibrary();
            return true;
        case Answer::Share:
            if (args.size() != 1 || !std::holds_alternative<std::int64_t>(args[0])) return false;
            share(std::get<std::int64_t>(args[0]));
            return true;
    }
    return false;
}

std::string DesktopHostActivity::pictureFile() const { return (fs::path(writableDir_) / "my_image.png").string(); }

void DesktopHostActivity::openUrl(const std::string& url) {
    // A store link opens the store's web page: the desktop has no store application.
    const std::string page = webLinkOf(url);
    if (page == url)
        engine::log("web browser: link %s", url.c_str());
    else
        engine::log("web browser: store link %s (its web page: %s)", url.c_str(), page.empty() ? "none" : page.c_str());
    // A link that starts with '-' would be read by the handler as one of its options.
    if (page.empty() || page.front() == '-') return;
    launchOpener("web browser", page, "Opened in your web browser: " + page,
                 "No web browser could be opened. The page is at " + page);
}

void DesktopHostActivity::share(std::int64_t score) {
    const std::string picture = pictureFile();
    engine::log("image viewer: share %s (score %lld)", picture.c_str(), static_cast<long long>(score));
    std::error_code ec;
    if (fs::is_regular_file(picture, ec))
        launchOpener("image viewer", picture, "Your picture is open in your image viewer.",
                     "No image viewer could be opened. Your picture is at " + picture);
}

void DesktopHostActivity::saveImageToLibrary() {
    // The name's time is read here, on the engine thread (a headless run's clock is the game's).
    const std::time_t t = now_ ? now_() : std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The copy is done beside the frames, one after the other in the order asked for, so the
    // first save asked for gets the first free name.
    auto copy = std::make_shared<GalleryCopy>();
    gallery_.run(
        [copy, picture = pictureFile(), folder = picturesDir_, stamp = std::string(stamp), step = fileSteps_] {
            *copy = copyIntoGallery(picture, folder, stamp, step);
        },
        [copy] {
            if (copy->ok) {
                engine::log("photo: saved as %s", copy->saved.c_str());
                engine::queueMessageBoxDetail(savedWording(copy->saved));
            } else {
                engine::warn("photo: not saved: %s", copy->trouble.c_str());
                engine::queueMessageBoxDetail("The photo could not be saved: " + copy->trouble + ".");
            }
            // Reported the way the Android activity reports: through the native method (which
            // posts the message box to the engine thread).
            Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, copy->ok ? JNI_TRUE : JNI_FALSE);
        });
}

DesktopHostActivity::~DesktopHostActivity() { reapFinishedOpeners(); }

void DesktopHostActivity::reapFinishedOpeners() {
    std::erase_if(unreaped_, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;  // ended (reaped now) or no longer ours
    });
}

void DesktopHostActivity::launchOpener(const char* what, const std::string& target, std::string opened,
                                       std::string none) {
    if (!mayOpen_ || !displayPresent()) return;
    std::vector<char*> argv{const_cast<char*>(opener_.c_str()), const_cast<char*>(target.c_str()), nullptr};
    // What the opener says (and the browser or viewer it starts, which inherits its output) goes
    // into a file in memory, never onto the game's terminal; once the opener is done, its lines
    // go to the debug log. A file rather than a pipe: a browser that outlives the game writes on
    // without blocking and without a broken pipe.
#ifndef __EMSCRIPTEN__
    const int output = ::memfd_create("opener-output", MFD_CLOEXEC);
#else
    int output = -1;  // (a web page opens nothing this way)
#endif
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (output >= 0) ::close(output);
        engine::warn("%s: cannot start %s (%s)", what, opener_.c_str(), std::strerror(rc));
        engine::messageBox("", none.c_str());
        return;
    }
    reapFinishedOpeners();
    // The opener hands the target to a browser or viewer and ends (xdg-open ends with a failure
    // when it finds none). One that is still busy after a few seconds is taken to have found one.
    // The handler is reaped when it ends, so it leaves no zombie; with no thread to wait for it,
    // it is reaped at a later launch or when the host goes, and is taken to have found one.
    auto watch = [pid, opened, none, output, said = std::string(what) + ": " + opener_] {
        constexpr int kPatienceTenths = 30;
        int status = 0;
        bool told = false;
        auto tell = [&told](const std::string& words) {
            if (told) return;
            told = true;
            engine::Runtime::postFromHost([words] { engine::messageBox("", words.c_str()); });
        };
        for (int tenth = 0;; ++tenth) {
            const pid_t done = waitpid(pid, &status, tenth < kPatienceTenths ? WNOHANG : 0);
            if (done < 0 && errno == EINTR) continue;
            if (done == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (tenth + 1 == kPatienceTenths) tell(opened);
                continue;
            }
            if (done == pid) tell(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? opened : none);
            break;
        }
        logOpenerOutput(output, said);
    };
    if (!engine::startDetached(std::move(watch))) {
        if (output >= 0) ::close(output);
        unreaped_.push_back(pid);
        engine::messageBox("", opened.c_str());
    }
}

void ConnectDesktopHost(engine::Runtime& runtime, const std::string& picturesDir) {
    InstallDesktopServices();
    const bool window = runtime.options().window;
    const std::string& writable = runtime.files().getWritablePath();
    const std::string pictures = !picturesDir.empty() ? picturesDir : window ? std::string() : writable;
    auto host = std::make_shared<DesktopHostActivity>(writable, pictures, /*mayOpen=*/window);
    if (!window) {
        std::tm start{};
        start.tm_year = 2000 - 1900;
        start.tm_mday = 1;
        start.tm_isdst = -1;
        const std::time_t origin = std::mktime(&start);
        host->setClock([&runtime, origin] { return origin + static_cast<std::time_t>(runtime.time()); });
    }
    runtime.host().setEndpoint(std::move(host));
}

}  // namespace desktop
