/*
 * Looks up the script's strings among the registered resources and measures its texts, logging
 * what fails, and turns the current layers into a one-line scene file. CheckLineLengths takes its
 * limits from the font configuration and judges each text by MeasureTextLines, while
 * CheckResources falls back on IsBustupResourceName when the plain lookup fails. DumpScene writes
 * what SceneDumpLine builds. The monitor functions share one static pointer, which the boolean
 * feeds test for null.
 */
#include "core/DeveloperTools.h"

#include <memory>

#include "base/Config.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "core/Script.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"

namespace {

std::unique_ptr<UDebugMonitor>& Monitor()
{
    static std::unique_ptr<UDebugMonitor> monitor;
    return monitor;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void ShowDone(const char16_t* caption)
{
    platform::ShowMessageBox(nullptr, u"ログファイルへ出力しました", caption, platform::kMbOk);
}

} // namespace

UDebugMonitor* GetDebugMonitor() { return Monitor().get(); }

// The library is looked for by name only on the system it was made for; here
// it never exists, so the bridge is not created.
void CreateDebugMonitor() {}

void DestroyDebugMonitor() { Monitor().reset(); }

void PlaceMonitorWindows() {}

bool SendMonitorValue(const char16_t* window, const char16_t* value, const char16_t* secondValue)
{
    (void)secondValue;
    return GetDebugMonitor() && window && value;
}

bool SendMonitorTexts(const char16_t* first, const char16_t* second)
{
    (void)first;
    (void)second;
    return GetDebugMonitor() != nullptr;
}

void SendMonitorState() {}

bool DebugReport(const UDIB& screen)
{
    (void)screen;
    return GetDebugMonitor() != nullptr;
}

// Width goes back to 0 at each new line, so the result describes the last line only. With
// lineLength 3, five characters above 255 give 2 lines and width 2. A lineLength of 0 or less
// turns wrapping off.
LineMeasure MeasureTextLines(std::u16string_view text, int32_t lineLength, std::u16string_view prohibited)
{
    LineMeasure m;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // An escape pair is consumed as a whole. Pairs other than the three handled here add no
        // width, nor does a lone backslash at the end of the text.
        if (c == u'\\' && i + 1 < text.size()) {
            const char16_t next = text[++i];
            if (next == u'A' || next == u'B') {
                m.width += 5;
            } else if (next == u'n') {
                m.width = 0;
                ++m.lines;
                continue;
            }
        } else if (c > 255) {
            ++m.width;
        }
        // The wrap happens as soon as the line is full, not when the next character arrives, so
        // three wide characters at length 3 already give 2 lines and width 0. A prohibited
        // character that follows is skipped without being counted.
        if (lineLength > 0 && m.width >= lineLength) {
            if (i + 1 < text.size() && prohibited.find(text[i + 1]) != std::u16string_view::npos) ++i;
            m.width = 0;
            ++m.lines;
        }
    }
    return m;
}

bool IsBustupResourceName(std::u16string_view name)
{
    // The length test comes first so that the fixed indexes below stay inside the name.
    if (name.size() != 11 || name[0] != u'b' || name[1] != u'u') return false;
    if (!IsDigit(name[2]) || !IsDigit(name[3])) return false;
    if (std::u16string_view(u"dfmu").find(name[4]) == std::u16string_view::npos) return false;
    for (size_t i = 5; i < 8; ++i)
        if (!IsDigit(name[i])) return false;
    return name[8] >= u'a' && name[8] <= u'z' && IsDigit(name[9]) && IsDigit(name[10]);
}

void CheckResources(const CScript& script)
{
    ULog* log = GetLog();
    if (!log->IsOpen()) return;
    log->Write(0, u"===== check resource =====\n");
    const CResourceManager& resources = GetResourceManager();
    const int32_t count = script.StringCount();
    for (int32_t i = 0; i < count; ++i) {
        const char16_t* text = script.GetString(i);
        if (!text) continue;
        bool found = false;
        for (int32_t c = 0; c < kResourceCategoryCount && !found; ++c)
            found = resources.Index(ResourceCategory(c)).Find(text) != nullptr;
        if (found) continue;
        log->Write(2, u"CResourceManager::Search : 指定された素材は登録されていません : %s\n", text);
        const std::u16string_view name(text);
        if (IsBustupResourceName(name)) {
            const CArchiveIndex& graphics = resources.Index(ResourceCategory::Graphics);
            // The three digits and the letter are replaced as one block of four, so bu01d123a05 is
            // also looked up as bu01d000105. Finding either one suppresses the second log line.
            std::u16string plain(name);
            plain.replace(5, 4, u"0001");
            found = graphics.Find(name) || graphics.Find(plain);
        }
        if (!found) log->Write(0, u"素材は登録されていません : %s\n", text);
    }
    // The number is how many strings were walked, not how many were missing.
    log->Write(0, u"===== END:%d =====\n", count);
    ShowDone(u"簡易素材チェック");
}

void CheckLineLengths(const CScript& script)
{
    ULog* log = GetLog();
    if (!log->IsOpen()) return;
    const ConfigSection& font = GetConfigSection(u"default font");
    const int32_t lineLength = font.Value(u"line length").GetInt();
    const int32_t lineCount = font.Value(u"number of lines").GetInt();
    const std::u16string prohibited = font.Value(u"prohibited").GetText();
    log->Write(0, u"===== check length for lines =====\n");
    const int32_t count = script.TextCount();
    for (int32_t i = 0; i < count; ++i) {
        const char16_t* text = script.GetText(i);
        if (!text) continue;
        const LineMeasure m = MeasureTextLines(text, lineLength, prohibited);
        // Width 0 excuses a text that exactly fills its last permitted line. With length 3 and 3
        // lines allowed, nine wide characters give 4 lines and width 0 and pass; a tenth gives
        // width 1 and is logged.
        if (m.lines > lineCount && m.width != 0)
            log->Write(0, u"%d > 行数:%d、文字数:%d → %s\n", i, m.lines, m.width, text);
    }
    log->Write(0, u"===== END:%d lines =====\n", count);
    ShowDone(u"簡易文字数チェック");
}

std::u16string SceneDumpLine(IVKXXObjectManagerBasic& layers)
{
    LayerNode* bottom = layers.GetLayerNode(0);
    // The object is tested before its image is read, because a layer node can exist without one.
    if (!bottom || (bottom->type != kLayerBase && bottom->type != kLayerBaseAlt) || !bottom->object ||
        bottom->object->Image().cellCount < 2)
        return {};
    std::u16string line = bottom->type == kLayerBase ? u"bg" : u"sr";
    line += u" \"" + bottom->name + u"\"";
    const int32_t count = layers.CountLayers();
    for (int32_t i = 1; i < count; ++i) {
        LayerNode* node = layers.GetLayerNode(i);
        if (!node) continue;
        std::u16string item = node->name;
        // A bustup layer is listed by picture name and position; other layers, and objects that
        // fail the cast, keep the node name. A line can read: bg "room", "bu01d123a05, 320, 0".
        if (node->type == kLayerBustup && node->object)
            if (const auto* bustup = dynamic_cast<const IBustupLayer*>(node->object.get()))
                item = FormatText(u"%s, %d, %d", bustup->PictureName(), node->object->X(), node->object->Y());
        line += u", \"" + item + u"\"";
    }
    return line;
}

bool DumpScene(IVKXXObjectManagerBasic& layers)
{
    const std::u16string line = SceneDumpLine(layers);
    // Returning before the write leaves an earlier cg_room.txt as it was.
    if (line.empty()) return false;
    ByteWriter out;
    out.U16(0xFEFF);
    out.Units(line);
    return platform::WriteFileAtomic(u"cg_room.txt", out.Data());
}
