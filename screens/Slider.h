#pragma once
// Horizontal sliders of the configuration screen and its sound panel.
//
// A slider is three layout images: the filled bar, drawn cut to its position
// from the left edge, and a "min" and a "max" button (cell 0 normal, 1 the
// pointer over it) that set 0 and 1. The images carry their own draw
// offsets, so everything is drawn at (0, 0). A family of sliders shares a
// key word ("%s%d bar", "%s%d min", "%s%d max" with "speed", "color" or
// "volume") and the setting it drives; a slider's id is its number among the
// family's sliders that loaded, -1 when its bar is missing (it then neither
// draws nor reacts).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/DIB.h"

struct SliderRecord {
    int32_t id = -1;
    float position = 0.0f;   // 0 to 1
    UDIB bar;
    UDIB min;
    UDIB max;
};

// Two images that belong together (a character's voice switch and its
// detail button).
struct ImagePairRecord {
    UDIB image;
    UDIB second;
};

// What a family of sliders drives: the setting behind a slider id.
struct SliderFamily {
    std::u16string_view word;   // "speed", "color", "volume"
    int32_t firstMinCode = 0;   // hit code of slider 0's min; max is min + 1, slider k's min is first + 2k
    std::function<float(int32_t id)> get;
    std::function<void(int32_t id, float value)> set;
};

// Loads a layout image by key; false when it is missing.
using SliderImageLoader = std::function<bool(std::u16string_view key, UDIB& image)>;

// Loads every record in order, numbering them from 0: a missing bar leaves
// the record at id -1 and the next record takes the next number. A bar whose
// min or max is missing keeps its number but does not use it up, so the next
// record loads the same keys and drives the same setting (logged).
void LoadSliders(const SliderImageLoader& load, const SliderFamily& family, std::vector<SliderRecord>& records);

// The value a pointer at screen x gives on a bar: (x - bar x) / (bar width -
// 1), at most 1; nothing left of the bar's first pixel. A bar one pixel wide
// (or narrower) gives 1 for any pointer at or right of it.
std::optional<float> SliderValueAt(const UDIB& bar, int32_t x);

// Sets the record's setting and position to value; a value below 0 asks for
// the value at pointerX. Nothing for an index without record, a record
// without id, or a pointer left of the bar.
void SetSlider(std::vector<SliderRecord>& records, size_t index, float value, const SliderFamily& family,
               int32_t pointerX);

// Every record with an id: its position read back from the setting, min and
// max in the look the hit code gives them, then the bar cut to the position.
void DrawSliders(UDIB& target, int32_t hitCode, std::vector<SliderRecord>& records, const SliderFamily& family);
// The bar alone, cut to the record's position.
void DrawSliderBar(UDIB& target, const SliderRecord& record);
// Where the bar stands on the screen (its draw offset and size).
DIBRect SliderBarRect(const SliderRecord& record);
// Moves every image of the records by (dx, dy).
void MoveSliders(std::vector<SliderRecord>& records, int32_t dx, int32_t dy);
