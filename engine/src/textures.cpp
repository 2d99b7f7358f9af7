// engine/src/textures.cpp — the texture cache: a picture is decoded once (by the platform:
// pictures.h) and shared by every sprite that shows it. A file that cannot be loaded is reported
// once.
#include "engine/textures.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "engine/background.h"
#include "engine/log.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "content.h"
#include "fonts.h"
#include "pictures.h"
#include "platform.h"

namespace engine {

std::uint64_t Texture::nextSerial() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

Texture::~Texture() {
    if (owner_) owner_->release(*this);
}

namespace {

using Decoding = PictureJob;

// Whether the renderer draws large pictures in their parts (the software renderer).
bool drawsInParts() { return Runtime::exists() && platform().renderer().software(); }

// Side by side: four decoders at most, each on a core of its own where there are that many.
std::size_t decodingLanes() { return std::max(1u, std::min(4u, std::thread::hardware_concurrency())); }

// Decodes the pictures side by side, the largest file first so that it is not the last to begin;
// the engine thread makes each one's texture as soon as it is decoded, while the rest go on.
void decodeAll(std::vector<Decoding>& jobs, bool withParts, bool makeTextures, std::thread::id engineThread) {
    std::vector<std::size_t> order;
    std::vector<std::int64_t> bytes(jobs.size(), 0);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].opened) continue;
        bytes[i] = pictureBytes(jobs[i]);
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
    auto work = [&](std::size_t k) {
        decodePicture(jobs[order[k]], withParts);
        // What the decoder keeps for a thread (the message of a picture that failed) is let go
        // on a thread of ours; never on the engine thread, where the platform keeps its own.
        if (std::this_thread::get_id() != engineThread) releaseDecoderThread();
    };
    if (makeTextures)
        runSideBySide(order.size(), decodingLanes(), work, [&](std::size_t k) { platform().makeTexture(jobs[order[k]]); });
    else
        runSideBySide(order.size(), decodingLanes(), work);
}

}  // namespace

// Pictures decoded ahead of being asked for: the work runs on a task of its own, and each
// picture waits for it there until preload or addImage takes it.
struct TextureCache::Ahead {
    std::vector<Decoding> jobs;
    std::unique_ptr<BackgroundTask> task;
    ~Ahead() {
        if (task) task->wait();  // before the pictures it writes go
    }
};

TextureCache::TextureCache() : fonts_(std::make_unique<FontCache>()) {
    prepareDecoders();
}

TextureCache::~TextureCache() = default;

std::shared_ptr<Texture> TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    if (file.empty() || missing_.count(file)) return nullptr;
    if (std::shared_ptr<Texture> alive = revive(file)) return alive;
    if (takeAhead(file)) {
        auto it = textures_.find(file);
        return it == textures_.end() ? nullptr : it->second;
    }

    Decoding job;
    job.file = file;
    openPicture(job);
    if (!job.opened) {
        reportMissing(file, job.why);
        return nullptr;
    }
    decodePicture(job, drawsInParts());
    platform().makeTexture(job);
    return keep(file, std::move(job.texture), job.failure);
}

std::shared_ptr<Texture> TextureCache::revive(const std::string& file) {
    auto it = dropped_.find(file);
    if (it == dropped_.end()) return nullptr;
    std::shared_ptr<Texture> alive = it->second.lock();
    dropped_.erase(it);
    if (alive) textures_.emplace(file, alive);
    return alive;
}

bool TextureCache::takeAhead(const std::string& file) {
    if (!ahead_) return false;
    auto it = std::find_if(ahead_->jobs.begin(), ahead_->jobs.end(), [&](const Decoding& j) { return j.file == file; });
    if (it == ahead_->jobs.end()) return false;
    ahead_->task->wait();
    Decoding job = std::move(*it);
    ahead_->jobs.erase(it);
    if (ahead_->jobs.empty()) ahead_.reset();
    if (!job.opened) {
        reportMissing(file, job.why);
        return true;
    }
    platform().makeTexture(job);
    keep(file, std::move(job.texture), job.failure);
    return true;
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
    // A bitmap font is asked for by its .fnt: its pages are pictures like the others, and the
    // font is made once they are in.
    std::vector<std::string> fonts, pictures;
    for (const std::string& file : files) {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".fnt") == 0) {
            fonts.push_back(file);
            for (std::string& page : fonts_->pagePictures(file)) pictures.push_back(std::move(page));
        } else {
            pictures.push_back(file);
        }
    }
    std::vector<Decoding> jobs;
    for (const std::string& file : pictures) {
        if (file.empty() || textures_.count(file) || missing_.count(file) || revive(file) || takeAhead(file)) continue;
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Decoding& j) { return j.file == file; })) continue;
        Decoding& job = jobs.emplace_back();
        job.file = file;
        openPicture(job);
    }
    decodeAll(jobs, drawsInParts(), true, std::this_thread::get_id());
    // Into the cache, and what went wrong said, in the order the pictures were asked for.
    for (Decoding& j : jobs) {
        if (j.opened)
            keep(j.file, std::move(j.texture), j.failure);
        else
            reportMissing(j.file, j.why);
    }
    for (const std::string& font : fonts) fonts_->bmfont(font);
}

void TextureCache::decodeAhead(const std::vector<std::string>& files) {
    if (files.empty()) return;
    auto ahead = std::make_unique<Ahead>();
    for (const std::string& file : files) {
        if (file.empty() || std::any_of(ahead->jobs.begin(), ahead->jobs.end(), [&](const Decoding& j) { return j.file == file; }))
            continue;
        Decoding& job = ahead->jobs.emplace_back();
        job.file = file;
        openPicture(job);
    }
    // The renderer is not there yet: the parts are found in case it draws in them.
    ahead->task = std::make_unique<BackgroundTask>(
        [jobs = &ahead->jobs, here = std::this_thread::get_id()] { decodeAll(*jobs, true, false, here); });
    ahead_ = std::move(ahead);
}

std::shared_ptr<Texture> TextureCache::keep(const std::string& file, std::shared_ptr<Texture> texture,
                                            const std::string& failure) {
    if (!texture) {
        missing_.insert(file);
        engine::warn("texture: %s", failure.c_str());
        return nullptr;
    }
    textures_.emplace(file, texture);
    return texture;
}

void TextureCache::removeAllTextures() {
    std::erase_if(dropped_, [](const auto& entry) { return entry.second.expired(); });
    for (auto& [file, texture] : textures_) dropped_.insert_or_assign(file, texture);
    textures_.clear();
    ahead_.reset();    // pictures decoded ahead that nobody asked for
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
