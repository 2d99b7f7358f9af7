// engine/src/files.cpp — content names, font aliases, content streams and the writable folder.
#include "engine/files.h"

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "content.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool hasDotDot(const std::string& name) {
    for (const auto& part : fs::path(name)) {
        if (part == "..") return true;
    }
    return false;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The path the stream is opened on for one name; "" when it is refused.
std::string pathOf(const std::string& root, const std::string& name) {
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    if (hasDotDot(name)) return {};
    return root + name;
}

// A stream on a folder opens (fopen does) but reads nothing: only a stream that yields its
// first byte, or is an empty file, is content.
bool readable(SDL_RWops* rw) {
    char first = 0;
    if (SDL_RWread(rw, &first, 1, 1) == 1) return SDL_RWseek(rw, 0, RW_SEEK_SET) == 0;
    return SDL_RWsize(rw) == 0;
}

SDL_RWops* openPath(const std::string& path, int* why = nullptr) {
    errno = 0;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw && why) *why = errno;
    if (rw && !readable(rw)) {
        SDL_RWclose(rw);
        rw = nullptr;
    }
    return rw;
}

}  // namespace

bool readAll(SDL_RWops* rw, std::string& bytes) {
    bytes.clear();
    char buffer[16384];
    for (;;) {
        const std::size_t got = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    const Sint64 size = SDL_RWsize(rw);
    SDL_RWclose(rw);
    return size < 0 || Sint64(bytes.size()) == size;  // a stream that stops short failed to read
}

FileUtils::FileUtils(std::string resourceDir, std::string writableDir)
    : resources_(withSlash(std::move(resourceDir))), writable_(withSlash(std::move(writableDir))) {
    if (!writable_.empty()) {
        // A folder that cannot be made is reported by what then fails to write there (the
        // settings store says it runs in memory), so the player reads one line, not two.
        std::error_code ec;
        fs::create_directories(writable_, ec);
    }
    const std::string aliasFile = resources_ + "font-aliases.txt";
    SDL_RWops* rw = openPath(aliasFile);
    std::string text;
    if (!rw) return;
    if (!readAll(rw, text)) {
        engine::warn("files: cannot read %s", aliasFile.c_str());
        return;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string entry = trim(line);
        if (entry.empty() || entry[0] == '#') continue;
        const auto eq = entry.find('=');
        const std::string name = eq == std::string::npos ? "" : trim(entry.substr(0, eq));
        const std::string target = eq == std::string::npos ? "" : trim(entry.substr(eq + 1));
        if (name.empty() || target.empty() || hasDotDot(target)) {
            engine::warn("files: %s:%d: expected `name=relative/path`, got \"%s\"", aliasFile.c_str(), number, entry.c_str());
            continue;
        }
        aliases_[name] = target;
    }
}

std::vector<std::string> FileUtils::contentPaths(const std::string& name) const {
    std::vector<std::string> out;
    // An alias wins; when its file cannot be read, the name itself is still tried.
    if (auto it = aliases_.find(name); it != aliases_.end()) {
        if (std::string p = pathOf(resources_, it->second); !p.empty()) out.push_back(std::move(p));
    }
    if (std::string p = pathOf(resources_, name); !p.empty()) out.push_back(std::move(p));
    return out;
}

bool FileUtils::isFileExist(const std::string& name) const {
    SDL_RWops* rw = openContent(*this, name);
    if (rw) SDL_RWclose(rw);
    return rw != nullptr;
}

SDL_RWops* openContent(const FileUtils& files, const std::string& name, std::string* path, int* why) {
    if (path) path->clear();
    if (why) *why = 0;
    for (const std::string& p : files.contentPaths(name)) {
        if (path) *path = p;
        if (SDL_RWops* rw = openPath(p, why)) return rw;
        // Out of file descriptors, every other path fails the same way: the first one is the
        // one to report.
        if (why && outOfFileDescriptors(*why)) return nullptr;
    }
    return nullptr;
}

SDL_RWops* openContent(const std::string& name, std::string* path, int* why) {
    return openContent(files(), name, path, why);
}

bool outOfFileDescriptors(int why) { return why == EMFILE || why == ENFILE; }

}  // namespace engine
