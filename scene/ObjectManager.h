#pragma once
// The layer manager: the scene as a list of layers drawn from the head (back)
// to the front, each a node holding a layer object or a screen filter, with
// child lists under base images. The script executor changes it by layer
// index, name and type code; the compositor draws it once a frame; the save
// data keeps it as the layer stack record.
//
// Nodes come from a pool and keep their address while linked; every list ends
// in a sentinel node (type 255) that no index counts. A layer's state is
// >= 0 shown, -1 hidden and -2 when its picture failed to load: such a layer
// is neither drawn nor updated, and the core refuses to save while one exists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/ActionTask.h"
#include "scene/ObjectManagerInterface.h"

// Layer type codes, as the script and the save data give them.
enum LayerType : int32_t {
    kLayerRemove = 0,        // removal by name, creates nothing
    kLayerBase = 1,          // background: clears the scene first
    kLayerParts = 2,
    kLayerBustup = 3,
    kLayerCutin = 11,
    kLayerMovie = 13,
    kLayerBottom = 14,       // placed by index, standing on the bottom edge
    kLayerFixed = 15,
    kLayerBaseAlt = 129,     // background, as type 1
    kLayerImage = 145,       // only through ReplaceLayer
    kLayerButton = 160,
    kLayerFilterReverse = 224,
    kLayerFilterGrayscale = 225,
    kLayerFilterBlur = 226,
    kLayerFilterBlackout = 227,
    kLayerSentinel = 255,
};
constexpr int32_t kLayerFilterFirst = 224;
constexpr int32_t kLayerFilterLast = 254;

// Layer indexes from the script above this are refused: gap layers are made
// up to the index, so an unchecked index would fill memory.
constexpr int32_t kMaxLayerIndex = 1024;
// Longest layer name in a layer stack record.
constexpr int32_t kMaxStackNameLength = 249;

// The node pool: nodes are taken first free first, grow one at a time and
// never move, so a linked node keeps its address.
class UDIBNodeManager {
public:
    UDIBNodeManager();
    UDIBNodeManager(const UDIBNodeManager&) = delete;
    UDIBNodeManager& operator=(const UDIBNodeManager&) = delete;
    UDIBNodeManager(UDIBNodeManager&&) noexcept = default;
    UDIBNodeManager& operator=(UDIBNodeManager&&) noexcept = default;

    // A reset free node.
    LayerNode* Allocate();
    // Unlinks the node, frees its child list and object, resets it.
    void Free(LayerNode* node);
    // Every node free again, then a fresh top-list sentinel.
    void Clear();
    LayerNode* TopSentinel() const { return top_; }
    size_t PoolSize() const { return nodes_.size(); }
    // A new sentinel for a child list (or the top list).
    LayerNode* NewSentinel();
    // Links node just before the sentinel (at the front of that list).
    static void Append(LayerNode* sentinel, LayerNode* node);
    static void Unlink(LayerNode* node);
    static LayerNode* Head(LayerNode* sentinel);

private:
    static void Reset(LayerNode* node);

    std::vector<std::unique_ptr<LayerNode>> nodes_;
    size_t firstFree_ = 0;   // no free node below this index
    LayerNode* top_ = nullptr;
};

class CVKXXObjectManagerBasic : public IVKXXObjectManagerBasic {
public:
    using ObjectFactory = std::function<std::unique_ptr<IVKXXObjectBasic>()>;

    CVKXXObjectManagerBasic();
    ~CVKXXObjectManagerBasic() override;
    CVKXXObjectManagerBasic(const CVKXXObjectManagerBasic&) = delete;
    CVKXXObjectManagerBasic& operator=(const CVKXXObjectManagerBasic&) = delete;

    // Objects of classes built elsewhere: bust-ups (type 3) and movies (type
    // 13). Until one is set their layers are not created.
    static void SetBustupFactory(ObjectFactory factory);
    static void SetMovieFactory(ObjectFactory factory);

    // IObjectManager
    LayerNode* CreateLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state) override;
    LayerNode* AddFilterNode(int32_t kind, int32_t p1, int32_t p2, int32_t state) override;
    bool EnableNodes(int32_t type, bool on) override;

    // IVKXXObjectManagerBasic
    void ResetColourOps() override;
    void Update(uint8_t& redraw) override;
    LayerNode* CreateChild(int32_t index, int32_t type, const char16_t* name, int32_t x, int32_t y,
                           int32_t state) override;
    void ClearChildren(int32_t index) override;
    bool RefreshDressAll() override;
    bool RecomposeBustups() override;
    LayerNode* ReplaceLayer(int32_t index, const char16_t* name, int32_t type, int32_t x, int32_t y) override;
    bool ChangeImage(int32_t index, const char16_t* name) override;
    void SetLayerState(int32_t index, int32_t state) override;
    void SetCell(int32_t index, int32_t cell, int32_t count) override;
    bool AnyBusy() override;
    const char16_t* CameraKeyOf(int32_t index) override;
    void SetColourOpsEnabled(uint8_t enabled) override { colourOpsEnabled_ = enabled; }
    void SetColourOpA(const char16_t* text) override;
    void SetColourOpB(const char16_t* text) override;
    int32_t ColourOp(uint32_t& colour) override;
    bool SaveLayers(ByteWriter& out) override;
    // Refuses a stack with a bad or short record as a whole: the scene is
    // then as it was before the call.
    bool LoadLayers(ByteReader& in) override;
    void Clear() override;
    bool SwapLayers(int32_t a, int32_t b) override;
    bool SetPart(int32_t index, const char16_t* text) override;
    LayerNode* GetLayerNode(int32_t index) override;
    int32_t CountLayers() override;
    void DrawNodeTree(LayerNode* list, UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    bool HasFailedLayerImage() override;
    bool IsCutinDisplayOn() override;
    DrawFlags Flags() const override { return flags_; }
    void SetFlags(DrawFlags flags) override { flags_ = flags; }

    // Creators by type (CreateLayer picks one).
    LayerNode* RemoveByName(const char16_t* name);
    LayerNode* CreateBaseImage(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreatePartsLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateCutin(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateBustup(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateMovie(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateBottomImage(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateFixed(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);
    LayerNode* CreateButton(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state);

    // The script executor's argument order.
    LayerNode* CallCreateLayer(const char16_t* name, int32_t type, int32_t x, int32_t y, int32_t state)
    {
        return CreateLayer(type, name, x, y, state);
    }

    LayerNode* FindByName(std::u16string_view name);
    LayerNode* TopSentinel() const { return pool_.TopSentinel(); }
    const UDIBNodeManager& Pool() const { return pool_; }
    uint8_t ColourOpsEnabled() const { return colourOpsEnabled_; }

    // The object of a layer type's class (null for types without one).
    static std::unique_ptr<IVKXXObjectBasic> MakeObject(int32_t type);

    // ---- Image actions (scene/ActionTaskList.cpp) ----
    void ImageAction(int32_t index, int32_t type, int32_t time, int32_t value1, int32_t value2,
                     int32_t count) override;
    void ImageActionScript(int32_t index, const char16_t* actionName, int32_t frameOffset) override;
    bool HasTasks() const override { return !tasks_.empty(); }
    void StopTasks(LayerNode* node) override;
    void StopAction(int32_t index) override;
    void CancelTasks(LayerNode* node) override;
    // The effect switch of the current action type is on (with all effects).
    bool IsAnimeLevelEnabled() const;
    const std::vector<UActionTask>& Tasks() const { return tasks_; }

private:
    // New layer: the object loads the picture (state -2 on failure), is placed
    // and goes to the front of the list that sentinel ends.
    LayerNode* NewLayer(LayerNode* sentinel, int32_t type, std::unique_ptr<IVKXXObjectBasic> object,
                        const char16_t* name, int32_t x, int32_t y, int32_t state);
    // An existing layer of that name taken to the front at (x, y).
    LayerNode* ReuseByName(const char16_t* name, int32_t x, int32_t y);
    // The layer at that index made ready for a picture of the type: actions
    // cancelled, hidden, its object kept only while the type stays; gap
    // layers and a new layer when there is none. Null when no object of the
    // type can be made for a new layer.
    LayerNode* PrepareLayerAt(int32_t at, int32_t type, const char16_t* name);
    // Hidden "reserved" layers until the top list holds count layers.
    void AppendGapLayers(int32_t count);
    void MarkSeen(const char16_t* name);
    void FreeLayer(LayerNode* node);
    void UpdateList(LayerNode* sentinel, uint8_t& redraw);
    // The layer records of a stack up to its end marker, built into staged.
    bool ReadStackRecords(ByteReader& in, bool cutinShown, UDIBNodeManager& staged);
    // Bottom-centred position of an image w x h moved by a percentage of half its width.
    static void BottomPosition(int32_t percent, int32_t w, int32_t h, int32_t& x, int32_t& y);

    // Image actions hook in at these three places: they are cancelled with
    // their layer, dropped with the scene and stepped after the layers.
    // (CancelTasks is public, with the image actions.)
    void ClearTasks();
    void StepTasks(uint8_t& redraw);

    UDIBNodeManager pool_;
    DrawFlags flags_ = 0;
    uint8_t colourOpsEnabled_ = 1;
    int32_t colourOpA_ = 0;
    uint32_t colourA_ = 0;
    int32_t colourOpB_ = 0;
    uint32_t colourB_ = 0;
    // Running image actions in start order, held by value.
    std::vector<UActionTask> tasks_;
};

// The game's one layer manager, created on first use (tests reset it through
// ProcessWide<CVKXXObjectManagerBasic>). Also connects the text images' "img"
// tag to it: the picture change and the action that follows it.
CVKXXObjectManagerBasic& GetObjectManager();

// The layer state word of the script's messages: "DEL", "OFF", "ON".
const char16_t* LayerStateWord(int32_t state);
