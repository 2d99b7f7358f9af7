// engine/src/files.cpp — resource lookup, font aliases and the writable directory.
//
// Resource names come from the game and are relative to the resource folder. A name with a
// ".." component is refused: nothing outside the resource folder is reachable by a relative
// name. Absolute paths are taken as they are (the alias table and tests use them).
#include "engine/files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/log.h"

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

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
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
    if (resources_.empty()) return;
    const std::string aliasFile = resources_ + "font-aliases.txt";
    std::ifstream in(aliasFile);
    if (!in) return;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        const auto eq = text.find('=');
        const std::string name = eq == std::string::npos ? "" : trim(text.substr(0, eq));
        const std::string target = eq == std::string::npos ? "" : trim(text.substr(eq + 1));
        if (name.empty() || target.empty() || hasDotDot(target)) {
            engine::log("files: %s:%d: expected `name=relative/path`, got \"%s\"", aliasFile.c_str(), number, text.c_str());
            continue;
        }
        aliases_[name] = target;
    }
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    const auto resolve = [this](const std::string& wanted) -> std::string {
        if (wanted.empty()) return {};
        if (wanted.front() == '/') return isRegularFile(wanted) ? wanted : std::string();
        if (hasDotDot(wanted)) return {};
        std::string path = resources_ + wanted;
        return isRegularFile(path) ? path : std::string();
    };
    // An alias wins; when its file is missing, the name itself is still tried.
    if (auto it = aliases_.find(name); it != aliases_.end()) {
        if (std::string path = resolve(it->second); !path.empty()) return path;
    }
    return resolve(name);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

}  // namespace engine
