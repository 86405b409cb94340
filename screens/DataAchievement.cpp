/*
 * Shows a window of rows onto the achievement database. Load must run before Activate, since the
 * thumb's length comes from the bar image's height and the number of visible rows. Dragging and
 * the wheel both go through SetFirstRow, which keeps the first row and the thumb in step. The
 * texts are not stored: VisibleRows reads them from the database at each Draw, so a newly unlocked
 * entry shows at the next one.
 */
#include "screens/DataAchievement.h"

#include <algorithm>

#include "base/GlyphText.h"
#include "base/GraphicsUtil.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "screens/ConfirmKey.h"

namespace {

const ValueNode* AchievementRoot() { return GetSystemParameter().databases.achievementDb.Root(); }

// Both the count and the row list stop at the first member that fails this test, so the scroll
// range matches the rows that can be shown.
bool IsEntry(const ValueNode* node) { return node && node->type == kValueObject && node->name; }

// The leading members of the database that are named objects.
int32_t CountEntries(const ValueNode* root)
{
    int32_t n = 0;
    for (const ValueNode* item = root ? root->value.child : nullptr; IsEntry(item); item = item->next) ++n;
    return n;
}

} // namespace

bool DataAchievement::Load(const ValueNode* layout)
{
    const ValueNode* bar = FindValueChild(layout, "scroll bar");
    const std::u16string barName = status::NodeText(FindValueChild(bar, "name"));
    if (!barName.empty()) LoadImageByName(barName.c_str(), bar_.image);
    bar_.image.offsetX = GetValueInt(FindValueChild(bar, "x"));
    bar_.image.offsetY = GetValueInt(FindValueChild(bar, "y"));
    const int32_t half = (GetValueInt(FindValueChild(bar, "width")) + bar_.image.Width()) / 2;
    bar_.hit = Rect{bar_.image.offsetX - half, bar_.image.offsetY, bar_.image.offsetX + half,
                    bar_.image.offsetY + bar_.image.Height()};
    bar_.visibleRows = std::max(0, GetValueInt(FindValueChild(bar, "max_no")));

    const int32_t size = GetValueInt(FindValueChild(FindValueChild(layout, "font"), "size"));
    font_.Create(size, 400, u"ＭＳ ゴシック", nullptr);

    const ValueNode* name = FindValueChild(layout, "name");
    const ValueNode* notes = FindValueChild(layout, "notes");
    namePos_ = status::NodeXY(name);
    nameStep_ = status::NodeXY(FindValueChild(name, "interval"));
    notesPos_ = status::NodeXY(notes);
    notesStep_ = status::NodeXY(FindValueChild(notes, "interval"));
    const ValueNode* color = FindValueChild(layout, "color");
    lockColor_ = status::NodeColour(FindValueChild(color, "lock"));
    unlockColor_ = status::NodeColour(FindValueChild(color, "unlock"));
    return true;
}

void DataAchievement::Activate()
{
    // Counts at least one row, which keeps the division below valid for an empty or missing
    // database.
    const int32_t count = std::max(1, CountEntries(AchievementRoot()));
    // The thumb covers the visible share of the bar: 5 rows of 20 on a bar 400 high give 100. A
    // list that fits fills the whole bar.
    const double share = std::min(1.0, double(bar_.visibleRows) / double(count));
    bar_.thumbLength = int32_t(share * double(bar_.image.Height()));
    bar_.totalRows = count;
    bar_.firstRow = 0;
    bar_.thumbOffset = 0;
}

bool DataAchievement::SetFirstRow(int32_t row)
{
    const int32_t last = std::max(0, bar_.totalRows - bar_.visibleRows);
    row = std::clamp(row, 0, last);
    const int32_t height = bar_.image.Height();
    int32_t offset = 0;
    // At the last row the thumb is set against the bottom, because rounding could leave a gap.
    // With 3 rows of 7 on a bar 100 high, the thumb is 42 long and sits at 58, where the
    // proportion would give 57.
    if (row == last && bar_.totalRows > bar_.visibleRows) offset = height - bar_.thumbLength;
    else if (bar_.totalRows > 0) offset = int32_t(int64_t(row) * height / bar_.totalRows);
    const bool changed = row != bar_.firstRow || offset != bar_.thumbOffset;
    bar_.firstRow = row;
    bar_.thumbOffset = offset;
    return changed;
}

void DataAchievement::Update(int32_t& code, Point pointer)
{
    const int32_t height = bar_.image.Height();
    // The height check also guards the division below. The drag follows the pointer only while it
    // is inside the bar's area.
    if (height <= 0 || !PtInRect(bar_.hit, pointer) || !IsConfirmKeyDown()) return;
    const int64_t at = int64_t(bar_.totalRows) * (pointer.y - bar_.hit.top) / height;
    // Half the visible rows are taken off to centre the view on the pointer. With 20 rows, 5
    // visible and a bar 400 high, a pointer 200 down gives row 10 - 2 = 8. The code changes only
    // when the list moved, so holding still causes no redraw.
    if (SetFirstRow(int32_t(at) - bar_.visibleRows / 2)) code = kCodeScrolled;
}

void DataAchievement::Wheel(float step) { SetFirstRow(bar_.firstRow + (step < 0 ? -1 : 1)); }

std::vector<DataAchievement::Row> DataAchievement::VisibleRows() const
{
    std::vector<Row> rows;
    const ValueNode* root = AchievementRoot();
    for (int32_t k = 0; k < bar_.visibleRows; ++k) {
        const ValueNode* entry = GetValueChildAt(root, bar_.firstRow + k);
        if (!IsEntry(entry)) break;
        const ValueNode* record = FindValueChild(root, entry->name);
        const bool unlocked = GetValueBool(FindValueChild(record, "unlock"));
        Row row;
        // An unlocked entry shows its real text even if it is secret. The question marks always
        // come with the lock colour.
        if (unlocked || !GetValueBool(FindValueChild(record, "secret"))) {
            row.name = status::NodeText(FindValueChild(record, "name"));
            row.notes = status::NodeText(FindValueChild(record, "notes"));
        } else {
            row.name = u"？？？";
            row.notes = u"？？？？？";
        }
        row.color = unlocked ? unlockColor_ : lockColor_;
        rows.push_back(std::move(row));
    }
    return rows;
}

void DataAchievement::Draw(UDIB& target)
{
    const std::vector<Row> rows = VisibleRows();
    // Without a font the texts are skipped, but the thumb is still drawn.
    if (font_.Context()) {
        for (size_t k = 0; k < rows.size(); ++k) {
            const int32_t i = int32_t(k);
            GlyphTextLayout text;
            text.font = &font_;
            text.fillColor = rows[k].color;
            text.x = namePos_.x + i * nameStep_.x;
            text.y = namePos_.y + i * nameStep_.y;
            text.text = rows[k].name.c_str();
            DrawGlyphText(text, target);
            text.x = notesPos_.x + i * notesStep_.x;
            text.y = notesPos_.y + i * notesStep_.y;
            text.text = rows[k].notes.c_str();
            DrawGlyphText(text, target);
        }
    }
    if (bar_.image.HasPixels() && bar_.thumbLength > 0) {
        // The slice is cut from the image at the same offset at which it is drawn, so the thumb
        // uncovers part of a fixed picture instead of moving a small one.
        const DIBRect band{0, bar_.thumbOffset, bar_.image.Width(), bar_.thumbLength};
        target.Draw(kBlendOwn, 0, bar_.thumbOffset, bar_.image, &band);
    }
}
