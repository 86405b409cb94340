#pragma once
// Shared by the tests of the screens that show the live scene behind their
// frame: a fresh layer manager and compositor around a screen harness, and a
// bust-up fake that says whether it follows the view mode, gives a fixed
// free-sight ratio and draws a block whose height follows the focus value.
#include <cmath>
#include <memory>

#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "scene/Bustup.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "support/ScreenHarness.h"

inline constexpr uint32_t kFakeBody = 0xFF30C030;

// The block is 4 x 4 at (30, 4 + focus x 40).
inline int32_t FakeBlockY() { return 4 + int32_t(std::floor(GetSystemParameter().freeSightValue * 40.0f)); }

struct FakeSightBustup : CBustupObject {
    static inline bool nextSized = true;
    static inline float nextRatio = 0.0f;
    static inline int32_t draws = 0;

    bool sized = nextSized;
    float ratio = nextRatio;

    bool Load(const std::u16string&) override { return true; }
    bool IsSized() const override { return sized; }
    float FreeSightRatio() const override { return ratio; }
    void Draw(UDIB& target, int32_t, int32_t, DrawFlags) override
    {
        ++draws;
        const DIBRect block{30, FakeBlockY(), 4, 4};
        target.Fill(&block, kFakeBody);
    }
};

// Resets the scene singletons before and after, so no layer outlives a test.
struct SceneStage {
    SceneStage() { Reset(); }
    ~SceneStage()
    {
        Reset();
        CVKXXObjectManagerBasic::SetBustupFactory(nullptr);
    }
    static void Reset()
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<ScreenCompositor>::Reset();
        ProcessWide<CameraController>::Reset();
        FakeSightBustup::draws = 0;
        FakeSightBustup::nextSized = true;
        FakeSightBustup::nextRatio = 0.0f;
    }
    // A fake bust-up layer at the front of the scene.
    static void AddFake(const char16_t* name, bool sized, float ratio)
    {
        CVKXXObjectManagerBasic::SetBustupFactory([] { return std::make_unique<FakeSightBustup>(); });
        FakeSightBustup::nextSized = sized;
        FakeSightBustup::nextRatio = ratio;
        GetObjectManager().CreateLayer(kLayerBustup, name, 0, 0, 0);
    }
};
