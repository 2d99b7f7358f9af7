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

#include "../support/runner_process.h"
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

using Game = testsupport::RunnerProcess;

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
