/*
 * Keeps the stack of picture layers: creates, replaces, reorders, updates, draws, saves and
 * restores them. Nodes come from a pool and hang in doubly linked lists that run from the bottom
 * layer to a closing sentinel; a layer's index is its distance from the bottom, so removing or
 * moving one shifts others. A node's state is 0 when shown, -1 when hidden and -2 when its picture
 * failed to load. A base image may carry a child list of its own. Tasks can belong to a node, so
 * they are cancelled before it is freed.
 */
#include "scene/ObjectManager.h"

#include <algorithm>

#include "base/Config.h"
#include "base/DIBText.h"
#include "base/Log.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"

namespace {

constexpr const char16_t* kFilterWords[4] = {u"reverse", u"grayscale", u"blur", u"blackout"};
constexpr const char16_t* kNullNameMessage = u"image %d, NULL : ファイル名が指定されていない、または存在しません\n";
constexpr const char16_t* kNotReplaceableMessage = u"image %d, \"%s\" : 存在しない、または置き換え不可能なlayerです\n";
// One byte for the enable flag and four 4-byte fields, 1 + 4 * 4 = 17, as SaveLayers writes them.
constexpr size_t kColourBlockSize = 17;

CVKXXObjectManagerBasic::ObjectFactory& BustupFactory()
{
    static CVKXXObjectManagerBasic::ObjectFactory factory;
    return factory;
}

CVKXXObjectManagerBasic::ObjectFactory& MovieFactory()
{
    static CVKXXObjectManagerBasic::ObjectFactory factory;
    return factory;
}

bool BeginsWithTwoAsterisks(const char16_t* name) { return name[0] == u'*' && name[1] == u'*'; }

// "bu" and characters 2 and 3 of a bust-up picture name (at least four long).
std::u16string BustupLayerName(std::u16string_view picture)
{
    // Counted from 0: "xx05a" gives "bu05". A shorter name would be read out of bounds, so callers
    // check the length first.
    return std::u16string(u"bu") + picture[2] + picture[3];
}

// The first character picks the operation, the rest is the ARGB colour in
// hexadecimal (saturating like the C library's reader).
void ParseColourOp(const char16_t* text, int32_t& op, uint32_t& colour)
{
    op = 0;
    colour = 0;
    if (!text || !*text) return;
    switch (text[0]) {
    case u'&': case u'*': case u'+': case u'-': case u'/': case u'^': op = text[0]; break;
    default: op = 0; break;
    }
    // The first character is skipped whether or not it was an operator: "*FF8080" gives '*' and
    // 0xFF8080, while "FF8080" gives no operation and 0xF8080. Reading stops at the first
    // character that is not a hexadecimal digit.
    const char16_t* p = text + 1;
    while (*p == u' ' || *p == u'\t') ++p;
    uint64_t value = 0;
    for (; *p; ++p) {
        uint32_t d;
        if (*p >= u'0' && *p <= u'9') d = uint32_t(*p - u'0');
        else if (*p >= u'a' && *p <= u'f') d = uint32_t(*p - u'a' + 10);
        else if (*p >= u'A' && *p <= u'F') d = uint32_t(*p - u'A' + 10);
        else break;
        value = std::min<uint64_t>(value * 16 + d, 0xFFFFFFFFull);
    }
    colour = uint32_t(value);
}

// Moves node just before pos in the same list.
void InsertBefore(LayerNode* pos, LayerNode* node)
{
    // The node must be out of its old list already, as its former neighbours are not touched here.
    // pos may be the sentinel, which puts the node last and so on top.
    node->prev = pos->prev;
    node->next = pos;
    if (pos->prev) pos->prev->next = node;
    pos->prev = node;
}

bool IsGalleryType(int32_t type)
{
    return type == kLayerBase || type == kLayerBaseAlt || type == kLayerParts || type == kLayerCutin ||
           type == kLayerMovie || type == kLayerFixed || type == kLayerImage;
}

} // namespace

// Takes the numbers of SetLayerState, which differ from a node's own: on is 1 here but 0 in a
// node, off is 0 here but -1 there.
const char16_t* LayerStateWord(int32_t state)
{
    switch (state) {
    case -1: return u"DEL";
    case 0: return u"OFF";
    case 1: return u"ON";
    default: return u"*unknown state*";
    }
}

// ---------------------------------------------------------------- UDIBNodeManager

UDIBNodeManager::UDIBNodeManager()
{
    for (int i = 0; i < 8; ++i) nodes_.push_back(std::make_unique<LayerNode>());
    top_ = NewSentinel();
}

// Type 0 marks the slot free. The child pointer is just dropped, so whoever resets a node with
// children must release them too, as Free and Clear do.
void UDIBNodeManager::Reset(LayerNode* node)
{
    node->object.reset();
    node->state = 0;
    node->type = 0;
    node->p1 = node->p2 = 0;
    node->name.clear();
    node->prev = node->next = node->children = nullptr;
}

// Slots below firstFree_ are taken, so the search starts there; a full pool grows by one. The
// caller must set a type other than 0 before the next Free, which rewinds the search to slot 0 and
// would let the same slot be handed out twice.
LayerNode* UDIBNodeManager::Allocate()
{
    for (size_t i = firstFree_; i < nodes_.size(); ++i) {
        if (nodes_[i]->type == 0) {
            firstFree_ = i + 1;
            Reset(nodes_[i].get());
            return nodes_[i].get();
        }
    }
    nodes_.push_back(std::make_unique<LayerNode>());
    firstFree_ = nodes_.size();
    return nodes_.back().get();
}

LayerNode* UDIBNodeManager::NewSentinel()
{
    LayerNode* node = Allocate();
    node->type = kLayerSentinel;
    return node;
}

void UDIBNodeManager::Append(LayerNode* sentinel, LayerNode* node) { InsertBefore(sentinel, node); }

void UDIBNodeManager::Unlink(LayerNode* node)
{
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

// The list keeps no head pointer, so this walks back from the sentinel. An empty list returns the
// sentinel itself, and loops that run until they meet it then do nothing.
LayerNode* UDIBNodeManager::Head(LayerNode* sentinel)
{
    LayerNode* node = sentinel;
    while (node->prev) node = node->prev;
    return node;
}

// Frees the node with its subtree. Free unlinks what it frees, so children->prev steps back
// through the child list until just its sentinel is left, which goes last. Null is ignored.
void UDIBNodeManager::Free(LayerNode* node)
{
    if (!node) return;
    Unlink(node);
    if (LayerNode* children = node->children) {
        node->children = nullptr;
        while (children->prev) Free(children->prev);
        Free(children);
    }
    Reset(node);
    firstFree_ = 0;
}

// Empties the slots in place without unlinking, since the lists all go at once. Node pointers held
// from before no longer mean the same layers, so TopSentinel has to be fetched again.
void UDIBNodeManager::Clear()
{
    for (auto& node : nodes_) Reset(node.get());
    firstFree_ = 0;
    top_ = NewSentinel();
}

// ---------------------------------------------------------------- manager

CVKXXObjectManagerBasic::CVKXXObjectManagerBasic() = default;

CVKXXObjectManagerBasic::~CVKXXObjectManagerBasic() { ClearTasks(); }

void CVKXXObjectManagerBasic::SetBustupFactory(ObjectFactory factory) { BustupFactory() = std::move(factory); }
void CVKXXObjectManagerBasic::SetMovieFactory(ObjectFactory factory) { MovieFactory() = std::move(factory); }

// Gives a bare object with neither picture nor manager. Bust-ups and movies give null until their
// factory is set, and so do types that are not listed.
std::unique_ptr<IVKXXObjectBasic> CVKXXObjectManagerBasic::MakeObject(int32_t type)
{
    switch (type) {
    case kLayerBase:
    case kLayerBaseAlt:
    case kLayerBottom:
    case kLayerImage: return std::make_unique<CImageObject>();
    case kLayerParts: return std::make_unique<CPartsObject>();
    case kLayerCutin: return std::make_unique<CCutinObject>();
    case kLayerFixed: return std::make_unique<CFixedObject>();
    case kLayerButton: return std::make_unique<CButtonObject>();
    case kLayerBustup: return BustupFactory() ? BustupFactory()() : nullptr;
    case kLayerMovie: return MovieFactory() ? MovieFactory()() : nullptr;
    default: return nullptr;
    }
}

LayerNode* CVKXXObjectManagerBasic::GetLayerNode(int32_t index)
{
    if (index < 0) return nullptr;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next)
        if (index-- == 0) return node;
    return nullptr;
}

int32_t CVKXXObjectManagerBasic::CountLayers()
{
    int32_t n = 0;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) ++n;
    return n;
}

// Searches from the bottom, so of several layers with one name the lowest is found. Child lists
// are not searched.
LayerNode* CVKXXObjectManagerBasic::FindByName(std::u16string_view name)
{
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next)
        if (node->name == name) return node;
    return nullptr;
}

void CVKXXObjectManagerBasic::MarkSeen(const char16_t* name)
{
    if (!(flags_ & kDrawOffscreen) && name) GetSystemParameter().gallery.UnlockName(name);
}

void CVKXXObjectManagerBasic::FreeLayer(LayerNode* node) { pool_.Free(node); }

// Puts a new node round the object on top of the given list. A null object is refused before a
// slot is taken. A picture that fails to load still yields a layer, in state -2, so the indices of
// later layers do not depend on whether it loaded.
LayerNode* CVKXXObjectManagerBasic::NewLayer(LayerNode* sentinel, int32_t type, std::unique_ptr<IVKXXObjectBasic> object,
                                             const char16_t* name, int32_t x, int32_t y, int32_t state)
{
    if (!object) return nullptr;
    LayerNode* node = pool_.Allocate();
    node->type = type;
    node->name = name;
    object->AttachManager(this);
    node->state = int8_t(object->Load(name) ? state : -2);
    object->SetPosition(x, y);
    node->object = std::move(object);
    UDIBNodeManager::Append(sentinel, node);
    return node;
}

// Brings an existing layer of that name to the top at the new position instead of loading its
// picture again. Type, state and picture stay as they are, so a hidden layer stays hidden. On null
// the callers create a layer.
LayerNode* CVKXXObjectManagerBasic::ReuseByName(const char16_t* name, int32_t x, int32_t y)
{
    LayerNode* node = FindByName(name);
    if (!node) return nullptr;
    CancelTasks(node);
    if (node->object) node->object->SetPosition(x, y);
    UDIBNodeManager::Unlink(node);
    UDIBNodeManager::Append(pool_.TopSentinel(), node);
    return node;
}

// Fills the stack so that the caller's layer gets index count: with 2 layers and a count of 5 it
// adds three, at 2, 3 and 4. Their state is below 0 whether or not the name loads, so they are not
// drawn.
void CVKXXObjectManagerBasic::AppendGapLayers(int32_t count)
{
    // Gap layers have type 2, so they carry the parts object that a type-2
    // record is read back into.
    for (int32_t n = CountLayers(); n < count; ++n)
        NewLayer(pool_.TopSentinel(), kLayerParts, std::make_unique<CPartsObject>(), u"reserved", 0, 0, -1);
}

// Readies the layer at an index for the caller's Load. An existing node keeps its place, and its
// object too when the type is unchanged. The node comes back hidden and not yet positioned. A type
// without an object gives null for a new layer but a node with a null object for an existing one,
// so callers may have to test both.
LayerNode* CVKXXObjectManagerBasic::PrepareLayerAt(int32_t at, int32_t type, const char16_t* name)
{
    LayerNode* node = GetLayerNode(at);
    if (node) {
        CancelTasks(node);
        // An object of another class would be saved in a record that a layer
        // of the new type cannot read back.
        if (node->type != type) node->object.reset();
        node->type = type;
    } else {
        // Made before the gaps are filled, so a type without an object leaves the stack as it was.
        std::unique_ptr<IVKXXObjectBasic> object = MakeObject(type);
        if (!object) return nullptr;
        AppendGapLayers(at);
        node = pool_.Allocate();
        node->type = type;
        node->object = std::move(object);
        UDIBNodeManager::Append(pool_.TopSentinel(), node);
    }
    node->state = -1;
    node->p1 = node->p2 = 0;
    node->name = name;
    if (!node->object) node->object = MakeObject(type);
    if (node->object) node->object->AttachManager(this);
    return node;
}

// Centres the picture, shifts it by percent of half its width and sets its lower edge on the
// bottom of the screen. On an 800 by 600 screen, a 200 by 300 picture at 50 percent gets x = 400 +
// 50 - 100 = 350 and y = 300. The 64-bit sums are clamped, so large values cannot overflow.
void CVKXXObjectManagerBasic::BottomPosition(int32_t percent, int32_t w, int32_t h, int32_t& x, int32_t& y)
{
    const CSystemParameter& sp = GetSystemParameter();
    const int64_t v = int64_t(sp.screenWidth) / 2 + int64_t(percent) * (w / 2) / 100 - w / 2;
    x = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    y = int32_t(std::clamp<int64_t>(int64_t(sp.screenHeight) - h, INT32_MIN, INT32_MAX));
}

// ---- IObjectManager

LayerNode* CVKXXObjectManagerBasic::CreateLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state)
{
    // x and y are a position, except for kLayerBottom, where they are a percentage and a layer
    // index. kLayerRemove returns null even when it removed a layer, so null alone is no sign of
    // failure.
    if (!name || BeginsWithTwoAsterisks(name)) return nullptr;
    switch (type) {
    case kLayerRemove: return RemoveByName(name);
    case kLayerBase:
    case kLayerBaseAlt: return CreateBaseImage(type, name, x, y, state);
    case kLayerParts: return CreatePartsLayer(type, name, x, y, state);
    case kLayerBustup: return CreateBustup(type, name, x, y, state);
    case kLayerCutin: return CreateCutin(type, name, x, y, state);
    case kLayerMovie: return CreateMovie(type, name, x, y, state);
    case kLayerBottom: return CreateBottomImage(type, name, x, y, state);
    case kLayerFixed: return CreateFixed(type, name, x, y, state);
    case kLayerButton: return CreateButton(type, name, x, y, state);
    default: return nullptr;
    }
}

// A filter has no object. It changes the picture drawn so far, so it affects the layers below its
// place in the stack and not those added later.
LayerNode* CVKXXObjectManagerBasic::AddFilterNode(int32_t kind, int32_t p1, int32_t p2, int32_t state)
{
    if (kind < 0 || kind > 3) return nullptr;
    LayerNode* node = pool_.Allocate();
    node->type = kLayerFilterFirst + kind;
    node->name = kFilterWords[kind];
    node->p1 = p1;
    node->p2 = p2;
    node->state = int8_t(state);
    UDIBNodeManager::Append(pool_.TopSentinel(), node);
    return node;
}

// Layers whose picture failed keep that mark. The result tells whether another layer of the type
// was found, not whether a state changed.
bool CVKXXObjectManagerBasic::EnableNodes(int32_t type, bool on)
{
    bool any = false;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) {
        if (node->type != type || node->state == -2) continue;
        node->state = on ? 0 : -1;
        any = true;
    }
    return any;
}

// ---- creators

LayerNode* CVKXXObjectManagerBasic::RemoveByName(const char16_t* name)
{
    if (LayerNode* node = FindByName(name)) {
        CancelTasks(node);
        FreeLayer(node);
    }
    return nullptr;
}

// A new base image starts a new stack, so tasks and layers go first. Clear empties the node names,
// so name must not point into one. Colour operation B comes from the setting for this picture and
// is in place before bust-ups are added on top.
LayerNode* CVKXXObjectManagerBasic::CreateBaseImage(int32_t type, const char16_t* name, int32_t x, int32_t y,
                                                    int32_t state)
{
    CancelTasks(nullptr);
    Clear();
    MarkSeen(name);
    SetColourOpB(ConfigValue(u"bu color adjustment", name).AsText());
    return NewLayer(pool_.TopSentinel(), type, std::make_unique<CImageObject>(), name, x, y, state);
}

LayerNode* CVKXXObjectManagerBasic::CreatePartsLayer(int32_t type, const char16_t* name, int32_t x, int32_t y,
                                                     int32_t state)
{
    MarkSeen(name);
    // Gap layers share the name "reserved", so it gets a new layer each time; reuse would pull a
    // gap layer out of its place and shift the indices.
    if (std::u16string_view(name) != u"reserved")
        if (LayerNode* node = ReuseByName(name, x, y)) return node;
    return NewLayer(pool_.TopSentinel(), type, std::make_unique<CPartsObject>(), name, x, y, state);
}

LayerNode* CVKXXObjectManagerBasic::CreateCutin(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state)
{
    // A request to show the cut-in is checked against the settings; other states pass unchanged.
    // The low byte is tested because the node stores no more than that.
    if ((state & 0xFF) == 0) {
        const CSystemParameter& sp = GetSystemParameter();
        state = sp.allEffects && !sp.cutIn ? -1 : 0;
    }
    MarkSeen(name);
    if (LayerNode* node = ReuseByName(name, x, y)) return node;
    return NewLayer(pool_.TopSentinel(), type, std::make_unique<CCutinObject>(), name, x, y, state);
}

// "xx01a" and then "xx01b" share the layer "bu01": the second picture is loaded into the same
// object, which keeps its place in the stack, whereas ReuseByName moves a layer to the top. The
// node holds the layer name, not the picture name, so that the next picture finds it.
LayerNode* CVKXXObjectManagerBasic::CreateBustup(int32_t type, const char16_t* name, int32_t x, int32_t y,
                                                 int32_t state)
{
    const std::u16string_view picture(name);
    if (picture.size() < 4) return nullptr;
    const std::u16string layerName = BustupLayerName(picture);
    LayerNode* node = FindByName(layerName);
    if (node && node->object) {
        CancelTasks(node);
        node->state = int8_t(node->object->Load(name) ? state : -2);
        node->object->SetPosition(x, y);
    } else {
        node = NewLayer(pool_.TopSentinel(), type, MakeObject(kLayerBustup), name, x, y, state);
        if (!node) return nullptr;
    }
    node->name = layerName;
    return node;
}

LayerNode* CVKXXObjectManagerBasic::CreateMovie(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state)
{
    MarkSeen(name);
    if (LayerNode* node = ReuseByName(name, x, y)) return node;
    return NewLayer(pool_.TopSentinel(), type, MakeObject(kLayerMovie), name, x, y, state);
}

LayerNode* CVKXXObjectManagerBasic::CreateBottomImage(int32_t type, const char16_t* name, int32_t x, int32_t y,
                                                      int32_t state)
{
    // y is the layer index here, with 0 taken as 1, and x is the percentage for BottomPosition. A
    // negative index finds no layer and asks for no gaps, so the picture goes on top.
    const int32_t n = y == 0 ? 1 : y;
    if (n > kMaxLayerIndex) {
        LogWrite(1, kNotReplaceableMessage, n, name);
        return nullptr;
    }
    LayerNode* node = PrepareLayerAt(n, type, name);
    node->state = int8_t(node->object->Load(name) ? state : -2);
    int32_t px = 0, py = 0;
    BottomPosition(x, node->object->Width(), node->object->Height(), px, py);
    node->object->SetPosition(px, py);
    return node;
}

LayerNode* CVKXXObjectManagerBasic::CreateFixed(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state)
{
    MarkSeen(name);
    if (std::u16string_view(name) != u"reserved")
        if (LayerNode* node = ReuseByName(name, x, y)) return node;
    return NewLayer(pool_.TopSentinel(), type, std::make_unique<CFixedObject>(), name, x, y, state);
}

LayerNode* CVKXXObjectManagerBasic::CreateButton(int32_t type, const char16_t* name, int32_t x, int32_t y,
                                                 int32_t state)
{
    if (LayerNode* node = ReuseByName(name, x, y)) return node;
    return NewLayer(pool_.TopSentinel(), type, std::make_unique<CButtonObject>(), name, x, y, state);
}

// ---- IVKXXObjectManagerBasic

void CVKXXObjectManagerBasic::ResetColourOps()
{
    colourOpsEnabled_ = 1;
    colourOpA_ = colourOpB_ = 0;
    colourA_ = colourB_ = 0;
}

// A hidden or failed layer is skipped together with its children, so they stand still. next is
// read after the object's Update, so an object must not free its own layer from there.
void CVKXXObjectManagerBasic::UpdateList(LayerNode* sentinel, uint8_t& redraw)
{
    for (LayerNode* node = UDIBNodeManager::Head(sentinel); node != sentinel; node = node->next) {
        if (node->state < 0 || node->type == kLayerSentinel || !node->object) continue;
        node->object->Update(redraw);
        if (node->children) UpdateList(node->children, redraw);
    }
}

void CVKXXObjectManagerBasic::Update(uint8_t& redraw)
{
    if (GetCameraController().Update()) redraw = 1;
    UpdateList(pool_.TopSentinel(), redraw);
    StepTasks(redraw);
}

// Adds a layer to the child list of a kLayerBase layer in the main stack; other parents are
// refused, and a negative index means 0. Names are not looked up first, so adding one twice gives
// two layers.
LayerNode* CVKXXObjectManagerBasic::CreateChild(int32_t index, int32_t type, const char16_t* name, int32_t x,
                                                int32_t y, int32_t state)
{
    if (!name || BeginsWithTwoAsterisks(name)) return nullptr;
    LayerNode* parent = GetLayerNode(std::max(index, 0));
    if (!parent || parent->type != kLayerBase) return nullptr;
    std::unique_ptr<IVKXXObjectBasic> object;
    switch (type) {
    case kLayerBase: object = std::make_unique<CImageObject>(); break;
    case kLayerParts:
    case kLayerBustup:
    case kLayerCutin:
    case kLayerMovie:
    case kLayerFixed: object = MakeObject(type); break;
    default: return nullptr;
    }
    if (!object) return nullptr;
    // Made after the object is known to exist, so a refused type leaves no empty list behind. The
    // pool may grow here, but parent stays valid because the nodes are allocated one by one and do
    // not move.
    if (!parent->children) parent->children = pool_.NewSentinel();
    return NewLayer(parent->children, type, std::move(object), name, x, y, state);
}

void CVKXXObjectManagerBasic::ClearChildren(int32_t index)
{
    LayerNode* parent = GetLayerNode(std::max(index, 0));
    if (!parent || !parent->children) return;
    // Detached from the parent first. Tasks are cancelled for each child before its slot is freed,
    // and the sentinel goes last because the loop finds the children through it.
    LayerNode* children = parent->children;
    parent->children = nullptr;
    while (children->prev) {
        CancelTasks(children->prev);
        pool_.Free(children->prev);
    }
    pool_.Free(children);
}

// The loop does not stop at the first change, so each bust-up in the main stack gets its call.
bool CVKXXObjectManagerBasic::RefreshDressAll()
{
    bool changed = false;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) {
        if (node->type != kLayerBustup) continue;
        if (auto* bustup = dynamic_cast<IBustupLayer*>(node->object.get()))
            if (bustup->RefreshDress()) changed = true;
    }
    return changed;
}

bool CVKXXObjectManagerBasic::RecomposeBustups()
{
    bool any = false;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) {
        if (node->type != kLayerBustup) continue;
        if (auto* bustup = dynamic_cast<IBustupLayer*>(node->object.get())) {
            bustup->Recompose();
            any = true;
        }
    }
    return any;
}

// Puts a new picture at an index, adding the layer and the gaps below it when the stack is
// shorter. Base images and movies are refused before the stack is touched. A negative index counts
// as 0. For kLayerBottom x is a percentage and y is not used.
LayerNode* CVKXXObjectManagerBasic::ReplaceLayer(int32_t index, const char16_t* name, int32_t type, int32_t x,
                                                 int32_t y)
{
    if (!name) {
        LogWrite(1, kNullNameMessage, index);
        return nullptr;
    }
    switch (type) {
    case kLayerParts: case kLayerBustup: case kLayerCutin: case kLayerBottom: case kLayerFixed: case kLayerImage:
    case kLayerButton: break;
    default:
        LogWrite(1, u"image %d, \"%s\", %d : 指定できない種類です\n", index, name, type);
        return nullptr;
    }
    const int32_t at = std::max(index, 0);
    if (at > kMaxLayerIndex) {
        LogWrite(1, kNotReplaceableMessage, index, name);
        return nullptr;
    }
    LayerNode* node = PrepareLayerAt(at, type, name);
    if (!node || !node->object) {
        LogWrite(1, kNotReplaceableMessage, index, name);
        return nullptr;
    }
    IVKXXObjectBasic& object = *node->object;
    const bool loaded = object.Load(name);
    node->state = loaded ? 0 : -2;
    node->name = name;
    int32_t px = x, py = y;
    switch (type) {
    case kLayerCutin:
        // A picture that failed stays marked as failed.
        if (loaded) node->state = IsCutinDisplayOn() ? 0 : -1;
        [[fallthrough]];
    case kLayerParts:
    case kLayerFixed:
    case kLayerImage: MarkSeen(name); break;
    case kLayerBustup:
        if (std::u16string_view(name).size() < 4) return nullptr;
        node->name = BustupLayerName(name);
        break;
    case kLayerBottom: BottomPosition(x, object.Width(), object.Height(), px, py); break;
    default: break;
    }
    object.SetPosition(px, py);
    return node;
}

// Loads another picture into the layer's present object, so index, type and position stay. This
// also shows a hidden layer, except a cut-in that the settings hide; that one still returns true
// if it loaded. A bust-up's layer name follows the picture: "bu01" with "xx02a" becomes "bu02".
bool CVKXXObjectManagerBasic::ChangeImage(int32_t index, const char16_t* name)
{
    if (!name) {
        LogWrite(1, kNullNameMessage, index);
        return false;
    }
    LayerNode* node = GetLayerNode(index);
    if (!node || !node->object) {
        LogWrite(1, kNotReplaceableMessage, index, name);
        return false;
    }
    MarkSeen(name);
    const bool loaded = node->object->Load(name);
    node->state = loaded ? 0 : -2;
    const std::u16string_view picture(name);
    if (node->type == kLayerBustup && picture.size() >= 4 && node->name.size() >= 4) {
        node->name[2] = picture[2];
        node->name[3] = picture[3];
    } else {
        // A picture that failed stays marked as failed.
        if (node->type == kLayerCutin && loaded) node->state = IsCutinDisplayOn() ? 0 : -1;
        node->name = name;
    }
    return node->state != -2;
}

// Turns 1 into shown, 0 into hidden and -1 into removal; other values do nothing. Removal moves
// the layers above down by one index. Filter nodes have no object and are reported as missing
// here, but EnableNodes can switch them.
void CVKXXObjectManagerBasic::SetLayerState(int32_t index, int32_t state)
{
    LayerNode* node = GetLayerNode(index);
    if (!node || !node->object) {
        LogWrite(1, u"image %d, %s : 存在しないlayerです\n", index, LayerStateWord(state));
        return;
    }
    switch (state) {
    case 1: node->state = 0; break;
    case 0: node->state = -1; break;
    case -1:
        CancelTasks(node);
        FreeLayer(node);
        break;
    default: break;
    }
}

void CVKXXObjectManagerBasic::SetCell(int32_t index, int32_t cell, int32_t count)
{
    LayerNode* node = GetLayerNode(index);
    if (!node) {
        LogWrite(1, u"image %d, %d : 存在しないlayerです\n", index, cell);
        return;
    }
    if (!node->object) {
        LogWrite(1, u"image %d, %d : 変更できないlayerです\n", index, cell);
        return;
    }
    UDIB& image = node->object->Image();
    // The count goes first, so that the cell is chosen from the new division. A count of 0 or less
    // keeps the present one.
    if (count > 0) image.SetCellCount(uint32_t(count));
    image.SetCell(uint32_t(cell));
}

bool CVKXXObjectManagerBasic::AnyBusy()
{
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next)
        if (node->object && node->object->IsBusy()) return true;
    return false;
}

const char16_t* CVKXXObjectManagerBasic::CameraKeyOf(int32_t index)
{
    LayerNode* node = GetLayerNode(index);
    if (!node || !node->object) {
        LogWrite(1, u"set camera : 存在しないlayerです(layer%d)\n", index);
        return nullptr;
    }
    return node->object->CameraKey();
}

void CVKXXObjectManagerBasic::SetColourOpA(const char16_t* text) { ParseColourOp(text, colourOpA_, colourA_); }
void CVKXXObjectManagerBasic::SetColourOpB(const char16_t* text) { ParseColourOp(text, colourOpB_, colourB_); }

// Operation A hides B while it is set; the two are not combined. With the operations disabled
// colour is left untouched, so callers must look at the result before using it.
int32_t CVKXXObjectManagerBasic::ColourOp(uint32_t& colour)
{
    if (!colourOpsEnabled_) return 0;
    if (colourOpA_ != 0) {
        colour = colourA_;
        return colourOpA_;
    }
    colour = colourB_;
    return colourOpB_;
}

void CVKXXObjectManagerBasic::Clear()
{
    ClearTasks();
    pool_.Clear();
}

bool CVKXXObjectManagerBasic::SwapLayers(int32_t a, int32_t b)
{
    if (a == b) {
        LogWrite(1, u"image %d, %d : 同じlayerです\n", a, b);
        return false;
    }
    // Compared unsigned, so a negative index sorts highest and is refused as missing: -1 and 3
    // give hi = 0xFFFFFFFF. Both nodes are found before a link changes.
    const uint32_t lo = std::min(uint32_t(a), uint32_t(b)), hi = std::max(uint32_t(a), uint32_t(b));
    LayerNode* high = hi > uint32_t(INT32_MAX) ? nullptr : GetLayerNode(int32_t(hi));
    if (!high) {
        LogWrite(1, u"image %d, %d : layer2は存在しません\n", a, b);
        return false;
    }
    LayerNode* low = lo > uint32_t(INT32_MAX) ? nullptr : GetLayerNode(int32_t(lo));
    if (!low) {
        LogWrite(1, u"image %d, %d : layer1は存在しません\n", a, b);
        return false;
    }
    LayerNode* afterLow = low->next;
    // Neighbours need their own case: afterLow is high itself, and a node cannot be inserted
    // before itself. Moving low behind high is enough.
    if (afterLow == high) {
        UDIBNodeManager::Unlink(low);
        InsertBefore(high->next, low);
        return true;
    }
    // Both destinations are noted before the links change. Swapping A and D in A B C D puts A
    // before the sentinel, giving B C D A, then D before B, giving D B C A.
    LayerNode* afterHigh = high->next;
    UDIBNodeManager::Unlink(low);
    InsertBefore(afterHigh, low);
    UDIBNodeManager::Unlink(high);
    InsertBefore(afterLow, high);
    return true;
}

bool CVKXXObjectManagerBasic::SetPart(int32_t index, const char16_t* text)
{
    LayerNode* node = GetLayerNode(index);
    if (!node) {
        LogWrite(1, u"image %d, %s : 存在しないlayerです\n", index, text);
        return false;
    }
    auto* parts = dynamic_cast<CPartsObject*>(node->object.get());
    if (!parts) {
        LogWrite(1, u"image %d, %s : 変更できないlayerです\n", index, text);
        return false;
    }
    return parts->SetPart(text);
}

// Draws from bottom to top; a null list stands for the main stack. A filter works on what target
// holds at that moment, so the layers above it are untouched. A hidden layer hides its children
// too.
void CVKXXObjectManagerBasic::DrawNodeTree(LayerNode* list, UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    LayerNode* const end = list ? list : pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) {
        if (node->state < 0) continue;
        if (node->type >= kLayerFilterFirst && node->type <= kLayerFilterLast) {
            target.ApplyOperation(node->type - kLayerFilterFirst, x, y, uint32_t(node->p1), node->p2);
            continue;
        }
        if (!node->object) continue;
        node->object->Draw(target, x, y, flags);
        if (node->children) {
            // Children take the parent's draw position as their origin: x 10 and DrawX 30 give 40.
            // The sum is unsigned because a signed overflow would be undefined.
            DrawNodeTree(node->children, target, int32_t(uint32_t(x) + uint32_t(node->object->DrawX())),
                         int32_t(uint32_t(y) + uint32_t(node->object->DrawY())), flags);
        }
    }
}

// True when no layer in the main stack is in state -2, false as soon as one is found.
bool CVKXXObjectManagerBasic::HasFailedLayerImage()
{
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next)
        if (node->state == -2) return false;
    return true;
}

bool CVKXXObjectManagerBasic::IsCutinDisplayOn() { return IsCutinDisplayOnSetting(); }

// ---- layer stack record

bool CVKXXObjectManagerBasic::SaveLayers(ByteWriter& out)
{
    // The field order is the save format and has to match LoadLayers and ReadStackRecords. Child
    // layers are not written. A false result still comes after the whole stack has been written.
    out.U8(colourOpsEnabled_);
    out.I32(colourOpA_);
    out.U32(colourA_);
    out.I32(colourOpB_);
    out.U32(colourB_);
    bool readable = true;
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next) {
        std::u16string name = node->name;
        // The node holds a layer name such as "bu01", from which the picture could not be loaded
        // again, so the picture name is stored instead.
        if (node->type == kLayerBustup)
            if (auto* bustup = dynamic_cast<IBustupLayer*>(node->object.get())) name = bustup->PictureName();
        // A longer name would make the whole stack unreadable.
        if (name.size() > size_t(kMaxStackNameLength)) readable = false;
        out.I32(node->type);
        out.U8(uint8_t(node->state));
        out.I32(node->p1);
        out.I32(node->p2);
        out.I32(int32_t(name.size()));
        out.Units(name);
        if (node->object && !node->object->SaveState(out)) readable = false;
    }
    out.I32(kLayerSentinel);
    return readable;
}

// Replaces the stack and the colour operations with the stored ones, or leaves both as they were
// and returns false. The new layers are built in a separate pool, and the current one is given up
// after the end marker has been read.
bool CVKXXObjectManagerBasic::LoadLayers(ByteReader& in)
{
    const bool cutinShown = IsCutinDisplayOn();
    uint8_t enabled = 0;
    int32_t opA = 0, opB = 0;
    uint32_t colourA = 0, colourB = 0;
    if (in.Remaining() < kColourBlockSize) return false;
    in.U8(enabled);
    in.I32(opA);
    in.U32(colourA);
    in.I32(opB);
    in.U32(colourB);

    // The bust-ups read below are tinted as they load: they must see the
    // stored colour operations, and a refused stack puts the old ones back.
    const uint8_t oldEnabled = colourOpsEnabled_;
    const int32_t oldOpA = colourOpA_, oldOpB = colourOpB_;
    const uint32_t oldColourA = colourA_, oldColourB = colourB_;
    colourOpsEnabled_ = enabled;
    colourOpA_ = opA;
    colourA_ = colourA;
    colourOpB_ = opB;
    colourB_ = colourB;
    UDIBNodeManager staged;
    if (!ReadStackRecords(in, cutinShown, staged)) {
        colourOpsEnabled_ = oldEnabled;
        colourOpA_ = oldOpA;
        colourA_ = oldColourA;
        colourOpB_ = oldOpB;
        colourB_ = oldColourB;
        return false;
    }

    // No path below returns false. The tasks go before the move, which gives up the nodes they
    // belong to.
    CancelTasks(nullptr);
    ClearTasks();
    pool_ = std::move(staged);
    // Names are marked as seen after the stacks have changed over, so a refused record does not
    // unlock them here.
    LayerNode* const end = pool_.TopSentinel();
    for (LayerNode* node = UDIBNodeManager::Head(end); node != end; node = node->next)
        if (IsGalleryType(node->type)) MarkSeen(node->name.c_str());
    return true;
}

// Reads records up to the end marker; running out of bytes before it is a failure. Layers go
// straight into staged, which the caller discards when this returns false.
bool CVKXXObjectManagerBasic::ReadStackRecords(ByteReader& in, bool cutinShown, UDIBNodeManager& staged)
{
    for (;;) {
        int32_t type = 0;
        if (!in.I32(type)) return false;
        if (type == kLayerSentinel) return true;
        uint8_t stored = 0;
        int32_t p1 = 0, p2 = 0, n = 0;
        std::u16string name;
        if (!in.U8(stored) || !in.I32(p1) || !in.I32(p2) || !in.I32(n)) return false;
        // The length is checked before it becomes a size_t, where a negative one would turn huge.
        if (n < 0 || n > kMaxStackNameLength || !in.Units(size_t(n), name)) return false;
        int8_t state = int8_t(stored);
        if (type >= kLayerFilterFirst) {
            if (type - kLayerFilterFirst > 3) continue;   // no such filter, nothing follows it
            LayerNode* node = staged.Allocate();
            node->type = type;
            node->name = kFilterWords[type - kLayerFilterFirst];
            node->p1 = p1;
            node->p2 = p2;
            node->state = state;
            UDIBNodeManager::Append(staged.TopSentinel(), node);
            continue;
        }
        if (type == kLayerCutin) state = cutinShown ? 0 : -1;
        std::unique_ptr<IVKXXObjectBasic> object = MakeObject(type);
        // Nothing in the data gives the length of the object's record, so without an object to
        // read it the rest of the stack is out of reach too.
        if (!object) {
            LogWrite(1, u"CVKXXObjectManagerBasic::LoadLayers : 復元できないlayerです : %d, %s\n", type, name);
            return false;
        }
        LayerNode* node = staged.Allocate();
        node->type = type;
        node->p1 = p1;
        node->p2 = p2;
        node->name = type == kLayerBustup && name.size() >= 4 ? BustupLayerName(name) : name;
        object->AttachManager(this);
        // A picture that no longer loads does not refuse the stack. Its object record is still
        // read below, so that the next layer starts at the right byte.
        node->state = object->Load(name) ? state : -2;
        UDIBNodeManager::Append(staged.TopSentinel(), node);
        IVKXXObjectBasic& placed = *object;
        node->object = std::move(object);
        if (!placed.LoadState(in)) {
            LogWrite(1, u"CVKXXObjectManagerBasic::LoadLayers : layerの状態が読めません : %d, %s\n", type, name);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- the game's manager

CVKXXObjectManagerBasic& GetObjectManager()
{
    CVKXXObjectManagerBasic& manager = ProcessWide<CVKXXObjectManagerBasic>::Get();
    TextEffectHooks& hooks = GetTextEffectHooks();
    // A hook that is already set is kept. The lambdas fetch the manager at each call instead of
    // capturing it, so they hold no reference that could go stale if the process-wide one is
    // replaced.
    if (!hooks.changeImage) {
        hooks.changeImage = [](int32_t layer, const std::u16string& name) {
            return GetObjectManager().ChangeImage(layer, name.c_str());
        };
    }
    if (!hooks.imageAction) {
        hooks.imageAction = [](int32_t layer, int32_t type, int32_t time, int32_t value1, int32_t value2,
                               int32_t count) { GetObjectManager().ImageAction(layer, type, time, value1, value2, count); };
    }
    return manager;
}
