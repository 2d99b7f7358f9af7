// A virtual X server (Xvfb) and a window manager on it (openbox), for the tests and benchmarks that
// run the game in a real window. The server picks a free display number itself (-displayfd) and
// says it once it takes connections, so runs side by side never share one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace testsupport {

// A program on the PATH, or "".
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// A command's standard output (the command runs with DISPLAY set), and its exit status.
inline std::pair<int, std::string> capture(const std::string& display, const std::string& command) {
    const std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::FILE* p = ::popen(full.c_str(), "r");
    if (!p) return {-1, {}};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// An X server of our own, stopped at the end.
class Xvfb {
public:
    explicit Xvfb(const std::string& program, const std::string& screen = "1024x768x24") {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        // The number and a newline; a server that fails closes the pipe. 30 s is only a safety net.
        while (::poll(&p, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty() || c != '\n') {
            stop();
            return;
        }
        display_ = ":" + number;
    }
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string display_;
    pid_t pid_ = -1;
};

// A window manager on the X server (openbox, as a light desktop has one): it frames windows
// with a title bar and borders and answers close requests, as a player's desktop does.
class WindowManager {
public:
    WindowManager(const std::string& program, const std::string& display)
        : ready_("/tmp/grillvane-wm-ready-" + std::to_string(::getpid()) + display) {
        ::unlink(ready_.c_str());
        // openbox runs the startup command once it has taken the screen and is about to handle
        // requests. A window mapped before that (the claim on the root is made earlier, while it
        // is still setting up) can have its map request swallowed, and SDL then waits forever
        // for the window to appear.
        const std::string startup = "touch " + ready_;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), "--startup", startup.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Running once it has claimed the screen and finished starting.
        for (int i = 0; i < 400 && !running_; ++i) {
            running_ = ::access(ready_.c_str(), F_OK) == 0 &&
                       capture(display, "xprop -root _NET_SUPPORTING_WM_CHECK").second.find("window id") != std::string::npos;
            if (!running_) ::usleep(50000);
        }
    }
    ~WindowManager() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ::unlink(ready_.c_str());
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool running() const { return running_; }

private:
    std::string ready_;  // made by the window manager's startup command
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace testsupport
