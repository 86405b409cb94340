#include "platform/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VKXX_HAVE_CPUID 1
#endif

namespace platform {

CpuidFeatureBits ReadCpuidFeatureBits()
{
    CpuidFeatureBits bits;
#ifdef VKXX_HAVE_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that leaf 1 exists (and, on 32-bit, that CPUID does).
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        bits.available = true;
        bits.ecx = ecx;
        bits.edx = edx;
    }
#endif
    return bits;
}

namespace {

// On x86-64 the instruction set and the operating system's register saving
// are part of the platform, so the feature bit alone decides.
bool FeatureRuns(int edxBit)
{
#if defined(__x86_64__)
    return (ReadCpuidFeatureBits().edx >> edxBit) & 1;
#else
    (void)edxBit;
    return false;
#endif
}

} // namespace

bool CanRunSse() { return FeatureRuns(25); }
bool CanRunSse2() { return FeatureRuns(26); }

#if defined(__x86_64__)
namespace {

// Leaf 7's EBX when the system saves every register state in `xcr0Bits`
// (read by XGETBV, which OSXSAVE allows), else 0.
uint32_t Leaf7WithSavedState(uint32_t xcr0Bits)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    const bool osxsave = (ecx >> 27) & 1, avx = (ecx >> 28) & 1;
    if (!osxsave || !avx) return 0;
    uint32_t xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & xcr0Bits) != xcr0Bits) return 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return 0;
    return ebx;
}

} // namespace
#endif

bool CanRunAvx2()
{
#if defined(__x86_64__)
    return (Leaf7WithSavedState(0x06u) >> 5) & 1;
#else
    return false;
#endif
}

bool CanRunAvx512()
{
#if defined(__x86_64__)
    // F (bit 16), DQ (17) and BW (30).
    const uint32_t wanted = (1u << 16) | (1u << 17) | (1u << 30);
    return (Leaf7WithSavedState(0xE6u) & wanted) == wanted;
#else
    return false;
#endif
}

} // namespace platform
