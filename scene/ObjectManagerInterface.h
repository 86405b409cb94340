#pragma once
// The layer manager as the rest of the engine sees it. IObjectManager is the
// node interface (create a layer or a filter, switch nodes of one type);
// IVKXXObjectManagerBasic is the whole layer interface the script executor,
// the compositor, the screens and the objects call. Both hold no state: the
// implementation is CVKXXObjectManagerBasic (scene/ObjectManager.h).
//
// A layer index counts the layers of the top list from its head (the back of
// the scene, 0) to the front; the list's end sentinel never counts.
#include <cstdint>
#include <memory>
#include <string>

#include "base/ByteStream.h"
#include "scene/ObjectBase.h"

class UDIB;

// One layer or screen filter of a list, or a list's end sentinel.
struct LayerNode {
    int8_t state = 0;          // >= 0 shown, -1 hidden, -2 its image failed to load
    int32_t type = 0;          // LayerType code; 0 a free pool node, 255 a sentinel
    int32_t p1 = 0;            // filter parameters (0 for layers)
    int32_t p2 = 0;
    std::u16string name;
    std::unique_ptr<IVKXXObjectBasic> object;   // null for filters and sentinels
    LayerNode* prev = nullptr;
    LayerNode* next = nullptr;
    LayerNode* children = nullptr;   // sentinel of the child list, null when none
};

class IObjectManager {
public:
    virtual ~IObjectManager() = default;
    // Null for a null name or one beginning with "**", and for a type that
    // creates nothing; else the type's creator.
    virtual LayerNode* CreateLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state) = 0;
    // Kinds 0..3 (invert, grey, blur, alpha scale) appended at the front.
    virtual LayerNode* AddFilterNode(int32_t kind, int32_t p1, int32_t p2, int32_t state) = 0;
    // Shows (on) or hides every top-level node of the type not in the failed
    // state; true when any matched.
    virtual bool EnableNodes(int32_t type, bool on) = 0;
};

class IVKXXObjectManagerBasic : public IObjectManager {
public:
    ~IVKXXObjectManagerBasic() override = default;

    virtual void ResetColourOps() = 0;
    // Once a frame: the camera, every shown layer's Update, the actions.
    virtual void Update(uint8_t& redraw) = 0;
    virtual LayerNode* CreateChild(int32_t index, int32_t type, const char16_t* name, int32_t x, int32_t y,
                                   int32_t state) = 0;
    virtual void ClearChildren(int32_t index) = 0;
    virtual bool RefreshDressAll() = 0;
    virtual bool RecomposeBustups() = 0;
    virtual LayerNode* ReplaceLayer(int32_t index, const char16_t* name, int32_t type, int32_t x, int32_t y) = 0;
    virtual bool ChangeImage(int32_t index, const char16_t* name) = 0;
    // 1 show, 0 hide, -1 delete; other values nothing.
    virtual void SetLayerState(int32_t index, int32_t state) = 0;
    virtual void SetCell(int32_t index, int32_t cell, int32_t count) = 0;
    virtual bool AnyBusy() = 0;
    // The camera key of the object on layer index (null: none or no layer).
    virtual const char16_t* CameraKeyOf(int32_t index) = 0;
    virtual void SetColourOpsEnabled(uint8_t enabled) = 0;
    virtual void SetColourOpA(const char16_t* text) = 0;
    virtual void SetColourOpB(const char16_t* text) = 0;
    // The bust-ups' colour operation (0: none) and its ARGB colour.
    virtual int32_t ColourOp(uint32_t& colour) = 0;
    virtual bool SaveLayers(ByteWriter& out) = 0;
    virtual bool LoadLayers(ByteReader& in) = 0;
    virtual void Clear() = 0;
    virtual bool SwapLayers(int32_t a, int32_t b) = 0;
    virtual bool SetPart(int32_t index, const char16_t* text) = 0;

    virtual LayerNode* GetLayerNode(int32_t index) = 0;
    virtual int32_t CountLayers() = 0;
    // Draws a list (null: the top list) from back to front with its filters.
    virtual void DrawNodeTree(LayerNode* list, UDIB& target, int32_t x, int32_t y, DrawFlags flags) = 0;
    // True when no top-level layer is in the failed state (the core saves only then).
    virtual bool HasFailedLayerImage() = 0;
    virtual bool IsCutinDisplayOn() = 0;
    // Bit 30 marks an off-screen composition.
    virtual DrawFlags Flags() const = 0;
    virtual void SetFlags(DrawFlags flags) = 0;

    // ---- Image actions (scene/ActionTaskList.cpp) ----
    // A built-in motion (types 0 to 3 and 1999) on the layer; type 0 with
    // time 0 places it at once.
    virtual void ImageAction(int32_t index, int32_t type, int32_t time, int32_t value1, int32_t value2,
                             int32_t count) = 0;
    // The action file on the layer, its frame numbers moved by the offset.
    virtual void ImageActionScript(int32_t index, const char16_t* actionName, int32_t frameOffset) = 0;
    virtual bool HasTasks() const = 0;
    // The node's actions (null: all) end at their final state on the next update.
    virtual void StopTasks(LayerNode* node) = 0;
    // index < 0: every action.
    virtual void StopAction(int32_t index) = 0;
    // The node's actions (null: all) are dropped without a final state.
    virtual void CancelTasks(LayerNode* node) = 0;
};
