/*
 * Shows a message with its speaker's name, face and side indicators, and reveals the text over
 * time on an already drawn screen. Load reads pictures, positions and colors from the
 * configuration; SetMessageText then fills either the single text or one of the stacked rows, and
 * multiRow_ records which of the two later drawing uses. Draw paints the frame, while DrawButtons
 * puts text, name, prompt and buttons over it. DrawIncremental is the timed path: it reveals
 * characters in the typing state, moves the game state to waiting when none are left, and then
 * animates the prompt. Both phases measure time from lastStep_.
 */
#include "scene/MessageWindow.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/MainWindow.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/WindowEnvironment.h"

namespace {

constexpr int32_t kTextBlend = 13;

// 0 turns into opaque white, so a color of zero cannot be configured; 0x00102030 passes unchanged.
uint32_t ColorOrWhite(const CFG::UValue& value)
{
    const uint32_t c = value.AsUnsigned();
    return c == 0 ? 0xFFFFFFFFu : c;
}

// An empty rectangle is neutral, so a union that starts from a zeroed area is not stretched to the
// origin. {10,5,8,8} with {20,5,8,8} gives {10,5,18,8}.
DIBRect Union(const DIBRect& a, const DIBRect& b)
{
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return DIBRect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

CMessageWindow::CMessageWindow() { hideWord_ = kHiddenFirst; }

void CMessageWindow::InitText(UDIBText& text, int32_t width, int32_t height)
{
    // The font settings are read at this moment; a later change of them needs another InitText. A
    // negative line length becomes 0 first, since the unsigned conversion would make it huge.
    CSystemParameter& sp = GetSystemParameter();
    text.Init(&sp.defaultFont, sp.fontWidth, width, height, uint32_t(std::max(sp.lineLength, 0)), sp.fontHeight);
    text.edge = sp.fontEdge;
    text.shadowOffset = sp.fontShadow;
}

bool CMessageWindow::Load(const std::u16string&)
{
    const ConfigSection* section = FindConfigSection(kSection);
    const char16_t* base = ConfigValue(section, u"base window").AsText();
    if (!LoadImageByName(base, image_)) return false;
    // With sub-images the blend mode goes to the first one alone; Draw sets the opacity of the
    // rest.
    if (image_.subImageCount > 0) image_.SubImage(0).blendMode = kTextBlend;
    else image_.blendMode = kTextBlend;
    buttonsFollow_ = ConfigValue(section, u"sync button pos").GetBool() ? 1 : 0;
    if (const char16_t* prohibited = ConfigValue(u"default font", u"prohibited").AsText())
        AddProhibitedCharacters(prohibited);

    int32_t x = 0, y = 0, w = 0, h = 0;
    ConfigValue(section, u"text").AsRect(x, y, w, h);
    textPos_ = Point{x, y};
    InitText(text_, w, h);
    ConfigValue(section, u"name").AsRect(x, y, w, h);
    namePos_ = Point{x, y};
    InitText(name_, w, h);
    nameColor_ = ColorOrWhite(ConfigValue(section, u"name color"));
    ConfigValue(section, u"face pos").AsPoint(facePos_);

    // Dropped before the count is read, so a reload never keeps old rows. With a count of 0 or
    // less there are none, and SetMessageText then uses the single text for any row number.
    rows_.clear();
    const int32_t rowCount = ConfigValue(section, u"multi messages").AsInt();
    rowInterval_ = ConfigValue(section, u"mm interval").AsInt();
    if (rowCount > 0) {
        int32_t tx = 0, ty = 0, tw = 0, th = 0, nx = 0, ny = 0, nw = 0, nh = 0;
        ConfigValue(section, u"mm text").AsRect(tx, ty, tw, th);
        ConfigValue(section, u"mm name").AsRect(nx, ny, nw, nh);
        const uint32_t color = ColorOrWhite(ConfigValue(section, u"mm name color"));
        int32_t align = ConfigValue(section, u"mm name align").AsInt();
        // SetMessageText gives 1 and 2 their own offsets; anything out of range falls back to 0.
        if (align < 0 || align > 2) align = 0;
        rows_.resize(size_t(rowCount));
        for (MessageRow& row : rows_) {
            InitText(row.text, tw, th);
            row.textPos = Point{tx, ty};
            InitText(row.name, nw, nh);
            row.namePos = Point{nx, ny};
            row.nameWidth = nw;
            row.nameAlign = align;
            row.nameColor = color;
        }
    }

    if (!LoadImageByName(ConfigValue(section, u"unagashi icon").AsText(), prompt_)) return false;
    ConfigValue(section, u"unagashi pos").AsPoint(promptPos_);
    std::vector<int32_t> info;
    ConfigValue(section, u"unagashi info").AsIntList(info);
    // The fourth number is the cell count: 5,6,7,8 gives 8 cells. A shorter list or a count below
    // 1 gives a single cell.
    prompt_.SetCellCount(info.size() >= 4 && info[3] > 0 ? uint32_t(info[3]) : 1);
    promptInterval_ = ConfigValue(section, u"unagashi speed").AsInt();

    LoadIndicator(section, u"cut-in icon", u"cut-in pos", cutIn_, cutInPos_);

    // Reset first, so that a reload without a variable turns the counter off. The pointer found
    // below is kept and read again at drawing time, so it must stay valid as long as the window
    // uses it.
    counterVariable_ = nullptr;
    counter_.Release();
    const char16_t* variable = ConfigValue(section, u"x point variable").AsText();
    if (variable && *variable) counterVariable_ = GetSystemParameter().script.ReferVariable(variable);
    if (counterVariable_) {
        LoadImageSpecText(section, u"x point counter", counter_);
        counterPos_ = Point{counter_.offsetX, counter_.offsetY};
    }

    revealInterval_ = ConfigValue(section, u"speed").AsInt();
    lastStep_ = platform::GetMilliseconds();

    Point pos;
    // The presence of the key decides, not its value, so a configured 0,0 is honored.
    if (section && section->HasKey(u"base pos")) {
        ConfigValue(section, u"base pos").AsPoint(pos);
        SetPosition(pos.x, pos.y);
    } else {
        const MainWindow* main = GetMainWindow();
        PlaceAtBottom(main->GameWidth(), main->GameHeight());
    }
    ResetHover();
    return true;
}

// Centers the window and puts its lower edge on the screen's: a 1000 x 200 window on 1280 x 720
// goes to (640 - 500, 720 - 200) = (140, 520).
void CMessageWindow::PlaceAtBottom(int32_t screenWidth, int32_t screenHeight)
{
    SetPosition(screenWidth / 2 - Width() / 2, screenHeight - Height());
}

// Rows get their unstacked positions here, without rowCursor_; LayoutRows has to run afterwards to
// stack them again, as Place does.
void CMessageWindow::PlaceParts(int32_t x, int32_t y)
{
    PlaceRelative(prompt_, x, y, promptPos_);
    PlaceRelative(name_, x, y, namePos_);
    PlaceRelative(text_, x, y, textPos_);
    PlaceRelative(face_, x, y, facePos_);
    PlaceRelative(cutIn_, x, y, cutInPos_);
    PlaceRelative(counter_, x, y, counterPos_);
    for (MessageRow& row : rows_) {
        PlaceRelative(row.name, x, y, row.namePos);
        PlaceRelative(row.text, x, y, row.textPos);
    }
}

void CMessageWindow::Place(bool fourByThree)
{
    const ConfigSection* section = FindConfigSection(kSection);
    Point pos;
    if (ReadPlacement(section, fourByThree, pos)) {
        SetPosition(pos.x, pos.y);
    } else if (fourByThree) {
        const MainWindow* main = GetMainWindow();
        PlaceAtBottom(main->GameWidth(), main->GameHeight());
    } else {
        PlaceAtBottom(GetSystemParameter().screenWidth, GetSystemParameter().screenHeight);
    }
    if (multiRow_) LayoutRows(rows_.size());
}

// Puts the row at the cursor and moves the cursor below it: from 0, a text 60 high with an
// interval of 10 leaves 70. The text must be set before, because its measured height decides where
// the next row starts. The sum is 64-bit and clamped so that it cannot overflow.
void CMessageWindow::PlaceRow(MessageRow& row)
{
    PlaceRelative(row.name, DrawX(), DrawY() + rowCursor_, row.namePos);
    PlaceRelative(row.text, DrawX(), DrawY() + rowCursor_, row.textPos);
    const int64_t next = int64_t(rowCursor_) + row.text.MeasureHeight(nullptr) + rowInterval_;
    rowCursor_ = int32_t(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
}

void CMessageWindow::LayoutRows(size_t count)
{
    rowCursor_ = 0;
    for (size_t i = 0; i < count && i < rows_.size(); ++i) PlaceRow(rows_[i]);
}

void CMessageWindow::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!IsVisible()) return;
    const CSystemParameter& sp = GetSystemParameter();
    cutIn_.SetCell(sp.allEffects && sp.cutIn ? 1 : 0);
    const uint32_t background = sp.messageBgColor;
    // The top byte of the background color is the opacity: 0x80102030 gives 128. Sub-image 0 is
    // left as it is.
    for (uint32_t i = 1; i < image_.subImageCount; ++i) image_.SubImage(i).opacity = uint8_t(background >> 24);
    target.Draw(kBlendOwn, x, y, image_, nullptr, background);
    target.Draw(kBlendOwn, x, y, cutIn_);
}

void CMessageWindow::DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    const CSystemParameter& sp = GetSystemParameter();
    if (sp.allEffects && sp.effectSetting4 && counterVariable_) {
        const int32_t v = *counterVariable_;
        // A value without a matching cell draws no counter: with 10 cells, 0 to 9 show and 10 does
        // not.
        if (v >= 0 && uint32_t(v) < counter_.cellCount) {
            counter_.SetCell(uint32_t(v));
            target.Draw(kBlendOwn, x, y, counter_);
        }
    }
    if (multiRow_) {
        for (MessageRow& row : rows_) {
            target.Draw(kBlendOwn, x, y, row.text);
            target.Draw(kTextBlend, x, y, row.name, nullptr, row.nameColor);
        }
    } else {
        target.Draw(kBlendOwn, x, y, face_);
        target.Draw(kBlendOwn, x, y, text_);
        target.Draw(kTextBlend, x, y, name_, nullptr, nameColor_);
    }
    if (sp.gameState == kGameStateWaiting) target.Draw(kBlendOwn, x, y, prompt_);
    IWindowWithSystemButtons::DrawButtons(target, x, y, flags);
}

// A row outside rows_, such as -1, selects the single text. Rows are to be given in order from 0:
// row 0 clears the old message and resets the cursor, and later rows stack where the previous one
// ended. Returns an estimated time in milliseconds for the text, held within 32 bits.
uint32_t CMessageWindow::SetMessageText(const std::u16string& text, const std::u16string& name, const char16_t* face,
                                        int32_t row)
{
    if (row >= 0 && size_t(row) < rows_.size()) {
        if (row == 0) {
            ClearMessageText();
            rowCursor_ = 0;
        }
        MessageRow& r = rows_[size_t(row)];
        r.text.SetTextAndValue(0, text);
        PlaceRow(r);
        // The anchor of the name inside its box: for a width of 200 it is 100 with alignment 1,
        // 200 with 2 and 0 otherwise.
        const int32_t offset = r.nameAlign == 1 ? r.nameWidth / 2 : r.nameAlign == 2 ? r.nameWidth : 0;
        r.name.DrawString(offset, 0, name, r.nameAlign, 0);
        multiRow_ = 1;
    } else {
        name_.DrawString(0, 0, name, 0, 0);
        text_.SetTextAndValue(0, text);
        if (face && *face && LoadImageByName(face, face_)) {
            PlaceRelative(face_, DrawX(), DrawY(), facePos_);
        } else {
            // No face, or one that fails to load, removes the previous message's face.
            face_.Release();
        }
        multiRow_ = 0;
    }
    lastStep_ = platform::GetMilliseconds();
    // Float arithmetic, as the factor is stored: in double 0.7f x 40 + 1 falls
    // just short of 29 and the time comes out a millisecond short.
    const float f2 = GetSystemParameter().textSpeed;
    // A factor of 0.5 and an interval of 40 give 21 ms per UTF-16 unit, so 210 ms for 10 units.
    const float ms = std::floor((f2 * float(revealInterval_) + 1.0f) * float(text.size()));
    return ms <= 0.0f ? 0u : ms >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(ms);
}

template <class F>
void CMessageWindow::ForEachText(F&& f)
{
    if (multiRow_) {
        for (MessageRow& row : rows_) f(row.text);
    } else {
        f(text_);
    }
}

// Draws one more character into the text picture, then repaints just its box on the screen. The
// background is restored first, so translucent pixels already shown there are not blended twice.
// The box is relative to the text picture, hence the added offsets. Returns false, with the screen
// untouched, once the text is complete.
bool CMessageWindow::RevealStep(UDIBText& text, UDIB& main, UDIB& backup)
{
    if (text.revealIndex >= text.displayText.size()) return false;
    text.DrawNextChar();
    const DIBRect& box = text.characterBox;
    RestoreScreenArea(main, backup, text.offsetX + box.x, text.offsetY + box.y, box.width, box.height);
    DrawPictureArea(main, text, box, kBlendOwn);
    return true;
}

// Draws the remaining characters and paints them in one go, over the union of their boxes or, with
// whole set, the full text picture. A null backup skips restoring the background.
void CMessageWindow::RevealRest(UDIBText& text, UDIB& target, UDIB* backup, bool whole)
{
    DIBRect area{};
    while (text.revealIndex < text.displayText.size()) {
        text.DrawNextChar();
        area = Union(area, text.characterBox);
    }
    if (whole) area = DIBRect{0, 0, text.Width(), text.Height()};
    if (backup) RestoreScreenArea(target, *backup, text.offsetX + area.x, text.offsetY + area.y, area.width, area.height);
    DrawPictureArea(target, text, area, kBlendOwn);
}

// With full set, characters revealed earlier are painted too; without it, just those still
// outstanding.
void CMessageWindow::DrawMessageText(UDIB& target, bool full)
{
    ForEachText([&](UDIBText& t) { RevealRest(t, target, nullptr, full); });
}

// Completes the text pictures but neither paints the screen nor changes the game state.
void CMessageWindow::FinishMessageText()
{
    ForEachText([](UDIBText& t) {
        while (t.revealIndex < t.displayText.size()) t.DrawNextChar();
    });
}

// Empties the single text and the rows whichever is in use. multiRow_ and rowCursor_ stay, which
// is why SetMessageText resets the cursor itself.
void CMessageWindow::ClearMessageText()
{
    name_.ResetLayout();
    text_.ResetLayout();
    face_.Release();
    for (MessageRow& row : rows_) {
        row.name.ResetLayout();
        row.text.ResetLayout();
    }
}

void CMessageWindow::Show(bool on)
{
    if (!on) ClearMessageText();
    IWindowWithSystemButtons::Show(on);
}

bool CMessageWindow::LoadState(ByteReader& in)
{
    if (!IWindowWithSystemButtons::LoadState(in)) return false;
    // The cell follows the script variable; a negative value leaves it unchanged.
    if (counterVariable_ && *counterVariable_ >= 0) counter_.SetCell(uint32_t(*counterVariable_));
    return true;
}

void CMessageWindow::DrawIncremental(UDIB& main, UDIB& backup)
{
    if (!IsVisible()) return;
    CSystemParameter& sp = GetSystemParameter();
    const uint32_t flags = GetWindowEnvironment().ScreenFlags();
    const uint32_t now = platform::GetMilliseconds();
    switch (sp.gameState) {
    case kGameStateTyping: {
        const float f1 = sp.autoSpeed;
        if (f1 == 0.0f || (flags & kScreenSkip)) {
            ForEachText([&](UDIBText& t) { RevealRest(t, main, &backup, false); });
            sp.gameState = kGameStateWaiting;
            sp.redrawAll = 1;
            break;
        }
        // An interval of 40 with a factor of 0.5 waits 20 ms. The unsigned difference below stays
        // right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
        const float wait = std::trunc(float(revealInterval_) * f1);
        if (double(now - lastStep_) < double(wait)) {
            sp.redrawAll = 1;
            break;
        }
        bool advanced = false;
        // Rows advance side by side, one character each per step. RevealStep stands before the
        // "or" so that it runs for every text even after one has advanced. The change to waiting
        // comes on the step that finds nothing left to draw.
        ForEachText([&](UDIBText& t) { advanced = RevealStep(t, main, backup) || advanced; });
        if (advanced) sp.redrawAll = 1;
        else sp.gameState = kGameStateWaiting;
        lastStep_ = now;
        break;
    }
    case kGameStateWaiting:
    case kGameStateChoice:
        // The prompt stands still in auto mode. A negative interval counts as 0, and the last cell
        // wraps to the first.
        if (!(flags & kScreenAuto) && now - lastStep_ >= uint32_t(std::max(promptInterval_, 0))) {
            const uint32_t next = prompt_.currentCell + 1 < prompt_.cellCount ? prompt_.currentCell + 1 : 0;
            if (prompt_.SetCell(next)) {
                RestoreScreenArea(main, backup, prompt_.offsetX, prompt_.offsetY, prompt_.cell.width,
                                  prompt_.cell.height);
                // In the choice state the background is still restored but the prompt is not
                // drawn, which leaves it erased.
                if (sp.gameState == kGameStateWaiting) main.Draw(kBlendOwn, 0, 0, prompt_);
            }
            sp.redrawAll = 1;
            lastStep_ = now;
        }
        UpdateButtons(main, backup);
        break;
    default: break;
    }
}
