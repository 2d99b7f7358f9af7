// engine/src/sdl/sdl_backend.h — the SDL2 side of the engine, for the engine's own modules that
// make textures (texture cache, TrueType labels, render targets). Game code never sees it.
#pragma once

#include "sdl/device.h"
#include "sdl/sdl_renderer.h"
#include "sdl/texture_factory.h"
