// Engine frame costs on a busy scene: building 1,500 sprites, one frame of timers and actions
// over them, and the same frame drawn with the software renderer (headless).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/renderer.h"

namespace {

using namespace engine;

constexpr int kSprites = 1500;
constexpr int kScheduled = 100;
constexpr double kFrame = 1.0 / 60.0;

// A headless runtime over a temp folder holding one 64 x 64 picture.
struct Bench {
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
    Layer* layer = nullptr;
    int ticks = 0;

    Bench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() / ("engine-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
        SDL_FillRect(s, nullptr, 0xd08030ff);
        IMG_SavePNG(s, (dir / "tile.png").c_str());
        SDL_FreeSurface(s);
        RuntimeOptions o;
        o.resourceDir = dir.string();
        o.audio = false;
        o.echoLogToStderr = false;
        rt = std::make_unique<Runtime>(o);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        rt->director().runWithScene(scene);
    }
    ~Bench() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Sprites on a grid over the design area, all on screen, upright.
    void build() {
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::create("tile.png");
            s->setPosition(float(32 + (i % 50) * 19.8f), float(32 + (i / 50) * 23.5f));
            s->setTag(i);
            layer->addChild(s, i % 7);
        }
    }
    void animate() {
        int i = 0;
        for (Node* n : layer->getChildren()) {
            const Vec2 p = n->getPosition();
            n->runAction(RepeatForever(Sequence(MoveTo(0.5f, {p.x + 8, p.y}), MoveTo(0.5f, p))));
            if (i++ < kScheduled) n->schedule("tick", [this](float) { ++ticks; }, 0.1f);
        }
    }
};

void BM_BuildScene(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.build();
        state.PauseTiming();
        b.layer->removeAllChildren();
        b.rt->step(kFrame);  // the removed sprites die at the end of the frame
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

void BM_FrameUpdate(benchmark::State& state) {
    Bench b;
    b.build();
    b.animate();
    b.rt->step(kFrame);
    for (auto _ : state) b.rt->step(kFrame);
    benchmark::DoNotOptimize(b.ticks);
    state.counters["actions"] = double(kSprites);
    state.counters["timers"] = double(kScheduled);
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_FrameUpdateAndSoftwareDraw(benchmark::State& state) {
    Bench b;
    b.build();
    b.animate();
    b.rt->setDrawEachStep(true);
    b.rt->step(kFrame);
    for (auto _ : state) b.rt->step(kFrame);
    benchmark::DoNotOptimize(b.ticks);
}
BENCHMARK(BM_FrameUpdateAndSoftwareDraw)->Unit(benchmark::kMillisecond);

// The engine's own share of drawing: the scene walk, transforms and culling, into a renderer
// that draws nothing.
class NullRenderer : public Renderer {
public:
    void drawQuad(const Texture&, const Quad& q, Color3B, float) override { sum += q.corners[0].x; }
    void fillRect(const Rect&, Color3B, float) override {}
    Rect viewport() const override { return {{0, 0}, {1024, 768}}; }
    float sum = 0;
};

void BM_SceneWalkOnly(benchmark::State& state) {
    Bench b;
    b.build();
    NullRenderer r;
    Scene* scene = b.rt->director().getRunningScene();
    for (auto _ : state) scene->visit(r, Affine{}, 1.0f);
    benchmark::DoNotOptimize(r.sum);
}
BENCHMARK(BM_SceneWalkOnly)->Unit(benchmark::kMicrosecond);

// The floor under the software frame: the same 1,500 copies of the same opaque 64 x 64 picture
// straight through SDL's software renderer, without the engine, made as the engine makes them
// (an opaque picture unblended, at the same whole pixels). Compare with
// BM_FrameUpdateAndSoftwareDraw, which adds the frame's update and the engine's walk.
void BM_RawSdlFloor(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* tile = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(tile, nullptr, 0xffd08030);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, tile);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kSprites; ++i) {
            const SDL_FRect d{std::round(32 + (i % 50) * 19.8f) - 32, std::round(768 - (32 + (i / 50) * 23.5f)) - 32, 64, 64};
            SDL_RenderCopyF(r, t, nullptr, &d);
        }
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(t);
    SDL_FreeSurface(tile);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_RawSdlFloor)->Unit(benchmark::kMillisecond);

}  // namespace
