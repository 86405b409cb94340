// The script's "system" text commands: the commands below, matched without
// regard to case in this order (whole text or prefix); any other text is an
// expression statement, compiled once and kept by its string index.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/Config.h"
#include "base/Log.h"
#include "core/CoreBasic.h"
#include "core/CoreShow.h"
#include "core/CoreSound.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/VoiceManager.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

namespace {

// Only the space and the tab count as blanks; a line break stays part of a name or value.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Returns a view into the caller's text, not a copy, so the text must outlive the result; Trim
// works the same way.
std::u16string_view SkipBlanks(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::u16string_view Trim(std::u16string_view s)
{
    s = SkipBlanks(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A blank at the end of the keyword is part of the match: "open " does not take "opening".
// Keywords without one, such as "sync", match whatever follows them.
bool StartsNoCase(std::u16string_view text, std::u16string_view keyword)
{
    return text.size() >= keyword.size() && EqualsNoCase(text.substr(0, keyword.size()), keyword);
}

// The part before the first comma (trimmed) and the part after it (empty
// without a comma).
void SplitAtComma(std::u16string_view s, std::u16string& head, std::u16string_view& tail, bool& hasComma)
{
    const size_t comma = s.find(u',');
    hasComma = comma != std::u16string_view::npos;
    // Without a comma the count is npos, so the head is the whole text. The head is copied because
    // the variable lookup needs a terminated string. Only the first comma splits: "x , 5, 6" gives
    // "x" and the untrimmed tail " 5, 6".
    head = std::u16string(Trim(s.substr(0, comma)));
    tail = hasComma ? s.substr(comma + 1) : std::u16string_view();
}

// A chart position written as page letters (A = 0, base 26) and a
// hexadecimal block number; the rest of the text follows.
std::u16string_view ParseScenePosition(std::u16string_view s, int32_t& page, uint32_t& number)
{
    // Letters are taken greedily, so the block number has to begin with a decimal digit: "B1F" is
    // page 1, number 0x1F = 31, while "BF" is page 1 * 26 + 5 = 31, number 0.
    int64_t p = 0;
    while (!s.empty() && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'))) {
        const int32_t letter = s[0] >= u'a' ? s[0] - u'a' : s[0] - u'A';
        // The 64-bit product cannot overflow, since p is held at INT32_MAX after every letter; a
        // very long run of letters stays at that page.
        p = std::min<int64_t>(p * 26 + letter, INT32_MAX);
        s.remove_prefix(1);
    }
    uint32_t h = 0;
    while (!s.empty()) {
        const char16_t c = s[0];
        const int32_t digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
        if (digit < 0) break;
        // Unsigned arithmetic wraps, so of more than eight digits only the last eight count.
        h = h * 16u + uint32_t(digit);
        s.remove_prefix(1);
    }
    page = int32_t(p);
    number = h;
    return s;
}

// The format needs one %s for the name. A null result has already been logged, so callers just
// return.
int32_t* FindVariable(const std::u16string& name, const char16_t* format)
{
    int32_t* variable = GetSystemParameter().script.ReferVariable(name.c_str());
    if (!variable) LogWrite(1, format, name);
    return variable;
}

// "name[, rest]" after blanks: the variable (null, logged with the format,
// when unknown) and what follows the comma.
struct VariableArgument {
    int32_t* variable = nullptr;
    // Views the text passed to FindVariableArgument and is valid only as long as that text.
    std::u16string_view tail;
    // Tells "x" from "x,", which both leave an empty tail.
    bool hasComma = false;
};
VariableArgument FindVariableArgument(std::u16string_view rest, const char16_t* format)
{
    VariableArgument a;
    std::u16string name;
    SplitAtComma(SkipBlanks(rest), name, a.tail, a.hasComma);
    a.variable = FindVariable(name, format);
    return a;
}

struct ScreenName {
    const char16_t* name;
    int32_t id;
};
constexpr ScreenName kScreens[] = {
    {u"save", 16}, {u"load", 32}, {u"config", 48}, {u"backlog", 64},
    {u"status", 80}, {u"dress", 96}, {u"freesight", 112},
};

} // namespace

// True means the text was handled, not that it succeeded: an unknown variable or a screen that
// does not open is only logged. False comes from a null text or an expression that does not
// compile. The game state is 0 by then in either case, as it is reset before the text is looked
// at.
bool CVKXXCoreBasic::SystemCommand(const char16_t* text, int32_t stringIndex)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 0;
    // Has to come before the view is built, because a string_view cannot be made from a null
    // pointer.
    if (!text) return false;
    const std::u16string_view command(text);
    auto is = [&](std::u16string_view keyword) { return EqualsNoCase(command, keyword); };
    auto starts = [&](std::u16string_view keyword) { return StartsNoCase(command, keyword); };
    // n must be the length of the keyword just matched, as substr throws past the end: "open
    // save,2" with n = 5 leaves "save,2".
    auto rest = [&](size_t n) { return command.substr(n); };

    if (is(u"auto save")) {
        AutoSave();
    } else if (is(u"map")) {
        // Set before AutoSave, so the save runs with state 7 and not with the 0 from the top of
        // the function.
        sp.gameState = 7;
        AutoSave();
        if (!EnterMap()) ShowToPlayer(u"マップ画面のロードに失敗しました。\n");
    } else if (is(u"custom map")) {
        sp.gameState = 9;
        // A true "no auto save" setting leaves out the save; the plain map command has no such
        // switch.
        if (!ConfigValue(u"custom map phase", u"no auto save").GetBool()) AutoSave();
        if (!EnterCustomMap()) ShowToPlayer(u"カスタムマップ画面のロードに失敗しました。\n");
    } else if (starts(u"state ")) {
        // Counts as handled, so text beginning with "state " never reaches the expression
        // compiler.
        ShowToPlayer(u"カスタムステート画面は使用できません。\n");
    } else if (is(u"museum")) {
        if (!EnterMuseum()) ShowToPlayer(u"ミュージアム画面のロードに失敗しました。\n");
    } else if (is(u"title")) {
        if (!EnterTitle()) ShowToPlayer(u"タイトル画面のロードに失敗しました。\n");
    } else if (is(u"op") || is(u"staffroll")) {
        ScreenCompositor& compositor = GetScreenCompositor();
        const std::u16string name = is(u"op") ? u"op" : u"staffroll";
        compositor.PlayMovie(name);
        // While the skip flag is set, a movie that does not play is not logged.
        if (!compositor.MoviePlays() && !(GetScreenStateFlags().word0 & ScreenStateFlags::kSkip))
            LogWrite(0, u"動画を再生できません : %s\n", name);
    } else if (starts(u"sync")) {
        // n messages stand together; never more than the history holds or
        // the window has rows for.
        int32_t n = std::max(WideToInt(rest(4)), 2);
        n = std::min(n, CScript::kHistorySize);
        // The test for empty rows keeps n from falling to 0, which would make the repeat count -1,
        // its value before any "sync".
        if (messageWindow && !messageWindow->Rows().empty()) n = std::min(n, int32_t(messageWindow->Rows().size()));
        // "sync 3" gives count 2 and offset 3 if both limits allow it. The limits come after the
        // minimum of 2, so a window with one row ends at n = 1 and count 0.
        messageRepeatCount = n - 1;
        backlogOffset = uint8_t(n);
    } else if (is(u"forced LayerAction")) {
        sp.forcedAnimeCount = 1;
    } else if (starts(u"ActionType")) {
        // Negative numbers become 0 before the cast; -1 would otherwise turn into 4294967295.
        sp.forcedAnimeCount = uint32_t(std::max(WideToInt(rest(10)), 0));
    } else if (starts(u"is animeted")) {
        AnimatedCommand(rest(11));
    } else if (is(u"random bg")) {
        // Tested before the "random " prefix, which would otherwise take "bg" for a variable name.
        RandomBackgroundCommand();
    } else if (starts(u"random ")) {
        RandomCommand(rest(7));
    } else if (starts(u"open ")) {
        OpenScreenCommand(rest(5));
    } else if (starts(u"pan ")) {
        PanCommand(rest(4));
    } else if (is(u"store flags")) {
        ScreenStateFlags& flags = GetScreenStateFlags();
        // Copied before the two clears, so word1 keeps the flags as they stood and "restore flags"
        // can bring them back. There is one copy only: a second store replaces the first.
        flags.word1 = flags.word0;
        ClearSkip();
        ClearAuto();
    } else if (is(u"restore flags")) {
        ScreenStateFlags& flags = GetScreenStateFlags();
        // Writes the whole word back, so flag changes made since the store are lost.
        flags.word0 = flags.word1;
    } else if (starts(u"color adjustment ")) {
        const std::u16string_view value = rest(17);
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        if (EqualsNoCase(value, u"on")) {
            layers.SetColourOpsEnabled(1);
        } else if (EqualsNoCase(value, u"off")) {
            layers.SetColourOpsEnabled(0);
        } else if (const std::u16string_view spec = SkipBlanks(value); !spec.empty()) {
            layers.SetColourOpA(std::u16string(spec).c_str());
        }
    } else if (starts(u"実績解除")) {
        sp.databases.UnlockAchievement(SkipBlanks(rest(4)));
    } else if (starts(u"達成率")) {
        PercentageCommand(rest(3));
    } else if (starts(u"set scene ")) {
        SceneCommand(rest(10), false);
    } else if (starts(u"get scene ")) {
        SceneCommand(rest(10), true);
    } else {
        std::unique_ptr<InterpreterProgram> program = sp.interpreter.Compile(text);
        if (!program) {
            // Nothing has been stored in the cache at this point, so a failed text leaves no entry
            // behind.
            ShowToPlayer(u"解析途中でエラーが発生しました: %s\n", text);
            return false;
        }
        // The cache takes ownership of the program, and what Store returns is then run.
        sp.interpreter.Run(compiledCommands.Store(stringIndex, std::move(program)));
    }
    return true;
}

// Numbers at or above the forced level give 1 whatever the effect bits and skip say. Below it the
// effect bit decides, except that number 0 also gives 0 during skip. With level 3, "x,5" stores 1,
// while "x,0" stores 1 only if its bit is on and skip is off. Without a comma the number is 0.
void CVKXXCoreBasic::AnimatedCommand(std::u16string_view rest)
{
    CSystemParameter& sp = GetSystemParameter();
    const VariableArgument a = FindVariableArgument(rest, u"is animeted : 存在しない変数[%s]\n");
    int32_t* variable = a.variable;
    if (!variable) return;
    const int32_t n = a.hasComma ? WideToInt(a.tail) : 0;
    if (int64_t(n) >= int64_t(sp.forcedAnimeLevel))
        *variable = 1;
    else if (!sp.IsEffectBitOn(n))
        *variable = 0;
    else
        *variable = n == 0 && (GetScreenStateFlags().word0 & ScreenStateFlags::kSkip) ? 0 : 1;
}

void CVKXXCoreBasic::RandomBackgroundCommand()
{
    const CSystemParameter& sp = GetSystemParameter();
    const size_t m = sp.backgroundNames.size();
    // Must come first: with no names, m - 1 would wrap to a huge unsigned value.
    if (m == 0) {
        LogWrite(1, u"random bg : 背景画像がありません。\n");
        return;
    }
    // A draw of 0 picks index 0 and a draw of 32767 picks m - 1; the min below keeps the index
    // inside the list.
    const size_t i = size_t(std::floor(double(platform::Rand()) / 32767.0 * double(m - 1)));
    const std::u16string name = sp.GetBackgroundName(std::min(i, m - 1));
    GetObjectManager().CreateLayer(1, name.c_str(), 0, 0, 0);
}

void CVKXXCoreBasic::RandomCommand(std::u16string_view rest)
{
    const VariableArgument a = FindVariableArgument(rest, u"random : 存在しない変数[%s]\n");
    // For "random x,6" a draw of 20000 gives 20000 / 32768 * 6 = 3.66, stored as 3; the results
    // run from 0 to 5.
    if (!a.variable) return;
    // Below n for every value of the generator.
    *a.variable = int32_t(std::floor(double(platform::Rand()) / 32768.0 * double(WideToInt(a.tail))));
}

void CVKXXCoreBasic::OpenScreenCommand(std::u16string_view rest)
{
    // The command is dropped, not delayed, while layer tasks run, and the script has to ask again.
    if (GetObjectManager().HasTasks()) {
        LogWrite(1, u"open : layer action中は実行できません\n");
        return;
    }
    std::u16string name;
    std::u16string_view tail;
    bool hasComma = false;
    SplitAtComma(SkipBlanks(rest), name, tail, hasComma);
    // Trimmed a second time because the cut at 15 characters can leave blanks at the end.
    if (name.size() > 15) name = std::u16string(Trim(std::u16string_view(name).substr(0, 15)));
    const int32_t page = WideToInt(tail);
    for (const ScreenName& screen : kScreens) {
        if (!EqualsNoCase(name, screen.name)) continue;
        // A negative result means failure. The return below keeps the unknown-screen message for
        // names that match no entry.
        if (OpenScreenByScript(screen.id, page) < 0) LogWrite(1, u"open : 画面を開けませんでした[%s]\n", name);
        return;
    }
    LogWrite(1, u"open : 存在しない画面[%s]\n", name);
}

void CVKXXCoreBasic::PanCommand(std::u16string_view rest)
{
    CoreSound& sound = GetCoreSound();
    if (EqualsNoCase(rest, u"off")) {
        sound.ResetPans();
        voicePans.clear();
        return;
    }
    auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // The length test comes first and guards the three index reads. L and R must be capitals,
    // unlike "off", and text after the two digits is ignored.
    if (rest.size() < 3 || (rest[0] != u'L' && rest[0] != u'R') || !digit(rest[1]) || !digit(rest[2])) {
        LogWrite(0, u"指定範囲外です\n");
        return;
    }
    const uint32_t speaker = SpeakerIdOf(rest.substr(1, 2));
    const float pan = rest[0] == u'L' ? -1.0f : 1.0f;
    // Recorded before the two switches are checked, so voicePans holds the pan even when it is not
    // applied to the sound.
    voicePans[int32_t(speaker)] = pan;
    const CSystemParameter& sp = GetSystemParameter();
    if (!ConfigValue(u"system", u"disable pan").GetBool() && !(sp.optionFlags & CEnvironment::kOptionNoSpeakerPan))
        sound.SetPan(speaker, pan);
}

void CVKXXCoreBasic::PercentageCommand(std::u16string_view rest)
{
    CSystemParameter& sp = GetSystemParameter();
    const VariableArgument a = FindVariableArgument(rest, u"達成率 : 存在しない変数[%s]\n");
    int32_t* variable = a.variable;
    if (!variable) return;
    // The kinds are compared with regard to case, unlike the commands. A missing or unknown kind
    // stores 0 and does not keep the old value.
    const std::u16string_view kind = Trim(a.tail);
    if (kind == u"cg")
        *variable = sp.gallery.TotalPercent();
    else if (kind == u"scene")
        *variable = sp.thumbnails.SeenPercent();
    else if (kind == u"strip")
        *variable = int32_t(std::floor(sp.WearUnlockPercentage()));
    else
        *variable = 0;
}

void CVKXXCoreBasic::SceneCommand(std::u16string_view rest, bool get)
{
    CSystemParameter& sp = GetSystemParameter();
    int32_t page = 0;
    uint32_t number = 0;
    // For "get scene B1F, x" this gives page 1, number 31 and the tail ", x". Blanks before the
    // position are not skipped.
    std::u16string_view tail = ParseScenePosition(rest, page, number);
    const int32_t blockId = ChartBlockId(number);
    if (!get) {
        // Setting uses the position only; whatever follows it is ignored.
        sp.chart.SetChartPosition(page, blockId);
        return;
    }
    while (!tail.empty() && (IsBlank(tail[0]) || tail[0] == u',')) tail.remove_prefix(1);
    int32_t* variable = FindVariable(std::u16string(Trim(tail)), u"getscene : 存在しない変数[%s]\n");
    if (!variable) return;
    // A position without a block gives 0, the same as a block not yet reached.
    const ChartBlock* block = sp.chart.FindChartBlock(page, blockId);
    *variable = block && (block->flags & kChartReached) ? 1 : 0;
}
