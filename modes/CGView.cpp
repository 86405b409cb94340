/*
 * Shows gallery pictures with a panel of five buttons and two counters over them. Open selects a
 * page and builds its layers; Input turns the cursor position into a command and redraws what
 * changed; ShowCGCommand carries that command out, stepping through the gallery or flipping the
 * cut-in or hair setting. They share the command field, where kRedraw makes the next Input with a
 * visible panel paint everything.
 */
#include "modes/CGView.h"

#include <algorithm>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/Gallery.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

namespace {

constexpr char16_t kSection[] = u"cg viewer";
// The order matters: the two button constants below index it, and Input derives a command from it
// as index + 1.
constexpr const char16_t* kButtonKeys[5] = {u"prev arrow", u"next arrow", u"cut_in", u"hair", u"exit"};
constexpr int32_t kCutInButton = 2;
constexpr int32_t kHairButton = 3;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The decimal number at the front of text (0 when there is none).
int32_t LeadingNumber(std::u16string_view text)
{
    // "-12,5" gives -12. The loop stops once value reaches 100000000, so the largest result is
    // 999999999 and the multiplication cannot overflow an int32_t.
    int32_t value = 0;
    bool negative = !text.empty() && text[0] == u'-';
    for (size_t i = negative ? 1 : 0; i < text.size() && IsDigit(text[i]) && value < 100000000; ++i)
        value = value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}


} // namespace

// Tells the layer type from the form of the text, trying the bust prefix first, then a colon, then
// the ending. With prefix "bust_", "bust_a,120,-8" gives a bust-up "bust_a" at 120, -8. "face:C"
// gives a cut-in named "face", and another letter after the colon gives parts.
CGLayerSpec CGLayerFor(std::u16string_view text, std::u16string_view bustPrefix)
{
    CGLayerSpec spec;
    if (!bustPrefix.empty() && text.substr(0, bustPrefix.size()) == bustPrefix) {
        const size_t comma = text.find(u',');
        spec.type = kLayerBustup;
        // Without a comma the count is npos, which takes the whole text, and the position keeps
        // its defaults.
        spec.name = std::u16string(text.substr(0, comma));
        if (comma != std::u16string_view::npos) {
            const std::u16string_view rest = text.substr(comma + 1);
            spec.x = LeadingNumber(rest);
            const size_t second = rest.find(u',');
            if (second != std::u16string_view::npos) spec.y = LeadingNumber(rest.substr(second + 1));
        }
        return spec;
    }
    const size_t colon = text.find(u':');
    if (colon != std::u16string_view::npos) {
        spec.name = std::u16string(text.substr(0, colon));
        const char16_t after = colon + 1 < text.size() ? text[colon + 1] : u'\0';
        spec.type = after == u'C' || after == u'c' ? kLayerCutin : kLayerParts;
        return spec;
    }
    spec.name = std::u16string(text);
    // Skips the digits at the end and looks at the unit before them: "ev01c12" stops after the c
    // and is a cut-in, as is "ev01c". "c12" stops at end 1 and is parts, since something must
    // stand before the c.
    size_t end = text.size();
    while (end > 0 && IsDigit(text[end - 1])) --end;
    spec.type = end > 1 && text[end - 1] == u'c' ? kLayerCutin : kLayerParts;
    return spec;
}

// The name is ignored; the group and index of the last Open are opened again.
bool CCGViewWindow::Load(const std::u16string&) { return Open(group_, index_); }

bool CCGViewWindow::ReadLayout()
{
    const ConfigSection* section = FindConfigSection(kSection);
    image_.Release();
    LoadImageByName(ConfigValue(section, u"base").AsText(), image_);
    if (const char16_t* prefix = ConfigValue(section, u"bust prefix").AsText()) bustPrefix_ = prefix;
    ConfigValue(section, u"panel pos").AsPoint(panelPos_);
    for (int32_t i = 0; i < 5; ++i) LoadImageSpecText(section, kButtonKeys[i], buttons_[i]);
    if (LoadImageByName(ConfigValue(section, u"number").AsText(), number_)) {
        const int32_t patterns = ConfigValue(section, u"number patterns").AsInt();
        // A missing or non-positive count is taken as a single cell.
        number_.SetCellCount(uint32_t(patterns > 0 ? patterns : 1));
    }
    const int32_t figures = ConfigValue(section, u"figures").AsInt();
    figures_ = figures > 0 ? figures : 2;
    ConfigValue(section, u"now cg no pos").AsPoint(nowPos_);
    ConfigValue(section, u"now cg no space").AsPoint(nowSpace_);
    ConfigValue(section, u"all thumbs pos").AsPoint(allPos_);
    ConfigValue(section, u"all thumbs space").AsPoint(allSpace_);
    SetPosition(panelPos_.x, panelPos_.y);
    loaded_ = true;
    return true;
}

bool CCGViewWindow::Open(int32_t group, int32_t index)
{
    group_ = group;
    index_ = index;
    // The layout is read on the first open and reused afterwards.
    if (!loaded_) ReadLayout();
    if (buttons_[kCutInButton].cellCount > 2) buttons_[kCutInButton].SetCell(IsCutinDisplayOnSetting() ? 2 : 0);
    if (buttons_[kHairButton].cellCount > 2) buttons_[kHairButton].SetCell(IsHairSettingOn() ? 2 : 0);
    CCGGallery& gallery = GetSystemParameter().gallery;
    int32_t total = 0;
    gallery.PageUnlockedCount(group, index, total);   // settles the entries' unlocked marks
    if (!gallery.SelectPage(group, index)) return false;
    const GalleryEntry* entry = gallery.CurrentEntry();
    // An entry without names has no picture to show.
    if (!entry || entry->names.empty()) return false;
    // Reached only when there is a picture to show. The returns above leave the command and
    // visibility alone, though group_ and index_ already hold the new page.
    command = kRedraw;
    total_ = gallery.EntryCount();
    Show(true);
    RebuildCGView();
    return true;
}

// The first name becomes the base layer, on the type chosen by the entry's flag, and the further
// names are typed by CGLayerFor. The counter is one above the index, so entry 0 shows as 1.
void CCGViewWindow::RebuildCGView()
{
    CCGGallery& gallery = GetSystemParameter().gallery;
    currentNumber_ = gallery.CurrentEntryIndex() + 1;
    const GalleryEntry* entry = gallery.CurrentEntry();
    if (!entry || entry->names.empty()) return;
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    const char16_t* first = gallery.NameText(entry->names[0]);
    // The base is created even without a text, with an empty name; the names after it are skipped
    // in that case.
    layers.CreateLayer(entry->flag ? kLayerBaseAlt : kLayerBase, first ? first : u"", 0, 0, 0);
    for (size_t i = 1; i < entry->names.size(); ++i) {
        const char16_t* text = gallery.NameText(entry->names[i]);
        if (!text) continue;
        const CGLayerSpec spec = CGLayerFor(text, bustPrefix_);
        layers.CreateLayer(spec.type, spec.name.c_str(), spec.x, spec.y, 0);
    }
    // Sub-entries are asked for as types the manager makes nothing of.
    for (size_t i = 0; i < entry->variants.size(); ++i) {
        if (entry->variants[i].empty()) continue;
        if (const char16_t* text = gallery.NameText(entry->variants[i][0]))
            layers.CreateLayer(5 + int32_t(i), text, 0, 0, 0);
    }
}

void CCGViewWindow::SetButtonCells(int32_t s)
{
    for (int32_t i = 0; i < 5; ++i) {
        // Cell 2 marks the button under the cursor, 1 the others. The cut-in and hair buttons add
        // 2 while their setting is on, so a pointed-at cut-in button that is on uses 2 + 2 = 4.
        uint32_t cell = i + 1 == s ? 2 : 1;
        if (i == kCutInButton && IsCutinDisplayOnSetting()) cell += 2;
        if (i == kHairButton && IsHairSettingOn()) cell += 2;
        buttons_[i].SetCell(cell);
    }
}

void CCGViewWindow::DrawPanelButtons(UDIB& target)
{
    for (UDIB& button : buttons_) target.Draw(kBlendOwn, drawX_, drawY_, button);
}

void CCGViewWindow::Input(UDIB& target)
{
    CSystemParameter& sp = GetSystemParameter();
    // Cleared before the update, so that afterwards the rectangle covers what this frame's layers
    // touched.
    sp.ResetDirtyRect();
    uint8_t changed = 0;
    // Runs before the visibility test, so layers go on moving while the panel is hidden or under
    // an overlay.
    GetObjectManager().Update(changed);
    if (IsVisible() && !GetScreenStateFlags().IsOverlay()) {
        const Point c{sp.cursorX - drawX_, sp.cursorY - drawY_};
        // Away from the buttons and the panel, the command is to go to the next picture.
        int32_t s = kNext;
        bool onButton = false;
        for (int32_t i = 0; i < 5 && !onButton; ++i)
            if (buttons_[i].HitTest(c.x, c.y)) {
                s = i + 1;
                onButton = true;
            }
        // The panel's offset is the window position: it is hit at the cursor.
        if (!onButton && image_.HitTest(sp.cursorX, sp.cursorY)) s = kPanel;
        // The scene with the panel over it: all of it, or only the
        // rectangle the animated layers touched.
        auto redraw = [&](const Rect* area) {
            GetScreenCompositor().DrawScene(target, area);
            // Keeps the panel within the area the scene was redrawn in. The clip is set back to
            // the full target below, or later drawing would be cut to this area.
            if (area) target.SetClipRect(area->left, area->top, area->right, area->bottom);
            DrawPanel(target);
            DrawPanelButtons(target);
            target.SetClipRect(0, 0, target.Width(), target.Height());
            sp.redrawAll = 1;
            command = s;
        };
        if (s != command) {
            uint32_t before[5];
            // The cells are compared before and after, because a new command need not change how a
            // button looks; without a change the repaint is skipped.
            for (int32_t i = 0; i < 5; ++i) before[i] = buttons_[i].currentCell;
            SetButtonCells(s);
            // A pending kRedraw forces the full repaint even when the cells stay the same.
            bool cellChanged = command == kRedraw;
            for (int32_t i = 0; i < 5; ++i) cellChanged = cellChanged || before[i] != buttons_[i].currentCell;
            if (cellChanged)
                redraw(nullptr);
            else
                command = s;
        } else if (changed) {
            const Rect dirty = sp.DirtyRect();
            redraw(&dirty);
        } else {
            command = s;
        }
        return;
    }
    if (changed) {
        const Rect dirty = sp.DirtyRect();
        GetScreenCompositor().DrawScene(target, &dirty);
        sp.redrawAll = 1;
    }
    // Leaves no button or next-picture command behind for ShowCGCommand while the panel cannot be
    // used.
    command = kPanel;
}

void CCGViewWindow::DrawNumber(UDIB& target, int32_t value, Point first, Point step)
{
    // A number image that was not loaded has no cells, and the modulo below would divide by zero.
    if (number_.cellCount == 0) return;
    Point at{drawX_ + first.x, drawY_ + first.y};
    // Digits go out from the lowest, so first is the place of the units. With three figures, 27 is
    // drawn as 7, 2, 0, each one step further on; with two figures, 123 loses its 1.
    for (int32_t i = 0; i < figures_; ++i) {
        number_.SetCell(uint32_t(value % 10) % number_.cellCount);
        target.Draw(kBlendOwn, at.x, at.y, number_);
        value /= 10;
        at.x += step.x;
        at.y += step.y;
    }
}

// Paints only while a redraw is pending, and without the buttons. The command stays kRedraw, so
// the next Input paints the whole view with them.
void CCGViewWindow::Draw(UDIB& target, int32_t, int32_t, DrawFlags)
{
    if (!IsVisible() || GetScreenStateFlags().IsOverlay() || command != kRedraw) return;
    GetScreenCompositor().DrawScene(target);
    DrawPanel(target);
}

void CCGViewWindow::DrawPanel(UDIB& target)
{
    // The panel's own offset is the window position.
    target.Draw(kBlendOwn, 0, 0, image_);
    // Negative values are raised to 0, since DrawNumber turns the remainder into an unsigned cell
    // number.
    DrawNumber(target, std::max(currentNumber_, 0), nowPos_, nowSpace_);
    DrawNumber(target, std::max(total_, 0), allPos_, allSpace_);
}

int32_t CCGViewWindow::ShowCGCommand()
{
    ScreenStateFlags& flags = GetScreenStateFlags();
    // With an overlay up, the call only takes it away and returns 0; the waiting command is
    // dropped.
    if (flags.IsOverlay()) {
        flags.word0 &= ~ScreenStateFlags::kOverlay;
        command = kRedraw;
        return 0;
    }
    if (command <= 0) return command;
    const int32_t run = command;
    // Set before the command runs, so the panel is painted again even when the gallery has no
    // entry to move to.
    command = kRedraw;
    CSystemParameter& sp = GetSystemParameter();
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    switch (run) {
    case kPrevious:
    case kNext:
        // The result is the command when the gallery moved, and -2 when it did not.
        if (run == kPrevious ? sp.gallery.PreviousEntry() : sp.gallery.NextEntry()) {
            RebuildCGView();
            return run;
        }
        return -2;
    case kCutIn:
        sp.cutIn = sp.cutIn ? 0 : 1;
        // The setting is flipped first, so the new state is what the cut-in nodes receive. The
        // layers are rebuilt only when EnableNodes returns true, while the hair case rebuilds them
        // each time.
        if (layers.EnableNodes(kLayerCutin, IsCutinDisplayOnSetting())) RebuildCGView();
        return kCutIn;
    case kHair:
        sp.effectSetting5 = sp.effectSetting5 ? 0 : 1;
        layers.RecomposeBustups();
        RebuildCGView();
        return kHair;
    default: return -2;
    }
}
