#pragma once
// The processor features the scalers, the blend modes and the effect engine
// choose their loops by. One byte each, 1 = yes.
#include <cstdint>

struct CpuFeatures {
    uint8_t mmx = 0;
    uint8_t sse = 0;
    uint8_t sse2 = 0;
    uint8_t sse3 = 0;
    uint8_t sse41 = 0;
    uint8_t sse42 = 0;
    uint8_t sseUsable = 0;
    uint8_t sse2Usable = 0;
    uint8_t avx2 = 0;    // AVX2 can run: the processor has it and the system saves its registers
    uint8_t avx512 = 0;  // AVX-512 F, BW and DQ can run, likewise
    friend bool operator==(const CpuFeatures&, const CpuFeatures&) = default;
};

// Fills the record from the processor (or from the record a test forced).
void DetectCpuFeatures(CpuFeatures& features);
bool IsSseUsable();
bool IsSse2Usable();
bool IsAvx2Usable();
bool IsAvx512Usable();

// Tests: every later DetectCpuFeatures yields `forced` (null: the processor again).
void ForceCpuFeaturesForTest(const CpuFeatures* forced);

// Forces a record for the lifetime of a scope.
class ScopedCpuFeatures {
public:
    explicit ScopedCpuFeatures(const CpuFeatures& forced) : forced_(forced) { ForceCpuFeaturesForTest(&forced_); }
    ~ScopedCpuFeatures() { ForceCpuFeaturesForTest(nullptr); }
    ScopedCpuFeatures(const ScopedCpuFeatures&) = delete;
    ScopedCpuFeatures& operator=(const ScopedCpuFeatures&) = delete;

private:
    CpuFeatures forced_;
};

// Records with and without MMX, for tests that force either loop (neither
// has AVX2), and one with MMX, SSE2 and AVX2.
CpuFeatures CpuFeaturesWithMmx();
CpuFeatures CpuFeaturesWithoutMmx();
CpuFeatures CpuFeaturesWithAvx2();
