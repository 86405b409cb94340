/*
 * Loads rows of sliders, turns pointer positions into values and draws each bar cut to its value.
 * The setting behind the family's get and set is the real value; a record's position is a copy
 * that SetSlider updates and DrawSliders refreshes before drawing. Both pass over records that
 * LoadSliders left at id -1. Pointer mapping and drawing use the same image offsets, so
 * MoveSliders shifts both together.
 */
#include "screens/Slider.h"

#include <string>

#include "base/Format.h"
#include "base/Log.h"
#include "screens/HitTable.h"

void LoadSliders(const SliderImageLoader& load, const SliderFamily& family, std::vector<SliderRecord>& records)
{
    int32_t n = 0;
    for (SliderRecord& record : records) {
        if (!load(FormatText(u"%s%d bar", family.word, n), record.bar)) {
            // The number is used up although the record is not: with the second of three bars
            // missing, the ids are 0, -1 and 2.
            record.id = -1;
            ++n;
            continue;
        }
        record.id = n;
        record.position = family.get(n);
        const bool min = load(FormatText(u"%s%d min", family.word, n), record.min);
        const bool max = load(FormatText(u"%s%d max", family.word, n), record.max);
        if (min && max) {
            ++n;
        } else {
            LogWrite(1, u"LoadSliders : %s%d has a bar but no min or max; the next slider takes the same number\n",
                     family.word, n);
        }
    }
}

std::optional<float> SliderValueAt(const UDIB& bar, int32_t x)
{
    const int64_t along = int64_t(x) - bar.offsetX;
    if (along < 0) return std::nullopt;
    // Dividing by width - 1 lets the last pixel reach exactly 1. A bar 101 wide at x 50 gives 0.5
    // for pointer 100 and 1 for pointer 150 or beyond.
    const int32_t span = bar.Width() - 1;
    if (span <= 0) return 1.0f;
    const float value = float(along) / float(span);
    return value > 1.0f ? 1.0f : value;
}

void SetSlider(std::vector<SliderRecord>& records, size_t index, float value, const SliderFamily& family,
               int32_t pointerX)
{
    if (index >= records.size()) return;
    SliderRecord& record = records[index];
    if (record.id < 0) return;
    if (value < 0.0f) {
        const std::optional<float> at = SliderValueAt(record.bar, pointerX);
        if (!at) return;
        value = *at;
    }
    family.set(record.id, value);
    record.position = value;
}

DIBRect SliderBarRect(const SliderRecord& record)
{
    return DIBRect{record.bar.offsetX, record.bar.offsetY, record.bar.Width(), record.bar.Height()};
}

void DrawSliderBar(UDIB& target, const SliderRecord& record)
{
    // The width is truncated: 101 pixels at position 0.5 give a cut of 50. A cut of zero width is
    // not drawn at all.
    const DIBRect cut{0, 0, int32_t(float(record.bar.Width()) * record.position), record.bar.Height()};
    if (cut.width > 0) target.Draw(kBlendOwn, 0, 0, record.bar, &cut);
}

void DrawSliders(UDIB& target, int32_t hitCode, std::vector<SliderRecord>& records, const SliderFamily& family)
{
    for (size_t k = 0; k < records.size(); ++k) {
        SliderRecord& record = records[k];
        if (record.id < 0) continue;
        // Codes follow the index in the vector, not the id, so a skipped record still occupies its
        // pair. With firstMinCode 10, record 2 answers to 14 and 15.
        const int32_t minCode = family.firstMinCode + 2 * int32_t(k);
        record.min.SetCell(hitCode == minCode ? kCellHover : kCellNormal);
        record.max.SetCell(hitCode == minCode + 1 ? kCellHover : kCellNormal);
        record.position = family.get(record.id);
        target.Draw(kBlendOwn, 0, 0, record.min);
        target.Draw(kBlendOwn, 0, 0, record.max);
        DrawSliderBar(target, record);
    }
}

void MoveSliders(std::vector<SliderRecord>& records, int32_t dx, int32_t dy)
{
    for (SliderRecord& record : records) {
        for (UDIB* image : {&record.bar, &record.min, &record.max}) {
            image->offsetX += dx;
            image->offsetY += dy;
        }
    }
}
