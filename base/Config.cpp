#include "base/Config.h"

#include "base/Number.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "base/Expression.h"
#include "platform/FileSystem.h"

namespace {

// The shared evaluator of every integer value (not re-entrant: GUI thread).
UExpression& SharedExpression()
{
    static UExpression expression;
    return expression;
}

// Evaluates one item of `text` starting at `start`. `lastConsumed` receives the
// index of the last character the parse consumed (the text size when none).
int32_t EvaluateItem(std::u16string_view text, size_t start, size_t& lastConsumed)
{
    UExpression& e = SharedExpression();
    e.ClearStacks();
    e.SetText(text, int32_t(start));
    e.Parse();
    int32_t value = 0;
    if (!e.EvaluationFailed() && !e.Values().empty() && e.Values().back().code == kTokenConstant) value = e.Values().back().value;
    e.ClearStacks();
    // Nothing consumed (an item at the very end): report the end, so that a
    // trailing "," cannot make the list loop forever.
    lastConsumed = size_t(e.Position()) > start ? size_t(e.Position()) - 1 : text.size();
    e.SetText(std::u16string_view());
    return value;
}

// Comma-separated expressions: calls `take` for each item until it returns
// false or the list ends.
template <class Take>
void ForEachExpressionItem(std::u16string_view text, Take take)
{
    size_t start = 0;
    for (;;) {
        size_t last = 0;
        const int32_t value = EvaluateItem(text, start, last);
        if (!take(value)) return;
        size_t i = last;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
        if (i >= text.size() || text[i] != u',') return;
        start = i + 1;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWideBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

bool IsLeadByte932(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Cuts a token to its first 255 bytes without splitting a double-byte
// character: a lead byte whose trail byte lies past the cut is dropped too.
std::string_view Cut255(std::string_view token)
{
    constexpr size_t kMax = 255;
    if (token.size() <= kMax) return token;
    size_t i = 0;
    while (i < kMax) {
        const size_t width = IsLeadByte932(uint8_t(token[i])) ? 2 : 1;
        if (i + width > kMax) break;
        i += width;
    }
    return token.substr(0, i);
}

ConfigSection& EmptySection()
{
    static ConfigSection empty;
    return empty;
}

bool Fail(ConfigParseError* error, int32_t line, const char* reason)
{
    if (error) {
        error->line = line;
        error->reason = reason;
    }
    return false;
}

} // namespace

namespace CFG {

void UValue::Set(const char16_t* text)
{
    if (text) text_ = text;
}

void UValue::Set(std::u16string_view text)
{
    Set(std::u16string(text).c_str());
}

int32_t UValue::AsInt() const
{
    if (text_.empty()) return 0;
    return EvaluateExpression(text_.c_str());
}

uint32_t UValue::AsUnsigned() const
{
    if (text_.empty()) return 0;
    const std::u16string_view s = text_;
    size_t i = 0;
    while (i < s.size() && IsWideBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    uint32_t base = 10;
    const auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return 99;
    };
    if (i < s.size() && s[i] == u'0') {
        if (i + 2 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X') && hex(s[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t v = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        const int d = hex(s[i]);
        if (d >= int(base)) break;
        v = v * base + uint64_t(d);
        if (v > 0xFFFFFFFFu) {
            overflow = true;
            v = 0xFFFFFFFFu;
        }
    }
    if (overflow) return 0xFFFFFFFFu;
    return negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
}

float UValue::AsFloat() const
{
    if (text_.empty()) return 0.0f;
    size_t i = 0;
    while (i < text_.size() && IsWideBlank(text_[i])) ++i;
    // Only ASCII can belong to a number.
    std::string ascii;
    for (; i < text_.size() && text_[i] < 128; ++i) ascii += char(text_[i]);
    double d = 0;
    ScanDecimalReal(ascii, d);
    return float(d);
}

bool UValue::AsIntList(std::vector<int32_t>& out) const
{
    out.clear();
    if (text_.empty()) return false;
    ForEachExpressionItem(text_, [&](int32_t v) {
        out.push_back(v);
        return true;
    });
    return true;
}

bool UValue::AsTextList(std::vector<std::u16string>& out, int32_t first, int32_t end) const
{
    if (text_.empty()) return false;
    out.clear();
    const auto separator = [](char16_t c) { return c == u',' || c == u' ' || c == u'\t'; };
    const std::u16string_view s = text_;
    size_t start = 0;
    for (int32_t index = 0; index < end; ++index) {
        size_t stop = start;
        while (stop < s.size() && !separator(s[stop])) ++stop;
        if (index >= first) out.emplace_back(s.substr(start, stop - start));
        if (stop >= s.size()) break;
        size_t next = stop + 1;
        while (next < s.size() && separator(s[next])) ++next;
        if (next >= s.size()) break;
        start = next;
    }
    return true;
}

bool UValue::AsRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = y = width = height = 0;
    if (text_.empty()) return false;
    int32_t* const fields[4] = {&x, &y, &width, &height};
    int count = 0;
    ForEachExpressionItem(text_, [&](int32_t v) {
        *fields[count++] = v;
        return count < 4;
    });
    return count == 4;
}

bool UValue::AsPoint(int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (text_.empty()) return false;
    int32_t* const fields[2] = {&x, &y};
    int count = 0;
    ForEachExpressionItem(text_, [&](int32_t v) {
        *fields[count++] = v;
        return count < 2;
    });
    return count == 2;
}

bool UValue::AsRect(Rect& rect) const
{
    int32_t x, y, w, h;
    const bool ok = AsRect(x, y, w, h);
    rect = Rect{x, y, int32_t(uint32_t(x) + uint32_t(w)), int32_t(uint32_t(y) + uint32_t(h))};
    return ok;
}

bool UValue::AsPoint(Point& point) const
{
    int32_t x, y;
    const bool ok = AsPoint(x, y);
    point = Point{x, y};
    return ok;
}

bool UUndefinedValue::AsIntList(std::vector<int32_t>& out) const
{
    out.clear();
    return false;
}

bool UUndefinedValue::AsRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    x = y = width = height = 0;
    return false;
}

bool UUndefinedValue::AsPoint(int32_t& x, int32_t& y) const
{
    x = y = 0;
    return false;
}

const UUndefinedValue& UndefinedValue()
{
    static const UUndefinedValue undefined;
    return undefined;
}

} // namespace CFG

CFG::UValue& ConfigSection::GetOrCreateValue(std::u16string_view key)
{
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::u16string(key), CFG::UValue()).first;
    return it->second;
}

const CFG::UValue* ConfigSection::Find(std::u16string_view key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

const CFG::UValue& ConfigSection::Value(std::u16string_view key) const
{
    const CFG::UValue* v = Find(key);
    return v ? *v : CFG::UndefinedValue();
}

ConfigStore& GetConfigStore() { return ProcessWide<ConfigStore>::Get(); }

bool ParseConfigText(ConfigStore& store, std::string_view bytes, ConfigParseError* error)
{
    DeleteConfigSections(store);
    ConfigSection* current = nullptr;
    std::u16string currentName;
    // A failing line drops the section being filled.
    const auto fail = [&](int32_t line, const char* reason) {
        if (current) store.sections.erase(currentName);
        return Fail(error, line, reason);
    };
    int32_t lineNumber = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string_view::npos) eol = bytes.size();
        std::string_view line = bytes.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Lines are C strings: a NUL byte ends one.
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);

        size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        if (start == line.size() || line[start] == ';') continue;

        if (line[start] == '[') {
            size_t nameStart = start + 1;
            while (nameStart < line.size() && IsBlank(line[nameStart])) ++nameStart;
            if (nameStart >= line.size()) return fail(lineNumber, "empty section name");
            if (line[nameStart] == ']') return fail(lineNumber, "empty section name");
            size_t last = line.size() - 1;
            while (IsBlank(line[last]) || line[last] == ']') --last;   // stops at nameStart at the latest
            if (line[last] == '[') return fail(lineNumber, "bad section name");
            std::u16string name;
            if (!ConfigTokenToWide(Cut255(line.substr(nameStart, last + 1 - nameStart)), name))
                return fail(lineNumber, "section name is not valid code page 932");
            current = GetOrCreateConfigSection(store, std::u16string_view(name));
            currentName = std::move(name);
            continue;
        }
        if (!current) continue;   // anything before the first section is ignored

        const size_t equals = line.find('=', start + 1);
        if (equals == std::string_view::npos) return fail(lineNumber, "no '=' in key line");
        size_t keyEnd = equals;
        while (keyEnd > start && IsBlank(line[keyEnd - 1])) --keyEnd;
        size_t valueStart = keyEnd;
        while (valueStart < line.size() && (IsBlank(line[valueStart]) || line[valueStart] == '=')) ++valueStart;
        if (valueStart >= line.size()) return fail(lineNumber, "key without a value");
        size_t valueEnd = line.find(';', valueStart + 1);
        if (valueEnd == std::string_view::npos) valueEnd = line.size();
        while (valueEnd > valueStart && IsBlank(line[valueEnd - 1])) --valueEnd;
        if (line[valueEnd - 1] == '=') return fail(lineNumber, "value ends with '='");

        std::u16string key, value;
        if (!ConfigTokenToWide(Cut255(line.substr(start, keyEnd - start)), key))
            return fail(lineNumber, "key is not valid code page 932");
        if (!ConfigTokenToWide(Cut255(line.substr(valueStart, valueEnd - valueStart)), value))
            return fail(lineNumber, "value is not valid code page 932");
        SetConfigValue(current, key.c_str(), value.c_str());
    }
    return true;
}

bool ParseConfigFile(ConfigStore& store, std::u16string_view fileName, ConfigParseError* error)
{
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(fileName, bytes)) return Fail(error, 0, "cannot open the file");
    return ParseConfigText(store, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

const ConfigSection& GetConfigSection(std::u16string_view name)
{
    const ConfigSection* s = FindConfigSection(name);
    return s ? *s : EmptySection();
}

ConfigSection* FindConfigSection(std::u16string_view name)
{
    auto& sections = GetConfigStore().sections;
    const auto it = sections.find(name);
    return it == sections.end() ? nullptr : it->second.get();
}

const CFG::UValue& ConfigValue(std::u16string_view section, std::u16string_view key)
{
    return GetConfigSection(section).Value(key);
}

const CFG::UValue& ConfigValue(const ConfigSection* section, std::u16string_view key)
{
    return section ? section->Value(key) : CFG::UndefinedValue();
}

bool ConfigHasKey(std::u16string_view key, std::u16string_view section)
{
    return GetConfigSection(section).HasKey(key);
}

ConfigSection* GetOrCreateConfigSection(ConfigStore& store, std::u16string_view name)
{
    auto it = store.sections.find(name);
    if (it == store.sections.end()) it = store.sections.emplace(std::u16string(name), std::make_unique<ConfigSection>()).first;
    return it->second.get();
}

ConfigSection* GetOrCreateConfigSection(ConfigStore& store, const char16_t* name)
{
    return name ? GetOrCreateConfigSection(store, std::u16string_view(name)) : nullptr;
}

void SetConfigValue(ConfigSection* section, const char16_t* key, const char16_t* value)
{
    if (!section || !key || !value) return;
    section->GetOrCreateValue(key).Set(value);
}

bool ConfigTokenToWide(std::string_view narrow, std::u16string& wide)
{
    return WideFromCodePage(kCodePage932, narrow, wide);
}

void DeleteConfigSections(ConfigStore& store) { store.sections.clear(); }

void FreeConfigStore()
{
    if (ProcessWide<ConfigStore>::Exists()) DeleteConfigSections(GetConfigStore());
}

int32_t EvaluateExpression(const char16_t* text, const char16_t** end)
{
    if (!text || !*text) return 0;
    const std::u16string_view view(text);
    size_t last = 0;
    const int32_t value = EvaluateItem(view, 0, last);
    if (end) *end = text + last;
    return value;
}

int32_t EvaluateExpression(std::u16string_view text)
{
    if (text.empty()) return 0;
    size_t last = 0;
    return EvaluateItem(text, 0, last);
}
