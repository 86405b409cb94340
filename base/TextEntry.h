#pragma once
// The line editor behind the message fields of the scene editor, and the
// input-method composition in progress. One field is active at a time; the
// core's key handler routes caret keys, editing keys and typed characters to
// it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TextEntry {
    uint8_t dirty = 0;          // set by every operation; the owner redraws and clears it
    int32_t caretColumn = 0;    // index in the caret line (an overall offset before TextEntryPlaceCaret)
    int32_t caretLine = 0;
    int32_t vertical = 0;       // non-zero in vertical writing
    std::deque<std::u16string> lines;   // without line breaks
};

// The active field (null: none). Not owned.
TextEntry* GetActiveTextEntry();
void SetActiveTextEntry(TextEntry* entry);

// The operations work on the active field and do nothing without one. In
// vertical writing lines run from right to left, so left and right move
// between lines and up and down along one.
void TextEntryMoveLeft();
void TextEntryMoveRight();
void TextEntryMoveUp();
void TextEntryMoveDown();
void TextEntryBackspace();
void TextEntryDelete();
void TextEntryNewLine();
// Characters below U+0100 are ignored: the caller turns those into editing keys.
void TextEntryInsertChar(char16_t c);
// Turns an overall character offset in caretColumn into a line and column.
void TextEntryPlaceCaret();

// The composition in progress, filled by the window procedure from the input
// method's messages and drawn by the active field's owner under the caret.
struct ImeComposition {
    int32_t position = 0;
    int32_t cursor = 0;              // the cursor inside the composition
    std::u16string text;
    std::vector<uint8_t> attributes; // one per composition character
};

// The process-wide record (it lives for the whole process).
ImeComposition& GetImeComposition();
void InitImeComposition();
void FreeImeComposition();
// Empties the text and attributes and zeroes both positions.
void ResetImeComposition();
