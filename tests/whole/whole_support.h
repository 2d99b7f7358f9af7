// Helpers of the whole-game tests: temporary folders, the runner binary driven through pipes,
// a fingerprint of a settings store, and what a PNG picture holds.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store.h"

namespace whole {

namespace fs = std::filesystem;
using nlohmann::json;

// A folder of its own for one test, removed after.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "grillvane-whole-" + tag + "-" + (info ? std::string(info->name()) : "") + "-" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str(const std::string& sub = "") const { return sub.empty() ? path_.string() : (path_ / sub).string(); }

private:
    fs::path path_;
};

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every entry of a folder whose name starts with `prefix`.
inline std::vector<fs::path> entriesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

// A settings store's whole content as one 64-bit number (FNV-1a over the sorted entries).
inline std::uint64_t fingerprint(const std::map<std::string, engine::StoreValue>& entries) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    for (const auto& [key, value] : entries) {
        mix(key);
        mix(std::to_string(value.index()));
        std::visit([&](auto v) { mix(std::to_string(v)); }, value);
        mix(";");
    }
    return h;
}

// The runner binary (build/bin/grillvane) as another program drives it: its stdin, stdout and
// stderr as pipes, each answer read before the next command is sent.
class Game {
public:
    explicit Game(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        int in[2], out[2], err[2];
        if (pipe(in) || pipe(out) || pipe(err)) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(GRILLVANE_BIN)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(GRILLVANE_BIN, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        to_ = in[1];
        from_ = out[0];
        err_ = err[0];
        fcntl(err_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
    }
    ~Game() {
        if (to_ >= 0) close(to_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(from_);
        close(err_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool send(const std::string& line) {
        const std::string l = line + "\n";
        return write(to_, l.data(), l.size()) == ssize_t(l.size());
    }
    // One line of stdout, waiting up to `seconds`; "" on time-out or end.
    std::string readLine(int seconds = 60) {
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, seconds * 1000) <= 0) return "";
            char buf[65536];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) return "";
            buffer_.append(buf, std::size_t(n));
        }
    }
    // Sends a printing command and parses its answer; null when none came.
    json ask(const std::string& command, int seconds = 60) {
        if (!send(command)) return nullptr;
        const std::string line = readLine(seconds);
        if (line.empty()) return nullptr;
        return json::parse(line, nullptr, false);
    }
    void closeInput() {
        if (to_ >= 0) close(to_);
        to_ = -1;
    }
    // The exit status; 128 + n for a signal n.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string stderrText() {
        char buf[4096];
        ssize_t n;
        while ((n = read(err_, buf, sizeof buf)) > 0) errText_.append(buf, std::size_t(n));
        return errText_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1, err_ = -1;
    bool waited_ = false;
    std::string buffer_, errText_;
};

// What a picture holds: its size, how many distinct colours, how much is near black.
struct PictureStats {
    int width = 0, height = 0;
    std::size_t colours = 0;
    double darkShare = 1;  // share of pixels with every channel below 16
    bool loaded = false;
};

inline PictureStats pictureStats(const std::string& path, SDL_Rect area = {0, 0, 0, 0}) {
    PictureStats st;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return st;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return st;
    st.loaded = true;
    st.width = s->w;
    st.height = s->h;
    if (area.w == 0) area = {0, 0, s->w, s->h};
    std::set<std::uint32_t> colours;
    std::size_t dark = 0, total = 0;
    for (int y = area.y; y < area.y + area.h && y < s->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = area.x; x < area.x + area.w && x < s->w; ++x) {
            const std::uint8_t* p = row + 4 * x;
            colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
            dark += p[0] < 16 && p[1] < 16 && p[2] < 16;
            ++total;
        }
    }
    SDL_FreeSurface(s);
    st.colours = colours.size();
    st.darkShare = total ? double(dark) / double(total) : 1;
    return st;
}

}  // namespace whole
