#pragma once
#include <cstdint>

namespace eng::render::detail {
// A mesh is going away: its GPU copy is freed at the next frame (or never, when there is no GPU).
void meshDestroyed(std::uint64_t uid);
}
