#pragma once
// The configuration store: sections of "key = value" lines read from
// "vkxx.cfg" (code page 932) into ordered maps of typed values. A missing key
// gives the shared undefined value and an unknown section the shared empty
// section, so readers never test for absence.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace CFG {

class UValue {
public:
    UValue() = default;
    explicit UValue(std::u16string text) : text_(std::move(text)) {}
    virtual ~UValue() = default;
    UValue(const UValue&) = default;
    UValue& operator=(const UValue&) = default;

    // Replaces the text (null: nothing).
    virtual void Set(const char16_t* text);
    void Set(std::u16string_view text);

    virtual const char16_t* GetText() const { return AsText(); }
    virtual int32_t GetInt() const { return AsInt(); }
    virtual bool GetBool() const { return AsInt() != 0; }

    // The text; null for the undefined value.
    virtual const char16_t* AsText() const { return text_.c_str(); }
    // The text evaluated as an integer expression up to the first ","
    // ("800-100" is 700; a bare word is 0).
    virtual int32_t AsInt() const;
    // The text as an unsigned 32-bit number: "0x" hexadecimal, a leading "0"
    // octal, else decimal; a leading "-" negates modulo 2^32; too large a
    // number gives 0xFFFFFFFF.
    virtual uint32_t AsUnsigned() const;
    // The text as a decimal real rounded to single precision.
    virtual float AsFloat() const;
    // Comma-separated integer expressions: the list is emptied, then filled;
    // false for an empty text.
    virtual bool AsIntList(std::vector<int32_t>& out) const;
    // Tokens separated by ",", " " and "\t" whose index lies in [first, end);
    // false with the list untouched for an empty text.
    virtual bool AsTextList(std::vector<std::u16string>& out, int32_t first = 0, int32_t end = INT32_MAX) const;
    // Up to four items as x, y, width, height (zeroed first); true only when
    // all four were read. Items read before a missing one keep their values.
    virtual bool AsRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // Up to two items as x, y (zeroed first); true only when both were read.
    virtual bool AsPoint(int32_t& x, int32_t& y) const;

    // Conveniences over the getters above.
    bool AsRect(Rect& rect) const;      // left, top, right = x + width, bottom = y + height
    bool AsPoint(Point& point) const;
    const std::u16string& Text() const { return text_; }
    virtual bool IsDefined() const { return true; }

protected:
    std::u16string text_;
};

// The value of every missing key: null text, zeros and empty lists.
class UUndefinedValue : public UValue {
public:
    void Set(const char16_t*) override {}
    const char16_t* AsText() const override { return nullptr; }
    int32_t AsInt() const override { return 0; }
    uint32_t AsUnsigned() const override { return 0; }
    float AsFloat() const override { return 0.0f; }
    bool AsIntList(std::vector<int32_t>& out) const override;
    bool AsTextList(std::vector<std::u16string>&, int32_t = 0, int32_t = INT32_MAX) const override { return false; }
    bool AsRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    bool AsPoint(int32_t& x, int32_t& y) const override;
    bool IsDefined() const override { return false; }
    using UValue::AsPoint;
    using UValue::AsRect;
};

// The one shared undefined value.
const UUndefinedValue& UndefinedValue();

} // namespace CFG

class ConfigSection {
public:
    using ValueMap = std::map<std::u16string, CFG::UValue, std::less<>>;

    // The key's value, inserting an empty one when missing.
    CFG::UValue& GetOrCreateValue(std::u16string_view key);
    // The key's value or null.
    const CFG::UValue* Find(std::u16string_view key) const;
    bool HasKey(std::u16string_view key) const { return Find(key) != nullptr; }
    // The key's value or the shared undefined value; never null.
    const CFG::UValue& Value(std::u16string_view key) const;
    const ValueMap& Values() const { return values_; }
    bool Empty() const { return values_.empty(); }

private:
    ValueMap values_;
};

struct ConfigStore {
    std::map<std::u16string, std::unique_ptr<ConfigSection>, std::less<>> sections;
};

// The process-wide store (created on first use; tests may reset it through
// ProcessWide<ConfigStore>).
ConfigStore& GetConfigStore();

// Why a parse failed: the 1-based line and a short reason (empty when the
// file could not be opened, line 0).
struct ConfigParseError {
    int32_t line = 0;
    std::string reason;
};

// Opens and parses a configuration file into the store, which is emptied
// first. False when the file does not open or a line fails; the section being
// filled when a line fails is removed, sections completed before stay.
bool ParseConfigFile(ConfigStore& store, std::u16string_view fileName, ConfigParseError* error = nullptr);
// The same over bytes already in memory.
bool ParseConfigText(ConfigStore& store, std::string_view bytes, ConfigParseError* error = nullptr);

// Lookups in the process-wide store.
const ConfigSection& GetConfigSection(std::u16string_view name);   // never null
ConfigSection* FindConfigSection(std::u16string_view name);
const CFG::UValue& ConfigValue(std::u16string_view section, std::u16string_view key);   // never null
const CFG::UValue& ConfigValue(const ConfigSection* section, std::u16string_view key);
// The key's "x, y" into point; a missing key gives false and leaves point as it was.
inline bool ReadPoint(const ConfigSection* section, std::u16string_view key, Point& point)
{
    const CFG::UValue& value = ConfigValue(section, key);
    return value.IsDefined() && value.AsPoint(point);
}
// The key's "x, y"; zeros for a missing key.
inline Point PointOf(const ConfigSection* section, std::u16string_view key)
{
    Point p;
    ConfigValue(section, key).AsPoint(p);
    return p;
}
bool ConfigHasKey(std::u16string_view key, std::u16string_view section);

ConfigSection* GetOrCreateConfigSection(ConfigStore& store, const char16_t* name);
ConfigSection* GetOrCreateConfigSection(ConfigStore& store, std::u16string_view name);
// Stores the value under the key (nothing when key or value is null).
void SetConfigValue(ConfigSection* section, const char16_t* key, const char16_t* value);
// A code-page-932 token into UTF-16; false (wide untouched) when it does not convert.
bool ConfigTokenToWide(std::string_view narrow, std::u16string& wide);
void DeleteConfigSections(ConfigStore& store);
// At exit: empties the process-wide store.
void FreeConfigStore();

// Evaluates an integer expression with the shared evaluator, up to the end of
// the text or a "," (consumed). Null or empty text gives 0 and leaves *end
// untouched; otherwise *end is set to the last character consumed (the ","
// itself when the parse stopped at one). A text that gives no integer
// constant, or divides by zero, gives 0. GUI thread only.
int32_t EvaluateExpression(const char16_t* text, const char16_t** end = nullptr);
int32_t EvaluateExpression(std::u16string_view text);
