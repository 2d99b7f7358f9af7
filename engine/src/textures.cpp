// engine/src/textures.cpp — the texture cache: a picture is decoded once (SDL_image) and
// shared by every sprite that shows it. A file that cannot be loaded is reported once.
#include "engine/textures.h"

#include <SDL_image.h>

#include "engine/log.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "fonts.h"
#include "sdl/sdl_backend.h"

namespace engine {

Texture::~Texture() {
    if (native_) SDL_DestroyTexture(static_cast<SDL_Texture*>(native_));
}

TextureCache::TextureCache() : fonts_(std::make_unique<FontCache>()) {}

TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    if (file.empty() || missing_.count(file)) return nullptr;

    const std::string path = engine::files().fullPathForFilename(file);
    if (path.empty()) {
        missing_.insert(file);
        engine::log("texture: cannot find \"%s\" in %s", file.c_str(), engine::files().getResourceDir().c_str());
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        missing_.insert(file);
        engine::log("texture: cannot load \"%s\": %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    std::string error;
    auto texture = sdl::textureFromSurface(surface, file, &error);
    SDL_FreeSurface(surface);
    if (!texture) {
        missing_.insert(file);
        engine::log("texture: cannot make a texture of \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    textures_.emplace(file, texture);
    return texture;
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    missing_.clear();  // a file may have arrived since
    fonts_->dropAllText();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
    fonts_->dropUnusedText();
}

}  // namespace engine
