// engine/files.h — where content is read from and where the game may write.
//
// Content (pictures, fonts, sounds, music, text files) is named relative to the resource root
// and read through SDL's file streams, which read the APK's assets on Android (where the root
// is "") and plain files elsewhere. A name with a ".." part is refused: nothing outside the
// resource root is reachable by a relative name. An absolute name is taken as it is (tests use
// them).
//
// The resource root may hold "font-aliases.txt", lines of `name=relative/path`: a font the
// game names by a file it does not ship is read from the aliased file instead.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    FileUtils(std::string resourceDir, std::string writableDir);
    // What is read for `name`, in order: its alias's file (when it has one), then the name
    // itself; each as the path handed to the file stream. Empty for a refused or empty name.
    std::vector<std::string> contentPaths(const std::string& name) const;
    bool isFileExist(const std::string& name) const;  // a content file that can be read
    const std::string& getWritablePath() const { return writable_; }  // ends with '/'; "" when there is none
    const std::string& getResourceDir() const { return resources_; }  // ends with '/'; "" for the APK's assets
private:
    std::string resources_;
    std::string writable_;
    std::unordered_map<std::string, std::string> aliases_;
};

}  // namespace engine
