// engine/src/content.h — the one way content is read: by name, through the runtime's FileUtils
// (engine/files.h), its alias's file first, then the name itself. Pictures, fonts, sounds, music
// and text files all come through here, so a platform whose files are not plain paths (APK
// assets) needs nothing else. The platform opens the files (engine/src/sdl/content_stream.h:
// SDL's file streams); the decoders read from what it opens.
#pragma once

#include <string>

namespace engine {

class FileUtils;

enum class ContentRead {
    Read,     // all of it
    Missing,  // the name is refused, nothing by that name can be read, or it is a folder
    Failed,   // it stopped short
};

// Reads content `name` whole into `bytes`. `path` gets the path that was opened (or, when none
// could be, the last one tried; "" for a refused name). `why` gets the system's error of the last
// open that failed (0 when none did, or the name was refused).
ContentRead readContent(const FileUtils& files, const std::string& name, std::string& bytes, std::string* path = nullptr,
                        int* why = nullptr);
ContentRead readContent(const std::string& name, std::string& bytes, std::string* path = nullptr, int* why = nullptr);
// A file at a path, read whole (Missing: it cannot be opened, or is a folder).
ContentRead readPath(const std::string& path, std::string& bytes);
// Whether content `name` can be read.
bool contentExists(const FileUtils& files, const std::string& name);

// Whether an open failed for want of file descriptors (the file may well be there): EMFILE or
// ENFILE, which say that the process is out of them, not that the content is missing.
bool outOfFileDescriptors(int why);

}  // namespace engine
