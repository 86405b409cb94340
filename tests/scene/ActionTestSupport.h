#pragma once
// Fresh process-wide state for the action and bust-up tests: system
// parameters with a small screen, camera, resources and layer hooks reset,
// the action-file reader and the bust-up object installed; all reset again
// at the end of the scope.
#include "base/GraphicsUtil.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "scene/ActionPart.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"

class FreshScene {
public:
    FreshScene(int32_t width, int32_t height)
    {
        Reset();
        GetSystemParameter().screenWidth = width;
        GetSystemParameter().screenHeight = height;
        SetGraphicsScreenSize(width, height);
        InstallSceneObjectFactories();
    }
    ~FreshScene()
    {
        Reset();
        SetGraphicsScreenSize(800, 600);
    }
    FreshScene(const FreshScene&) = delete;
    FreshScene& operator=(const FreshScene&) = delete;

private:
    static void Reset()
    {
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CameraController>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<LayerObjectHooks>::Reset();
    }
};
