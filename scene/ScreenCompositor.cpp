#include "scene/ScreenCompositor.h"

#include <algorithm>
#include <typeinfo>

#include "base/DIBText.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/LayerObjects.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"

namespace {

// Operation, old picture, rule picture, reversed; index type - 1.
constexpr ScreenCompositor::TransitionStep kTransitions[] = {
    {23, true, false, false},  //  1 ordered dither
    {2, true, false, false},   //  2 crossfade
    {9, true, true, false},    //  3 rule cut
    {10, true, true, false},   //  4 soft rule
    {13, false, false, false}, //  5 swing
    {14, false, false, false}, //  6 swing horizontally
    {15, false, false, false}, //  7 swing vertically
    {19, false, false, false}, //  8 mosaic
    {19, false, false, true},  //  9 mosaic backwards
    {20, true, false, false},  // 10 blinds left to right
    {21, true, false, false},  // 11 blinds top to bottom
    {22, true, false, false},  // 12 blinds bottom to top
    {6, true, false, false},   // 13 add
    {7, true, false, false},   // 14 subtract
    {16, false, false, false}, // 15 rotate
    {11, true, false, false},  // 16 rotating star
    {12, true, false, false},  // 17 spiral star
    {17, false, false, false}, // 18 zoom in
    {17, false, false, true},  // 19 zoom in backwards
    {18, false, false, true},  // 20 zoom out backwards
    {18, false, false, false}, // 21 zoom out
    {3, false, false, false},  // 22 blur
    {8, true, false, false},   // 23 grid dissolve
    {1, false, false, false},  // 24 darken
    {24, false, true, false},  // 25 zoom glow
    {25, true, false, false},  // 26 tile flip
};
static_assert(std::size(kTransitions) == ScreenCompositor::kLastTransition);

// The first pixel of the top `rows` rows of a bottom-up 32-bit image.
uint32_t* TopRows(const UDIB& image, int32_t rows)
{
    return reinterpret_cast<uint32_t*>(image.PixelRow(rows - 1));
}

// A markup colour 0x00BBGGRR as an opaque ARGB colour.
uint32_t MarkupToArgb(uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

const ScreenCompositor::TransitionStep* ScreenCompositor::FindTransition(int32_t type)
{
    if (type < kFirstTransition || type > kLastTransition) return nullptr;
    return &kTransitions[type - kFirstTransition];
}

ScreenCompositor::ScreenCompositor() : notice(&GetNoticePopup()) {}

ScreenCompositor::~ScreenCompositor()
{
    movie_.reset();
    effect_.reset();
}

Size ScreenCompositor::GameSize() const
{
    const MainWindow* window = GetMainWindow();
    if (window && window->GameWidth() > 0 && window->GameHeight() > 0)
        return Size{window->GameWidth(), window->GameHeight()};
    const CSystemParameter& sp = GetSystemParameter();
    return Size{sp.screenWidth, sp.screenHeight};
}

bool ScreenCompositor::Init()
{
    CSystemParameter& sp = GetSystemParameter();
    MainWindow* window = GetMainWindow();
    CpuFeatures features;
    if (window) features = window->Features();
    else DetectCpuFeatures(features);
    if (features.mmx) SetMMXFlag(1);
    effect_ = CEffect::Create(sp.screenHeight, sp.screenWidth, features);
    const Size size = GameSize();
    if (!AllocateBuffers(size.cx, size.cy)) return false;
    sp.layerManager = &Layers();
    if (notice) {
        notice->LoadSettings();
        sp.databases.notice = notice;
    }
    // The hook outlives a compositor that tests replace: it flashes the one there is.
    GetTextEffectHooks().flash = [](uint32_t color, int32_t count) {
        if (ProcessWide<ScreenCompositor>::Exists()) GetScreenCompositor().Flash(MarkupToArgb(color), count);
    };
    return true;
}

bool ScreenCompositor::AllocateBuffers(int32_t width, int32_t height)
{
    for (UDIB* image : {&main_, &second_, &backup_, &transition_})
        if (!image->CreateFilled(width, height, 0)) return false;
    return true;
}

void ScreenCompositor::SaveMainToBackup() { backup_.Draw(kBlendCopy, 0, 0, main_); }
void ScreenCompositor::RestoreMainFromBackup() { main_.Draw(kBlendCopy, 0, 0, backup_); }
void ScreenCompositor::CopyMainToTransition() { transition_.Draw(kBlendCopy, 0, 0, main_); }

bool ScreenCompositor::Transition(int32_t level, int32_t type)
{
    const TransitionStep* step = FindTransition(type);
    if (!step || !effect_) return false;
    // The effect reads and writes W x H pixels from the top row down: every
    // buffer must be a 32-bit image of the game size with W columns and at
    // least H rows, or the pointers would leave the images.
    const Size game = GameSize();
    const int32_t w = effect_->Width(), h = effect_->Height();
    for (const UDIB* image : {&main_, &second_, &backup_, &transition_})
        if (!image->Is32Bit() || image->Width() != game.cx || image->Height() != game.cy) return false;
    if (game.cx != w || game.cy < h) return false;

    uint32_t* dst = TopRows(main_, h);
    const uint32_t* from = TopRows(backup_, h);
    const uint32_t* to = TopRows(second_, h);
    const uint32_t* rule = reinterpret_cast<const uint32_t*>(transition_.pixels);
    const int32_t a = step->reversed ? 255 - level : level;
    const uint32_t* in1 = step->from ? from : to;
    const uint32_t* in2 = step->from ? to : (step->rule ? rule : nullptr);
    const uint32_t* in3 = step->from && step->rule ? rule : nullptr;
    effect_->Run(step->operation, dst, in1, in2, in3, a);
    return true;
}

void ScreenCompositor::Flash(uint32_t argb, int32_t count)
{
    const CSystemParameter& sp = GetSystemParameter();
    if (!sp.IsScreenEffectOn()) return;
    const DIBRect screen{0, 0, sp.screenWidth, sp.screenHeight};
    transition_.Fill(&screen, argb);
    for (int32_t i = 0; i < count; ++i) {
        Present(&transition_);
        platform::SleepMilliseconds(kFlashStepMs);
        Present(&main_);
        platform::SleepMilliseconds(kFlashStepMs);
    }
}

void ScreenCompositor::PresentFrame(const UDIB& frame)
{
    if (present) {
        present(frame);
        return;
    }
    if (MainWindow* window = GetMainWindow()) window->Present(frame.pixels, frame.header);
}

void ScreenCompositor::Present(UDIB* buffer)
{
    if (movie_) {
        movie_->Present(main_);
        return;
    }
    UDIB& frame = buffer ? *buffer : main_;
    if (notice && notice->ShowsAtPresent() && frame.Is32Bit()) {
        // The pixels under the banner go into the save-under image and come
        // back after presenting; every draw is clipped to the frame.
        NoticePopup& n = *notice;
        const DIBRect area = n.Rectangle();
        const int32_t left = area.x + n.banner.offsetX, top = area.y + n.banner.offsetY;
        n.saveUnder.Clear();
        n.saveUnder.Draw(kBlendCopy, -left, -top, frame);
        frame.Draw(kBlendOwn, area.x, area.y, n.banner);
        PresentFrame(frame);
        frame.Draw(kBlendCopy, left, top, n.saveUnder);
    } else {
        PresentFrame(frame);
    }
    if (notice) notice->redrawRequest = 0;
}

void ScreenCompositor::PlayMovie(const std::u16string& name)
{
    if (movie_ || (isSkipping && isSkipping())) return;
    if (createMovie) movie_ = createMovie();
    if (!movie_) {
        MainWindow* window = GetMainWindow();
        GetLog()->WriteAndShow(window ? window->Handle() : nullptr, window ? window->Title() : std::u16string(),
                               u"Movie Moduleが初期化出来ませんでした。\r\n動画は再生されません。");
        return;
    }
    if (!movie_->Load(name)) StopMovie();
}

bool ScreenCompositor::UpdateMovie()
{
    if (!movie_) return false;
    if (movie_->Update(main_, backup_)) return true;
    movie_.reset();
    return false;
}

bool ScreenCompositor::StopMovie()
{
    if (!movie_) return false;
    movie_.reset();
    return true;
}

CVKXXObjectManagerBasic& ScreenCompositor::Layers() { return GetObjectManager(); }

namespace {

// The rectangle limited to the image; false when nothing is left.
bool LimitToImage(const UDIB& image, const Rect* area, Rect& out)
{
    const Rect whole{0, 0, image.Width(), image.Height()};
    const Rect in = area ? *area : whole;
    out = Rect{std::max(in.left, 0), std::max(in.top, 0), std::min(in.right, whole.right), std::min(in.bottom, whole.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// Whether the first thing the layers draw overwrites every pixel of r with
// its own: a plain picture object (whose drawing starts with its picture) in
// copy mode at full opacity, neither scaled nor rotated, whose cell lies in
// the picture and covers r. The clearing and the screen tile would not show.
bool BottomLayerCovers(CVKXXObjectManagerBasic& layers, const Rect& r)
{
    LayerNode* const end = layers.TopSentinel();
    LayerNode* node = UDIBNodeManager::Head(end);
    // The first node drawn, as the drawing walks the list.
    for (; node != end; node = node->next) {
        if (node->state < 0) continue;
        if (node->type >= kLayerFilterFirst && node->type <= kLayerFilterLast) return false;
        if (node->object) break;
    }
    if (node == end) return false;
    IVKXXObjectBasic& object = *node->object;
    if (typeid(object) != typeid(CImageObject) && typeid(object) != typeid(CFixedObject)) return false;
    const UDIB& s = object.Image();
    if (s.subImages || !s.Is32Bit() || s.transformed || s.scale != 1.0f || s.opacity != 255 ||
        s.blendMode != kBlendCopy)
        return false;
    const DIBRect& cell = s.cell;
    if (cell.x < 0 || cell.y < 0 || cell.width > s.Width() - cell.x || cell.height > s.Height() - cell.y) return false;
    const int64_t x = int64_t(object.DrawX()) + s.offsetX, y = int64_t(object.DrawY()) + s.offsetY;
    return x <= r.left && y <= r.top && x + cell.width >= r.right && y + cell.height >= r.bottom;
}

void ComposeInside(UDIB& target, const Rect& r, CVKXXObjectManagerBasic& layers)
{
    target.SetClipRect(r.left, r.top, r.right, r.bottom);
    if (!BottomLayerCovers(layers, r)) {
        const DIBRect fill{r.left, r.top, r.right - r.left, r.bottom - r.top};
        target.Fill(&fill, 0);
        DrawScreenTile(target);
    }
    layers.DrawNodeTree(layers.TopSentinel(), target, 0, 0, layers.Flags());
}

} // namespace

void ScreenCompositor::DrawScene(UDIB& target, const Rect* area)
{
    Rect r;
    if (!target.Is32Bit() || !LimitToImage(target, area, r)) return;
    ComposeInside(target, r, Layers());
    target.SetClipRect(0, 0, target.Width(), target.Height());
}

bool ScreenCompositor::Redraw(const Rect* area)
{
    Rect r;
    if (!main_.Is32Bit() || !backup_.Is32Bit() || !LimitToImage(backup_, area, r)) return false;
    if (!LimitToImage(main_, &r, r)) return false;
    ComposeInside(backup_, r, Layers());
    if (drawWindows) drawWindows(backup_);
    const DIBRect part{r.left, r.top, r.right - r.left, r.bottom - r.top};
    main_.SetClipRect(r.left, r.top, r.right, r.bottom);
    main_.Draw(kBlendCopy, r.left, r.top, backup_, &part);
    main_.SetClipRect(0, 0, main_.Width(), main_.Height());
    backup_.SetClipRect(0, 0, backup_.Width(), backup_.Height());
    return true;
}

bool ScreenCompositor::RedrawDirty()
{
    CSystemParameter& sp = GetSystemParameter();
    const Rect dirty = sp.DirtyRect();
    sp.ResetDirtyRect();
    return Redraw(&dirty);
}

ScreenCompositor& GetScreenCompositor() { return ProcessWide<ScreenCompositor>::Get(); }
