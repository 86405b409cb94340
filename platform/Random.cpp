/*
 * Advances one process-wide linear congruential state by compare-and-swap, so simultaneous callers
 * take separate steps; seed 1 gives 2745024 >> 16 = 41 first.
 */
#include "platform/Random.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<uint32_t> g_state{1};
}

int Rand()
{
    uint32_t s = g_state.load(std::memory_order_relaxed), n;
    do {
        n = s * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(s, n, std::memory_order_relaxed));
    return int((n >> 16) & 0x7FFF);
}

void Srand(uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

} // namespace platform
