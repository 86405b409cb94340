/*
 * Edits the active field's lines in place around a caret of line and column, and keeps the one
 * record of the input method's composition. The arrow functions only choose between StepLine and
 * StepColumn by writing direction; the editing functions first pull the caret onto existing text
 * and then change the lines. An overall offset must go through TextEntryPlaceCaret before any
 * other operation, which would take it for a column.
 */
#include "base/TextEntry.h"

#include <algorithm>

#include "base/Singleton.h"

namespace {

// Must be set to null or another field before the field it points to is destroyed.
TextEntry* g_active = nullptr;

// This is -1 for a field without lines. std::clamp is undefined with its upper bound below the
// lower, so callers test for lines first.
int32_t LastLine(const TextEntry& e) { return int32_t(e.lines.size()) - 1; }

int32_t LineLength(const TextEntry& e, int32_t line) { return int32_t(e.lines[size_t(line)].size()); }

// The caret line limited to the existing lines (the text must have one).
int32_t ClampedLine(const TextEntry& e) { return std::clamp(e.caretLine, 0, LastLine(e)); }

// Puts the caret on an existing line and column; false when there is no line.
bool ClampCaret(TextEntry& e)
{
    if (e.lines.empty()) return false;
    // The line comes first because the column's limit is the length of that line.
    e.caretLine = ClampedLine(e);
    e.caretColumn = std::clamp(e.caretColumn, 0, LineLength(e, e.caretLine));
    return true;
}

// The active field with its dirty flag set, or null.
TextEntry* Touch()
{
    // The flag is raised before the caller checks anything, so a move stopped at an edge marks the
    // field too.
    if (g_active) g_active->dirty = 1;
    return g_active;
}

// Moves the caret to the previous (-1) or next (+1) line, keeping the column
// within that line.
void StepLine(int32_t step)
{
    TextEntry* e = Touch();
    if (!e || e->lines.empty()) return;
    e->caretLine = std::clamp(e->caretLine + step, 0, LastLine(*e));
    // A caret at column 7 that enters a line of 3 characters lands at 3, and the old column is not
    // remembered.
    e->caretColumn = std::min(e->caretColumn, LineLength(*e, e->caretLine));
}

// Moves the caret back (-1) or forward (+1) along its line.
void StepColumn(int32_t step)
{
    TextEntry* e = Touch();
    if (!e) return;
    if (step < 0) {
        e->caretColumn = std::max(e->caretColumn - 1, 0);
        return;
    }
    const int32_t length = e->lines.empty() ? 0 : LineLength(*e, ClampedLine(*e));
    e->caretColumn = std::min(e->caretColumn + 1, length);
}

} // namespace

TextEntry* GetActiveTextEntry() { return g_active; }
void SetActiveTextEntry(TextEntry* entry) { g_active = entry; }

void TextEntryMoveLeft()
{
    // Without an active field the else branch runs and ends at the null from Touch.
    if (g_active && g_active->vertical) StepLine(+1);
    else StepColumn(-1);
}

void TextEntryMoveRight()
{
    if (g_active && g_active->vertical) StepLine(-1);
    else StepColumn(+1);
}

void TextEntryMoveUp()
{
    if (g_active && g_active->vertical) StepColumn(-1);
    else StepLine(-1);
}

void TextEntryMoveDown()
{
    if (g_active && g_active->vertical) StepColumn(+1);
    else StepLine(+1);
}

void TextEntryBackspace()
{
    TextEntry* e = Touch();
    if (!e || !ClampCaret(*e)) return;
    if (e->caretColumn > 0) {
        e->lines[size_t(e->caretLine)].erase(size_t(e->caretColumn - 1), 1);
        --e->caretColumn;
        return;
    }
    if (e->caretLine == 0) return;
    const size_t line = size_t(e->caretLine);
    // Measured before the lines are joined: with "ab" above "cd" the caret ends at column 2 of
    // "abcd".
    const int32_t join = LineLength(*e, e->caretLine - 1);
    e->lines[line - 1] += e->lines[line];
    e->lines.erase(e->lines.begin() + std::ptrdiff_t(line));
    --e->caretLine;
    e->caretColumn = join;
}

void TextEntryDelete()
{
    TextEntry* e = Touch();
    if (!e || !ClampCaret(*e)) return;
    const size_t line = size_t(e->caretLine);
    std::u16string& text = e->lines[line];
    if (size_t(e->caretColumn) < text.size()) {
        text.erase(size_t(e->caretColumn), 1);
    } else if (e->caretLine < LastLine(*e)) {
        text += e->lines[line + 1];
        // Erasing from a deque can invalidate references to its elements, so text must not be used
        // after this.
        e->lines.erase(e->lines.begin() + std::ptrdiff_t(line + 1));
    }
}

void TextEntryNewLine()
{
    TextEntry* e = Touch();
    if (!e || !ClampCaret(*e)) return;
    const size_t line = size_t(e->caretLine);
    std::u16string tail = e->lines[line].substr(size_t(e->caretColumn));
    e->lines[line].erase(size_t(e->caretColumn));
    e->lines.insert(e->lines.begin() + std::ptrdiff_t(line + 1), std::move(tail));
    ++e->caretLine;
    e->caretColumn = 0;
}

void TextEntryInsertChar(char16_t c)
{
    // Tested before Touch, so an ignored character leaves the dirty flag alone.
    if (c < 0x100) return;
    TextEntry* e = Touch();
    if (!e || !ClampCaret(*e)) return;
    e->lines[size_t(e->caretLine)].insert(size_t(e->caretColumn), 1, c);
    ++e->caretColumn;
}

void TextEntryPlaceCaret()
{
    TextEntry* e = Touch();
    if (!e) return;
    if (e->lines.empty()) {
        e->caretLine = 0;
        e->caretColumn = 0;
        return;
    }
    e->caretLine = ClampedLine(*e);
    while (e->caretColumn > LineLength(*e, e->caretLine)) {
        if (e->caretLine == LastLine(*e)) {
            e->caretColumn = LineLength(*e, e->caretLine);   // past the text: its end
            return;
        }
        e->caretColumn -= LineLength(*e, e->caretLine);
        ++e->caretLine;
    }
}

ImeComposition& GetImeComposition() { return ProcessWide<ImeComposition>::Get(); }

void InitImeComposition() { ResetImeComposition(); }

// References from GetImeComposition dangle after this; the next call builds a fresh record.
void FreeImeComposition() { ProcessWide<ImeComposition>::Reset(); }

void ResetImeComposition()
{
    ImeComposition& ime = GetImeComposition();
    ime.position = 0;
    ime.cursor = 0;
    ime.text.clear();
    ime.attributes.clear();
}
