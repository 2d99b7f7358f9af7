// engine/src/render_texture.cpp — draw a node tree into an off-screen picture and save it as a
// PNG on a worker thread.
//
// Size: the target is width x height design units; its pixels follow the frame's scale
// (frame pixels per design unit, x and y apart), so a capture of the whole design area has
// exactly the frame's pixels. Drawing into it uses the same renderer and the same
// bottom-left-origin mapping as a frame.
//
// Saving: end() copies the pixels into memory on the engine thread. saveToFile() hands a copy
// to a worker thread that writes "<file>.part" and renames it over the file (sdl/png_file.h:
// every write checked, synced before the rename), so a reader never sees half a picture; writes run one after the other in the order they were asked for, so
// of two captures to one file the later one is what stays. The worker touches nothing but its
// pixels and its file. A task on the engine thread finishes the save: it joins the worker and
// runs the callback, holding the target (shared_from_this) until then.
//   - On the virtual clock (headless runs and tests) the task runs in the next step and waits
//     for the worker there, so the callback comes on a fixed frame whatever the machine's speed.
//   - In a window the task looks once per step and re-posts itself until the worker is done,
//     so frames go on while the picture is written.
//   - A save still under way when the runtime goes away is finished first (its callback runs
//     while every subsystem is still there), so no thread outlives the runtime and no callback
//     is lost.
#include "engine/render_texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/log.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "platform.h"
#include "runtime_impl.h"
#include "sdl/png_file.h"
#include "sdl/sdl_backend.h"

namespace engine {
namespace {

// Writes happen in ticket order, process-wide.
std::mutex orderMutex;
std::condition_variable orderTurn;
std::uint64_t nextTicket = 0;
std::uint64_t servingTicket = 0;

struct SaveJob final : PendingWork {
    std::thread worker;
    std::atomic<bool> done{false};
    bool attempted = false;
    bool ok = false;    // written by the worker before `done`
    std::string error;  // why the write failed, likewise
    // Engine thread only:
    std::shared_ptr<RenderTexture> target;
    RenderTexture::SaveCallback callback;
    std::string path;
    bool finished = false;

    ~SaveJob() override {
        if (worker.joinable()) worker.join();
    }
    // Waits for the file, then runs the callback (once).
    void finish() override {
        if (finished) return;
        finished = true;
        if (worker.joinable()) worker.join();
        if (attempted && !ok) engine::warn("render texture: %s", error.c_str());
        const std::shared_ptr<RenderTexture> keep = std::move(target);
        const RenderTexture::SaveCallback call = std::move(callback);
        if (call) call(keep.get(), path, attempted && ok);
    }
};

void runSave(SDL_Surface* pixels, std::string path, std::uint64_t ticket, SaveJob* job) {
    {
        std::unique_lock lock(orderMutex);
        orderTurn.wait(lock, [&] { return servingTicket == ticket; });
    }
    const bool ok = sdl::writePngFile(pixels, path, job->error);
    if (pixels) SDL_FreeSurface(pixels);
    {
        std::lock_guard lock(orderMutex);
        ++servingTicket;
    }
    orderTurn.notify_all();
    job->ok = ok;
    job->done.store(true, std::memory_order_release);
}

// Finishes the save on the engine thread: at once on the virtual clock, else once the worker is
// done (one look per step).
struct SavePoll {
    std::shared_ptr<SaveJob> job;
    void operator()() const {
        Runtime& rt = Runtime::current();
        if (rt.options().window && !job->done.load(std::memory_order_acquire)) {
            rt.post(*this);
            return;
        }
        job->finish();
    }
};

}  // namespace

struct RenderTexture::Impl {
    std::shared_ptr<Texture> target;
    int pixelW = 0, pixelH = 0;
    SDL_Surface* captured = nullptr;  // RGBA32, taken at end()
    bool capturing = false;
    ~Impl() {
        if (captured) SDL_FreeSurface(captured);
    }
};

RenderTexture::RenderTexture(int w, int h) : width_(w), height_(h), impl_(std::make_unique<Impl>()) {}

RenderTexture::~RenderTexture() {
    if (impl_->capturing) {
        if (sdl::SdlRenderer* r = sdl::currentRenderer()) r->endTarget();
    }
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
    rt->impl_->target = sdl::makeTargetTexture(rt->impl_->pixelW, rt->impl_->pixelH, "render-texture", &error);
    if (!rt->impl_->target) engine::warn("render texture: cannot make a %d x %d target: %s", rt->impl_->pixelW, rt->impl_->pixelH, error.c_str());
    return rt;
}

void RenderTexture::begin() {
    sdl::SdlRenderer* r = sdl::currentRenderer();
    if (!r || !impl_->target || impl_->capturing) return;
    r->beginTarget(sdl::native(*impl_->target), {float(width_), float(height_)}, impl_->pixelW, impl_->pixelH);
    SDL_SetRenderDrawBlendMode(r->sdl(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r->sdl(), 0, 0, 0, 0);
    SDL_RenderClear(r->sdl());
    impl_->capturing = true;
}

void RenderTexture::visit(Node* node) {
    if (!impl_->capturing || !node) return;
    node->visit(platform().renderer(), Affine{}, 1.0f);
}

void RenderTexture::end() {
    if (!impl_->capturing) return;
    sdl::SdlRenderer* r = sdl::currentRenderer();
    if (impl_->captured) SDL_FreeSurface(impl_->captured);
    impl_->captured = r ? r->readPixels() : nullptr;
    if (r) r->endTarget();
    impl_->capturing = false;
    if (!impl_->captured) engine::warn("render texture: cannot read the captured pixels: %s", SDL_GetError());
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, SaveCallback callback) {
    const std::string& dir = engine::files().getWritablePath();
    const std::string path = dir + fileName;
    SDL_Surface* copy = nullptr;
    if (dir.empty()) {
        engine::warn("render texture: no writable directory; %s is not saved", fileName.c_str());
    } else if (!impl_->captured) {
        engine::warn("render texture: nothing captured (begin, visit, end first); %s is not saved", path.c_str());
    } else {
        copy = withAlpha ? SDL_DuplicateSurface(impl_->captured)
                         : SDL_ConvertSurfaceFormat(impl_->captured, SDL_PIXELFORMAT_RGB24, 0);
    }
    auto job = std::make_shared<SaveJob>();
    if (copy) {
        job->attempted = true;
        std::uint64_t ticket;
        {
            std::lock_guard lock(orderMutex);
            ticket = nextTicket++;
        }
        try {
            job->worker = std::thread(runSave, copy, path, ticket, job.get());
        } catch (const std::system_error&) {
            runSave(copy, path, ticket, job.get());  // no thread to be had: write here
        }
    } else {
        job->done.store(true, std::memory_order_release);
    }
    job->target = shared_from_this();
    job->callback = std::move(callback);
    job->path = path;
    Runtime::current().impl().finishBeforeTeardown(job);
    Runtime::current().post(SavePoll{job});
    return copy != nullptr;
}

}  // namespace engine
