#pragma once
// The bare peer of the frame benchmarks: a recorded frame's drawing (its triangles and pictures)
// replayed with SDL_RenderGeometry into a software renderer of its own, timed per replay.

#include "engine/render/draw_list.hpp"
#include "headless_bench.hpp"

namespace bench {

FrameFigures replayOnBareSdl(const engine::DrawList& list, int replays);

} // namespace bench
