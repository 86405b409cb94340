/*
 * Decodes the start-up settings from a byte buffer: four zero-terminated strings of 16-bit units,
 * four single bytes, then two 16-bit words, low byte first. One cursor runs through all the reads,
 * so their order is the file layout and the first failure ends the reading. The names obtained
 * this way are what SubstituteNames later puts into texts.
 */
#include "core/Environment.h"

#include "core/SystemParameter.h"
#include "platform/FileSystem.h"

namespace {

// Reads the settings field by field from a cursor; each reader fails when the
// buffer ends before its field.
class FieldReader {
public:
    // Keeps a reference only, so the buffer must outlive the reader.
    explicit FieldReader(const std::vector<uint8_t>& b) : b_(b) {}

    bool String(std::u16string& out)
    {
        const size_t n = b_.size();
        // Testing n first keeps the unsigned n - 2 from wrapping around.
        if (n < 2 || pos_ > n - 2) return false;
        size_t end = pos_;
        while (end + 1 < n && (b_[end] | b_[end + 1])) end += 2;
        if (end + 1 >= n) return false;   // no terminator before the end
        const size_t length = (end - pos_) / 2;
        std::u16string s(length, u'\0');
        for (size_t i = 0; i < length; ++i) s[i] = char16_t(b_[pos_ + 2 * i] | (b_[pos_ + 2 * i + 1] << 8));
        out = std::move(s);
        // An empty string counts as a failure, though out has already been emptied by then.
        if (length == 0) return false;
        pos_ += 2 * (length + 1);
        return true;
    }
    bool Byte(uint8_t& out)
    {
        if (b_.empty() || pos_ > b_.size() - 1) return false;
        out = b_[pos_++];
        return true;
    }
    bool Word(uint16_t& out)
    {
        if (b_.size() < 2 || pos_ > b_.size() - 2) return false;
        out = uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }

private:
    const std::vector<uint8_t>& b_;
    size_t pos_ = 0;
};

} // namespace

CEnvironment::CEnvironment() = default;
CEnvironment::~CEnvironment() = default;

bool CEnvironment::ReadStartupSettings(const std::vector<uint8_t>& bytes)
{
    FieldReader r(bytes);
    uint8_t step = 0, type = 0;
    if (!r.String(instanceName) || !r.String(title) || !r.String(givenName) || !r.String(familyName)) return false;
    if (!r.Byte(step)) return false;
    // The byte is reinterpreted as signed, so 0xFF becomes -1.
    backlogWheelStep = int8_t(step);
    if (!r.Byte(type)) return false;
    displayType = int8_t(type);
    if (!r.Byte(mouseGesture) || !r.Byte(reserved)) return false;
    return r.Word(cursorHideDelay) && r.Word(optionFlags);
}

bool CEnvironment::ReadStartupSettingsFile(const std::u16string& path)
{
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) return false;
    return ReadStartupSettings(bytes);
}

void CEnvironment::SubstituteNames(std::u16string& text) const
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            ++i;
            continue;
        }
        const char16_t next = text[i + 1];
        if (next == u'A' || next == u'B') {
            const std::u16string& name = next == u'A' ? familyName : givenName;
            text.replace(i, 2, name);
            // Stepping over the inserted name keeps a "\A" inside it from being expanded again,
            // which could otherwise loop forever.
            i += name.size();   // a name is put in as it stands
        } else {
            // Both units are skipped, so in "\\A" the second backslash does not start a pair.
            i += 2;
        }
    }
}

bool LoadStartupSettings(const std::u16string& baseDirectory, CSystemParameter& parameters)
{
    parameters.baseDirectory = baseDirectory;
    // The name is appended without a separator, so a non-empty base directory must end with one.
    return parameters.ReadStartupSettingsFile(baseDirectory + u"vkxx.ini");
}
