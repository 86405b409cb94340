#pragma once
// Tools for the game's developers: the bridge to the optional monitor
// library, the check that every resource the script names exists, the check
// of text lengths against the message window, and the scene dump
// "cg_room.txt". None of them is needed to play.
//
// The monitor library is not part of this program and is not present on the
// platforms built here: the bridge stays null and every feed does nothing.
#include <cstdint>
#include <string>
#include <string_view>

class CScript;
class IVKXXObjectManagerBasic;
class UDIB;

class UDebugMonitor {
public:
    virtual ~UDebugMonitor() = default;
};

// Null unless the monitor library was loaded.
UDebugMonitor* GetDebugMonitor();
// At start-up: looks for the library once; without it the pointer stays null.
void CreateDebugMonitor();
void DestroyDebugMonitor();

// The feeds of the bridge; each does nothing (false) without the monitor.
void PlaceMonitorWindows();
bool SendMonitorValue(const char16_t* window, const char16_t* value, const char16_t* secondValue);
bool SendMonitorTexts(const char16_t* first, const char16_t* second);
void SendMonitorState();
bool DebugReport(const UDIB& screen);

// A text as the length check measures it: lines and the width of the last
// line. "\A" and "\B" count 5, "\n" starts a line, a character above 255
// counts 1; at lineLength the line wraps, keeping a following prohibited
// character on it.
struct LineMeasure {
    int32_t lines = 1;
    int32_t width = 0;
};
LineMeasure MeasureTextLines(std::u16string_view text, int32_t lineLength, std::u16string_view prohibited);

// "bu", two digits, one of d f m u, three digits, a lower-case letter, two digits.
bool IsBustupResourceName(std::u16string_view name);

// Both only while the log file is open; each ends with a message box.
void CheckResources(const CScript& script);
void CheckLineLengths(const CScript& script);

// The scene line of "cg_room.txt"; empty when the bottom layer is not an
// image layer (type 1 or 129) with at least two states.
std::u16string SceneDumpLine(IVKXXObjectManagerBasic& layers);
// Writes the line (UTF-16LE with a byte-order mark) into "cg_room.txt";
// nothing when the line is empty.
bool DumpScene(IVKXXObjectManagerBasic& layers);
