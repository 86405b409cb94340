#include "base/CpuFeatures.h"

#include <mutex>
#include <optional>

#include "platform/Cpu.h"

namespace {

std::mutex g_forcedLock;
std::optional<CpuFeatures> g_forced;

uint8_t Bit(uint32_t value, int bit) { return uint8_t((value >> bit) & 1); }

} // namespace

void DetectCpuFeatures(CpuFeatures& features)
{
    {
        std::lock_guard<std::mutex> lock(g_forcedLock);
        if (g_forced) {
            features = *g_forced;
            return;
        }
    }
    features = CpuFeatures{};
    const platform::CpuidFeatureBits bits = platform::ReadCpuidFeatureBits();
    if (!bits.available) return;  // no identification: all features 0
    features.mmx = Bit(bits.edx, 23);
    features.sse = Bit(bits.edx, 25);
    features.sse2 = Bit(bits.edx, 26);
    features.sse3 = Bit(bits.ecx, 0);
    features.sse41 = Bit(bits.ecx, 19);
    features.sse42 = Bit(bits.ecx, 20);
    features.sseUsable = IsSseUsable() ? 1 : 0;
    features.sse2Usable = IsSse2Usable() ? 1 : 0;
    features.avx2 = IsAvx2Usable() ? 1 : 0;
    features.avx512 = IsAvx512Usable() ? 1 : 0;
}

bool IsSseUsable() { return platform::CanRunSse(); }
bool IsSse2Usable() { return platform::CanRunSse2(); }
bool IsAvx2Usable() { return platform::CanRunAvx2(); }
bool IsAvx512Usable() { return platform::CanRunAvx512(); }

void ForceCpuFeaturesForTest(const CpuFeatures* forced)
{
    std::lock_guard<std::mutex> lock(g_forcedLock);
    if (forced)
        g_forced = *forced;
    else
        g_forced.reset();
}

CpuFeatures CpuFeaturesWithMmx()
{
    CpuFeatures f;
    f.mmx = 1;
    return f;
}

CpuFeatures CpuFeaturesWithoutMmx() { return CpuFeatures{}; }

CpuFeatures CpuFeaturesWithAvx2()
{
    CpuFeatures f;
    f.mmx = f.sse = f.sse2 = f.sseUsable = f.sse2Usable = f.avx2 = 1;
    return f;
}
