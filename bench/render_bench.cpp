// The software renderer: one headless 1024 x 768 frame of 1,500 sprites of 64 x 64 (target
// < 8 ms upright), the same with every sprite tinted and half transparent, and with every
// sprite rotated (the slow path of software drawing: keep such sprites few); and the floor
// under every frame, one opaque full-screen copy.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "screen_copy.h"

namespace {

using namespace engine;

struct Frame {
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;

    explicit Frame(int kind) {
        dir = std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // A picture with a soft alpha edge, as real sprites have.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 64; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < 64; ++x) {
                const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
                row[4 * x] = 220, row[4 * x + 1] = Uint8(120 + x), row[4 * x + 2] = 40;
                row[4 * x + 3] = Uint8(edge >= 4 ? 255 : edge * 60);
            }
        }
        IMG_SavePNG(s, (dir / "sprite.png").c_str());
        SDL_FreeSurface(s);
        RuntimeOptions o;
        o.resourceDir = dir.string();
        o.audio = false;
        o.echoLogToStderr = false;
        rt = std::make_unique<Runtime>(o);
        Scene* scene = Scene::create();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, 1024), y(0, 768), angle(0, 360);
        for (int i = 0; i < 1500; ++i) {
            Sprite* sprite = Sprite::create("sprite.png");
            sprite->setPosition(x(random), y(random));
            if (kind == 1) {
                sprite->setColor({255, 200, 200});
                sprite->setOpacity(128);
            }
            if (kind == 2) sprite->setRotation(angle(random));
            scene->addChild(sprite);
        }
        rt->director().runWithScene(scene);
        rt->step(1.0 / 60);
    }
    ~Frame() {
        rt.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_SoftwareFrame1500Sprites(benchmark::State& state) {
    Frame f(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(f.rt->render());
    state.SetLabel(state.range(0) == 0 ? "upright" : state.range(0) == 1 ? "tinted, half transparent" : "all rotated");
}
BENCHMARK(BM_SoftwareFrame1500Sprites)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor under the engine on this machine: the same 1,500 copies with SDL alone.
void BM_SoftwareFrameRawSdlFloor(benchmark::State& state) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
    Frame f(0);  // for the same picture file
    SDL_Surface* raw = IMG_Load((f.dir / "sprite.png").c_str());
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1024), y(0, 768);
    std::vector<SDL_FRect> where;
    for (int i = 0; i < 1500; ++i) where.push_back({x(random) - 32, y(random) - 32, 64, 64});
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const SDL_FRect& d : where) SDL_RenderCopyF(r, t, nullptr, &d);
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(t);
    SDL_FreeSurface(pic);
    SDL_FreeSurface(raw);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(frame);
}
BENCHMARK(BM_SoftwareFrameRawSdlFloor)->Unit(benchmark::kMillisecond);

// The pixel floor the scenes' frames are measured against (SceneFrames/*/software report their
// p99 in these as frame_p99_screens).
void BM_ScreenCopy(benchmark::State& state) {
    bench::ScreenCopy floor;
    if (!floor.ok()) {
        state.SkipWithError("no background picture to copy");
        return;
    }
    for (auto _ : state) floor.copy();
    state.counters["median_ms"] = floor.medianMs();
}
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMillisecond);

}  // namespace
