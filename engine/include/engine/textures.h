// engine/textures.h — pictures loaded once and shared. The cache can drop its references; a
// sprite keeps the picture it shows until it changes or dies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include <unordered_set>

#include "engine/types.h"

namespace engine {

class Texture;

// Backend use: what a texture's native handle belongs to (the renderer that made it), told when
// the texture goes.
class TextureHome {
public:
    virtual ~TextureHome() = default;
    virtual void release(Texture& texture) = 0;  // forgets the texture and destroys its native handle
};

class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;                // owns its native handle
    Texture& operator=(const Texture&) = delete;
    Size size() const { return {float(w_), float(h_)}; }
    int width() const { return w_; }
    int height() const { return h_; }
    const std::string& file() const { return file_; }
    void* native() const { return native_; }         // the backend's handle
    Texture(std::string file, int w, int h, void* native)
        : file_(std::move(file)), w_(w), h_(h), native_(native), serial_(nextSerial()) {}
    // This picture and no other, ever: a new picture made where a gone one lay has another serial.
    std::uint64_t serial() const { return serial_; }
    // Backend use: what the native handle belongs to, which outlives it.
    void setOwner(std::shared_ptr<TextureHome> owner) { owner_ = std::move(owner); }
    void setNative(void* native) { native_ = native; }  // backend use: made again after a lost GPU context
    // Every pixel fully opaque (a background): drawn at full opacity it needs no blending.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    // Backend use: what the renderer derives from this picture (copies scaled once to the size it
    // is drawn at). It goes with the picture, and the backend may drop it at any time.
    std::shared_ptr<void>& derived() const { return derived_; }
private:
    std::string file_;
    int w_, h_;
    void* native_;
    std::uint64_t serial_;
    static std::uint64_t nextSerial();
    std::shared_ptr<TextureHome> owner_;  // released after native_ is destroyed
    bool opaque_ = false;
    mutable std::shared_ptr<void> derived_;  // destroyed first of all
};

class FontCache;  // fonts and rendered TrueType text (engine/src/fonts.h)

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    std::shared_ptr<Texture> addImage(const std::string& file);  // null (and one log line) when missing
    // Loads the pictures a scene is about to show, decoding them side by side, and the pages of
    // the bitmap fonts named among them (by their .fnt); what addImage then finds in the cache
    // costs nothing. Missing files are reported as addImage reports them.
    void preload(const std::vector<std::string>& files);
    // Begins decoding `files` beside whatever the engine thread does next (at launch: the window
    // and its renderer being made); preload and addImage take them from there, waiting for them
    // if need be. Needs the runtime's files, not its renderer. What is never asked for goes with
    // the next removeAllTextures.
    void decodeAhead(const std::vector<std::string>& files);
    // Drops the cache's references (and cached text). A picture some node still shows lives on
    // with that node; asked for again while it does, it is that same picture, not a second
    // copy decoded anew (a scene that empties the cache as it opens over one showing the same
    // background decodes nothing for it).
    void removeAllTextures();
    void removeUnusedTextures();                     // drops textures no node holds (and unused text)
    // The system is short of memory: what no node shows goes, as removeUnusedTextures.
    void purgeForLowMemory();
    std::size_t size() const { return textures_.size(); }
    std::size_t pixelBytes() const;                  // the decoded pictures it holds, 4 bytes a pixel
    FontCache& fonts() { return *fonts_; }           // the label module's caches, per runtime
private:
    // Takes a texture made of `file` into the cache; a null one is logged with `failure` (what
    // went wrong, the decoder's or the renderer's words) and remembered as missing.
    std::shared_ptr<Texture> keep(const std::string& file, std::shared_ptr<Texture> texture, const std::string& failure);
    std::shared_ptr<Texture> revive(const std::string& file);  // back from dropped_ if a node still holds it
    struct Ahead;                                    // pictures being decoded by decodeAhead
    // Whether `file` was among them: then it is in the cache now, or reported as addImage reports.
    bool takeAhead(const std::string& file);
    // Logged once, remembered until removeAllTextures; when `why` says the process is out of file
    // descriptors, logged as that and not remembered (the file may well be there).
    void reportMissing(const std::string& file, int why);
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_map<std::string, std::weak_ptr<Texture>> dropped_;  // let go by removeAllTextures
    std::unordered_set<std::string> missing_;        // files already reported missing
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<Ahead> ahead_;
};

}  // namespace engine
