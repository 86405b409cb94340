/*
 * Checks which pictures a date display paints for a day and a time, in which order and where. A
 * case writes a config section, loads a DateDisplay from it, sets the script variables and draws
 * through a Recorder, which turns each Paint() into text such as "digit 3 101,52": picture, cell,
 * x and y. Expected lists are compared whole, so an extra, missing or reordered call fails. One
 * test also draws into an image, and another passes the values in directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "scene/DateDisplay.h"

namespace {

// Records which picture was painted, in which cell, where.
class Recorder : public DatePainter {
public:
    explicit Recorder(const DateDisplay& d) : date_(d) {}
    void Paint(const UDIB& picture, int32_t x, int32_t y) override
    {
        // Pictures are told apart by address, so the painted one must be a member of the very
        // DateDisplay given to the constructor. The cell is noted at once, since one digit picture
        // serves for each digit in turn.
        const char* name = &picture == &date_.weekNumber ? "week"
                           : &picture == &date_.weekDay  ? "wday"
                           : &picture == &date_.digits   ? "digit"
                           : &picture == &date_.dayUnit  ? "unit"
                           : &picture == &date_.specialDay ? "sp"
                           : &picture == &date_.timeZone ? "time"
                                                         : "?";
        calls.push_back(std::string(name) + " " + std::to_string(picture.currentCell) + " " +
                        std::to_string(x + picture.offsetX) + "," + std::to_string(y + picture.offsetY));
    }
    std::vector<std::string> calls;

private:
    const DateDisplay& date_;
};

class DateDisplayTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The order fixes the slots: @day is global variable 0, @time is 1.
        ScriptWithVariables({u"@day", u"@time"});
        // Cells are 4 pixels high, so a height of 40 gives ten cells, 28 seven and 16 four.
        Picture(u"week", 4, 40, 0xFF111111);
        Picture(u"wday", 4, 28, 0xFF222222);
        Picture(u"digit", 4, 40, 0xFF333333);
        Picture(u"unit", 4, 4, 0xFF444444);
        Picture(u"sp", 4, 16, 0xFF555555);
        Picture(u"zone", 4, 16, 0xFF666666);
    }
    std::vector<std::string> Run(const std::string& keys, int32_t day, int32_t time, int32_t x = 100, int32_t y = 50)
    {
        ProcessWide<ConfigStore>::Reset();
        Config("[d]\ndate = @day\ntime = @time\nday no = digit, 10, 1, 2\nday unit = unit, 1, 3, 4\n"
               "day sp = sp, 4, 5, 6\ntime zone = zone, 4, 7, 8\n" + keys);
        DateDisplay d;
        EXPECT_TRUE(d.Load(FindConfigSection(u"d")));
        // Set after Load() on purpose of order: the variables are read when drawing.
        GetSystemParameter().script.GlobalVars()[0] = day;
        GetSystemParameter().script.GlobalVars()[1] = time;
        Recorder r(d);
        d.Draw(r, x, y);
        return r.calls;
    }
    using Calls = std::vector<std::string>;
};

} // namespace

TEST_F(DateDisplayTest, DayParts)
{
    // Worked from the base 100,50: day 14 with border 7 gives cell 2 at 100 + 5, 50 + 6 and no
    // other picture. Day 15 is two full weeks and a day, hence week cell 2. An offset of 0 leaves
    // the digits out, a maximum of 99 turns 123 into 99, and an adjustment of 3 turns 7 into 10,
    // painted as 0, then 1.
    const struct {
        const char* keys;
        int32_t day;
        Calls calls;
    } cases[] = {
        // Day 0 draws nothing for the day; a negative day neither.
        {"day no offset = 10\n", 0, {}},
        {"day no offset = 10\nday sp border = 7\n", -7, {}},
        // A multiple of the border: only the special-day picture, cell day / border.
        {"day no offset = 10\nday sp border = 7\n", 14, {"sp 2 105,56"}},
        // Week day present: day 15 shows week day 1 and the number 3.
        {"day no offset = 10\nweek day = wday, 7, 9, 9\n", 15, {"unit 0 103,54", "wday 1 109,59", "digit 3 101,52"}},
        {"day no offset = 10\nweek no = week, 10, 0, 0\n", 15, {"unit 0 103,54", "week 2 100,50", "digit 5 101,52", "digit 1 111,52"}},
        // Digits from the lowest, moving by the step.
        {"day no offset = -20\n", 123, {"unit 0 103,54", "digit 3 101,52", "digit 2 81,52", "digit 1 61,52"}},
        {"day no offset = 0\n", 123, {"unit 0 103,54"}},
        {"day no offset = 10\nday no max = 99\n", 123, {"unit 0 103,54", "digit 9 101,52", "digit 9 111,52"}},
        {"day no offset = 10\nday adjustment = 3\n", 7, {"unit 0 103,54", "digit 0 101,52", "digit 1 111,52"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " day " << c.day);
        EXPECT_EQ(Run(c.keys, c.day, 0), c.calls);
    }
}

TEST_F(DateDisplayTest, TimeZone)
{
    // Day 0 paints nothing, so these lists hold only the time picture; time 0 paints none either.
    EXPECT_EQ(Run("", 0, 0), Calls{});
    EXPECT_EQ(Run("", 0, 2), Calls{"time 2 107,58"});
    // The range 3 to 6 hides 7 and 2, and cells count from its start: time 5 shows cell 5 - 3 = 2.
    EXPECT_EQ(Run("time zone range = 3, 6\n", 0, 7), Calls{});
    EXPECT_EQ(Run("time zone range = 3, 6\n", 0, 2), Calls{});
    EXPECT_EQ(Run("time zone range = 3, 6\n", 0, 5), Calls{"time 2 107,58"});
    // An index outside the picture's cells keeps the cell selected before.
    EXPECT_EQ(Run("", 0, 9), Calls{"time 0 107,58"});
}

TEST_F(DateDisplayTest, WithoutTheVariablesNothingIsDrawn)
{
    Config("[d]\ndate = @nosuch\nday unit = unit\n");
    DateDisplay d;
    // An unknown variable does not fail the load; the day is merely absent, and its unit picture
    // with it.
    EXPECT_TRUE(d.Load(FindConfigSection(u"d")));
    EXPECT_FALSE(d.HasDay());
    Recorder r(d);
    d.Draw(r, 0, 0);
    EXPECT_TRUE(r.calls.empty());

    // Drawn into an image: the day unit at its place.
    ProcessWide<ConfigStore>::Reset();
    Config("[d]\ndate = @day\nday unit = unit, 1, 3, 4\n");
    DateDisplay e;
    e.Load(FindConfigSection(u"d"));
    GetSystemParameter().script.GlobalVars()[0] = 1;
    UDIB target = Screen(0xFF000000);
    e.Draw(target, 10, 20);
    EXPECT_EQ(Px(target, 13, 24), 0xFF444444u);
    EXPECT_EQ(Px(target, 12, 24), 0xFF000000u);
}

// Given values (a save slot's stored registers) stand in for the variables,
// even where the variables do not resolve; null draws that part as absent.
TEST_F(DateDisplayTest, GivenValuesInPlaceOfTheVariables)
{
    Config("[d]\ndate = @nosuch\nday no = digit, 10, 1, 2\nday no offset = 10\nday unit = unit, 1, 3, 4\n"
           "time zone = zone, 4, 7, 8\n");
    DateDisplay d;
    d.Load(FindConfigSection(u"d"));
    // The variable holds 5, yet the given 12 is what gets drawn.
    GetSystemParameter().script.GlobalVars()[0] = 5;
    const int32_t day = 12, time = 1, negative = -1;
    Recorder r(d);
    d.DrawValues(r, 0, 0, &day, &time);
    EXPECT_EQ(r.calls, (Calls{"unit 0 3,4", "digit 2 1,2", "digit 1 11,2", "time 1 7,8"}));
    r.calls.clear();
    d.DrawValues(r, 0, 0, &negative, nullptr);
    EXPECT_TRUE(r.calls.empty());
}
