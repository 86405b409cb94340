/*
 * Loads a bytecode script image and runs it as a small virtual machine. Loading undoes the byte
 * inversion if there is one, checks header and tables, sizes the variable arrays and resets to the
 * label "boot". Fetch then loops: Execute carries out jumps, arithmetic and option registration,
 * while HandOff steps over other instructions and returns their opcode to the caller. The history,
 * options and read flags form the shared state behind the query methods, and the Write/Read pairs
 * save it in a global part and a slot part. A load must succeed before Fetch or the save methods
 * are of use.
 */
#include "core/Script.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/Digest.h"
#include "base/Log.h"
#include "platform/Text.h"
#include "core/ScriptDatabase.h"
#include "platform/FileSystem.h"

namespace {

constexpr char kMagic[] = "VKXScript 3.0";   // with its 0 byte: 14 bytes
constexpr size_t kMagicSize = sizeof(kMagic);
constexpr int32_t kMaxOptions = 1 << 16;      // more pending options than this is a broken slot

template <class... Args>
void ShowBox(std::u16string_view caption, std::u16string_view format, const Args&... args)
{
    GetLog()->WriteAndShow(nullptr, caption, format, args...);
}

// Little-endian and without a bounds check: the caller must know that at + 3 lies inside b. The
// bytes 10 27 00 00 (hex) give 10000.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Keeps the low 32 bits of a result computed in 64 bits, so signed overflow never happens in the
// arithmetic itself: 2147483647 + 1 becomes -2147483648.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Writes the low byte first whatever the host's byte order, so saved data reads back through Get32
// on any machine.
void Put32(std::ostream& out, int32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.write(b, 4);
}
// Writes no count; the caller puts it first, since GetBytes needs a vector already sized.
void PutBytes(std::ostream& out, const std::vector<uint8_t>& v)
{
    if (!v.empty()) out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
}
// On a short read v keeps its old value and the stream is left in a failed state.
bool Get32(std::istream& in, int32_t& v)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}
// The size of v decides how many bytes are read, so the caller resizes it first. An empty v
// succeeds without touching the stream.
bool GetBytes(std::istream& in, std::vector<uint8_t>& v)
{
    return v.empty() || bool(in.read(reinterpret_cast<char*>(v.data()), std::streamsize(v.size())));
}
bool Get16(std::istream& in, uint16_t& v)
{
    unsigned char b[2];
    if (!in.read(reinterpret_cast<char*>(b), 2)) return false;
    v = uint16_t(b[0] | b[1] << 8);
    return true;
}
// A counted array of int32 whose count must equal `expected`.
bool GetInts(std::istream& in, size_t expected, std::vector<int32_t>& v)
{
    int32_t n;
    // The count is compared before the resize, so a damaged count fails here instead of causing a
    // huge allocation.
    if (!Get32(in, n) || n < 0 || size_t(n) != expected) return false;
    v.resize(expected);
    for (auto& x : v)
        if (!Get32(in, x)) return false;
    return true;
}
void PutInts(std::ostream& out, const std::vector<int32_t>& v)
{
    Put32(out, int32_t(v.size()));
    for (int32_t x : v) Put32(out, x);
}

// Binary operations of the machine on 32-bit signed integers, wrapping.
// Division by zero gives 0 (and INT_MIN / -1 wraps to INT_MIN).
int32_t BinaryOp(int32_t op, int32_t a, int32_t b)
{
    // Comparisons give 1 or 0, which suits the conditional jumps 5 and 6: they test temporaries[0]
    // against zero.
    switch (op) {
    case 12: return a > b;
    case 13: return a < b;
    case 14: return a >= b;
    case 15: return a <= b;
    case 16: return a != b;
    case 17: return a == b;
    case 19: return a | b;
    case 20: return a & b;
    case 21: return Wrap(int64_t(a) + b);
    case 22: return Wrap(int64_t(a) - b);
    case 23: return Wrap(int64_t(a) * b);
    // Division truncates toward zero and the remainder takes the sign of a: -7 / 2 is -3 and -7 %
    // 2 is -1. The 64-bit operands keep INT_MIN / -1 from overflowing before Wrap is applied.
    case 24: return b == 0 ? 0 : Wrap(int64_t(a) / b);
    case 25: return b == 0 ? 0 : int32_t(int64_t(a) % b);
    case 58: return a ^ b;
    // Only the low five bits of the count are used, so a shift by 33 shifts by 1; a count of 32 or
    // more would be undefined in C++. The unsigned cast does the same service for a negative a.
    case 59: return int32_t(uint32_t(a) << (b & 31));
    case 60: return a >> (b & 31);
    default: return 0;
    }
}

// 18 lies inside the range but is left out: it is the assignment, which writes to its first
// operand and is executed separately.
bool IsBinaryOp(int32_t op) { return (op >= 12 && op <= 25 && op != 18) || (op >= 58 && op <= 60); }

} // namespace

// Rounds down rather than toward zero, so -1.5 gives -2. NaN gives 0, and values out of range are
// clamped instead of reaching an undefined conversion.
int32_t CellToInt(double value)
{
    if (std::isnan(value)) return 0;
    const double f = std::floor(value);
    // "|=" and "&=" store their 32-bit result as an unsigned number; reading
    // such a value back gives the same bits, so flag cells keep bit 31.
    if (f >= 2147483648.0 && f <= 4294967295.0) return int32_t(uint32_t(f));
    // Must follow the test above: 4294967295.0 has already returned as -1 there, so apart from
    // 2147483647 itself only values beyond the unsigned range, such as 1e10, are clamped to the
    // maximum here.
    if (f >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(f);
}

// -1 marks an unused history entry; 0 would not do, because it is a valid code position.
// HistoryCount and PushHistory depend on this mark.
CScript::CScript() { history.fill(-1); }

CScript::~CScript() = default;

bool CScript::Init() { return InitFromFile(u"vkxx.dat"); }

bool CScript::InitFromFile(std::u16string_view path)
{
    if (IsLoaded()) {
        LogWrite(0, u"CScript::Init : memoryが既に割り当てられています\n");
        return false;
    }
    platform::File file;
    int64_t size = 0;
    // A file that cannot be opened leaves size at 0. The empty vector then passes the read loop
    // and is turned down by LoadImage, as it is shorter than the signature.
    if (file.Open(path, platform::File::Mode::Read)) size = std::max<int64_t>(file.Size(), 0);
    std::vector<uint8_t> bytes;
    if (size > int64_t(1) << 31) {
        ShowBox(u"CScript::Init", u"メモリの確保に失敗しました");
        return false;
    }
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        ShowBox(u"CScript::Init", u"メモリの確保に失敗しました");
        return false;
    }
    size_t got = 0;
    // One Read may deliver fewer bytes than asked for, so it is repeated until the buffer is full
    // or a call returns 0. A short total is an error, never a partly loaded script.
    while (got < bytes.size()) {
        const size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    if (got < bytes.size()) {
        ShowBox(u"CScript::Init", u"スクリプトの読み込みに失敗しました");
        return false;
    }
    return LoadImage(std::move(bytes));
}

// Loads from memory with the same checks as a file. As there, a second load over a loaded script
// is refused.
bool CScript::InitFromBytes(std::vector<uint8_t> bytes)
{
    if (IsLoaded()) {
        LogWrite(0, u"CScript::Init : memoryが既に割り当てられています\n");
        return false;
    }
    return LoadImage(std::move(bytes));
}

// Accepts an image in two forms, told apart by the signature: as is, or with each byte inverted,
// where the leading 'V' (0x56) appears as 0xA9. Anything else is refused before the members are
// touched.
bool CScript::LoadImage(std::vector<uint8_t> bytes)
{
    bool plain = bytes.size() >= kMagicSize && std::memcmp(bytes.data(), kMagic, kMagicSize) == 0;
    if (!plain) {
        bool complemented = bytes.size() >= kMagicSize;
        for (size_t i = 0; complemented && i < kMagicSize; ++i)
            complemented = bytes[i] == uint8_t(~uint8_t(kMagic[i]));
        if (!complemented) {
            LogWrite(0, u"CScript::Init : 対応していないscript idです\n");
            return false;
        }
        // The whole image is inverted once here, so later reads need not know which form it came
        // in. complemented_ remembers it for StoredCodeBytes.
        for (auto& b : bytes) b = uint8_t(~b);
    }
    image_ = std::move(bytes);
    complemented_ = !plain;
    // ParseImage can fail after filling units_ and some of tables_. The table texts point into
    // units_, so both are emptied together, and code_ returns to null along with the image it
    // would point into.
    if (!ParseImage()) {
        image_.clear();
        image_.shrink_to_fit();
        code_ = nullptr;
        codeSize = 0;
        for (auto& t : tables_) t = Table{};
        for (auto& u : units_) u.clear();
        locals.clear(), temporaries.clear(), optionCounters.clear(), readFlags.clear();
        globalVars.clear(), gameVars.clear(), cells.clear(), registerKeys.clear();
        return false;
    }
    // Has to come after parsing, because it looks up "boot" in the label table. A script without
    // that label still loads: LabelJump reports it and pc stays 0.
    Reset();
    return true;
}

// Header fields, by byte position: seven array counts from 16, code offset at 44, code size at 48,
// read flag count at 52, then seven table descriptors 16 bytes apart from 56, the last at 56 + 16
// * 6 = 152. The register keys start at kHeaderSize. The variable arrays are allocated only after
// these ranges and all tables have passed.
bool CScript::ParseImage()
{
    const size_t fileSize = image_.size();
    auto refuse = [&](const char16_t* what) {
        LogWrite(0, u"CScript::Init : ヘッダの値がファイルの範囲外です : %s\n", what);
        LogWrite(0, u"CScript::Init : 対応していないscript idです\n");
        return false;
    };
    if (fileSize < kHeaderSize) return refuse(u"header");

    // Counts of the machine's arrays; each is allocated and zeroed.
    static const char16_t* const kCountNames[] = {u"locals", u"temporaries", u"option counters", u"global variables",
                                                  u"game variables", u"cells", u"register keys"};
    int32_t counts[7];
    for (int i = 0; i < 7; ++i) {
        counts[i] = int32_t(Read32(image_, 16 + 4 * size_t(i)));
        // A stored count of 2^31 or more turns negative in the cast and is refused as a bad
        // header; one that is merely above kMaxCount is reported as a failed allocation.
        if (counts[i] < 0) return refuse(kCountNames[i]);
        if (counts[i] > kMaxCount) {
            ShowBox(u"CScript::Init", u"メモリの確保に失敗しました");
            return false;
        }
    }
    const int32_t readFlagCount = int32_t(Read32(image_, 52));
    if (readFlagCount < 0) return refuse(u"read flags");
    if (readFlagCount > kMaxCount) {
        ShowBox(u"CScript::Init", u"メモリの確保に失敗しました");
        return false;
    }
    const uint32_t codeOffset = Read32(image_, 44);
    const uint32_t codeBytes = Read32(image_, 48);
    // The offset is tested first so that the subtraction cannot go below zero, and no sum is
    // formed that could wrap. With a file of 1000 bytes and an offset of 900, 100 code bytes pass
    // and 101 are refused.
    if (codeOffset > fileSize || codeBytes > fileSize - codeOffset || codeBytes > uint32_t(INT32_MAX))
        return refuse(u"code");
    if (kHeaderSize + 8 * uint64_t(counts[6]) > fileSize) return refuse(u"register keys");

    // Texts are read through two aligned copies of the file (one per byte
    // parity), so a text is a terminated char16_t string wherever it starts.
    for (size_t parity = 0; parity < 2; ++parity) {
        auto& u = units_[parity];
        // Only whole 16-bit units count: a file of 7 bytes gives 3 units from byte 0 and 3 from
        // byte 1.
        const size_t n = fileSize > parity ? (fileSize - parity) / 2 : 0;
        u.resize(n + 1);
        // Ends as the index of the last zero unit found in the file itself, or -1. ReadTable can
        // then tell with one comparison whether a text starting at some unit is terminated.
        lastZero_[parity] = -1;
        for (size_t i = 0; i < n; ++i) {
            const size_t at = parity + 2 * i;
            u[i] = char16_t(image_[at] | image_[at + 1] << 8);
            if (u[i] == 0) lastZero_[parity] = int64_t(i);
        }
        // The extra unit ends the copy but is not entered in lastZero_, so a text that runs to the
        // end of the file without a zero is still refused.
        u[n] = 0;
    }
    static const char16_t* const kTableNames[] = {u"labels", u"strings", u"global names", u"game names",
                                                  u"cells", u"speaker names", u"texts"};
    // Table 0, the labels, is the only one whose entries carry a code offset besides the text.
    for (size_t t = 0; t < 7; ++t)
        if (!ReadTable(56 + 16 * t, t == 0, tables_[t])) return refuse(kTableNames[t]);

    locals.assign(size_t(counts[0]), 0);
    temporaries.assign(size_t(counts[1]), 0);
    optionCounters.assign(size_t(counts[2]), 0);
    globalVars.assign(size_t(counts[3]), 0);
    gameVars.assign(size_t(counts[4]), 0);
    // Each cell points to the shared dummy until BindDbCells finds its real target, so
    // instructions can use cells even when no database is bound.
    cells.assign(size_t(counts[5]), &dummyCell);
    readFlags.assign(size_t(readFlagCount), 0);
    registerKeys.resize(size_t(counts[6]));
    for (size_t i = 0; i < registerKeys.size(); ++i) {
        const size_t at = kHeaderSize + 8 * i;
        // A register key entry takes 8 bytes: 16-bit key, 16-bit variable kind, 32-bit index into
        // that kind's array. The index is checked only on use, in ReferRegister.
        registerKeys[i].key = uint16_t(image_[at] | image_[at + 1] << 8);
        registerKeys[i].kind = uint16_t(image_[at + 2] | image_[at + 3] << 8);
        registerKeys[i].index = int32_t(Read32(image_, at + 4));
    }
    codeOffset_ = int32_t(codeOffset);
    codeSize = int32_t(codeBytes);
    // Points into image_, so image_ must not be resized or replaced while the script is loaded.
    // The operand pointers given out by Fetch rest on the same rule.
    code_ = image_.data() + codeOffset;
    pc = 0;
    frameBase = 0;
    return true;
}

// The descriptor holds the position of the entries, their size in bytes and the position of the
// text pool. An entry is a text index, preceded for labels by a code offset. A trailing partial
// entry is ignored: 30 bytes of labels give 3 entries.
bool CScript::ReadTable(size_t descriptor, bool labels, Table& table)
{
    const size_t fileSize = image_.size();
    const uint32_t entries = Read32(image_, descriptor);
    const uint32_t size = Read32(image_, descriptor + 4);
    const uint32_t pool = Read32(image_, descriptor + 8);
    if (entries > fileSize || size > fileSize - entries || pool > fileSize) return false;
    const size_t entrySize = labels ? 8 : 4;
    const size_t count = size / entrySize;
    table.texts.resize(count);
    if (labels) table.offsets.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = entries + entrySize * i;
        // The offset is stored without a range check; Fetch tests pc before it reads an opcode.
        if (labels) table.offsets[i] = int32_t(Read32(image_, at));
        // Text indices count 16-bit units from the pool, which may start at an odd byte. With the
        // pool at 101 and index 5 the text is at byte 111, which is unit 55 of the odd copy, since
        // 1 + 2 * 55 = 111. The 64-bit sum cannot wrap.
        const uint64_t textAt = pool + 2 * uint64_t(Read32(image_, at + (labels ? 4 : 0)));
        if (textAt + 2 > fileSize) return false;
        const size_t parity = size_t(textAt & 1);
        if (int64_t(textAt >> 1) > lastZero_[parity]) return false;   // never terminated
        table.texts[i] = units_[parity].data() + (textAt >> 1);
    }
    return true;
}

// Neither this nor Code32 checks bounds; callers first confirm with InCode that the whole
// instruction fits. Bytes are combined singly because operands may lie at odd positions.
uint16_t CScript::Code16(int32_t at) const { return uint16_t(code_[at] | code_[at + 1] << 8); }

int32_t CScript::Code32(int32_t at) const
{
    const uint8_t* p = code_ + at;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Clears the game variables, history, pending options and skip mark, but leaves global variables,
// option counters, read flags, locals and temporaries alone. pc is set to 0 before the jump, so it
// has a defined value when "boot" is missing.
void CScript::Reset()
{
    pc = 0;
    frameBase = 0;
    lastMessagePc = 0;
    historyStart = 0;
    historyNext = 0;
    currentLabel = -1;
    skipMark = 0;
    skipMarkActive = 0;
    std::fill(gameVars.begin(), gameVars.end(), 0);
    history.fill(-1);
    options.clear();
    LabelJump(u"boot");
}

// Compares the full name, with case, and returns the first match, so a later duplicate label
// cannot be reached by name.
int32_t CScript::FindLabel(std::u16string_view name) const
{
    const auto& labels = tables_[0].texts;
    for (size_t i = 0; i < labels.size(); ++i)
        if (std::u16string_view(labels[i]) == name) return int32_t(i);
    return -1;
}

// Moves pc only: pending calls stay on the stack, and currentLabel changes when Fetch passes an
// instruction 56. An unknown name leaves pc where it was.
int32_t CScript::LabelJump(std::u16string_view name)
{
    const int32_t i = FindLabel(name);
    if (i < 0) {
        ShowBox(u"CScript::LabelJump", u"指定されたlabelは登録されていません : %s\n", name);
        return -1;
    }
    pc = tables_[0].offsets[size_t(i)];
    return 0;
}

int32_t CScript::LabelOffset(int32_t i) const
{
    return i >= 0 && i < LabelCount() ? tables_[0].offsets[size_t(i)] : -1;
}

// The call stack lives in locals, with frameBase as its top. Each call stores the return position
// and the current label there and raises frameBase by 2. An invalid label returns -1 and changes
// nothing.
int32_t CScript::LabelCall(int32_t returnPc, int32_t label)
{
    if (label < 0 || label >= LabelCount()) return -1;
    // Two free slots are needed. With 10 locals a frameBase of 8 passes and fills slots 8 and 9,
    // while 9 is refused. The comparison is signed 64-bit so that an empty array gives -1 rather
    // than a huge unsigned number.
    if (int64_t(frameBase) >= int64_t(locals.size()) - 1 || frameBase < 0) {
        ShowBox(u"CScript::LabelCall", u"stack overflow !\n");
        return -1;
    }
    // Locals are addressed from frameBase, so this overwrites the caller's locals 0 and 1, and the
    // caller's local 2 becomes local 0 of the called code. Arguments are passed that way.
    locals[size_t(frameBase)] = returnPc;
    locals[size_t(frameBase) + 1] = currentLabel;
    frameBase += 2;
    pc = tables_[0].offsets[size_t(label)];
    return 0;
}

// Pops in the reverse order of LabelCall: label first, then return position.
int32_t CScript::LabelReturn()
{
    // A frameBase equal to the array size is valid, since the highest slot read is frameBase - 1.
    if (frameBase <= 1 || size_t(frameBase) > locals.size()) {
        ShowBox(u"CScript::LabelReturn", u"stack underflow !\n");
        return -1;
    }
    frameBase -= 1;
    currentLabel = locals[size_t(frameBase)];
    frameBase -= 1;
    pc = locals[size_t(frameBase)];
    return 0;
}

const char16_t* CScript::TableText(size_t table, int32_t i) const
{
    const auto& t = tables_[table].texts;
    return i >= 0 && size_t(i) < t.size() ? t[size_t(i)] : nullptr;
}

const char16_t* CScript::GetLabelName(int32_t i) const
{
    const char16_t* name = TableText(0, i);
    return name ? name : u"none";
}

// i is a position in the list of pending options, not an option id.
const char16_t* CScript::OptionText(int32_t i) const
{
    if (i < 0 || size_t(i) >= options.size()) return nullptr;
    return GetText(options[size_t(i)].text);
}

// Returns the counter itself, not just 0 or 1: how often the option was taken, up to 255.
int32_t CScript::IsOptionRead(int32_t i) const
{
    if (i < 0 || size_t(i) >= options.size()) return 0;
    return OptionCounter(options[size_t(i)].id);
}

int32_t CScript::OptionCounter(int32_t id) const
{
    return id >= 0 && size_t(id) < optionCounters.size() ? optionCounters[size_t(id)] : 0;
}

// Gives -1 for an empty list and also for a first option of kind -1.
int32_t CScript::FirstOptionType() const { return options.empty() ? -1 : options.front().kind; }

// The value is matched against the tag of each option, not its kind, and the first match is taken.
int32_t CScript::DoOptionType(int32_t t)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].tag == t) return TakeOption(i);
    LogWrite(1, u"CScript::DoOptionType : 指定されたtypeは登録されていません : %d\n", t);
    return -1;
}

int32_t CScript::DoOption(int32_t i)
{
    if (i < 0 || size_t(i) >= options.size()) return -1;
    return TakeOption(size_t(i));
}

// Counts the choice, acts on it and drops the whole list, including the options not chosen. A
// negative kind reports its target through register 1000 and execution goes on where it was; other
// kinds jump to their target.
int32_t CScript::TakeOption(size_t i)
{
    const OptionEntry e = options[i];
    // The counter stops at 255; wrapping to 0 would make a much used option look as if it had
    // never been taken.
    if (e.id >= 0 && size_t(e.id) < optionCounters.size() && optionCounters[size_t(e.id)] != 255)
        ++optionCounters[size_t(e.id)];
    if (e.kind < 0) {
        if (int32_t* r = ReferRegister(1000)) *r = e.target;
    } else if (e.target >= 0) {
        pc = e.target;
    }
    options.clear();
    return 0;
}

// Adds a code position to a ring. Start and next are equal both when the ring is empty and when it
// is full; an entry other than -1 there means full. The start then moves on by one and the oldest
// message is overwritten.
void CScript::PushHistory(int32_t at)
{
    if (historyNext == historyStart && history[size_t(historyNext)] != -1)
        historyStart = (historyStart + 1) % kHistorySize;
    lastMessagePc = at;
    history[size_t(historyNext)] = at;
    historyNext = (historyNext + 1) % kHistorySize;
}

// Until the ring has filled once, the entry at historyNext is still -1 and historyNext equals the
// number stored. After that each entry is in use.
int32_t CScript::HistoryCount() const { return history[size_t(historyNext)] == -1 ? historyNext : kHistorySize; }

// n counts from the oldest message: 0 is the oldest, HistoryCount() - 1 the newest.
ScriptMessage CScript::HistoryMessage(int32_t n) const
{
    if (n < 0 || n >= kHistorySize) return {};
    return MessageAt(history[size_t((historyStart + n) % kHistorySize)]);
}

ScriptMessage CScript::CurrentMessage() const { return MessageAt(lastMessagePc); }

// Decodes a message instruction again from its position, so the history needs to store only that.
// Byte 1 is k, the number of optional integers after the text: name, voice count, face. The voices
// come last. With k = 2 and 3 voices the size is 6 + 8 + 12 = 26 bytes and the voices are at 14,
// 18 and 22. Anything malformed gives an empty message.
ScriptMessage CScript::MessageAt(int32_t at) const
{
    ScriptMessage m;
    if (!InCode(at, 6) || Code8(at) != 29) return m;
    const int32_t k = Code8(at + 1);
    if (k > 3 || !InCode(at, 6 + 4 * k)) return m;
    int32_t n = 0;
    if (k >= 2) {
        n = Code32(at + 10);
        // The size is computed in 64 bits, so a huge n cannot wrap and pass; the loop below relies
        // on this check.
        if (n < 0 || !InCode(at, 6 + 4 * int64_t(k) + 4 * int64_t(n))) return m;
    }
    m.text = Code32(at + 2);
    if (k >= 1) m.name = Code32(at + 6);
    if (k >= 2) m.voiceCount = n;
    if (k == 3) m.face = Code32(at + 14);
    for (int32_t i = 0; i < n; ++i) m.voices.push_back(Code32(at + 6 + 4 * k + 4 * i));
    return m;
}

// A text number outside the flags counts as unread, and MarkTextRead ignores it.
bool CScript::IsTextRead(int32_t text) const
{
    return text >= 0 && size_t(text) < readFlags.size() && readFlags[size_t(text)] != 0;
}

void CScript::MarkTextRead(int32_t text)
{
    if (text >= 0 && size_t(text) < readFlags.size()) readFlags[size_t(text)] = 1;
}

// The first character selects the table: '@' for global and '#' for game variables, and it is part
// of the stored name. The pointer stays usable after a save is loaded, because both Read methods
// copy into the existing arrays. An empty name gives null without a log entry.
int32_t* CScript::ReferVariable(const char16_t* name)
{
    if (!name || !*name) return nullptr;
    const std::u16string_view n(name);
    const size_t table = n[0] == u'@' ? 2 : n[0] == u'#' ? 3 : 0;
    auto& vars = table == 2 ? globalVars : gameVars;
    if (table) {
        const auto& names = tables_[table].texts;
        for (size_t i = 0; i < names.size(); ++i)
            if (std::u16string_view(names[i]) == n) {
                // The table may hold more names than there are variables; such a name is logged as
                // unknown.
                if (i < vars.size()) return &vars[i];
                break;
            }
    }
    LogWrite(1, u"CScript::ReferVariable : 指定された変数名は登録されていません : %s\n", name);
    return nullptr;
}

// The first entry with the key decides. If its kind or index is unusable the search stops, and a
// later duplicate is not tried.
int32_t* CScript::ReferRegister(int32_t key)
{
    for (const auto& r : registerKeys) {
        if (r.key != key) continue;
        auto* vars = r.kind == kOperandGlobal ? &globalVars : r.kind == kOperandGame ? &gameVars : nullptr;
        if (vars && r.index >= 0 && size_t(r.index) < vars->size()) return &(*vars)[size_t(r.index)];
        break;
    }
    LogWrite(1, u"CScript::ReferRegister : 指定されたregist番号は登録されていません : %d\n", key);
    return nullptr;
}

// Resolves references such as $@items["price",3]: '@' selects the set "common", '#' or no mark
// "private", then follow the table name and the two indices. Here x is the position of "price" in
// the table's x list and y is 3. Whatever cannot be resolved stays on the dummy cell and is
// logged, and the result is true even then.
bool CScript::BindDbCells(IScriptDatabase* root)
{
    // Unbound cells share this one number, so a write to one shows in all of them. Binding again
    // starts it from 0.
    dummyCell = 0.0;
    const auto& refs = tables_[4].texts;
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = &dummyCell;
        if (i >= refs.size()) continue;
        const std::u16string_view r(refs[i]);
        double* cell = nullptr;
        if (root && !r.empty() && r[0] == u'$') {
            size_t p = 1;
            const char* set = p < r.size() && r[p] == u'@' ? "common" : "private";
            if (p < r.size() && (r[p] == u'@' || r[p] == u'#')) ++p;
            const size_t open = r.find(u'[', p);
            IScriptDbTable* table = open == r.npos ? nullptr : root->FindTable(set, Utf8FromWide(r.substr(p, open - p)));
            // Without a '[' this wraps to 0, which does no harm: table is null then and the loop
            // below does not run.
            p = open + 1;
            // x, one separator character, then y: each a decimal number or a
            // quoted name, whose position in the list "x" or "y" it stands for.
            int32_t index[2] = {0, 0};
            bool ok = table != nullptr;
            for (int axis = 0; ok && axis < 2; ++axis) {
                if (p < r.size() && r[p] == u'"') {
                    const size_t close = r.find(u'"', p + 1);
                    if (close == r.npos) {
                        ok = false;
                        break;
                    }
                    const int32_t pos = table->NamePosition(axis ? 'y' : 'x', Utf8FromWide(r.substr(p + 1, close - p - 1)));
                    // A name missing from the list counts as position 0, so the reference still
                    // resolves.
                    index[axis] = pos < 0 ? 0 : pos;
                    p = close + 1;
                } else {
                    const size_t start = p;
                    if (p < r.size() && (r[p] == u'-' || r[p] == u'+')) ++p;
                    while (p < r.size() && r[p] >= u'0' && r[p] <= u'9') ++p;
                    index[axis] = WideToInt(r.substr(start, p - start));
                }
                if (axis == 0 && p < r.size()) ++p;   // the separator (none at the end of a cut text)
            }
            if (ok) cell = table->Cell(index[0], index[1]);
        }
        if (cell) {
            cells[i] = cell;
        } else {
            LogWrite(0, u"指定されたDBは登録されていません : %s\n", r);
        }
    }
    return true;
}

// Reads a local of the current frame, or 0 outside the array. Inside a called label, i = -1 is the
// saved label and i = -2 the return position.
int32_t CScript::Argument(int32_t i) const
{
    const int64_t at = int64_t(frameBase) + i;
    return at >= 0 && at < int64_t(locals.size()) ? locals[size_t(at)] : 0;
}

// Finds the storage behind an integer operand. Constants and cells have none and give null, as
// does an index out of range. The 64-bit position keeps frameBase plus a large index from
// overflowing.
int32_t* CScript::IntSlot(uint16_t kind, int32_t value)
{
    std::vector<int32_t>* v = nullptr;
    int64_t at = value;
    switch (kind) {
    case kOperandGlobal: v = &globalVars; break;
    case kOperandGame: v = &gameVars; break;
    case kOperandLocal: v = &locals, at += frameBase; break;
    case kOperandTemporary: v = &temporaries; break;
    default: return nullptr;
    }
    return at >= 0 && at < int64_t(v->size()) ? &(*v)[size_t(at)] : nullptr;
}

double* CScript::CellSlot(uint16_t kind, int32_t value)
{
    if (kind != kOperandCell || value < 0 || size_t(value) >= cells.size()) return nullptr;
    return cells[size_t(value)];
}

// Tries constant, cell, then integer variable. On failure result is left unset, so callers must
// not use it.
bool CScript::ReadOperand(uint16_t kind, int32_t value, int32_t& result)
{
    if (kind == kOperandConstant) {
        result = value;
        return true;
    }
    if (const double* c = CellSlot(kind, value)) {
        result = CellToInt(*c);
        return true;
    }
    if (const int32_t* s = IntSlot(kind, value)) {
        result = *s;
        return true;
    }
    return false;
}

int32_t CScript::BadOperand(uint16_t kind)
{
    LogWrite(0, u"不明な種類のトークンです: %d\n", kind);
    return kFetchBadOperand;
}

// Moving pc to the end of the code makes the next Fetch take its out-of-range path and reset,
// instead of meeting the same cut-off instruction again.
int32_t CScript::BadInstruction(int32_t opcode)
{
    LogWrite(0, u"CScript::Fetch : 命令がスクリプト領域を越えています : %d (%d)\n", opcode, pc);
    pc = codeSize;
    return kFetchBadOperand;
}

// Runs instructions until one concerns the caller or an error occurs. operands then points just
// behind that opcode and stays valid while the script is loaded. Only a result of 1 from Execute
// means "go on"; what HandOff returns is passed out as it is, even if it is 1.
int32_t CScript::Fetch(const uint8_t** operands)
{
    if (operands) *operands = nullptr;
    bool wasReset = false;
    uint32_t steps = 0;
    for (;;) {
        if (pc < 0 || pc >= codeSize) {
            ShowBox(u"VKXX", u"スクリプト領域外が参照されました\n");
            // A reset that cannot bring the machine back into the code (no
            // code, or "boot" outside it) ends the script instead of looping.
            if (wasReset) return kFetchOutOfRange;
            Reset();
            wasReset = true;
            if (pc < 0 || pc >= codeSize) return kFetchOutOfRange;
            continue;
        }
        // Steps are counted per call. With a limit of 1000, 1000 instructions run and the next is
        // held back with pc still on it, so another Fetch resumes there.
        if (++steps > stepLimit_) {
            LogWrite(0, u"CScript::Fetch : 命令の実行回数が上限を超えました : %d\n", pc);
            return kFetchStepLimit;
        }
        const int32_t at = pc;
        const int32_t opcode = Code8(at);
        if (operands) *operands = code_ + at + 1;
        if (opcode > 65) {
            ShowBox(u"CScript::Fetch", u"不明な命令が入力されました : %d\n", opcode);
            return kFetchUnknownOpcode;
        }
        bool handled = false;
        const int32_t r = Execute(opcode, at, handled);
        if (!handled) return HandOff(opcode, at);
        if (r != 1) return r;
    }
}

// Works out the instruction's length so that pc is already behind it when the caller acts. Opcode
// 0 restarts the script. Opcode 2 leaves pc in place, so fetching again returns 2 again.
int32_t CScript::HandOff(int32_t opcode, int32_t at)
{
    int64_t size = 1;
    switch (opcode) {
    case 0: Reset(); return 0;
    case 2: return 2;
    case 52: case 54: case 56: size = 5; break;
    case 62:
        if (!InCode(at, 5)) return BadInstruction(opcode);
        // A count of 3 gives 5 + 12 = 17 bytes. A negative count makes the size smaller than 5 and
        // is refused below; otherwise pc could move backwards.
        size = 5 + 4 * int64_t(Code32(at + 1));
        if (size < 5) return BadInstruction(opcode);
        break;
    // Measures the message by the same layout as MessageAt, so a position put into the history can
    // be decoded later.
    case 29: {
        if (!InCode(at, 2)) return BadInstruction(opcode);
        const int32_t k = Code8(at + 1);
        if (k > 3) return BadInstruction(opcode);
        size = 6 + 4 * k;
        if (k >= 2) {
            if (!InCode(at, size)) return BadInstruction(opcode);
            const int32_t n = Code32(at + 10);
            if (n < 0) return BadInstruction(opcode);
            size += 4 * int64_t(n);
        }
        break;
    }
    default: break;
    }
    // The side effects below come after this check, so a cut-off instruction changes neither
    // history, choice value nor label.
    if (!InCode(at, size)) return BadInstruction(opcode);
    if (opcode == 29) PushHistory(at);
    if (opcode == 52) choiceValue = Code32(at + 1);
    pc = int32_t(at + size);
    if (opcode == 56) {
        currentLabel = Code32(at + 1);
        // Instructions 7 and 8 set the mark to a label's offset; reaching the instruction 56 at
        // that position clears it.
        if (at == skipMark) {
            skipMark = 0;
            skipMarkActive = 0;
        }
        LogWrite(1, u"[%4d/%4d]Now Label : %s\n", frameBase, int32_t(locals.size()), GetLabelName(currentLabel));
    }
    return opcode;
}

// The instruction holds id, label and text; kind and tag come from locals 1 and 2 of the current
// frame, which the script must set beforehand. The target depends on the kind: for -2 the label
// number itself, for -1 the tag, otherwise the label's code offset, which TakeOption can put
// straight into pc.
int32_t CScript::RegisterOption(int32_t at)
{
    const int32_t id = Code32(at + 1);
    const int32_t label = Code32(at + 5);
    const int32_t text = Code32(at + 9);
    const int32_t* kindSlot = IntSlot(kOperandLocal, 1);
    const int32_t* tagSlot = IntSlot(kOperandLocal, 2);
    if (!kindSlot || !tagSlot) return BadOperand(kOperandLocal);
    if (id < 0 || size_t(id) >= optionCounters.size()) return BadOperand(kOperandConstant);
    // An option without a text of its own is refused here, so that every
    // option a save slot can hold is one the slot loader accepts.
    if (text < 0 || text >= TextCount()) return BadOperand(kOperandConstant);
    OptionEntry e;
    e.id = id;
    e.kind = *kindSlot;
    e.tag = *tagSlot;
    e.text = text;
    if (e.kind == -2) {
        e.target = label;
    } else if (e.kind == -1) {
        e.target = e.tag;
        e.tag = 0;
    } else {
        if (label < 0 || label >= LabelCount()) return BadOperand(kOperandConstant);
        e.target = tables_[0].offsets[size_t(label)];
    }
    // Mixed kinds are only logged; the option is added all the same.
    if (!options.empty() && options.front().kind != e.kind)
        LogWrite(1, u"CScript::Fetch : 登録されている選択肢と種類が異なります : [%d]%d\n", e.target, e.text);
    options.push_back(e);
    return 1;
}

// Returns 1 to continue, or an error code that ends Fetch. The sizes follow from the layout: 6
// bytes for opcode, one byte and destination, then 6 for each operand (16-bit kind, 32-bit value),
// which makes 12 with one operand and 18 with two. An opcode not listed is left untouched for
// HandOff.
int32_t CScript::Execute(int32_t opcode, int32_t at, bool& handled)
{
    handled = true;
    int32_t size = 0;
    if ((opcode >= 3 && opcode <= 9)) size = 5;
    else if (opcode == 10 || opcode == 11) size = 1;
    else if (IsBinaryOp(opcode) || opcode == 18) size = 18;
    else if ((opcode >= 26 && opcode <= 28) || opcode == 61) size = 12;
    else if (opcode == 51) size = 13;
    else {
        handled = false;
        return 0;
    }
    if (!InCode(at, size)) return BadInstruction(opcode);
    const int32_t next = at + size;
    pc = next;   // passed before the operands are examined

    auto labelOffset = [&](int32_t label, int32_t& offset) {
        if (label < 0 || label >= LabelCount()) return false;
        offset = tables_[0].offsets[size_t(label)];
        return true;
    };
    switch (opcode) {
    case 3: case 7: case 8: {
        int32_t offset;
        if (!labelOffset(Code32(at + 1), offset)) return BadOperand(kOperandConstant);
        if (opcode == 3) {
            pc = offset;
        } else {
            skipMark = offset;
            // 7 and 8 set the same mark; 8 also makes it active.
            skipMarkActive = opcode == 8;
        }
        return 1;
    }
    // The operand is a code offset, not a label number as in 3. Fetch checks it on its next round.
    case 4: pc = Code32(at + 1); return 1;
    case 5: case 6: {
        if (temporaries.empty()) return BadOperand(kOperandTemporary);
        // 5 jumps when temporaries[0] is not zero, 6 when it is zero; otherwise pc stays at the
        // next instruction.
        if ((temporaries[0] != 0) == (opcode == 5)) pc = Code32(at + 1);
        return 1;
    }
    case 9: {
        const int32_t label = Code32(at + 1);
        if (label < 0 || label >= LabelCount()) return BadOperand(kOperandConstant);
        LabelCall(next, label);   // a failed call is passed over
        return 1;
    }
    case 10: LabelReturn(); return 1;
    // Discards all pending calls at once; a return after this reports an underflow.
    case 11: frameBase = 0; return 1;
    case 51: return RegisterOption(at);
    default: break;
    }

    // Arithmetic: {op, byte, int32 d, operands...}. The binary operations are
    // chosen by the 16-bit value of the first two bytes.
    if (IsBinaryOp(opcode) && Code16(at) != opcode) return 1;
    int32_t* dest = IntSlot(kOperandTemporary, Code32(at + 2));
    if (!dest) return BadOperand(kOperandTemporary);
    const uint16_t kindA = Code16(at + 6);
    const int32_t valueA = Code32(at + 8);
    // Both operands are read before the destination is written, so it may be the same temporary as
    // one of them.
    if (IsBinaryOp(opcode)) {
        const uint16_t kindB = Code16(at + 12);
        int32_t a, b;
        if (!ReadOperand(kindA, valueA, a)) return BadOperand(kindA);
        if (!ReadOperand(kindB, Code32(at + 14), b)) return BadOperand(kindB);
        *dest = BinaryOp(opcode, a, b);
        return 1;
    }
    switch (opcode) {
    case 26: case 61: {
        int32_t a;
        if (!ReadOperand(kindA, valueA, a)) return BadOperand(kindA);
        *dest = opcode == 26 ? Wrap(-int64_t(a)) : ~a;
        return 1;
    }
    // Assignment: the first operand is the target, the second the source. The stored value also
    // goes to the destination temporary, so assignments can be chained. A constant as target is
    // refused.
    case 18: {
        const uint16_t kindS = Code16(at + 12);
        int32_t s;
        if (!ReadOperand(kindS, Code32(at + 14), s)) return BadOperand(kindS);
        if (double* c = CellSlot(kindA, valueA)) {
            *c = double(s);
            *dest = CellToInt(*c);
        } else if (int32_t* t = IntSlot(kindA, valueA)) {
            *t = s;
            *dest = s;
        } else {
            return BadOperand(kindA);
        }
        return 1;
    }
    // The destination receives the new value. A cell keeps its fraction: 2.5 becomes 3.5, and the
    // temporary gets 3.
    case 27: case 28: {
        const int32_t step = opcode == 27 ? 1 : -1;
        if (double* c = CellSlot(kindA, valueA)) {
            *c += double(step);
            *dest = CellToInt(*c);
        } else if (int32_t* t = IntSlot(kindA, valueA)) {
            *t = Wrap(int64_t(*t) + step);
            *dest = *t;
        } else {
            return BadOperand(kindA);
        }
        return 1;
    }
    default: return 1;
    }
}

// Holds what is shared by all slots: option counters, read flags and global variables, each
// preceded by its count.
bool CScript::WriteGlobalPart(std::ostream& out) const
{
    Put32(out, int32_t(optionCounters.size()));
    PutBytes(out, optionCounters);
    Put32(out, int32_t(readFlags.size()));
    PutBytes(out, readFlags);
    PutInts(out, globalVars);
    return bool(out);
}

// Each count must equal that of the loaded script, so data from a script with other array sizes is
// refused. The members are replaced only after everything has been read.
bool CScript::ReadGlobalPart(std::istream& in)
{
    int32_t n;
    std::vector<uint8_t> counters, flags;
    std::vector<int32_t> vars;
    if (!Get32(in, n) || n < 0 || size_t(n) != optionCounters.size()) return false;
    counters.resize(size_t(n));
    if (!GetBytes(in, counters)) return false;
    if (!Get32(in, n) || n < 0 || size_t(n) != readFlags.size()) return false;
    flags.resize(size_t(n));
    if (!GetBytes(in, flags)) return false;
    if (!GetInts(in, globalVars.size(), vars)) return false;
    optionCounters = std::move(counters);
    readFlags = std::move(flags);
    std::copy(vars.begin(), vars.end(), globalVars.begin());   // slots keep their addresses
    return true;
}

// The order of fields is the format and must match ReadSlotPart. currentLabel is not among them.
bool CScript::WriteSlotPart(std::ostream& out) const
{
    Put32(out, pc);
    Put32(out, frameBase);
    PutInts(out, locals);
    PutInts(out, temporaries);
    PutInts(out, gameVars);
    Put32(out, lastMessagePc);
    Put32(out, historyStart);
    Put32(out, historyNext);
    for (int32_t h : history) Put32(out, h);
    Put32(out, int32_t(options.size()));
    for (const auto& e : options) {
        const char head[4] = {char(e.reserved0 & 0xFF), char(e.reserved0 >> 8), char(e.reserved1 & 0xFF), char(e.reserved1 >> 8)};
        out.write(head, 4);
        Put32(out, e.id);
        Put32(out, e.kind);
        Put32(out, e.tag);
        Put32(out, e.target);
        Put32(out, e.text);
    }
    Put32(out, choiceValue);
    Put32(out, skipMark);
    out.put(char(skipMarkActive));
    return bool(out);
}

bool CScript::ReadSlotPart(std::istream& in)
{
    // Everything is read and checked first; a bad part leaves the machine as it was.
    int32_t newPc, newBase, newLast, newStart, newNext, optionCount, newChoice, newSkip;
    std::vector<int32_t> newLocals, newTemps, newGame;
    std::array<int32_t, kHistorySize> newHistory;
    std::vector<OptionEntry> newOptions;
    if (!Get32(in, newPc) || !Get32(in, newBase)) return false;
    if (!GetInts(in, locals.size(), newLocals) || !GetInts(in, temporaries.size(), newTemps) ||
        !GetInts(in, gameVars.size(), newGame))
        return false;
    if (!Get32(in, newLast) || !Get32(in, newStart) || !Get32(in, newNext)) return false;
    for (auto& h : newHistory)
        if (!Get32(in, h)) return false;
    // Checked before the resize, so a damaged count cannot request a huge list.
    if (!Get32(in, optionCount) || optionCount < 0 || optionCount > kMaxOptions) return false;
    newOptions.resize(size_t(optionCount));
    for (auto& e : newOptions) {
        if (!Get16(in, e.reserved0) || !Get16(in, e.reserved1) || !Get32(in, e.id) || !Get32(in, e.kind) ||
            !Get32(in, e.tag) || !Get32(in, e.target) || !Get32(in, e.text))
            return false;
    }
    char active;
    if (!Get32(in, newChoice) || !Get32(in, newSkip) || !in.get(active)) return false;

    // The end position itself is allowed: BadInstruction leaves pc there, and a slot saved in that
    // state must load again.
    auto inCodeOrEnd = [&](int32_t v) { return v >= 0 && v <= codeSize; };
    // frameBase may equal the array size, as it does after a call that used the last two locals.
    if (!inCodeOrEnd(newPc) || newBase < 0 || size_t(newBase) > locals.size()) return false;
    if (!inCodeOrEnd(newLast) || !inCodeOrEnd(newSkip)) return false;
    if (newStart < 0 || newStart >= kHistorySize || newNext < 0 || newNext >= kHistorySize) return false;
    for (int32_t h : newHistory)
        if (h != -1 && (h < 0 || h >= codeSize)) return false;
    // These are the same limits on id and text that RegisterOption applies.
    for (const auto& e : newOptions) {
        if (e.id < 0 || size_t(e.id) >= optionCounters.size()) return false;
        if (e.text < 0 || e.text >= TextCount()) return false;
    }

    pc = newPc;
    frameBase = newBase;
    // Locals and temporaries get new storage here, so a pointer into them does not outlive a load,
    // unlike one into gameVars.
    locals = std::move(newLocals);
    temporaries = std::move(newTemps);
    std::copy(newGame.begin(), newGame.end(), gameVars.begin());   // slots keep their addresses
    lastMessagePc = newLast;
    historyStart = newStart;
    historyNext = newNext;
    history = newHistory;
    options = std::move(newOptions);
    choiceValue = newChoice;
    skipMark = newSkip;
    skipMarkActive = uint8_t(active);
    return true;
}

// Gives the code as it stood in the loaded image, inverted again if it came that way. The digest
// therefore covers the stored bytes, and the two forms of one script give different digests.
std::vector<uint8_t> CScript::StoredCodeBytes() const
{
    std::vector<uint8_t> bytes(code_, code_ + codeSize);
    if (complemented_)
        for (auto& b : bytes) b = uint8_t(~b);
    return bytes;
}

// Covers the code range alone, not header, tables or texts. out needs room for the hex text of a
// 16-byte MD5, 32 digits and whatever else WriteDigestHex adds; it is not touched when no script
// is loaded.
bool CScript::CodeDigest(char* out) const
{
    if (!IsLoaded()) return false;
    const auto bytes = StoredCodeBytes();
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    WriteDigestHex(md5.Finish(), out);
    return true;
}
