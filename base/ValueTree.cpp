/*
 * Builds, edits, reads and frees trees of typed values, and parses them from a JSON-like text that
 * also allows ";" comments, bare names and arithmetic. A container points to its first child and
 * the children form a doubly linked chain. A document passes from the resource bytes through
 * LoadText and ParseValueText to ValueParser, where Body and Member call each other and append
 * each node as it is made. Nodes and their texts come from the C heap and are released through
 * FreeValue; a failed parse leaves the partial tree under the root for the caller to free.
 */
#include "base/ValueTree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "base/Number.h"
#include "base/ResourceManager.h"
#include "platform/Text.h"

namespace {

// The copy belongs to the caller and must be released with std::free. Null comes back both for a
// null text and for a failed allocation, so callers that must tell these apart test the text
// first.
char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

// Frees a whole sibling chain starting at first.
void FreeChain(ValueNode* first)
{
    while (first) {
        // The successor is read before the node is freed. Both links are then cut, because
        // FreeValue writes to the neighbours it finds, and the previous node of the chain is
        // already gone by the time its successor's turn comes.
        ValueNode* next = first->next;
        first->prev = first->next = nullptr;
        ValueNode* node = first;
        FreeValue(node);
        first = next;
    }
}

// Frees what the node owns according to its type, so it must run while the type still describes
// the value. Children are freed recursively through FreeChain and FreeValue.
void ReleaseContent(ValueNode* node)
{
    if (node->type == kValueString) {
        std::free(node->value.text);
    } else if (node->type == kValueObject || node->type == kValueArray) {
        FreeChain(node->value.child);
    }
    // Clearing the value leaves no stale pointer behind: SetValueType can give the node another
    // type, and the node then starts with a null text, no children or a zero.
    std::memset(&node->value, 0, sizeof node->value);
}

bool IsContainer(const ValueNode* node) { return node && (node->type == kValueObject || node->type == kValueArray); }

// AppendValueChild with the parent's last child already known (null: look it
// up), so that the parser appends in constant time. On success last is node.
int32_t AppendValueChildAfter(ValueNode* node, ValueNode* parent, ValueNode*& last)
{
    if (!node || !IsContainer(parent)) return 1;
    // Members of an object must have a name and values of an array must not. An empty name still
    // counts as a name, since only the pointer is tested.
    if ((parent->type == kValueObject) != (node->name != nullptr)) return 2;
    if (!last) {
        last = parent->value.child;
        while (last && last->next) last = last->next;
    }
    // Both links are overwritten, so the node must not be part of another chain when it is
    // appended.
    node->next = nullptr;
    node->prev = last;
    if (last) last->next = node;
    else parent->value.child = node;
    last = node;
    return 0;
}

// Reads the named document of the anm resources into bytes with one 0 byte
// appended.
bool ReadDocumentResource(const char16_t* name, std::vector<uint8_t>& out)
{
    int64_t size = 0;
    ResourceHandle handle = GetResourceManager().GetHandle(name, size);
    // An unknown name gives an invalid handle, which ReadHandleToBuffer refuses, so no separate
    // test is needed here.
    return ReadHandleToBuffer(handle, size, out);
}

// The document parser: one pass over the text, building nodes as it goes.
class ValueParser {
public:
    explicit ValueParser(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // Parsing stops at the brace that closes the root; whatever follows it is not looked at. The
    // root itself does not count towards the nesting depth.
    bool Document(ValueNode* root)
    {
        Skip();
        if (!Peek('{')) return Fail("document does not start with '{'");
        ++p_;
        return Body(root);
    }

    void Report(ValueParseError* error) const
    {
        if (!error) return;
        error->offset = size_t(failAt_ - begin_);
        error->line = 1;
        for (const char* q = begin_; q < failAt_; ++q) error->line += *q == '\n';
        error->reason = reason_;
        error->tooDeep = tooDeep_;
    }

private:
    struct Operand {
        bool isString = false;
        std::string text;
        double number = 0;
    };

    // The limit holds for a single token. Strings joined with "+" may grow longer.
    static constexpr size_t kMaxToken = 254;

    bool AtEnd() const { return p_ >= end_; }
    bool Peek(char c) const { return p_ < end_ && *p_ == c; }

    bool Fail(const char* reason)
    {
        // The first failure wins, so the reported place is where parsing stopped. Returning false
        // lets callers write "return Fail(...)" and pass the failure upwards.
        if (!reason_) {
            reason_ = reason;
            failAt_ = p_;
        }
        return false;
    }

    // Blanks, tabs, line breaks and ";" comments.
    void Skip()
    {
        while (p_ < end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++p_;
            } else if (c == ';') {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    // Brackets and parentheses share this one counter, which bounds the recursion through Body and
    // Member as well as through Primary and Expression. A failed Enter is not paired with Leave,
    // because the whole parse ends there.
    bool Enter()
    {
        if (++depth_ > kValueMaxDepth) {
            tooDeep_ = true;
            return Fail("nesting too deep");
        }
        return true;
    }
    void Leave() { --depth_; }

    // A quoted token: the bytes up to the same quote; a backslash takes the
    // next byte ("\u" four more) with it, and the backslashes stay. Without its
    // closing quote the token is empty.
    bool Quoted(std::string& out)
    {
        const char quote = *p_++;
        const char* start = p_;
        while (p_ < end_ && *p_ != quote) {
            if (*p_ == '\\') {
                // For a backslash before "u" the six bytes are the backslash, the letter and four
                // more; otherwise the two are the backslash and the byte after it, so an escaped
                // quote does not end the token. The next line stops at the end of the text when
                // fewer bytes are left.
                const size_t take = (p_ + 1 < end_ && p_[1] == 'u') ? 6 : 2;
                p_ = size_t(end_ - p_) < take ? end_ : p_ + take;
            } else {
                ++p_;
            }
        }
        if (p_ >= end_) {
            // This is not an error by itself: the cursor is now at the end, so the enclosing Body
            // or Member reports the missing bracket or colon.
            out.clear();
            return true;
        }
        out.assign(start, size_t(p_ - start));
        ++p_;
        if (out.size() > kMaxToken) return Fail("token longer than 254 bytes");
        return true;
    }

    // A member name: quoted, or bare up to a blank, line break, ':', ',' or
    // ';'. A bare token that runs to the end of the text is empty.
    bool Name(std::string& out)
    {
        if (Peek('"') || Peek('\'')) return Quoted(out);
        // std::strchr also matches the terminator of its set, so a NUL byte would end a name;
        // ParseValueText has already cut the text at the first one.
        const char* start = p_;
        while (p_ < end_ && !std::strchr(" \t\r\n:,;", *p_)) ++p_;
        if (p_ >= end_) {
            out.clear();
            return true;
        }
        out.assign(start, size_t(p_ - start));
        if (out.size() > kMaxToken) return Fail("token longer than 254 bytes");
        return true;
    }

    // The members of an object or the values of an array, up to the closing
    // bracket; commas between them are optional.
    bool Body(ValueNode* container)
    {
        const bool object = container->type == kValueObject;
        // Each container keeps its own last child, which Member advances, so appending does not
        // walk the chain again.
        ValueNode* last = nullptr;
        for (;;) {
            Skip();
            if (AtEnd()) return Fail(object ? "missing '}'" : "missing ']'");
            if (*p_ == (object ? '}' : ']')) {
                ++p_;
                return true;
            }
            std::string name;
            if (object) {
                if (!Name(name)) return false;
                Skip();
                if (!Peek(':')) return Fail("missing ':'");
                ++p_;
            }
            // The name lives only for this turn of the loop, which is enough because NewValue
            // copies it. For an array the null pointer marks the value as unnamed.
            if (!Member(object ? name.c_str() : nullptr, container, last)) return false;
            Skip();
            if (Peek(',')) ++p_;
        }
    }

    bool StartsWithWord(const char* word) const
    {
        const size_t n = std::strlen(word);
        // The length is tested first so that the view never reaches past the end of the text.
        // Letter case is ignored, so "TRUE" and "true" are the same word.
        return size_t(end_ - p_) >= n && EqualsNoCase(std::string_view(p_, n), std::string_view(word, n));
    }

    bool Member(const char* name, ValueNode* parent, ValueNode*& last)
    {
        Skip();
        ValueNode* node = nullptr;
        bool container = false;
        if (StartsWithWord("true")) {
            node = NewBoolValue(name, 1);
            p_ += 4;
        } else if (StartsWithWord("false")) {
            node = NewBoolValue(name, 0);
            p_ += 5;
        } else if (StartsWithWord("null")) {
            node = NewValue(name, kValueNull);
            p_ += 4;
        } else if (Peek('{') || Peek('[')) {
            container = true;
            // The opening bracket is consumed here, because Body starts behind it.
            node = NewValue(name, *p_++ == '{' ? kValueObject : kValueArray);
        } else {
            Operand v;
            if (!Expression(v)) return false;
            node = v.isString ? NewStringValue(name, v.text.c_str()) : NewNumberValue(v.number, name);
        }
        // The constructors return null only when memory runs out.
        if (!node) return Fail("out of memory");
        // A container is appended before it is filled, so that a failure
        // inside it is freed with the whole tree.
        if (AppendValueChildAfter(node, parent, last) != 0) {
            // The node is not in the tree yet, so freeing the root would not reach it.
            FreeValue(node);
            return Fail("cannot append");
        }
        if (!container) return true;
        if (!Enter()) return false;
        const bool ok = Body(node);
        Leave();
        return ok;
    }

    // expression: terms joined by "+" or "-", left to right.
    bool Expression(Operand& left)
    {
        if (!Term(left)) return false;
        for (;;) {
            Skip();
            if (!Peek('+') && !Peek('-')) return true;
            const char op = *p_++;
            Operand right;
            if (!Term(right)) return false;
            // Two strings can only be joined, so 'a' + 'b' gives "ab"; a string with a number, or
            // "-" between strings, is an error.
            if (op == '+' && left.isString && right.isString) {
                left.text += right.text;
            } else if (!left.isString && !right.isString) {
                left.number = op == '+' ? left.number + right.number : left.number - right.number;
            } else {
                return Fail("operand of the wrong type");
            }
        }
    }

    // term: primaries joined by "*", "/" or "%" (remainder of a real division).
    bool Term(Operand& left)
    {
        if (!Primary(left)) return false;
        for (;;) {
            Skip();
            if (!Peek('*') && !Peek('/') && !Peek('%')) return true;
            const char op = *p_++;
            Operand right;
            if (!Primary(right)) return false;
            if (left.isString || right.isString) return Fail("operand of the wrong type");
            if (op == '*') left.number *= right.number;
            else if (op == '/') left.number /= right.number;
            else left.number = std::fmod(left.number, right.number);
        }
    }

    bool Primary(Operand& out)
    {
        Skip();
        if (Peek('"') || Peek('\'')) {
            out.isString = true;
            return Quoted(out.text);
        }
        if (Peek('(')) {
            ++p_;
            if (!Enter()) return false;
            const bool ok = Expression(out);
            Leave();
            if (!ok) return false;
            Skip();
            if (!Peek(')')) return Fail("missing ')'");
            ++p_;
            return true;
        }
        return Number(out);
    }

    // number: optional "-", then "0x" and hexadecimal digits, or a decimal
    // real with optional fraction and exponent.
    bool Number(Operand& out)
    {
        bool negative = false;
        // The sign belongs to the number alone, so "- 5" is accepted while a minus before a
        // parenthesis fails at the digit test below.
        if (Peek('-')) {
            negative = true;
            ++p_;
            Skip();
        }
        // A digit must come first, so ".5" is refused. This is also where any value that matches
        // no other form ends up.
        if (AtEnd() || *p_ < '0' || *p_ > '9') return Fail("unexpected character");
        double v = 0;
        if (*p_ == '0' && p_ + 1 < end_ && (p_[1] == 'x' || p_[1] == 'X')) {
            p_ += 2;
            const char* digits = p_;
            for (; p_ < end_; ++p_) {
                int d;
                const char c = *p_;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else break;
                // 0x1F gives 1 * 16 + 15 = 31. The sum is a double, so long digit runs lose
                // precision above 2^53 instead of wrapping round.
                v = v * 16 + d;
            }
            if (p_ == digits) return Fail("no hexadecimal digits");
        } else {
            p_ += ScanDecimalReal(std::string_view(p_, size_t(end_ - p_)), v);
        }
        out.isString = false;
        out.number = negative ? -v : v;
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int32_t depth_ = 0;
    bool tooDeep_ = false;
    const char* reason_ = nullptr;
    const char* failAt_ = nullptr;
};

} // namespace

ValueNode* NewValue(const char* name, int32_t type)
{
    // calloc supplies the null links and the zero value that the other functions rely on for a
    // fresh node.
    auto* node = static_cast<ValueNode*>(std::calloc(1, sizeof(ValueNode)));
    if (!node) return nullptr;
    if (name && !(node->name = CopyText(name))) {
        std::free(node);
        return nullptr;
    }
    node->type = type;
    return node;
}

ValueNode* NewStringValue(const char* name, const char* text)
{
    ValueNode* node = NewValue(name, kValueString);
    if (!node) return nullptr;
    // On failure FreeValue also sets node to null through its reference, so the return below then
    // hands back null.
    if (SetValueString(text ? text : "", node->value.text) != 0) FreeValue(node);
    return node;
}

ValueNode* NewNumberValue(double value, const char* name)
{
    ValueNode* node = NewValue(name, kValueNumber);
    if (node) node->value.number = value;
    return node;
}

ValueNode* NewBoolValue(const char* name, int32_t value)
{
    ValueNode* node = NewValue(name, kValueBool);
    if (node) node->value.integer = value;
    return node;
}

int32_t AppendValueChild(ValueNode* node, ValueNode* parent)
{
    ValueNode* last = nullptr;
    return AppendValueChildAfter(node, parent, last);
}

// Takes over the node in every case: it ends up in the parent or is freed. A null node passes
// through as null, so the result of a constructor can be given directly, as the two functions
// below do.
ValueNode* AppendValueChildOrFree(ValueNode* node, ValueNode* parent)
{
    if (AppendValueChild(node, parent) != 0) {
        FreeValue(node);
        return nullptr;
    }
    return node;
}

ValueNode* AddNewValue(int32_t type, const char* name, ValueNode* parent)
{
    return AppendValueChildOrFree(NewValue(name, type), parent);
}

ValueNode* AddNewStringValue(const char* text, const char* name, ValueNode* parent)
{
    return AppendValueChildOrFree(NewStringValue(name, text), parent);
}

void FreeValue(ValueNode*& node)
{
    if (!node) return;
    ValueNode* n = node;
    ReleaseContent(n);
    // Only the neighbours are mended. If the node is the first child of a container, that
    // container's child pointer must be moved first, as RemoveValueChild does.
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    std::free(n->name);
    std::free(n);
    node = nullptr;
}

bool RemoveValueChild(ValueNode* parent, ValueNode* child)
{
    if (!IsContainer(parent) || !child) return false;
    // The search proves that the child belongs to this parent before anything is changed; a node
    // from elsewhere is left alone.
    ValueNode* c = parent->value.child;
    while (c && c != child) c = c->next;
    if (!c) return false;
    if (parent->value.child == child) parent->value.child = child->next;
    FreeValue(c);
    return true;
}

void SetValueType(ValueNode* node, int32_t type)
{
    // Setting the type a node already has keeps its content; any other type discards it.
    if (!node || node->type == type) return;
    ReleaseContent(node);
    node->type = type;
}

int32_t SetValueString(const char* text, char*& field)
{
    if (!text) return 1;
    // The copy is made before the old text is freed, so text may point into field, and a failed
    // allocation leaves field as it was.
    char* copy = CopyText(text);
    if (!copy) return 2;
    std::free(field);
    field = copy;
    return 0;
}

int32_t AppendValueString(char*& field, const char* text)
{
    if (!text) return 1;
    const size_t old = field ? std::strlen(field) : 0;
    const size_t add = std::strlen(text);
    // Appending "cd" to "ab" asks for 2 + 2 + 1 bytes. The block may move, so text must not point
    // into field; if realloc fails, the old block stays valid and field is unchanged.
    char* grown = static_cast<char*>(std::realloc(field, old + add + 1));
    if (!grown) return 2;
    std::memcpy(grown + old, text, add + 1);
    field = grown;
    return 0;
}

// Names are compared with case. The parser keeps duplicate members, and the first one is found
// here.
ValueNode* FindValueChild(const ValueNode* node, const char* name)
{
    if (!IsContainer(node) || !name) return nullptr;
    for (ValueNode* c = node->value.child; c; c = c->next)
        if (c->name && std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

ValueNode* GetValueChildAt(const ValueNode* node, int32_t index)
{
    if (!IsContainer(node) || index < 0) return nullptr;
    // An index past the last child runs the walk to its end and gives null. Each call starts at
    // the first child, so stepping through next is cheaper for a full pass.
    ValueNode* c = node->value.child;
    for (; c && index > 0; --index) c = c->next;
    return c;
}

ValueNode* FindValueChildOfType(const ValueNode* node, const char* name, int32_t type)
{
    if (!IsContainer(node)) return nullptr;
    for (ValueNode* c = node->value.child; c; c = c->next) {
        if (c->type != type) continue;
        // A null name accepts the first child of the type, which is how values of an array, having
        // no names, can be found.
        if (!name || (c->name && std::strcmp(c->name, name) == 0)) return c;
    }
    return nullptr;
}

int32_t GetValueChildCount(const ValueNode* node)
{
    if (!IsContainer(node)) return 0;
    int32_t n = 0;
    for (const ValueNode* c = node->value.child; c; c = c->next) ++n;
    return n;
}

int32_t CompareValueText(const char* a, const char* b)
{
    // A missing text is unequal to everything, even to another missing one.
    if (!a || !b) return 1;
    return std::strcmp(a, b);
}

int32_t GetValueInt(const ValueNode* node)
{
    if (!node) return 0;
    switch (node->type) {
    case kValueString: {
        const char* s = node->value.text;
        if (!s) return 0;
        while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f') ++s;
        // The text is read as a real and then truncated like a number node, so both kinds follow
        // the same conversion.
        double v = 0;
        ScanDecimalReal(s, v);
        return TruncateToInt32(v);
    }
    case kValueNumber:
        return TruncateToInt32(node->value.number);
    case kValueBool:
        return node->value.integer;
    default:
        return 0;
    }
}

int32_t ValueToInt(const ValueNode* node) { return GetValueInt(node); }

bool GetValueBool(const ValueNode* node)
{
    if (!node) return false;
    switch (node->type) {
    case kValueBool:
        // Only a stored 1 is true here.
        return node->value.integer == 1;
    case kValueNumber:
        return node->value.number != 0;
    case kValueString:
        return node->value.text && EqualsNoCase(std::string_view(node->value.text), std::string_view("true"));
    default:
        return false;
    }
}

const char16_t* ValueToText(const ValueNode* node)
{
    // The result points into this buffer, one per thread, and is overwritten by the next
    // successful call on the same thread. Callers that need it longer must copy it.
    thread_local char16_t buffer[256];
    if (!node) return nullptr;
    std::u16string wide;
    switch (node->type) {
    case kValueString:
        if (!node->value.text || !WideFromCodePage(kCodePageUtf8, node->value.text, wide)) return nullptr;
        break;
    case kValueNumber: {
        // Large enough for any double: up to 309 digits before the point, a sign, the point and
        // six decimals. 1.5 becomes "1.500000"; very large numbers fit here but fail the length
        // test below.
        char digits[400];
        const auto r = std::to_chars(digits, digits + sizeof digits, node->value.number, std::chars_format::fixed, 6);
        if (r.ec != std::errc()) return nullptr;
        wide = WideFromAscii(std::string_view(digits, size_t(r.ptr - digits)));
        break;
    }
    case kValueBool:
        wide = node->value.integer ? u"true" : u"false";
        break;
    default:
        return nullptr;
    }
    // 255 characters and the terminator fill the buffer; a longer text gives null and is not cut
    // short.
    if (wide.size() > 255) return nullptr;
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    return buffer;
}

bool ParseValueText(std::string_view text, ValueNode* root, ValueParseError* error)
{
    if (!root || root->type != kValueObject) {
        if (error) *error = ValueParseError{0, 0, "no root object", false};
        return false;
    }
    // The text is a C string: a NUL byte ends it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    ValueParser parser(text);
    if (parser.Document(root)) return true;
    parser.Report(error);
    return false;
}

ValueDocument::~ValueDocument() { Clear(); }

// FreeValue nulls root, so clearing twice, or clearing and then destroying, does no harm.
void ValueDocument::Clear() { FreeValue(root); }

bool ValueDocument::LoadResource(const char16_t* name)
{
    std::vector<uint8_t> bytes;
    // Returns before LoadText is called, so a failed read keeps the present tree, while a failed
    // parse leaves root null.
    if (!ReadDocumentResource(name, bytes)) return false;
    ValueParseError error;
    if (LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) return true;
    if (error.tooDeep)
        LogWrite(1, u"ValueDocument::LoadResource : 入れ子が深すぎます : %s\n", name);
    return false;
}

bool ValueDocument::LoadText(std::string_view text, ValueParseError* error)
{
    Clear();
    root = NewValue(nullptr, kValueObject);
    if (!root) {
        if (error) *error = ValueParseError{0, 0, "out of memory", false};
        return false;
    }
    if (ParseValueText(text, root, error)) return true;
    // Drops the partly built tree, so root is non-null only after a complete parse.
    Clear();
    return false;
}
