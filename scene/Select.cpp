/*
 * Turns the pending options into a column of clickable items and reports the one picked. Open
 * reads the design from the configuration, loads its pictures, works out the layout and fills the
 * item list; UpdateItems then tests the cursor against each item, DrawItems paints the whole
 * column, and Decide hands the hovered index to the options' owner and empties the list. Items
 * keep plain pointers to the window's picture, hit mask, icons and style, so those must stay in
 * place while items exist.
 */
#include "scene/Select.h"

#include <algorithm>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/SystemParameter.h"
#include "scene/WindowEnvironment.h"

namespace {

constexpr int32_t kTextBlend = 13;

// Builds keys such as "design3 item". The number becomes a single character, so design must be 0
// to 9; Open enforces that.
std::u16string DesignKey(int32_t design, const char16_t* rest)
{
    return u"design" + std::u16string(1, char16_t(u'0' + design)) + rest;
}

// A failed load releases the image, so a picture from an earlier Open is not left behind.
bool LoadNamed(const std::u16string& name, const char16_t* suffix, UDIB& image)
{
    const std::u16string full = name + suffix;
    if (LoadImageByName(full.c_str(), image)) return true;
    image.Release();
    return false;
}

} // namespace

// ---------------------------------------------------------------- options

int32_t ScriptChoiceOptions::Count() const { return int32_t(script_.Options().size()); }
int32_t ScriptChoiceOptions::FirstType() const { return script_.FirstOptionType(); }

std::u16string ScriptChoiceOptions::Text(int32_t i) const
{
    const char16_t* t = script_.OptionText(i);
    return t ? std::u16string(t) : std::u16string();
}

bool ScriptChoiceOptions::ChosenBefore(int32_t i) const { return script_.IsOptionRead(i) != 0; }

int32_t ScriptChoiceOptions::IconNumber(int32_t i) const
{
    const auto& options = script_.Options();
    // An index out of range gives 0, which Open treats as no icon.
    return i >= 0 && size_t(i) < options.size() ? options[size_t(i)].tag : 0;
}

bool ScriptChoiceOptions::Take(int32_t i) { return script_.DoOption(i) == 0; }

// ---------------------------------------------------------------- item

void UItem::Init(int32_t index, const UDIB* icon, UDIB* picture, const UDIB* hitMask, Point position,
                 const std::u16string& text, bool chosenBefore, const ItemStyle* style)
{
    index_ = index;
    icon_ = icon;
    picture_ = picture;
    hitMask_ = hitMask;
    style_ = style;
    x_ = position.x;
    y_ = position.y;
    label_ = text;
    already_ = chosenBefore ? 1 : 0;
    CSystemParameter& sp = GetSystemParameter();
    // The text image takes the hit mask's size. A negative line length is raised to 0 first, since
    // the unsigned cast would turn it into a huge one.
    text_.Init(&sp.defaultFont, sp.fontWidth, hitMask ? hitMask->Width() : 0, hitMask ? hitMask->Height() : 0,
               uint32_t(std::max(sp.lineLength, 0)), sp.fontHeight);
    text_.edge = sp.fontEdge;
    text_.shadowOffset = sp.fontShadow;
    normalColor_ = chosenBefore ? style->alreadyColor : style->defaultColor;
    currentColor_ = normalColor_;
    hovered_ = 0;
    // The text is rendered once, at the style's position inside its own image; the offsets then
    // move that image to the item. Hovering only changes the tint passed when drawing.
    text_.DrawString(style->textPos.x, style->textPos.y, label_, style->alignment, 0);
    text_.offsetX = x_;
    text_.offsetY = y_;
}

void UItem::Draw(UDIB& target)
{
    if (picture_) {
        // One picture is shared by the window's items, so its cell must be chosen right before
        // each draw.
        picture_->SetCell(already_ ? 1 : 0);
        target.Draw(kBlendOwn, x_, y_, *picture_);
    }
    target.Draw(kTextBlend, 0, 0, text_, nullptr, currentColor_);
    if (icon_) target.Draw(kBlendOwn, x_ - icon_->Width(), y_, *icon_);
}

bool UItem::HitTest(UDIB& main, UDIB& backup, Point cursor)
{
    const bool hit = hitMask_ && hitMask_->HitTest(cursor.x - x_, cursor.y - y_);
    // Without a change of hover nothing is redrawn.
    if (hit == (hovered_ != 0)) return hit;
    currentColor_ = hit ? style_->selectColor : normalColor_;
    hovered_ = hit ? 1 : 0;
    // The background goes back first, because drawing over the old item would blend the text and
    // picture onto themselves.
    if (picture_) RestoreScreenArea(main, backup, x_, y_, picture_->cell.width, picture_->cell.height);
    // The icon lies left of the item: its area is put back too, so that the
    // redraw does not blend it over itself.
    if (icon_) {
        Rect b;
        icon_->GetBounds(b);
        RestoreScreenArea(main, backup, x_ - icon_->Width() + b.left, y_ + b.top, b.Width(), b.Height());
    }
    Draw(main);
    GetSystemParameter().redrawAll = 1;
    return hit;
}

Point UItem::Center() const
{
    if (!picture_) return Point{x_, y_};
    return Point{x_ + picture_->cell.width / 2, y_ + picture_->cell.height / 2};
}

// ---------------------------------------------------------------- window

USelect::USelect(IChoiceOptions* options) : options_(options) {}

USelect::~USelect() = default;

// Options given from outside win and are not owned; otherwise the script adapter is made on first
// use and kept.
IChoiceOptions* USelect::Options()
{
    if (options_) return options_;
    if (!scriptOptions_) scriptOptions_ = std::make_unique<ScriptChoiceOptions>(GetSystemParameter().script);
    return scriptOptions_.get();
}

bool USelect::Open()
{
    IChoiceOptions& options = *Options();
    const int32_t n = options.Count();
    const ConfigSection* section = FindConfigSection(kSection);
    int32_t design = options.FirstType();
    // Type -2 leaves the design to the configuration.
    if (design == -2) design = ConfigValue(section, u"option2 auto type").AsInt();
    if (design < 0 || design > 9) design = 0;
    if (n <= 0) return false;

    const char16_t* itemName = ConfigValue(section, DesignKey(design, u" item")).AsText();
    const std::u16string item = itemName ? itemName : u"";
    if (LoadImageByName(item.c_str(), image_)) image_.SetCellCount(2);
    else LogWrite(1, u"USelect::Open : 選択肢の画像が読み込めません : %s\n", item);
    LoadNamed(item, u"_hit", hitMask_);
    if (ConfigValue(section, DesignKey(design, u" header/footer")).GetBool()) {
        LoadNamed(item, u"_head", header_);
        LoadNamed(item, u"_foot", footer_);
    } else {
        header_.Release();
        footer_.Release();
    }
    if (!LoadImageByName(ConfigValue(section, DesignKey(design, u" icon name")).AsText(), icons_)) icons_.Release();

    // 64-bit sums: large counts or sizes cannot wrap the layout.
    const int64_t w = hitMask_.Width(), h = hitMask_.Height();
    const int64_t hh = header_.Height(), fh = footer_.Height();
    const int64_t g = ConfigValue(section, DesignKey(design, u" interval")).AsInt();
    const int64_t iw = ConfigValue(section, DesignKey(design, u" interval width")).AsInt();
    const int64_t screenWidth = GetSystemParameter().screenWidth;
    const int64_t datum = ConfigValue(section, u"vertical datum line").AsInt();
    const int64_t x0 = screenWidth / 2 - w / 2;
    // The column is centred on the datum line. With datum 360, three items 40 high, interval 10
    // and no header or footer, the height is 140, so y0 is 290 and the items start at 290, 340 and
    // 390.
    const int64_t y0 = datum - ((n * h + (n - 1) * g + hh + fh) >> 1);

    Reset();
    ConfigValue(section, DesignKey(design, u" text pos")).AsPoint(style_.textPos);
    style_.alignment = ConfigValue(section, DesignKey(design, u" alignment")).AsInt();
    style_.defaultColor = ConfigValue(section, DesignKey(design, u" default color")).AsUnsigned();
    style_.alreadyColor = ConfigValue(section, DesignKey(design, u" already color")).AsUnsigned();
    style_.selectColor = ConfigValue(section, DesignKey(design, u" select color")).AsUnsigned();

    auto to32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    header_.offsetX = to32(x0);
    header_.offsetY = to32(y0);
    footer_.offsetX = to32(x0);
    // The footer follows one more interval after the last item: 440 in the example above.
    footer_.offsetY = to32(y0 + hh + n * (g + h));

    items_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        // The interval width shifts each item sideways, centred on the column: three items with
        // width 20 get -20, 0 and 20.
        const Point pos{to32(x0 + (n - 1) * iw / -2 + i * iw), to32(y0 + hh + i * (g + h))};
        const int32_t k = options.IconNumber(i);
        // Icon number 1 is sub-image 0; numbers outside the sheet give no icon.
        const UDIB* icon = k >= 1 && uint32_t(k) <= icons_.subImageCount ? &icons_.SubImage(uint32_t(k - 1)) : nullptr;
        items_[size_t(i)].Init(i, icon, &image_, &hitMask_, pos, options.Text(i), options.ChosenBefore(i), &style_);
    }
    return true;
}

void USelect::UpdateItems(UDIB& main, UDIB& backup)
{
    hovered_ = -1;
    const CSystemParameter& sp = GetSystemParameter();
    const Point cursor{sp.cursorX, sp.cursorY};
    // The loop does not stop at a hit, since a later item may still have to drop its highlight.
    for (UItem& item : items_)
        if (item.HitTest(main, backup, cursor)) hovered_ = item.Index();
}

void USelect::DrawItems(UDIB& target)
{
    if ((GetWindowEnvironment().ScreenFlags() & kScreenOverlay) || items_.empty()) return;
    target.Draw(kBlendOwn, 0, 0, header_);
    for (UItem& item : items_) item.Draw(target);
    target.Draw(kBlendOwn, 0, 0, footer_);
}

bool USelect::Decide()
{
    if (hovered_ < 0) return false;
    // Must come before Reset, which sets the hovered index to -1.
    Options()->Take(hovered_);
    Reset();
    return true;
}

void USelect::Reset()
{
    hovered_ = -1;
    items_.clear();
}

bool USelect::PointToItem(int32_t index, Point& out) const
{
    if (items_.empty()) return false;
    // Out-of-range indices wrap, which makes keyboard movement circular.
    if (index < 0) index = int32_t(items_.size()) - 1;
    else if (size_t(index) >= items_.size()) index = 0;
    out = items_[size_t(index)].Center();
    return true;
}

bool USelect::MoveToItem(int32_t step, Point& out) const
{
    if (items_.empty()) return false;
    // With three items, 1 down from item 2 gives 3 and wraps to 0; 1 up from item 0 gives -1 and
    // wraps to 2. With none hovered, down reaches the first item, up or 0 the last.
    return PointToItem(hovered_ < 0 && step == 0 ? -1 : hovered_ + step, out);
}
