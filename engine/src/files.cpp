// engine/src/files.cpp — content names, font aliases and the writable folder.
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

}  // namespace

FileUtils::FileUtils(std::string resourceDir, std::string writableDir)
    : resources_(withSlash(std::move(resourceDir))), writable_(withSlash(std::move(writableDir))) {
    if (!writable_.empty()) {
        // A folder that cannot be made is reported by what then fails to write there (the
        // settings store says it runs in memory), so the player reads one line, not two.
        std::error_code ec;
        fs::create_directories(writable_, ec);
    }
    const std::string aliasFile = resources_ + "font-aliases.txt";
    std::string text;
    const ContentRead read = readPath(aliasFile, text);
    if (read == ContentRead::Missing) return;
    if (read == ContentRead::Failed) {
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

bool FileUtils::isFileExist(const std::string& name) const { return contentExists(*this, name); }

bool outOfFileDescriptors(int why) { return why == EMFILE || why == ENFILE; }

}  // namespace engine
