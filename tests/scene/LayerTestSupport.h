#pragma once
// A game folder for the layer tests: fresh global state, a 64 x 48 screen, a
// manual clock, a log file to read back, keyframe parts defined in the test
// and stand-ins for the bust-up and movie classes built elsewhere.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DIBText.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"
#include "support/TestSupport.h"

namespace layertest {

// A part whose frame f places the picture at (f x 10, f); frames 0..last.
struct PartSpec {
    double fps = 10;
    int32_t last = 9;
    int32_t repeats = 0;
};

inline std::map<std::u16string, PartSpec>& Parts()
{
    static std::map<std::u16string, PartSpec> parts;
    return parts;
}

class FakePart : public IPartAnimation {
public:
    bool Load(const std::u16string& name) override
    {
        const auto it = Parts().find(name);
        if (it == Parts().end()) return false;
        spec_ = it->second;
        return true;
    }
    bool Evaluate(int32_t frame, PartFrameState& state) override
    {
        if (frame < 0 || frame > spec_.last) return false;
        state = PartFrameState{};
        state.frame = frame;
        state.flags = 1;
        state.x = frame * 10;
        state.y = frame;
        return true;
    }
    double Fps() const override { return spec_.fps; }
    int32_t LastFrame() const override { return spec_.last; }
    int32_t RepeatCount() const override { return spec_.repeats; }
    double AnchorX() const override { return 0; }
    double AnchorY() const override { return 0; }

private:
    PartSpec spec_;
};

// Stands in for the bust-up object: any picture name shows "white".
class FakeBustup : public CImageObject, public IBustupLayer {
public:
    bool Load(const std::u16string& name) override
    {
        picture_ = name;
        return name.find(u"missing") == std::u16string::npos && CImageObject::Load(u"white");
    }
    const char16_t* CameraKey() const override { return u"hero"; }
    std::u16string PictureName() const override { return picture_; }
    bool RefreshDress() override { return ++refreshed > 0; }
    void Recompose() override { ++recomposed; }
    int refreshed = 0;
    int recomposed = 0;

private:
    std::u16string picture_;
};

class FakeMovie : public CImageObject {
public:
    bool Load(const std::u16string& name) override { return CImageObject::Load(name == u"mv" ? u"black" : name); }
};

// The current position of the part: frame f at offset (f x 10, f).
inline int32_t ShownFrame(CPartsObject& part) { return part.Image().offsetX / 10; }

class LayerTest : public ::testing::Test {
protected:
    TempDir game;
    ScopedCurrentDir cwd{game.path()};
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};

    void SetUp() override
    {
        ResetAll();
        clock.SetMilliseconds(10000);
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = 64;
        sp.screenHeight = 48;
        sp.gameState = 1;
        SetGraphicsScreenSize(64, 48);
        SetPartAnimationFactory([] { return std::make_unique<FakePart>(); });
        CVKXXObjectManagerBasic::SetBustupFactory([] { return std::make_unique<FakeBustup>(); });
        CVKXXObjectManagerBasic::SetMovieFactory([] { return std::make_unique<FakeMovie>(); });
        logPath = game / u"vkxx.log";
        GetLog()->Open(logPath.c_str());
        GetLog()->SetLevel(1);
    }
    void TearDown() override
    {
        ResetAll();
        SetGraphicsScreenSize(800, 600);
    }
    static void ResetAll()
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CameraController>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<LayerObjectHooks>::Reset();
        ProcessWide<TextEffectHooks>::Reset();
        SetPartAnimationFactory(nullptr);
        CVKXXObjectManagerBasic::SetBustupFactory(nullptr);
        CVKXXObjectManagerBasic::SetMovieFactory(nullptr);
        Parts().clear();
        ResetLogForTest();
    }

    // The log written so far.
    std::u16string LogText() const
    {
        const std::vector<uint8_t> bytes = ReadBytes(logPath);
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
        return text;
    }
    bool Logged(std::u16string_view part) const { return LogText().find(part) != std::u16string::npos; }

    // A w x h picture of one ARGB colour as a graphics resource.
    void WritePicture(const std::u16string& name, int32_t w, int32_t h, uint32_t argb)
    {
        UDIB image;
        game.Write(u"graphics/readme.txt", "pictures of the test");
        ASSERT_TRUE(image.CreateFilled(w, h, argb));
        image.blendMode = kBlendCopy;
        ASSERT_TRUE(SaveGraphicsFile(image, game / (u"graphics/" + name + u".vks")));
        ProcessWide<CResourceManager>::Reset();
    }
    void SetConfig(const char* text)
    {
        ASSERT_TRUE(ParseConfigText(GetConfigStore(), text));
    }

    std::u16string logPath;
};

} // namespace layertest
