// engine/src/render_texture.cpp — draw a node tree into an off-screen picture and save it as a
// PNG off the engine thread.
//
// Size: the target is width x height design units; its pixels follow the frame's scale
// (frame pixels per design unit, x and y apart), so a capture of the whole design area has
// exactly the frame's pixels. Drawing into it uses the same renderer and the same
// bottom-left-origin mapping as a frame.
//
// Saving: end() copies the pixels into memory on the engine thread. saveToFile() hands a copy
// to background work (engine/background.h) that writes "<file>.part" and renames it over the
// file (sdl/png_file.h: every write checked, synced before the rename), so a reader never sees
// half a picture. Writes run one after the other in the order they were asked for, so of two
// captures to one file the later one is what stays. The work touches nothing but its pixels and
// its file. The callback runs on the engine thread when the background work's `done` does (the
// step after the save on the virtual clock; in a window the first step after the file is
// written; before the runtime goes away at the latest), and the target (shared_from_this) is
// kept alive until then.
#include "engine/render_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/background.h"
#include "engine/log.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "platform.h"
#include "runtime_impl.h"

namespace engine {
namespace {

// Writes happen in the order they were asked for, process-wide.
BackgroundQueue& writes() {
    static BackgroundQueue queue;
    return queue;
}

// What a write found out: set by the work, read by its `done` on the engine thread.
struct SaveOutcome {
    bool ok = false;
    bool outOfMemory = false;  // no memory left to write it (and none, maybe, for words)
    std::string error;         // why else the write failed
};

}  // namespace

struct RenderTexture::Impl {
    std::shared_ptr<Texture> target;
    int pixelW = 0, pixelH = 0;
    Image captured;  // taken at end()
    bool capturing = false;
};

RenderTexture::RenderTexture(int w, int h) : width_(w), height_(h), impl_(std::make_unique<Impl>()) {}

RenderTexture::~RenderTexture() {
    if (impl_->capturing && Runtime::exists()) platform().renderer().endTarget();
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    std::shared_ptr<RenderTexture> rt(new RenderTexture(width, height));
    if (width <= 0 || height <= 0) {
        engine::warn("render texture: %d x %d is empty; nothing will be captured", width, height);
        return rt;
    }
    // As many pixels as the design area takes on the screen, letterboxed or not.
    GLView view = Runtime::current().director().impl().viewForDrawing();
    view.setFrameSize(platform().frameSize());
    const Vec2 scale = view.getScale();
    const float sx = scale.x, sy = scale.y;
    rt->impl_->pixelW = std::max(1, int(std::lround(float(width) * sx)));
    rt->impl_->pixelH = std::max(1, int(std::lround(float(height) * sy)));
    std::string error;
    rt->impl_->target = platform().renderer().makeTarget(rt->impl_->pixelW, rt->impl_->pixelH, "render-texture", &error);
    if (!rt->impl_->target) engine::warn("render texture: cannot make a %d x %d target: %s", rt->impl_->pixelW, rt->impl_->pixelH, error.c_str());
    return rt;
}

void RenderTexture::begin() {
    if (!Runtime::exists() || !impl_->target || impl_->capturing) return;
    Renderer& r = platform().renderer();
    r.beginTarget(*impl_->target, {float(width_), float(height_)}, impl_->pixelW, impl_->pixelH);
    r.fillTarget(Color3B{0, 0, 0}, 0);
    impl_->capturing = true;
}

void RenderTexture::visit(Node* node) {
    if (!impl_->capturing || !node) return;
    node->visit(platform().renderer(), Affine{}, 1.0f);
}

void RenderTexture::end() {
    if (!impl_->capturing) return;
    impl_->captured = {};
    if (Runtime::exists()) {
        Renderer& r = platform().renderer();
        try {
            if (!r.readPixels(impl_->captured))
                engine::warn("render texture: cannot read the captured pixels: %s", platformError().c_str());
        } catch (const std::bad_alloc&) {
            impl_->captured = {};  // the game plays on without the picture
            engine::warn("render texture: no memory left for the captured pixels; no picture is made");
        }
        r.endTarget();
    }
    impl_->capturing = false;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback callback) {
    const std::string& dir = engine::files().getWritablePath();
    const std::string path = dir + fileName;
    std::optional<Image> copy;
    if (dir.empty()) {
        engine::warn("render texture: no writable directory; %s is not saved", fileName.c_str());
    } else if (impl_->captured.empty()) {
        engine::warn("render texture: nothing captured (begin, visit, end first); %s is not saved", path.c_str());
    } else {
        copy = impl_->captured;
    }
    auto outcome = std::make_shared<SaveOutcome>();
    std::function<void()> work;
    if (copy) {
        work = [copy = std::move(*copy), withAlpha, path, outcome] {
            try {
                outcome->ok = writePngFile(copy, withAlpha, path, outcome->error);
            } catch (const std::bad_alloc&) {
                outcome->ok = false;
                outcome->outOfMemory = true;  // said on the engine thread, where a failure to say it is caught
            }
        };
    }
    const bool attempted = bool(work);
    writes().run(std::move(work), [target = shared_from_this(), callback = std::move(callback), path, outcome, attempted] {
        if (attempted && !outcome->ok)
            engine::warn("render texture: %s",
                         outcome->outOfMemory ? "no memory left to write the picture" : outcome->error.c_str());
        if (callback) callback(target.get(), path, attempted && outcome->ok);
    });
    return attempted;
}

}  // namespace engine
