/*
 * Converts scripts between their text form and the binary image, with the kOps table as the shared
 * description of the opcodes. The Assembler goes through the text once, appending code bytes,
 * filling the text tables and noting label references, then patches those references and lays out
 * header, tables and code. The Disassembler undoes the complement if needed, loads the tables,
 * walks the code by instruction length and prints it. Table entries are referred to by index, so
 * both sides depend on the tables keeping their order; what has no exact text form is printed as
 * numbers or raw bytes.
 */
#include "tools/lib/ScriptAssembler.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "platform/FileSystem.h"
#include "tools/lib/TextTokens.h"

namespace {

// ---- Opcodes and their text forms ----

enum class Form {
    None,      // just the opcode; core opcodes accept arguments (short form)
    Label,     // int32 label index
    Offset,    // int32 code offset
    Int,       // int32 number
    Binary,    // {op, 0, int32 d, A, B}
    Set,       // {18, 0, int32 d, T, S}
    Unary,     // {op, 0, int32 d, A}
    Option,    // {51, int32 id, int32 label, int32 text}
    Message,   // opcode 29
    Voice,     // {62, int32 n, n x int32}
};

// The form fixes the encoded layout as well as the operands: Assembler::Instruction writes it,
// Disassembler::Length measures it and Disassembler::Instruction prints it, so a new form has to
// be added to all three.
struct OpInfo {
    const char* name;
    Form form;
    bool takesArguments;   // core opcode whose arguments are locals 1, 2, ...
};

// The position in the array is the opcode. The assembler writes 18, 29, 51 and 62 as literals for
// set, msg, option and voice, so moving those entries would break the encoding without a compile
// error.
const OpInfo kOps[66] = {
    {"end", Form::None, false},          {"exit", Form::None, false},        {"quit", Form::None, false},
    {"goto", Form::Label, false},        {"jmp", Form::Offset, false},       {"jnz", Form::Offset, false},
    {"jz", Form::Offset, false},         {"skipmark", Form::Label, false},   {"skipmark.on", Form::Label, false},
    {"call", Form::Label, false},        {"ret", Form::None, false},         {"frame0", Form::None, false},
    {"gt", Form::Binary, false},         {"lt", Form::Binary, false},        {"ge", Form::Binary, false},
    {"le", Form::Binary, false},         {"ne", Form::Binary, false},        {"eq", Form::Binary, false},
    {"set", Form::Set, false},           {"or", Form::Binary, false},        {"and", Form::Binary, false},
    {"add", Form::Binary, false},        {"sub", Form::Binary, false},       {"mul", Form::Binary, false},
    {"div", Form::Binary, false},        {"mod", Form::Binary, false},       {"neg", Form::Unary, false},
    {"inc", Form::Unary, false},         {"dec", Form::Unary, false},        {"msg", Form::Message, false},
    {"layer.new", Form::None, true},     {"layer.newat", Form::None, true},  {"layer.swap", Form::None, true},
    {"layer.image", Form::None, true},   {"layer.state", Form::None, true},  {"layer.action", Form::None, true},
    {"filter", Form::None, true},        {"cg.unlock", Form::None, true},    {"window.show", Form::None, true},
    {"update", Form::None, true},        {"update.image", Form::None, true}, {"action.stop", Form::None, true},
    {"camera", Form::None, true},        {"flash", Form::None, true},        {"bgm.play", Form::None, true},
    {"bgm.stop", Form::None, true},      {"se.loop", Form::None, true},      {"se.stop", Form::None, true},
    {"bgv.play", Form::None, true},      {"bgv.stop", Form::None, true},     {"se.play", Form::None, true},
    {"option", Form::Option, false},     {"choice", Form::Int, false},       {"wait", Form::None, true},
    {"scene", Form::Label, false},       {"command", Form::None, true},      {"mark", Form::Label, false},
    {"layer.replace", Form::None, true}, {"xor", Form::Binary, false},       {"shl", Form::Binary, false},
    {"shr", Form::Binary, false},        {"not", Form::Unary, false},        {"voice", Form::Voice, false},
    {"part", Form::None, true},          {"timing", Form::None, true},       {"yield", Form::None, false},
};

// 56 bytes of fixed fields and 7 table descriptors of 16 bytes: 56 + 7 * 16 = 168.
constexpr size_t kHeaderSize = 168;
// Copied and compared with sizeof, so the terminating zero belongs to the signature, 14 bytes in
// all.
constexpr char kMagic[] = "VKXScript 3.0";

// Table numbers as the file orders them (0-based): labels, strings, "@" names,
// "#" names, cell references, speaker names, texts.
enum { kLabels, kStrings, kGlobals, kGames, kCells, kNames, kTexts, kTableCount };
// Labels have no entry because their directive also carries an offset; the loops over this array
// start at kStrings and never touch the null.
const char* const kTableDirective[kTableCount] = {nullptr, ".string", ".global", ".game", ".cell", ".name", ".text"};

std::u16string WideOf(std::string_view utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        if (!DecodeUtf8(utf8, i, cp)) {
            out += u'?';
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
            // 0xDE00.
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// UTF-8 of a text that needs no escapes (checked by the callers).
std::string Utf8Of(std::u16string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // A high surrogate is joined with a following low one; at the end of the text or before
        // anything else it goes through as a single unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// A label name usable bare in the text form.
bool IsBareName(std::u16string_view s)
{
    // A bare name has to come back from the text as one word that means a label, so a start that
    // could read as a number, variable, cell, directive or brace is refused: "loop1" passes,
    // "1loop" and ".loop" do not.
    if (s.empty()) return false;
    const char16_t c = s[0];
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'@' || c == u'#' || c == u'$' || c == u'.' ||
        c == u'{' || c == u'}')
        return false;
    for (char16_t d : s)
        if (d <= 0x20 || d == u'"' || d == u';' || d == u':' || d == 0x7F || (d >= 0xD800 && d < 0xE000)) return false;
    return true;
}

// A variable name ("@x", "#y") or cell reference usable bare as an operand.
bool IsBareOperandText(std::u16string_view s, char16_t prefix)
{
    if (s.size() < 2 || s[0] != prefix) return false;
    // Quotes matter for cell references: $a"b c" passes because its space lies inside them. In @
    // and # names a quote is refused outright, and an unclosed quote fails at the end.
    bool quoted = false;
    for (char16_t d : s) {
        if (d == u'"') quoted = !quoted;
        if (d < 0x20 || d == 0x7F || (d >= 0xD800 && d < 0xE000)) return false;
        if (!quoted && (d == u' ' || d == u';')) return false;
        if (prefix != u'$' && (d == u'"' || d == u'(')) return false;
    }
    return !quoted;
}

// ---- The assembler ----

class Assembler {
public:
    bool Run(std::string_view text, std::vector<uint8_t>& out, std::string& error);

private:
    bool Line(std::vector<Token>& t);
    bool Directive(std::vector<Token>& t);
    bool Instruction(int op, std::vector<Token>& t);
    bool Fail(const std::string& message)
    {
        error_ = message;
        return false;
    }

    // Returns the first equal entry, or appends one. The table directives append without this
    // search, so duplicates can exist; a literal then means the lowest of their indices, which is
    // why the disassembler prints text only where FirstOf holds.
    int32_t Intern(int table, const std::u16string& s)
    {
        auto& v = tables_[table];
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == s) return int32_t(i);
        v.push_back(s);
        return int32_t(v.size() - 1);
    }
    // A text-table field: a literal (interned) or an index.
    bool TableField(int table, const Token& t, int32_t& v)
    {
        // A number is stored as given, without a look at the table, so a listing can carry -1 or
        // an index that has no entry.
        if (t.kind == Token::String) {
            v = Intern(table, t.value);
            return true;
        }
        if (auto n = ParseInt(t.text)) {
            v = *n;
            return true;
        }
        return Fail("expected a string or a number: " + t.text);
    }
    bool Operand(const Token& t, uint16_t& kind, int32_t& value);
    bool Dest(const Token& t, int32_t& d);
    // A label or code offset field, resolved once every label is known.
    bool LabelField(const Token& t, bool offset);
    bool IntField(const Token& t)
    {
        auto n = t.kind == Token::Word ? ParseInt(t.text) : std::nullopt;
        if (!n) return Fail("expected a number: " + t.text);
        Put32(*n);
        return true;
    }

    void Put8(uint32_t v) { code_.push_back(uint8_t(v)); }
    // Low byte first: Put32(0x12345678) appends 78 56 34 12.
    void Put16(uint32_t v) { Put8(v), Put8(v >> 8); }
    void Put32(int32_t v) { Put16(uint32_t(v)), Put16(uint32_t(v) >> 16); }

    // A reference by name to a label that may be defined later. The member at is the position in
    // code_ of four zero bytes to overwrite, and offset selects the label's code offset over its
    // index. The line is kept because an unknown label is noticed only after all lines are read.
    struct Fixup {
        size_t at;
        std::u16string label;
        bool offset;
        int line;
    };
    // The position in labels_ becomes the label's index in the file, so the order of definition
    // counts.
    struct Label {
        std::u16string name;
        int32_t offset;
    };
    std::vector<uint8_t> code_;
    std::vector<Label> labels_;
    std::vector<Fixup> fixups_;
    std::vector<std::u16string> tables_[kTableCount];
    struct RegisterKey {
        uint16_t key, kind;
        int32_t index;
    };
    std::vector<RegisterKey> registers_;
    // Empty means that no directive was given, which differs from an explicit 0: without .temps
    // the header gets 16, with ".temps 0" it gets 0.
    std::optional<int32_t> counts_[7];   // locals, temps, counters, globals, games, cells, read flags
    // Destination temporary of the set instructions that the short form generates; .scratch
    // changes it for the instructions after it.
    int32_t scratch_ = 0;
    // Starts at -1 so that a script without options gets a default of 0 counters.
    int32_t maxOptionId_ = -1;
    int line_ = 0;
    std::string error_;
};

// Index for index, these match counts_, the defaults and the countAt offsets in both Run methods.
const char* const kCountDirective[7] = {".locals", ".temps", ".counters", ".globals", ".games", ".cells", ".readflags"};

// Yields the 16-bit kind and 32-bit value of an operand: 256 for a number or string index, 258 and
// 259 for @ and # variables, 260 for a local, 261 for a temporary, 262 for a cell. Strings and
// numbers share 256, so "abc" at string index 3 encodes exactly like 3.
bool Assembler::Operand(const Token& t, uint16_t& kind, int32_t& value)
{
    if (t.kind == Token::String) {
        kind = 256;
        value = Intern(kStrings, t.value);
        return true;
    }
    const std::string& s = t.text;
    if (auto n = ParseInt(s)) {
        kind = 256, value = *n;
        return true;
    }
    if (s.size() >= 2 && (s[0] == '@' || s[0] == '#')) {
        kind = s[0] == '@' ? 258 : 259;
        value = Intern(s[0] == '@' ? kGlobals : kGames, WideOf(s));
        return true;
    }
    if (s.size() >= 2 && s[0] == '$') {
        kind = 262;
        value = Intern(kCells, WideOf(s));
        return true;
    }
    if (s.size() >= 2 && (s[0] == 'l' || s[0] == 'L' || s[0] == 't' || s[0] == 'T')) {
        // A word such as "left" has the letter but no number after it, so it drops through the
        // tests below and ends as a bad operand.
        if (auto n = ParseInt(s.substr(1))) {
            kind = (s[0] == 'l' || s[0] == 'L') ? 260 : 261;
            value = *n;
            return true;
        }
    }
    auto inside = [&](std::string_view prefix) -> std::optional<std::string_view> {
        // At least one character must stand between the brackets: for "cell(7)" the length 7
        // exceeds 5 + 1 and the view holds "7". The view points into the token's text.
        if (s.size() > prefix.size() + 1 && s.compare(0, prefix.size(), prefix) == 0 && s.back() == ')')
            return std::string_view(s).substr(prefix.size(), s.size() - prefix.size() - 1);
        return std::nullopt;
    };
    if (auto in = inside("cell(")) {
        if (auto n = ParseInt(*in)) {
            kind = 262, value = *n;
            return true;
        }
    }
    // Spells operands that have no other text form. raw(260,3) gives the same bytes as l3; the
    // kind must fit 16 bits, the value may be negative.
    if (auto in = inside("raw(")) {
        const size_t comma = in->find(',');
        if (comma != in->npos) {
            auto k = ParseInt(in->substr(0, comma));
            auto v = ParseInt(in->substr(comma + 1));
            if (k && v && *k >= 0 && *k <= 0xFFFF) {
                kind = uint16_t(*k), value = *v;
                return true;
            }
        }
    }
    return Fail("bad operand: " + s);
}

// The destination field holds a plain number without a kind, so "t3" and "3" mean the same here.
bool Assembler::Dest(const Token& t, int32_t& d)
{
    if (t.kind == Token::Word) {
        const std::string& s = t.text;
        if (s.size() >= 2 && (s[0] == 't' || s[0] == 'T'))
            if (auto n = ParseInt(s.substr(1))) {
                d = *n;
                return true;
            }
        if (auto n = ParseInt(s)) {
            d = *n;
            return true;
        }
    }
    return Fail("expected a temporary (tN): " + t.text);
}

bool Assembler::LabelField(const Token& t, bool offset)
{
    if (t.kind == Token::Word) {
        // A numeric word is written as the final value, for an index and an offset alike. A label
        // whose name looks like a number has to be quoted to be looked up by name.
        if (auto n = ParseInt(t.text)) {
            Put32(*n);
            return true;
        }
    }
    const std::u16string name = t.kind == Token::String ? t.value : WideOf(t.text);
    // Recorded before the placeholder is appended, so that the stored position is the
    // placeholder's first byte.
    fixups_.push_back({code_.size(), name, offset, line_});
    Put32(0);
    return true;
}

bool Assembler::Directive(std::vector<Token>& t)
{
    const std::string& d = t[0].text;
    auto needs = [&](size_t n) { return t.size() == n ? true : Fail(d + ": wrong number of fields"); };
    for (int i = 0; i < 7; ++i) {
        if (d != kCountDirective[i]) continue;
        if (!needs(2)) return false;
        auto n = ParseInt(t[1].text);
        if (!n || *n < 0) return Fail(d + ": expected a count");
        counts_[i] = *n;
        return true;
    }
    for (int table = kStrings; table < kTableCount; ++table) {
        if (d != kTableDirective[table]) continue;
        if (!needs(2)) return false;
        // Appended without looking for an equal entry: the order of these lines sets the indices,
        // and a listing with duplicates must keep them all for its numeric references to stay
        // right.
        tables_[table].push_back(t[1].kind == Token::String ? t[1].value : WideOf(t[1].text));
        return true;
    }
    if (d == ".scratch") {
        if (!needs(2)) return false;
        return Dest(t[1], scratch_);
    }
    if (d == ".bytes") {
        // The bytes go into the code at the current position, so labels after this line count
        // them.
        for (size_t i = 1; i < t.size(); ++i) {
            auto n = ParseInt(t[i].text);
            if (t[i].kind != Token::Word || !n || *n < 0 || *n > 255) return Fail(".bytes: expected byte values");
            Put8(uint32_t(*n));
        }
        return true;
    }
    if (d == ".label") {
        if (!needs(3)) return false;
        auto n = ParseInt(t[2].text);
        if (!n) return Fail(".label: expected an offset");
        // Unlike "name:", this takes the offset from the line and not from the code position, so
        // the label may point anywhere, even between instruction boundaries.
        labels_.push_back({t[1].kind == Token::String ? t[1].value : WideOf(t[1].text), *n});
        return true;
    }
    if (d == ".register") {
        if (t.size() != 3 && t.size() != 4) return Fail(".register: wrong number of fields");
        auto key = ParseInt(t[1].text);
        if (!key || *key < 0 || *key > 0xFFFF) return Fail(".register: bad key");
        RegisterKey r{uint16_t(*key), 0, 0};
        // Two spellings: ".register 5 @x" finds or adds the variable, while ".register 5 258 7"
        // gives kind and index as numbers.
        if (t.size() == 4) {
            auto kind = ParseInt(t[2].text);
            auto index = ParseInt(t[3].text);
            if (!kind || !index || *kind < 0 || *kind > 0xFFFF) return Fail(".register: bad kind or index");
            r.kind = uint16_t(*kind), r.index = *index;
        } else {
            uint16_t kind;
            if (!Operand(t[2], kind, r.index)) return false;
            if (kind != 258 && kind != 259) return Fail(".register: expected an @ or # variable");
            r.kind = kind;
        }
        registers_.push_back(r);
        return true;
    }
    return Fail("unknown directive " + d);
}

bool Assembler::Instruction(int op, std::vector<Token>& t)
{
    const OpInfo& info = kOps[op];
    const size_t n = t.size() - 1;
    auto count = [&](size_t want) { return n == want ? true : Fail(std::string(info.name) + ": expected " + std::to_string(want) + " operands"); };
    switch (info.form) {
    case Form::None:
        if (n > 0 && !info.takesArguments) return count(0);
        // Short form: each argument into local i of the frame, then the opcode.
        for (size_t i = 1; i <= n; ++i) {
            uint16_t kind;
            int32_t value;
            if (!Operand(t[i], kind, value)) return false;
            // Each argument costs an 18-byte set. With scratch 0, "wait 500" becomes "set t0 l1
            // 500" followed by the opcode 53, 19 bytes together, and the disassembler lists it as
            // those two instructions.
            Put8(18), Put8(0), Put32(scratch_), Put16(260), Put32(int32_t(i)), Put16(kind), Put32(value);
        }
        Put8(uint32_t(op));
        return true;
    case Form::Label:
    case Form::Offset:
        if (!count(1)) return false;
        // The opcode goes first, because LabelField takes the current end of code_ as the place to
        // patch.
        Put8(uint32_t(op));
        return LabelField(t[1], info.form == Form::Offset);
    case Form::Int:
        if (!count(1)) return false;
        Put8(uint32_t(op));
        return IntField(t[1]);
    case Form::Binary:
    case Form::Set:
    case Form::Unary: {
        // The extra one in count is the destination. "add t0 l1 5" gives 21, 0, destination 0,
        // then 260 with 1 and 256 with 5: 1 + 1 + 4 + 6 + 6 = 18 bytes, the length the
        // disassembler expects.
        const size_t operands = info.form == Form::Unary ? 1 : 2;
        if (!count(operands + 1)) return false;
        int32_t d;
        if (!Dest(t[1], d)) return false;
        Put8(uint32_t(op)), Put8(0), Put32(d);
        for (size_t i = 0; i < operands; ++i) {
            uint16_t kind;
            int32_t value;
            if (!Operand(t[2 + i], kind, value)) return false;
            Put16(kind), Put32(value);
        }
        return true;
    }
    case Form::Option: {
        if (!count(3)) return false;
        auto id = t[1].kind == Token::Word ? ParseInt(t[1].text) : std::nullopt;
        if (!id) return Fail("option: expected an id");
        // The highest id sets the default counter count: ids 0, 2 and 5 give 6.
        maxOptionId_ = std::max(maxOptionId_, *id);
        Put8(51), Put32(*id);
        if (!LabelField(t[2], false)) return false;
        int32_t text;
        if (!TableField(kTexts, t[3], text)) return false;
        Put32(text);
        return true;
    }
    case Form::Voice: {
        // Having no operands is valid and writes a count of 0.
        Put8(62), Put32(int32_t(n));
        for (size_t i = 1; i <= n; ++i) {
            int32_t v;
            if (!TableField(kStrings, t[i], v)) return false;
            Put32(v);
        }
        return true;
    }
    case Form::Message: {
        // msg TEXT [NAME [{ VOICES... } [FACE]]]
        if (n < 1) return Fail("msg: expected a text");
        // All operands are parsed before a byte is written, since k precedes them in the code and
        // is known only at the end.
        int32_t text, name = -1, face = -1;
        std::vector<int32_t> voices;
        int k = 0;
        if (!TableField(kTexts, t[1], text)) return false;
        size_t i = 2;
        if (i <= n) {
            if (!TableField(kNames, t[i++], name)) return false;
            k = 1;
        }
        // The parts nest: voices need a name before them and a face needs the braces, so a message
        // with a face but no voices is written with an empty { }.
        if (i <= n) {
            if (t[i].kind != Token::Word || t[i].text != "{") return Fail("msg: expected { voices }");
            ++i;
            while (i <= n && !(t[i].kind == Token::Word && t[i].text == "}")) {
                int32_t v;
                if (!TableField(kStrings, t[i++], v)) return false;
                voices.push_back(v);
            }
            if (i > n) return Fail("msg: missing }");
            ++i;
            k = 2;
        }
        if (i <= n) {
            if (!TableField(kStrings, t[i++], face)) return false;
            k = 3;
        }
        if (i <= n) return Fail("msg: too many operands");
        // In the code the voice count and the face come before the voice list, unlike in the text.
        // With k = 3 and one voice that makes 1 + 1 + 4 * 4 + 4 = 22 bytes.
        Put8(29), Put8(uint32_t(k)), Put32(text);
        if (k >= 1) Put32(name);
        if (k >= 2) Put32(int32_t(voices.size()));
        if (k == 3) Put32(face);
        for (int32_t v : voices) Put32(v);
        return true;
    }
    }
    return true;
}

bool Assembler::Line(std::vector<Token>& t)
{
    if (t.empty()) return true;
    if (t[0].kind == Token::String) return Fail("a line cannot start with a string");
    std::string& head = t[0].text;
    // The label has to stand alone on its line: in "start: exit" the head is still "start:", which
    // matches no instruction and fails.
    if (head.size() > 1 && head.back() == ':' && t.size() == 1) {
        const std::u16string name = WideOf(head.substr(0, head.size() - 1));
        // References resolve to the first label of a name, so a second definition could not be
        // reached by name.
        for (const auto& l : labels_)
            if (l.name == name) return Fail("label defined twice: " + head);
        labels_.push_back({name, int32_t(code_.size())});
        return true;
    }
    if (head[0] == '.') return Directive(t);
    for (int op = 0; op < 66; ++op)
        if (head == kOps[op].name) return Instruction(op, t);
    return Fail("unknown instruction " + head);
}

bool Assembler::Run(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    size_t start = 0;
    // With <= the piece after the last newline is read too, even when it is empty: "ret\n" has an
    // empty second line, which Line accepts.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == text.npos) end = text.size();
        ++line_;
        std::vector<Token> tokens;
        std::string tokenError;
        if (!Tokenize(text.substr(start, end - start), tokens, tokenError) || !Line(tokens)) {
            error = "line " + std::to_string(line_) + ": " + (tokenError.empty() ? error_ : tokenError);
            return false;
        }
        start = end + 1;
    }
    // Runs after the last line so that forward references resolve as well as backward ones.
    for (const auto& f : fixups_) {
        auto it = std::find_if(labels_.begin(), labels_.end(), [&](const Label& l) { return l.name == f.label; });
        if (it == labels_.end()) {
            error = "line " + std::to_string(f.line) + ": unknown label " + Utf8Of(f.label);
            return false;
        }
        // If "end" is the second label and lies at offset 40, "goto end" stores 1 and "jmp end"
        // stores 40.
        const int32_t v = f.offset ? it->offset : int32_t(it - labels_.begin());
        for (int k = 0; k < 4; ++k) code_[f.at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
    }

    // Header counts: explicit ones, else what the script uses.
    const int32_t defaults[7] = {32, 16, maxOptionId_ + 1, int32_t(tables_[kGlobals].size()),
                                 int32_t(tables_[kGames].size()), int32_t(tables_[kCells].size()),
                                 int32_t(tables_[kTexts].size())};
    int32_t counts[7];
    // The defaults taken from the tables are right only now, since literals could add entries up
    // to the last line.
    for (int i = 0; i < 7; ++i) counts[i] = counts_[i].value_or(defaults[i]);

    // Layout: header, register keys, each table's entries then its pool, code.
    std::vector<uint8_t> b(kHeaderSize, 0);
    auto put32At = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    auto put16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v), put16(v >> 16); };
    std::memcpy(b.data(), kMagic, sizeof(kMagic));
    const size_t countAt[7] = {16, 20, 24, 28, 32, 36, 52};
    for (int i = 0; i < 7; ++i) put32At(countAt[i], uint32_t(counts[i]));
    put32At(40, uint32_t(registers_.size()));
    // Eight bytes per key, starting right after the header, where the disassembler looks for them.
    for (const auto& r : registers_) put16(r.key), put16(r.kind), put32(uint32_t(r.index));
    for (int table = 0; table < kTableCount; ++table) {
        std::vector<std::u16string> names;
        if (table == kLabels)
            for (const auto& l : labels_) names.push_back(l.name);
        const auto& texts = table == kLabels ? names : tables_[table];
        const size_t entries = b.size();
        uint32_t unit = 0;
        // Entries give pool positions in 16-bit units, terminators included: "ab" and "c" start at
        // 0 and 3, and their pool is 5 units or 10 bytes long. A label entry puts its code offset
        // in front, which makes it 8 bytes in place of 4.
        for (size_t i = 0; i < texts.size(); ++i) {
            if (table == kLabels) put32(uint32_t(labels_[i].offset));
            put32(unit);
            unit += uint32_t(texts[i].size() + 1);
        }
        const size_t pool = b.size();
        for (const auto& s : texts) {
            for (char16_t c : s) put16(c);
            put16(0);
        }
        // Entry offset, entry size in bytes and pool offset; descriptors lie 16 bytes apart, and
        // the fourth word of each stays zero from the initial fill.
        put32At(56 + 16 * size_t(table), uint32_t(entries));
        put32At(60 + 16 * size_t(table), uint32_t(pool - entries));
        put32At(64 + 16 * size_t(table), uint32_t(pool));
    }
    // Taken before the code is appended, so the current end of the image is where the code begins.
    put32At(44, uint32_t(b.size()));
    put32At(48, uint32_t(code_.size()));
    b.insert(b.end(), code_.begin(), code_.end());
    out = std::move(b);
    return true;
}

// ---- The disassembler ----

class Disassembler {
public:
    // Fills the members that the const printing methods read; the tables and inlineLabels_ have to
    // be ready before the first instruction is printed.
    bool Run(const std::vector<uint8_t>& image, std::string& out, std::string& error);
    // Where the code stops forming whole instructions (-1: it does not).
    int64_t damagedAt = -1;
    int damagedOpcode = 0;

private:
    // There is no bounds test here: callers first make sure that the four bytes exist, through the
    // header and table checks or through Length.
    uint32_t U32(size_t at) const
    {
        return uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8 | uint32_t(b_[at + 2]) << 16 | uint32_t(b_[at + 3]) << 24;
    }
    uint16_t U16(size_t at) const { return uint16_t(b_[at] | b_[at + 1] << 8); }
    int32_t C32(int64_t at) const { return int32_t(U32(codeAt_ + size_t(at))); }
    bool ReadTable(int table, std::string& error);
    // An instruction's length, 0 when it is unknown or crosses the end.
    int64_t Length(int64_t at) const;
    // Whether the instruction at a start has a text form (else it is printed as bytes).
    bool Printable(int64_t at) const
    {
        // The assembler writes 0 as the second byte of these three forms, so another value would
        // be lost in text. Length must have accepted the instruction first, since opcodes above 65
        // have no kOps entry.
        const int op = b_[codeAt_ + size_t(at)];
        const Form f = kOps[op].form;
        return (f != Form::Binary && f != Form::Set && f != Form::Unary) || b_[codeAt_ + size_t(at) + 1] == 0;
    }
    std::string Instruction(int64_t at) const;
    std::string Operand(uint16_t kind, int32_t value) const;
    std::string TableField(int table, int32_t v) const;
    std::string LabelIndexField(int32_t v) const;
    std::string OffsetField(int32_t v) const;
    bool FirstOf(int table, int32_t i) const
    {
        // A literal is assembled to the first copy of its text, so a later duplicate has to be
        // printed as a number. Negative and too large indices give false, which also guards the
        // table access in the callers.
        const auto& t = tables_[table];
        return i >= 0 && size_t(i) < t.size() && std::find(t.begin(), t.end(), t[size_t(i)]) - t.begin() == i;
    }

    // A copy of the image, since Run may have to complement it.
    std::vector<uint8_t> b_;
    size_t codeAt_ = 0;
    int64_t codeSize_ = 0;
    std::vector<std::u16string> tables_[kTableCount];
    std::vector<int32_t> labelOffsets_;
    // When set, label names stand at their place in the code and in references; when clear, .label
    // lines define them and references show numbers.
    bool inlineLabels_ = false;
};

bool Disassembler::ReadTable(int table, std::string& error)
{
    const size_t d = 56 + 16 * size_t(table);
    // Held in 64 bits, so that the sum of two 32-bit fields cannot wrap and slip through the range
    // test.
    const uint64_t entries = U32(d), size = U32(d + 4), pool = U32(d + 8);
    if (entries + size > b_.size() || pool > b_.size()) {
        error = "table " + std::to_string(table + 1) + " lies outside the file";
        return false;
    }
    const size_t entrySize = table == kLabels ? 8 : 4;
    for (size_t i = 0; i < size / entrySize; ++i) {
        const size_t at = size_t(entries) + entrySize * i;
        if (table == kLabels) labelOffsets_.push_back(int32_t(U32(at)));
        uint64_t p = pool + 2 * uint64_t(U32(at + (table == kLabels ? 4 : 0)));
        std::u16string s;
        for (;; p += 2) {
            // The fields read here give no pool length, so a text is followed to its zero unit
            // with the end of the file as the limit.
            if (p + 2 > b_.size()) {
                error = "a text of table " + std::to_string(table + 1) + " runs past the end";
                return false;
            }
            const char16_t c = char16_t(b_[size_t(p)] | b_[size_t(p) + 1] << 8);
            if (!c) break;
            s += c;
        }
        tables_[table].push_back(std::move(s));
    }
    return true;
}

int64_t Disassembler::Length(int64_t at) const
{
    // Turns a length into 0 when the instruction would reach past the code.
    auto fits = [&](int64_t n) { return at + n <= codeSize_ ? n : 0; };
    const int op = b_[codeAt_ + size_t(at)];
    if (op > 65) return 0;
    switch (kOps[op].form) {
    case Form::None: return 1;
    case Form::Label: case Form::Offset: case Form::Int: return fits(5);
    case Form::Binary: case Form::Set: return fits(18);
    case Form::Unary: return fits(12);
    case Form::Option: return fits(13);
    case Form::Voice: {
        // The count can be read only once its own bytes are known to exist. It is widened to 64
        // bits before multiplying, so a huge count cannot overflow into a small length.
        if (!fits(5)) return 0;
        const int32_t n = C32(at + 1);
        return n < 0 ? 0 : fits(5 + 4 * int64_t(n));
    }
    case Form::Message: {
        if (!fits(2)) return 0;
        // k tells which fields follow the text, as the assembler wrote it: 0 gives 6 bytes, 1
        // gives 10. From 2 on the voice count stands at byte 10, after opcode, k, text and name.
        const int k = b_[codeAt_ + size_t(at) + 1];
        if (k > 3 || !fits(6 + 4 * k)) return 0;
        if (k < 2) return 6 + 4 * k;
        const int32_t n = C32(at + 10);
        return n < 0 ? 0 : fits(6 + 4 * k + 4 * int64_t(n));
    }
    }
    return 0;
}

std::string Disassembler::Operand(uint16_t kind, int32_t value) const
{
    const std::string raw = "raw(" + std::to_string(kind) + "," + std::to_string(value) + ")";
    switch (kind) {
    // The kind does not tell a string from a number, so a string operand is listed as its index.
    case 256: return std::to_string(value);
    case 258: case 259: {
        const int table = kind == 258 ? kGlobals : kGames;
        // When the name is a duplicate, out of range or not writable bare, raw(258,7) still refers
        // to entry 7 exactly.
        if (!FirstOf(table, value) || !IsBareOperandText(tables_[table][size_t(value)], kind == 258 ? u'@' : u'#')) return raw;
        return Utf8Of(tables_[table][size_t(value)]);
    }
    case 260: return "l" + std::to_string(value);
    case 261: return "t" + std::to_string(value);
    case 262:
        if (FirstOf(kCells, value) && IsBareOperandText(tables_[kCells][size_t(value)], u'$'))
            return Utf8Of(tables_[kCells][size_t(value)]);
        return "cell(" + std::to_string(value) + ")";
    default: return raw;
    }
}

std::string Disassembler::TableField(int table, int32_t v) const
{
    return FirstOf(table, v) ? Quote(tables_[table][size_t(v)]) : std::to_string(v);
}

std::string Disassembler::LabelIndexField(int32_t v) const
{
    if (inlineLabels_ && FirstOf(kLabels, v)) return Utf8Of(tables_[kLabels][size_t(v)]);
    return std::to_string(v);
}

std::string Disassembler::OffsetField(int32_t v) const
{
    if (inlineLabels_) {
        // Several labels can share an offset; the first usable one assembles back to the same
        // number. An offset with no label on it stays numeric.
        for (size_t i = 0; i < labelOffsets_.size(); ++i)
            if (labelOffsets_[i] == v && FirstOf(kLabels, int32_t(i))) return Utf8Of(tables_[kLabels][i]);
    }
    return std::to_string(v);
}

std::string Disassembler::Instruction(int64_t at) const
{
    const int op = b_[codeAt_ + size_t(at)];
    const OpInfo& info = kOps[op];
    std::string s = info.name;
    switch (info.form) {
    case Form::None: break;
    case Form::Label: s += " " + LabelIndexField(C32(at + 1)); break;
    case Form::Offset: s += " " + OffsetField(C32(at + 1)); break;
    case Form::Int: s += " " + std::to_string(C32(at + 1)); break;
    // The destination is at byte 2; operands follow at 6 and 12, each a 2-byte kind with its value
    // right after it.
    case Form::Binary: case Form::Set: case Form::Unary: {
        s += " t" + std::to_string(C32(at + 2));
        const int operands = info.form == Form::Unary ? 1 : 2;
        for (int i = 0; i < operands; ++i) s += " " + Operand(U16(codeAt_ + size_t(at) + 6 + 6 * size_t(i)), C32(at + 8 + 6 * i));
        break;
    }
    case Form::Option:
        s += " " + std::to_string(C32(at + 1)) + " " + LabelIndexField(C32(at + 5)) + " " + TableField(kTexts, C32(at + 9));
        break;
    case Form::Voice:
        for (int32_t i = 0, n = C32(at + 1); i < n; ++i) s += " " + TableField(kStrings, C32(at + 5 + 4 * i));
        break;
    case Form::Message: {
        const int k = b_[codeAt_ + size_t(at) + 1];
        s += " " + TableField(kTexts, C32(at + 2));
        if (k >= 1) s += " " + TableField(kNames, C32(at + 6));
        if (k >= 2) {
            s += " {";
            // The voices start after the last fixed field, at byte 14 without a face and 18 with
            // one. The face at byte 14 is printed after them to match the operand order of the
            // assembler.
            for (int32_t i = 0, n = C32(at + 10); i < n; ++i) s += " " + TableField(kStrings, C32(at + 6 + 4 * k + 4 * i));
            s += " }";
        }
        if (k == 3) s += " " + TableField(kStrings, C32(at + 14));
        break;
    }
    }
    return s;
}

bool Disassembler::Run(const std::vector<uint8_t>& image, std::string& out, std::string& error)
{
    b_ = image;
    if (b_.size() < kHeaderSize) {
        error = "shorter than the header";
        return false;
    }
    if (std::memcmp(b_.data(), kMagic, sizeof(kMagic)) != 0) {
        // The image may have all its bytes complemented, as AssembleScript can write it. Flipping
        // them again restores the plain form, and the signature decides whether that was the case.
        for (auto& c : b_) c = uint8_t(~c);
        if (std::memcmp(b_.data(), kMagic, sizeof(kMagic)) != 0) {
            error = "not a VKXScript 3.0 file";
            return false;
        }
    }
    const uint64_t registers = U32(40);
    codeAt_ = U32(44);
    codeSize_ = U32(48);
    if (kHeaderSize + 8 * registers > b_.size() || uint64_t(codeAt_) + uint64_t(codeSize_) > b_.size()) {
        error = "register keys or code lie outside the file";
        return false;
    }
    for (int t = 0; t < kTableCount; ++t)
        if (!ReadTable(t, error)) return false;

    // Where the instructions start; labels go inline when they follow the
    // code in table order and sit on instruction boundaries.
    std::vector<int64_t> starts;
    std::vector<int64_t> lengths;
    for (int64_t at = 0; at < codeSize_;) {
        const int64_t n = Length(at);
        starts.push_back(at);
        // Without a length the next instruction cannot be located, so the rest of the code becomes
        // one block and the walk ends.
        lengths.push_back(n ? n : codeSize_ - at);
        // An opcode past the table is data the listing keeps as bytes; a known
        // one that does not fit means the code was cut or damaged.
        if (!n && b_[codeAt_ + size_t(at)] <= 65) {
            damagedAt = at;
            damagedOpcode = b_[codeAt_ + size_t(at)];
        }
        if (!n) break;
        at += n;
    }
    // The end counts as a boundary, so a label behind the last instruction can still be inline.
    // The entry has no partner in lengths, which is why the printing loop stops one short.
    starts.push_back(codeSize_);
    inlineLabels_ = true;
    for (size_t i = 0; i < labelOffsets_.size() && inlineLabels_; ++i) {
        // One unsuitable label turns the inline form off for all, because reassembly numbers
        // labels in the order it meets them, and a mix with .label lines could change their
        // indices.
        if (!IsBareName(tables_[kLabels][i]) || (i && labelOffsets_[i] < labelOffsets_[i - 1]) ||
            !std::binary_search(starts.begin(), starts.end(), int64_t(labelOffsets_[i])) ||
            !FirstOf(kLabels, int32_t(i)))
            inlineLabels_ = false;
    }

    out = "; vkxx.dat\n";
    static const size_t countAt[7] = {16, 20, 24, 28, 32, 36, 52};
    // The counts are written out even where they equal the defaults, so reassembly does not depend
    // on those.
    for (int i = 0; i < 7; ++i) out += std::string(kCountDirective[i]) + " " + std::to_string(int32_t(U32(countAt[i]))) + "\n";
    for (int table = kStrings; table < kTableCount; ++table) {
        // Whole tables come before the code, duplicates included, so the indices are settled
        // before a literal in the code is looked up.
        for (const auto& s : tables_[table]) {
            const bool bare = (table == kGlobals && IsBareOperandText(s, u'@')) || (table == kGames && IsBareOperandText(s, u'#'));
            out += std::string(kTableDirective[table]) + " " + (bare ? Utf8Of(s) : Quote(s)) + "\n";
        }
    }
    for (uint64_t i = 0; i < registers; ++i) {
        const size_t at = kHeaderSize + 8 * size_t(i);
        const uint16_t kind = U16(at + 2);
        const int32_t index = int32_t(U32(at + 4));
        std::string target = Operand(kind, index);
        // An entry without a usable variable name is written with numeric kind and index, the
        // four-field form of .register.
        if ((kind != 258 && kind != 259) || target.rfind("raw(", 0) == 0) target = std::to_string(kind) + " " + std::to_string(index);
        out += ".register " + std::to_string(U16(at)) + " " + target + "\n";
    }
    if (!inlineLabels_)
        for (size_t i = 0; i < labelOffsets_.size(); ++i)
            out += ".label " + Quote(tables_[kLabels][i]) + " " + std::to_string(labelOffsets_[i]) + "\n";

    // Moves along the labels as the code is printed. Inline labels have ascending offsets, so one
    // pass is enough; those at the end of the code are left for the loop after this one.
    size_t nextLabel = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const int64_t at = starts[i];
        while (inlineLabels_ && nextLabel < labelOffsets_.size() && labelOffsets_[nextLabel] == at)
            out += Utf8Of(tables_[kLabels][nextLabel++]) + ":\n";
        if (Length(at) && Printable(at)) {
            out += "    " + Instruction(at) + "\n";
        } else {
            // Covers the undecoded rest of the code as well as a single instruction whose second
            // byte the text cannot express; lengths has the number of bytes for both.
            out += "    .bytes";
            for (int64_t k = 0; k < lengths[i]; ++k) out += " " + std::to_string(b_[codeAt_ + size_t(at + k)]);
            out += "\n";
        }
    }
    while (inlineLabels_ && nextLabel < labelOffsets_.size()) out += Utf8Of(tables_[kLabels][nextLabel++]) + ":\n";
    return true;
}

} // namespace

bool AssembleScript(std::string_view text, std::vector<uint8_t>& out, std::string& error, bool complement)
{
    Assembler a;
    if (!a.Run(text, out, error)) return false;
    // Flips the header along with everything else, so the result no longer starts with the plain
    // signature.
    if (complement)
        for (auto& c : out) c = uint8_t(~c);
    return true;
}

bool DisassembleScript(const std::vector<uint8_t>& image, std::string& out, std::string& error, std::string* damage)
{
    Disassembler d;
    if (!d.Run(image, out, error)) return false;
    // Damage does not make the call fail: the listing still holds the remaining bytes, and the
    // message goes to the caller if a string was passed. That string is left empty when no damage
    // was found.
    if (damage) {
        damage->clear();
        if (d.damagedAt >= 0)
            *damage = "the code is damaged at offset " + std::to_string(d.damagedAt) + " (opcode " +
                      std::to_string(d.damagedOpcode) + "): the bytes from there to the end do not form a whole instruction";
    }
    return true;
}

bool AssembleScriptFile(std::string_view text, const std::u16string& path, std::string& error, bool complement)
{
    // Assembled in memory first, so a script with an error never gets as far as touching the file
    // at path.
    std::vector<uint8_t> bytes;
    if (!AssembleScript(text, bytes, error, complement)) return false;
    if (!platform::WriteFileAtomic(path, bytes)) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

// The view refers to a string literal and stays valid for the life of the program; an opcode
// outside 0 to 65 gives an empty one.
std::string_view ScriptMnemonic(int opcode) { return opcode >= 0 && opcode <= 65 ? kOps[opcode].name : ""; }
