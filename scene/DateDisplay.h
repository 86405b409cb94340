#pragma once
// The in-game date widget of the game menu, the information window, the map
// mode and the save-slot viewer. Two script variables drive it: the day count
// (shown as a special-day picture on every multiple of the special-day border,
// else as the day-unit picture with week number, week day and a day number
// drawn digit by digit from the lowest) and the time zone.
#include <cstdint>

#include "base/DIB.h"

class ConfigSection;

// Where the date display puts its pictures; a UDIB target by default, a
// recorder in tests.
class DatePainter {
public:
    virtual ~DatePainter() = default;
    // The picture's selected cell at (x, y) plus its draw offset, in its own
    // blend mode.
    virtual void Paint(const UDIB& picture, int32_t x, int32_t y) = 0;
};

class DateDisplay {
public:
    // Reads the keys of the section; the variables named by "date" and "time"
    // are looked up once in the running script. True.
    bool Load(const ConfigSection* section);
    void Draw(UDIB& target, int32_t x, int32_t y);
    void Draw(DatePainter& painter, int32_t x, int32_t y);
    // The same with given values in place of the variables (a save slot's
    // stored registers); null draws that part as absent.
    void DrawValues(UDIB& target, int32_t x, int32_t y, const int32_t* dayValue, const int32_t* timeValue);
    void DrawValues(DatePainter& painter, int32_t x, int32_t y, const int32_t* dayValue, const int32_t* timeValue);

    bool HasDay() const { return day != nullptr; }
    // The day count when bound and not negative.
    bool DayShown() const { return day && *day >= 0; }

    int32_t* day = nullptr;        // not owned
    int32_t* time = nullptr;       // not owned
    int32_t specialBorder = 0;
    int32_t digitStep = 0;
    int32_t dayMax = 0;
    int32_t dayAdjustment = 0;
    int32_t timeLow = 0;
    int32_t timeHigh = 0;
    UDIB weekNumber;
    UDIB weekDay;
    UDIB digits;
    UDIB dayUnit;
    UDIB specialDay;
    UDIB timeZone;
};
