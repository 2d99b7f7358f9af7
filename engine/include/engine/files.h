// engine/files.h — where resources are read from and where the game may write.
//
// The resource folder may hold "font-aliases.txt", lines of `name=relative/path`: a font the
// game names by a file it does not ship is loaded from the aliased file instead.
#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class FileUtils {
public:
    FileUtils(std::string resourceDir, std::string writableDir);
    std::string fullPathForFilename(const std::string& name) const;  // "" when not found
    bool isFileExist(const std::string& name) const;
    const std::string& getWritablePath() const { return writable_; }  // ends with '/'; "" when there is none
    const std::string& getResourceDir() const { return resources_; }  // ends with '/'
private:
    std::string resources_;
    std::string writable_;
    std::unordered_map<std::string, std::string> aliases_;
};

}  // namespace engine
