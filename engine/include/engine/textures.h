// engine/textures.h — pictures loaded once and shared. The cache can drop its references; a
// sprite keeps the picture it shows until it changes or dies.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/types.h"

namespace engine {

class Texture {
public:
    ~Texture();
    Size size() const { return {float(w_), float(h_)}; }
    int width() const { return w_; }
    int height() const { return h_; }
    const std::string& file() const { return file_; }
    void* native() const { return native_; }         // the backend's handle
    Texture(std::string file, int w, int h, void* native) : file_(std::move(file)), w_(w), h_(h), native_(native) {}
private:
    std::string file_;
    int w_, h_;
    void* native_;
};

class TextureCache {
public:
    std::shared_ptr<Texture> addImage(const std::string& file);  // null (and one log line) when missing
    void removeAllTextures();                        // drops the cache's references
    void removeUnusedTextures();                     // drops textures no node holds
    std::size_t size() const { return textures_.size(); }
private:
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
