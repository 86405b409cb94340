/*
 * Binds two script variables and loads a set of pictures from a config section, then paints the
 * day and the time zone from the values found at drawing time. Both Draw overloads and the UDIB
 * form of DrawValues end in the DatePainter form, which selects a cell in each picture and paints
 * it. Drawing therefore changes the selected cells of the object's own pictures.
 */
#include "scene/DateDisplay.h"

#include <string>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"

namespace {

class TargetPainter : public DatePainter {
public:
    explicit TargetPainter(UDIB& target) : target_(target) {}
    void Paint(const UDIB& picture, int32_t x, int32_t y) override { target_.Draw(kBlendOwn, x, y, picture); }

private:
    UDIB& target_;
};

// An absent or empty name gives null, and the draw methods then leave that part out.
int32_t* ReferNamedVariable(const ConfigSection* section, std::u16string_view key)
{
    const char16_t* name = ConfigValue(section, key).AsText();
    if (!name || !*name) return nullptr;
    return GetSystemParameter().script.ReferVariable(name);
}

// Cell selection leaves the earlier cell for an index outside the picture.
void Select(UDIB& picture, int32_t index) { picture.SetCell(uint32_t(index)); }

} // namespace

bool DateDisplay::Load(const ConfigSection* section)
{
    day = ReferNamedVariable(section, u"date");
    time = ReferNamedVariable(section, u"time");
    specialBorder = ConfigValue(section, u"day sp border").AsInt();
    digitStep = ConfigValue(section, u"day no offset").AsInt();
    dayMax = ConfigValue(section, u"day no max").AsInt();
    dayAdjustment = ConfigValue(section, u"day adjustment").AsInt();
    ConfigValue(section, u"time zone range").AsPoint(timeLow, timeHigh);
    LoadImageSpecText(section, u"week no", weekNumber);
    LoadImageSpecText(section, u"week day", weekDay);
    LoadImageSpecText(section, u"day no", digits);
    LoadImageSpecText(section, u"day unit", dayUnit);
    LoadImageSpecText(section, u"day sp", specialDay);
    LoadImageSpecText(section, u"time zone", timeZone);
    return true;
}

void DateDisplay::Draw(UDIB& target, int32_t x, int32_t y)
{
    TargetPainter painter(target);
    Draw(painter, x, y);
}

void DateDisplay::Draw(DatePainter& painter, int32_t x, int32_t y) { DrawValues(painter, x, y, day, time); }

void DateDisplay::DrawValues(UDIB& target, int32_t x, int32_t y, const int32_t* dayValue, const int32_t* timeValue)
{
    TargetPainter painter(target);
    DrawValues(painter, x, y, dayValue, timeValue);
}

void DateDisplay::DrawValues(DatePainter& painter, int32_t x, int32_t y, const int32_t* dayValue,
                             const int32_t* timeValue)
{
    if (dayValue && *dayValue >= 0) {
        const int32_t d = *dayValue;
        // With a border of 7, day 14 shows special cell 2 and day 0 shows cell 0. Without a border
        // day 0 paints nothing, and the test for a positive border also prevents a division by
        // zero.
        if (specialBorder > 0 && d % specialBorder == 0) {
            Select(specialDay, d / specialBorder);
            painter.Paint(specialDay, x, y);
        } else if (d > 0) {
            painter.Paint(dayUnit, x, y);
            // 64-bit so that an adjustment near the limits cannot overflow.
            int64_t c = int64_t(d) + dayAdjustment;
            if (weekNumber.HasPixels()) {
                Select(weekNumber, int32_t(c / 7));
                painter.Paint(weekNumber, x, y);
            }
            if (weekDay.HasPixels()) {
                Select(weekDay, int32_t(c % 7));
                painter.Paint(weekDay, x, y);
                // With a weekday picture the digits show the week, counted from 1, in place of the
                // day: 16 selects weekday cell 2 and leaves 16 / 7 + 1 = 3.
                c = c / 7 + 1;
            }
            // The cap comes after that conversion, so it limits whichever number the digits show.
            if (dayMax > 0 && dayMax < c) c = dayMax;
            if (digitStep != 0) {
                int64_t at = x;
                // Paints from the lowest digit on: 305 with a step of -20 puts 5 at x, 0 at x - 20
                // and 3 at x - 40. The test for 0 follows the painting, so a value of 0 still
                // shows one digit.
                for (;;) {
                    Select(digits, int32_t(c % 10));
                    painter.Paint(digits, int32_t(at), y);
                    c /= 10;
                    if (c == 0) break;
                    at += digitStep;
                }
            }
        }
    }
    if (timeValue && *timeValue > 0) {
        const int32_t t = *timeValue;
        // Two zero bounds mean that no range is set; otherwise a time outside them paints nothing.
        if ((timeLow != 0 || timeHigh != 0) && (t < timeLow || t > timeHigh)) return;
        // Cells count from the lower bound: time 3 with a bound of 1 selects cell 2.
        Select(timeZone, int32_t(int64_t(t) - timeLow));
        painter.Paint(timeZone, x, y);
    }
}
