/*
 * Runs the map screen: finds what the pointer is on, draws the map with its places, icons and
 * buttons, and turns a decision into a script result. Enter sets things up once, then selects the
 * time zone and loads the pictures for it; after that Update redraws when the hit from HitAt
 * changes, and Commit acts on the selection. Places come from the information file or, without
 * one, from the configuration section, and drawing and decision differ accordingly. Once Commit
 * has opened a place, the selection counts that place's icons instead of places, until
 * CloseChoices.
 */
#include "modes/MapMode.h"

#include <bit>
#include <string>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/HitTable.h"
#include "screens/ScreenSound.h"

namespace {

constexpr char16_t kSection[] = u"map phase";

// Button i, its key, and code 999 + i.
constexpr const char16_t* kButtonKeys[CMapMode::kButtonCount] = {
    u"next time",     u"qsave button", u"qload button", u"save button", u"load button",
    u"config button", u"item button",  u"log button",   u"dress button",
};

const ConfigSection* Section() { return FindConfigSection(kSection); }

bool LoadByName(std::u16string_view key, UDIB& image)
{
    return LoadImageByName(ConfigValue(kSection, key).AsText(), image);
}

// The name of an image specification: its text up to the first ",", space or tab.
std::u16string SpecName(const CFG::UValue& value)
{
    const std::u16string& text = value.Text();
    // "save, 10, 20" gives "save", whose mask is then "save_hit". A text without a separator is
    // kept whole, as substr takes npos for the rest.
    return text.substr(0, text.find_first_of(u", \t"));
}

// Draws an image at (x, y) in its own blend mode; its draw offset is added.
void DrawAt(UDIB& target, const UDIB& image, int32_t x = 0, int32_t y = 0) { target.Draw(kBlendOwn, x, y, image); }

// Every sub-image of a place image to the cell that shows n icons.
void SelectPlaceCells(UDIB& place, size_t n)
{
    if (n == 0 || !place.HasSubImageArray()) return;
    for (uint32_t i = 0; i < place.subImageCount; ++i) place.SubImage(i).SetCell(uint32_t(n - 1));
}

} // namespace

int32_t CMapMode::PlaceCount() const
{
    return information_.IsLoaded() ? information_.PlaceCount() : int32_t(placeBasePositions_.size());
}

bool CMapMode::SetUpButtons()
{
    const ConfigSection* section = Section();
    buttons_.assign(kButtonCount, UDIB());
    buttonMasks_.assign(kButtonCount, UDIB());
    for (int32_t i = 0; i < kButtonCount; ++i) {
        // A button whose picture does not load has no mask and is never hit.
        if (!LoadImageSpecText(section, kButtonKeys[i], buttons_[size_t(i)])) continue;
        UDIB& mask = buttonMasks_[size_t(i)];
        const std::u16string maskName = SpecName(ConfigValue(section, kButtonKeys[i])) + u"_hit";
        // A button whose picture loads but whose mask does not fails the whole setup.
        if (!LoadImageByName(maskName.c_str(), mask)) return false;
        mask.offsetX = buttons_[size_t(i)].offsetX;
        mask.offsetY = buttons_[size_t(i)].offsetY;
    }
    return true;
}

void CMapMode::SetUpFromConfiguration()
{
    const ConfigSection* section = Section();
    CScript& script = GetSystemParameter().script;
    placeBasePositions_.clear();
    // Numbering starts at 0 and the first missing entry ends the list, so entries behind a gap are
    // not seen; the characters below are read the same way.
    for (int32_t i = 0;; ++i) {
        Point p;
        if (!ConfigValue(section, FormatText(u"plase%d base pos", i)).AsPoint(p.x, p.y)) break;
        placeBasePositions_.push_back(p);
    }
    Point namePos;
    ConfigValue(section, u"place name pos").AsPoint(namePos.x, namePos.y);
    const size_t places = placeBasePositions_.size();
    placeImages_.assign(places, UDIB());
    placeStates_.assign(places, PlaceState{});
    for (size_t i = 0; i < places; ++i) {
        // The formatted text is the image's name itself.
        UDIB& image = placeImages_[i];
        if (LoadImageByName(FormatText(u"plase%d", int32_t(i)).c_str(), image)) {
            image.offsetX = placeBasePositions_[i].x + namePos.x;
            image.offsetY = placeBasePositions_[i].y + namePos.y;
        }
        placeStates_[i].enabled = 1;
        const char16_t* name = ConfigValue(section, FormatText(u"plase%d", int32_t(i)) + u" state").AsText();
        placeStates_[i].variable = name && *name ? script.ReferVariable(name) : nullptr;
    }

    characters_.clear();
    for (int32_t i = 0;; ++i) {
        const std::u16string key = FormatText(u"ch%d", i);
        const CFG::UValue& value = ConfigValue(section, key);
        if (!value.IsDefined()) break;
        Character& c = characters_.emplace_back();
        LoadImageByName(value.AsText(), c.image);
        c.mask = ConfigValue(section, key + u" mask").AsUnsigned();
    }

    // A negative count builds no blocks.
    iconBlocks_.clear();
    const int32_t maxCharacters = ConfigValue(section, u"max characters").AsInt();
    // Block k - 1 holds the k positions used when k characters are present: "icon1/2 pos" and
    // "icon2/2 pos" make block 1.
    for (int32_t k = 1; k <= maxCharacters; ++k) {
        std::vector<Point>& block = iconBlocks_.emplace_back();
        for (int32_t j = 1; j <= k; ++j) {
            Point p;
            ConfigValue(section, FormatText(u"icon%d/%d pos", j, k)).AsPoint(p.x, p.y);
            block.push_back(p);
        }
    }

    for (int32_t index = 0;; ++index)
        if (!information_.AddResultVariable(ConfigValue(section, FormatText(u"result%d", index)).AsText(), index)) break;
}

bool CMapMode::SetUp()
{
    const ConfigSection* section = Section();
    const CFG::UValue& outsource = ConfigValue(section, u"outsource");
    // An undefined entry means places from the configuration; a defined one whose file fails ends
    // the setup. setUp_ is then still false, so the next Enter tries again.
    if (outsource.IsDefined() && !information_.Load(outsource.Text())) return false;
    date_.Load(section);
    // One cell per time zone, so the file has to be loaded first; without zones the count is 1 and
    // not 0.
    date_.timeZone.SetCellCount(uint32_t(std::max(1, information_.TimeZoneCount())));
    if (!SetUpButtons()) return false;
    displayedWithIcon_ = ConfigValue(section, u"displayed with icon").GetBool();
    forcedSelection_ = ConfigValue(section, u"forsed selection").GetBool();
    if (information_.IsLoaded()) {
        placeImages_.assign(size_t(information_.PlaceCount()), UDIB());
        for (size_t i = 0; i < placeImages_.size(); ++i) {
            UDIB& place = placeImages_[i];
            // File places are named from 1, so index 0 loads "plase_1"; configured ones start at
            // "plase0".
            LoadImageSpecText(section, FormatText(u"plase_%d", int32_t(i + 1)), place);
            // The sub-images take over the place's cell count so that SelectPlaceCells can choose
            // their cell by the number of icons.
            if (place.HasSubImageArray())
                for (uint32_t s = 0; s < place.subImageCount; ++s) place.SubImage(s).SetCellCount(place.cellCount);
        }
    } else {
        SetUpFromConfiguration();
    }
    setUp_ = true;
    return true;
}

bool CMapMode::LoadBaseSet()
{
    const ConfigSection* section = Section();
    // SelectTimeZone has to run first, since it drops the variable when the file has no zones.
    // Both ends of a range count and the first match wins: with ranges 6 to 11 and 12 to 17, time
    // 12 takes set 1. If a picture of that set fails, the plain base is not tried.
    const int32_t* time = information_.TimeZoneVariable();
    if (time && *time != -1) {
        for (int32_t i = 0;; ++i) {
            int32_t low = 0, high = 0;
            if (!ConfigValue(section, FormatText(u"time range%d", i)).AsPoint(low, high)) break;
            if (low <= *time && *time <= high)
                return LoadByName(FormatText(u"base by time%d", i), image_) &&
                       LoadByName(FormatText(u"base over by time%d", i), baseOver_) &&
                       LoadByName(FormatText(u"base on by time%d", i), baseOn_);
        }
    }
    return LoadByName(u"base", image_) && LoadByName(u"base over", baseOver_) && LoadByName(u"base on", baseOn_);
}

bool CMapMode::Enter(UDIB& target)
{
    selection_ = -1;
    choicesOpen_ = 0;
    openedPlace_ = -1;
    choiceRects_.clear();
    if (!setUp_ && !SetUp()) return false;
    // Comes before LoadBaseSet and the zone cell below, which read what it finds. Outside the
    // file's zones the mode is not entered.
    if (!information_.SelectTimeZone()) return false;
    if (!LoadByName(u"hit table", hitTable_)) return false;
    if (!LoadBaseSet()) return false;
    LoadImageSpecText(Section(), u"frame", frame_);
    const int32_t zone = information_.CurrentZone();
    if (zone >= 0 && uint32_t(zone) < date_.timeZone.cellCount) date_.timeZone.SetCell(uint32_t(zone));

    target.Draw(kBlendCopy, 0, 0, image_);
    DrawOverlays(target);
    // Also brings back a "next time" button that OpenChoices had made unavailable.
    for (UDIB& button : buttons_) {
        button.SetCell(kCellNormal);
        DrawAt(target, button);
    }
    return true;
}

int32_t CMapMode::HitAt(int32_t x, int32_t y) const
{
    int32_t s = -1;
    if (choicesOpen_) {
        // The last of overlapping rectangles wins.
        for (size_t k = 0; k < choiceRects_.size(); ++k) {
            const ChoiceRect& r = choiceRects_[k];
            if (r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height) s = int32_t(k);
        }
    } else if (!GetScreenStateFlags().IsScreenOpen()) {
        s = ReadHitTable(hitTable_, x, y);
    }
    // Buttons are tested after the rest and override a place or an icon under them; an unavailable
    // one is passed over and lets the hit below it through.
    for (int32_t i = 0; i < kButtonCount && size_t(i) < buttons_.size(); ++i) {
        if (buttons_[size_t(i)].currentCell == kCellUnavailable) continue;
        if (buttonMasks_[size_t(i)].GetMaskValue(x, y)) return kNextTime + i;
    }
    return s;
}

void CMapMode::Update(UDIB& target)
{
    const CSystemParameter& sp = GetSystemParameter();
    const int32_t s = HitAt(sp.cursorX, sp.cursorY);
    // The -2 that opening or closing the choices leaves behind makes the next hit count as a
    // change, which forces a redraw.
    if (s == selection_) return;
    selection_ = s;
    DrawMap(target, s, true);
}

void CMapMode::Redraw(UDIB& target, bool full)
{
    if (full)
        DrawMap(target, selection_, false);
    else
        ComposeBase(target, selection_);
}

void CMapMode::ComposeBase(UDIB& target, int32_t s)
{
    // The base, with the hovered or the opened place taken from its overlay;
    // a compose that cannot run (sizes differ) leaves the plain base.
    const int32_t index = choicesOpen_ ? openedPlace_ : s;
    const UDIB& overlay = choicesOpen_ ? baseOn_ : baseOver_;
    auto sameSize = [&target](const UDIB& i) { return i.Width() == target.Width() && i.Height() == target.Height(); };
    if (target.Is32Bit() && image_.Is32Bit() && overlay.Is32Bit() && hitTable_.BitCount() == 8 && sameSize(image_) &&
        sameSize(overlay) && sameSize(hitTable_))
        target.ComposeByMask(index, hitTable_, image_, overlay, overlay);
    else
        target.Draw(kBlendCopy, 0, 0, image_);
}

void CMapMode::DrawMap(UDIB& target, int32_t s, bool fromUpdate)
{
    ComposeBase(target, s);
    if (choicesOpen_) {
        DrawChoices(target, s);
    } else if (s >= 0 && s < PlaceCount()) {
        if (information_.IsLoaded())
            DrawFilePlace(target, s);
        else
            DrawConfiguredPlace(target, s);
    }
    // Drawn after the place, so that frame and date lie over its icons; the buttons follow on top
    // of everything.
    DrawOverlays(target);

    for (int32_t i = 0; i < int32_t(buttons_.size()); ++i) {
        UDIB& button = buttons_[size_t(i)];
        if (button.currentCell != kCellUnavailable) {
            const uint32_t look = fromUpdate && s == kNextTime + i ? kCellHover : kCellNormal;
            // The sound comes only as the cell changes to hover, so once per approach; a button
            // without that cell neither changes nor sounds.
            if (look < button.cellCount && look != button.currentCell) {
                button.SetCell(look);
                if (look == kCellHover) PlaySystemSound(screen_sound::kCheck);
            }
        }
        DrawAt(target, button);
    }
    GetSystemParameter().redrawAll = 1;
}

void CMapMode::DrawFilePlace(UDIB& target, int32_t place)
{
    std::vector<MapPlaceIcon>& icons = information_.PlaceIcons(place);
    const int32_t n = int32_t(icons.size());
    int32_t x = 0, y = 0;
    information_.PlacePosition(place, x, y);
    // With displayedWithIcon_ on, a place where no icon stands does not show its own picture
    // either.
    if (!(displayedWithIcon_ && n == 0)) {
        SelectPlaceCells(placeImages_[size_t(place)], icons.size());
        DrawAt(target, placeImages_[size_t(place)], x, y);
    }
    for (int32_t k = 0; k < n; ++k) {
        // An icon the place has no position for is not drawn.
        int32_t ix = 0, iy = 0;
        if (!information_.IconPosition(place, n, k, ix, iy)) continue;
        UDIB& icon = icons[size_t(k)].icon;
        icon.SetCell(kCellNormal);
        DrawAt(target, icon, x + ix, y + iy);
    }
}

void CMapMode::DrawConfiguredPlace(UDIB& target, int32_t place)
{
    // Its offset already contains the base position, so it is drawn at (0, 0); the character
    // images below need the base added.
    DrawAt(target, placeImages_[size_t(place)]);
    const int32_t* state = placeStates_[size_t(place)].variable;
    if (!state) return;
    const uint32_t bits = uint32_t(*state);
    // The number of set bits picks the block. Value 5 has two, so block 1 is used, and characters
    // with masks 1 and 4 take its positions 0 and 1, in the order of the character list, not of
    // the bits. No bits, or more bits than there are blocks, draws no characters.
    const size_t c = size_t(std::popcount(bits));
    if (c < 1 || c > iconBlocks_.size()) return;
    // Masks with several or shared bits can match more characters than the
    // state has bits: only as many as the block has positions are drawn.
    const std::vector<Point>& block = iconBlocks_[c - 1];
    const Point base = placeBasePositions_[size_t(place)];
    size_t j = 0;
    for (const Character& character : characters_) {
        if ((character.mask & bits) == 0) continue;
        if (j >= block.size()) break;
        DrawAt(target, character.image, base.x + block[j].x, base.y + block[j].y);
        ++j;
    }
}

void CMapMode::DrawChoices(UDIB& target, int32_t s)
{
    std::vector<MapPlaceIcon>& icons = information_.PlaceIcons(openedPlace_);
    const int32_t n = int32_t(icons.size());
    if (!(displayedWithIcon_ && n == 0) && openedPlace_ >= 0 && size_t(openedPlace_) < placeImages_.size()) {
        int32_t x = 0, y = 0;
        information_.PlacePosition(openedPlace_, x, y);
        SelectPlaceCells(placeImages_[size_t(openedPlace_)], icons.size());
        DrawAt(target, placeImages_[size_t(openedPlace_)], x, y);
    }
    for (int32_t k = 0; k < n && size_t(k) < choiceRects_.size(); ++k) {
        const ChoiceRect& r = choiceRects_[size_t(k)];
        if (r.width == 0 && r.height == 0) continue;
        UDIB& icon = icons[size_t(k)].icon;
        const uint32_t look = s == k ? kCellHover : kCellNormal;
        icon.SetCell(look);
        DrawAt(target, icon, r.x, r.y);
    }
}

void CMapMode::DrawOverlays(UDIB& target)
{
    DrawAt(target, frame_);
    DrawAt(target, date_.timeZone);
    date_.Draw(target, 0, 0);
}

// True means the player's turn on the map is over, false that the map goes on, be it because
// nothing usable was hit or because the choices were just opened.
bool CMapMode::Commit()
{
    const int32_t s = selection_;
    if (s < 0) return false;
    if (choicesOpen_) {
        // Only an icon of the opened place decides; a button ("next time"
        // when it stays hittable) stores nothing.
        const std::vector<MapPlaceIcon>& icons = information_.PlaceIcons(openedPlace_);
        // Button codes start at 999 and so lie beyond the icon list, as a file has at most 127
        // choices.
        if (s >= int32_t(icons.size())) return false;
        StoreResult(icons[size_t(s)].choice);
        return true;
    }
    if (!information_.IsLoaded()) {
        // Without a file the selection itself is the result, a place index from 0 or a button's
        // code; with one it is a choice number from 1.
        StoreResult(s);
        return true;
    }
    // No place (this includes "next time"): the turn ends without a result.
    if (s >= information_.PlaceCount()) return true;
    const std::vector<MapPlaceIcon>& icons = information_.PlaceIcons(s);
    const int32_t n = int32_t(icons.size());
    if (n == 0) return false;
    if (forcedSelection_ && n == 1) {
        StoreResult(icons[0].choice);
        return true;
    }
    int32_t x = 0, y = 0;
    information_.PlacePosition(s, x, y);
    // One rectangle per icon, so that the hit index equals the icon index even when an icon has no
    // position.
    choiceRects_.assign(size_t(n), ChoiceRect{});
    for (int32_t k = 0; k < n; ++k) {
        int32_t ix = 0, iy = 0;
        if (!information_.IconPosition(s, n, k, ix, iy)) continue;   // no rectangle: never chosen
        const UDIB& icon = icons[size_t(k)].icon;
        choiceRects_[size_t(k)] = ChoiceRect{x + ix, y + iy, icon.cell.width, icon.cell.height};
    }
    OpenChoices();
    return false;
}

void CMapMode::OpenChoices()
{
    if (choicesOpen_) return;
    // Has to be read before selection_ is overwritten with -2 below.
    openedPlace_ = selection_;
    choicesOpen_ = 1;
    selection_ = -2;
    // With fewer than 4 cells the button keeps its look and stays hittable, and Commit turns its
    // code away.
    if (!buttons_.empty() && buttons_[0].cellCount >= 4) buttons_[0].SetCell(kCellUnavailable);
}

// The icon lists stay filled, so a place can be opened again without another SelectTimeZone.
void CMapMode::CloseChoices()
{
    if (!choicesOpen_) return;
    choicesOpen_ = 0;
    openedPlace_ = -1;
    selection_ = -2;
    choiceRects_.clear();
    if (!buttons_.empty() && buttons_[0].cellCount > 0) buttons_[0].SetCell(kCellNormal);
}
