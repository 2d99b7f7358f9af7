// engine/src/textures.cpp — the texture cache: a picture is decoded once (SDL_image) and
// shared by every sprite that shows it. A file that cannot be loaded is reported once.
#include "engine/textures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/background.h"
#include "engine/log.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "content.h"
#include "fonts.h"
#include "sdl/sdl_backend.h"

namespace engine {

Texture::~Texture() {
    // Only the SDL backend gives a texture an owner, and it is always its device.
    if (owner_) static_cast<sdl::Device*>(owner_.get())->forget(this);
    if (native_) SDL_DestroyTexture(static_cast<SDL_Texture*>(native_));
}

TextureCache::TextureCache() : fonts_(std::make_unique<FontCache>()) {}

TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    if (file.empty() || missing_.count(file)) return nullptr;
    if (std::shared_ptr<Texture> alive = revive(file)) return alive;

    std::string path;
    int why = 0;
    SDL_RWops* rw = openContent(file, &path, &why);
    if (!rw) {
        reportMissing(file, why);
        return nullptr;
    }
    return fromSurface(file, path, IMG_Load_RW(rw, 1));
}

std::shared_ptr<Texture> TextureCache::revive(const std::string& file) {
    auto it = dropped_.find(file);
    if (it == dropped_.end()) return nullptr;
    std::shared_ptr<Texture> alive = it->second.lock();
    dropped_.erase(it);
    if (alive) textures_.emplace(file, alive);
    return alive;
}

void TextureCache::reportMissing(const std::string& file, int why) {
    if (outOfFileDescriptors(why)) {
        // The picture may well be there: it is not taken for missing, and the next ask tries again.
        engine::warn("texture: cannot open \"%s\" now: %s", file.c_str(), std::strerror(why));
        return;
    }
    missing_.insert(file);
    engine::warn("texture: cannot find \"%s\" in %s", file.c_str(), engine::files().getResourceDir().c_str());
}

void TextureCache::preload(const std::vector<std::string>& files) {
    struct Job {
        std::string file, path;
        SDL_RWops* stream = nullptr;  // opened here, on the engine thread; decoded (and closed) by a worker
        SDL_Surface* surface = nullptr;
        int why = 0;                  // why the stream could not be opened
    };
    std::vector<Job> jobs;
    for (const std::string& file : files) {
        if (file.empty() || textures_.count(file) || missing_.count(file) || revive(file)) continue;
        bool queued = false;
        for (const Job& j : jobs) queued = queued || j.file == file;
        if (queued) continue;
        Job job{file, {}, nullptr, nullptr, 0};
        job.stream = openContent(file, &job.path, &job.why);
        jobs.push_back(std::move(job));
    }
    // Decoding is the slow part and touches nothing shared; the textures are made here, on the
    // engine thread, as the renderer wants.
    const std::size_t lanes = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    runSideBySide(jobs.size(), lanes, [&jobs](std::size_t i) {
        if (jobs[i].stream) jobs[i].surface = IMG_Load_RW(jobs[i].stream, 1);
    });
    for (Job& j : jobs) {
        if (!j.stream) {
            reportMissing(j.file, j.why);
            continue;
        }
        fromSurface(j.file, j.path, j.surface);
    }
}

std::shared_ptr<Texture> TextureCache::fromSurface(const std::string& file, const std::string& path, void* decoded) {
    auto* surface = static_cast<SDL_Surface*>(decoded);
    if (!surface) {
        missing_.insert(file);
        engine::warn("texture: cannot load \"%s\": %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    std::string error;
    // After a lost GPU context the picture is decoded again from its file.
    auto remake = [file]() -> SDL_Surface* {
        SDL_RWops* rw = openContent(file);
        return rw ? IMG_Load_RW(rw, 1) : nullptr;
    };
    auto texture = sdl::textureFromSurface(surface, file, &error, remake);
    SDL_FreeSurface(surface);
    if (!texture) {
        missing_.insert(file);
        engine::warn("texture: cannot make a texture of \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    textures_.emplace(file, texture);
    return texture;
}

void TextureCache::removeAllTextures() {
    std::erase_if(dropped_, [](const auto& entry) { return entry.second.expired(); });
    for (auto& [file, texture] : textures_) dropped_.insert_or_assign(file, texture);
    textures_.clear();
    missing_.clear();  // a file may have arrived since
    fonts_->dropAllText();
}

std::size_t TextureCache::pixelBytes() const {
    std::size_t n = 0;
    for (const auto& [file, texture] : textures_) n += std::size_t(texture->width()) * std::size_t(texture->height()) * 4;
    return n;
}

void TextureCache::removeUnusedTextures() {
    // Fonts first: a bitmap font nobody uses holds its page pictures, which go with it.
    fonts_->dropUnusedText();
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void TextureCache::purgeForLowMemory() {
    const std::size_t before = textures_.size() + fonts_->textCount();
    removeUnusedTextures();
    engine::log("texture: low memory, %zu unused pictures and texts let go",
                before - textures_.size() - fonts_->textCount());
}

}  // namespace engine
