/*
 * Turns the XML-like text of a keyframe action into one map per channel and computes the state of
 * a single frame from those maps. Loading reads a resource into a byte buffer and gives the parser
 * a view of it; the parser pulls tokens on demand, never steps back, and writes straight into the
 * caller's record. A frame element is gathered in a scratch state and reaches the maps only after
 * its tag has closed. Evaluation finds the keyframes around the wanted frame in each channel,
 * blends them and caches the result in the record, which is why it takes the record by mutable
 * reference.
 */
#include "scene/ActionFile.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "base/Log.h"
#include "base/Number.h"
#include "base/ResourceManager.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMaxIdentifier = 31;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The underscore counts as a letter so that names such as x_angle come out as one token.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

struct Token {
    enum Kind { End, Identifier, Number, Char } kind = End;
    // A view into the parsed text, not a copy, so it is valid only as long as that text is.
    std::string_view text;   // the identifier
    double number = 0;
    char c = 0;
};

// One pass over the text; the first refusal is kept with its line.
class ActionParser {
public:
    // Neither the record nor the text is copied; both must outlive the parser.
    ActionParser(ActionRecord& record, std::string_view text) : record_(record), text_(text) {}

    bool Parse()
    {
        if (!Expect('<') || !ExpectWord("layer")) return false;
        if (!Attributes(false, '>')) return false;
        // The loop ends at </layer> or at the first refusal. Running out of text yields an End
        // token, which Expect('<') refuses, so an unclosed layer fails instead of looping.
        for (;;) {
            if (!Expect('<')) return false;
            Token t;
            if (!Next(t)) return false;
            if (t.kind == Token::Char && t.c == '/') return ExpectWord("layer") && Expect('>');
            if (t.kind != Token::Identifier || !SameWord(t.text, "frame")) return Fail("a frame element or </layer> expected");
            frame_ = ActionState{};
            // A frame element without a "no" attribute therefore counts as frame 0 of the file.
            frame_.frame = record_.frameOffset;
            // Frame elements must close themselves: the slash ends the attribute list and '>' has
            // to be the next token.
            if (!Attributes(true, '/') || !Expect('>')) return false;
            StoreFrame();
        }
    }

    ActionParseError Error() const { return ActionParseError{errorLine_, reason_}; }

private:
    bool Fail(std::string reason)
    {
        // Callers may fail again while unwinding, so later reasons are ignored. An empty reason_
        // also means "no failure yet" to Attributes, so a reason must never be empty.
        if (reason_.empty()) {
            reason_ = std::move(reason);
            errorLine_ = line_;
        }
        return false;
    }

    void SkipBlanks()
    {
        while (p_ < text_.size() && IsBlank(text_[p_])) line_ += text_[p_++] == '\n';
    }

    // Reads one token and moves past it. The end of the text is not an error here: it returns true
    // with kind End, and the caller's check of the kind refuses it.
    bool Next(Token& t)
    {
        SkipBlanks();
        t = Token{};
        if (p_ >= text_.size()) return true;
        const char c = text_[p_];
        if (IsLetter(c)) {
            const size_t start = p_;
            while (p_ < text_.size() && (IsLetter(text_[p_]) || IsDigit(text_[p_]))) ++p_;
            t.kind = Token::Identifier;
            t.text = text_.substr(start, p_ - start);
            if (t.text.size() > kMaxIdentifier) return Fail("identifier longer than 31 characters");
            return true;
        }
        if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
            const size_t used = ScanDecimalReal(text_.substr(p_), t.number);
            // Nothing consumed means a sign or dot with no number behind it; going on would leave
            // the position where it was.
            if (used == 0) return Fail("not a number");
            p_ += used;
            if (!std::isfinite(t.number)) return Fail("number out of range");
            t.kind = Token::Number;
            return true;
        }
        ++p_;
        t.kind = Token::Char;
        t.c = c;
        return true;
    }

    // The token is consumed even when it does not match. That is harmless because a mismatch ends
    // the whole parse.
    bool Expect(char c)
    {
        Token t;
        if (!Next(t)) return false;
        if (t.kind == Token::Char && t.c == c) return true;
        return Fail(std::string("'") + c + "' expected");
    }

    bool ExpectWord(std::string_view word)
    {
        Token t;
        if (!Next(t)) return false;
        if (t.kind == Token::Identifier && SameWord(t.text, word)) return true;
        return Fail("\"" + std::string(word) + "\" expected");
    }

    bool Number(double& out)
    {
        Token t;
        if (!Next(t)) return false;
        if (t.kind != Token::Number) return Fail("number expected");
        out = t.number;
        return true;
    }

    // floor(value) + add, which must fit 32 bits.
    bool Integer(int32_t& out, int32_t add = 0)
    {
        double v = 0;
        if (!Number(v)) return false;
        // The floor goes towards minus infinity: -2.5 with an offset of 10 gives -3 + 10 = 7.
        const double r = std::floor(v) + double(add);
        // Checked while still a double, because converting an out-of-range double to int32_t is
        // undefined.
        if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) return Fail("number does not fit 32 bits");
        out = int32_t(r);
        return true;
    }

    // Numbers of one value, separated by blanks or commas.
    template <class Read>
    bool List(int n, Read read)
    {
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                SkipBlanks();
                // At most one comma is taken between two numbers, so "1 2", "1,2" and "1 , 2" read
                // alike, while in "1,,2" the second comma is refused as not being a number.
                if (p_ < text_.size() && text_[p_] == ',') ++p_;
            }
            if (!read(i)) return false;
        }
        return true;
    }

    bool Word(uint8_t& out)
    {
        Token t;
        if (!Next(t)) return false;
        if (t.kind != Token::Identifier && t.kind != Token::Number) return Fail("word expected");
        // Only the word true, in either case, sets the flag. Any other word or a number, even 1,
        // clears it, and an empty value is refused because the closing quote is neither.
        out = t.kind == Token::Identifier && SameWord(t.text, "true");
        return true;
    }

    // The raw characters of an unknown attribute's value, up to its closing quote.
    bool SkipValue()
    {
        // Stops on the quote without consuming it, since Attributes expects it next. Line breaks
        // are counted here because this loop bypasses SkipBlanks.
        for (; p_ < text_.size(); ++p_) {
            if (text_[p_] == '"') return true;
            line_ += text_[p_] == '\n';
        }
        return Fail("unterminated attribute value");
    }

    // Attributes up to the character that ends the element's start.
    bool Attributes(bool frame, char endChar)
    {
        for (;;) {
            Token name;
            if (!Next(name)) return false;
            if (name.kind == Token::Char && name.c == endChar) return true;
            if (name.kind != Token::Identifier) return Fail(std::string("attribute or '") + endChar + "' expected");
            if (!Expect('=') || !Expect('"')) return false;
            const bool known = frame ? FrameAttribute(name.text) : LayerAttribute(name.text);
            // The attribute readers return true for a known name even when its value was refused,
            // so the stored reason is what tells failure. This test has to come before SkipValue,
            // which is meant only for unknown names.
            if (!reason_.empty()) return false;
            if (!known && !SkipValue()) return false;
            // Also catches leftovers after a known value: pos="1 2 3" is refused at the 3.
            if (!Expect('"')) return false;
        }
    }

    // False for a name that is not a layer attribute (its value not read).
    bool LayerAttribute(std::string_view name)
    {
        ActionRecord& r = record_;
        if (SameWord(name, "fps")) {
            // Zero and negative rates are refused because playback divides by fps to get the
            // length of a frame.
            if (Number(r.fps) && !(r.fps > 0)) Fail("fps must be above 0");
        } else if (SameWord(name, "begin")) {
            // The offset moves begin and end together with the keyframe numbers. An absent
            // attribute keeps the record's default.
            Integer(r.begin, r.frameOffset);
        } else if (SameWord(name, "end")) {
            Integer(r.end, r.frameOffset);
        } else if (SameWord(name, "anchor")) {
            List(2, [&](int i) { return Number(i == 0 ? r.anchorX : r.anchorY); });
        } else if (SameWord(name, "takeover")) {
            Word(r.takeover);
        } else if (SameWord(name, "continue")) {
            Word(r.continueShown);
        } else if (SameWord(name, "surface")) {
            List(2, [&](int i) { return Integer(i == 0 ? r.surfaceFront : r.surfaceBack); });
        } else if (SameWord(name, "count")) {
            Integer(r.count);
        } else if (SameWord(name, "layerIncremental")) {
            Word(r.layerIncremental);
        } else {
            return false;
        }
        return true;
    }

    bool FrameAttribute(std::string_view name)
    {
        ActionState& f = frame_;
        double v = 0;
        if (SameWord(name, "no")) {
            Integer(f.frame, record_.frameOffset);
        } else if (SameWord(name, "pos")) {
            // The flag is set only after both numbers were read, and StoreFrame looks at nothing
            // but the flags.
            if (List(2, [&](int i) { return Integer(i == 0 ? f.x : f.y); })) f.flags |= kActionPosition;
        } else if (SameWord(name, "opacity")) {
            // Percent becomes a fraction, so 50 is stored as 0.5. No upper or lower limit is
            // applied here; 250 is kept as 2.5.
            if (Number(v)) f.opacity = v / 100, f.flags |= kActionOpacity;
        } else if (SameWord(name, "scale")) {
            if (Number(v)) f.scale = v / 100, f.flags |= kActionScale;
        } else if (SameWord(name, "x_angle")) {
            if (Number(f.rotationX)) f.flags |= kActionRotationX;
        } else if (SameWord(name, "y_angle")) {
            if (Number(f.rotationY)) f.flags |= kActionRotationY;
        } else if (SameWord(name, "z_angle")) {
            if (Number(f.rotationZ)) f.flags |= kActionRotationZ;
        } else if (SameWord(name, "view")) {
            int32_t* sides[4] = {&f.viewLeft, &f.viewTop, &f.viewRight, &f.viewBottom};
            if (List(4, [&](int i) { return Integer(*sides[i]); })) f.flags |= kActionView;
        } else if (SameWord(name, "layer")) {
            if (Integer(f.layer)) f.flags |= kActionLayer;
        } else {
            return false;
        }
        return true;
    }

    // A later frame element with the same number replaces the channels it sets.
    void StoreFrame()
    {
        // Only flagged channels are written, so one element for frame 10 with pos and another with
        // opacity both count. The maps sort by frame number, so elements may come in any order.
        ActionRecord& r = record_;
        const ActionState& f = frame_;
        const int32_t n = f.frame;
        if (f.flags & kActionPosition) r.position.insert_or_assign(n, Point{f.x, f.y});
        if (f.flags & kActionOpacity) r.opacity.insert_or_assign(n, f.opacity);
        if (f.flags & kActionScale) r.scale.insert_or_assign(n, f.scale);
        if (f.flags & kActionRotationX) r.rotationX.insert_or_assign(n, f.rotationX);
        if (f.flags & kActionRotationY) r.rotationY.insert_or_assign(n, f.rotationY);
        if (f.flags & kActionRotationZ) r.rotationZ.insert_or_assign(n, f.rotationZ);
        if (f.flags & kActionView) r.view.insert_or_assign(n, Rect{f.viewLeft, f.viewTop, f.viewRight, f.viewBottom});
        if (f.flags & kActionLayer) r.layer.insert_or_assign(n, f.layer);
    }

    ActionRecord& record_;
    std::string_view text_;
    size_t p_ = 0;
    int32_t line_ = 1;
    ActionState frame_;
    std::string reason_;
    int32_t errorLine_ = 0;
};

// The two keyframes around f and how far f lies between them (s in 0..1);
// one keyframe (a == b) before the first and after the last.
template <class T>
bool Around(const std::map<int32_t, T>& keys, int32_t f, const T*& a, const T*& b, double& s)
{
    // With no keyframes the outputs stay untouched and the caller leaves the channel unset.
    // Otherwise a and b point into the map and hold only until it is changed.
    if (keys.empty()) return false;
    // upper_bound finds the first key strictly after f, so a frame that sits on a keyframe gets
    // that keyframe as a, with s = 0.
    auto k = keys.upper_bound(f);
    if (k == keys.begin()) {
        a = b = &k->second;
        s = 0;
    } else if (k == keys.end()) {
        a = b = &std::prev(k)->second;
        s = 0;
    } else {
        const auto before = std::prev(k);
        a = &before->second;
        b = &k->second;
        // With keys 0 and 20, frame 5 gives s = 0.25. Map keys are distinct, so the divisor is not
        // zero, and subtracting as doubles avoids integer overflow.
        s = (double(f) - double(before->first)) / (double(k->first) - double(before->first));
    }
    return true;
}

bool Real(const std::map<int32_t, double>& keys, int32_t f, double& out)
{
    const double *a = nullptr, *b = nullptr;
    double s = 0;
    if (!Around(keys, f, a, b, s)) return false;
    out = *a + (*b - *a) * s;
    return true;
}

// a + floor((b - a) x s): between a and b, so it fits.
int32_t Step(int32_t a, int32_t b, double s)
{
    // Flooring the difference rounds falling values down: from 10 to 5 at s = 0.5 it is
    // floor(-2.5) = -3, giving 7.
    return int32_t(int64_t(a) + int64_t(std::floor((double(b) - double(a)) * s)));
}

} // namespace

bool ParseActionText(ActionRecord& record, std::string_view text, int32_t frameOffset, ActionParseError* error)
{
    record = ActionRecord{};
    record.frameOffset = frameOffset;
    ActionParser parser(record, text);
    if (parser.Parse()) return true;
    if (error) *error = parser.Error();
    // The parser fills the record as it reads, so a refusal halfway leaves partial data that has
    // to be thrown away. The offset is put back because the reset drops it as well.
    record = ActionRecord{};
    record.frameOffset = frameOffset;
    return false;
}

bool LoadActionFile(ActionRecord& record, const char16_t* name, int32_t frameOffset)
{
    record = ActionRecord{};
    record.frameOffset = frameOffset;
    // Fails without a log line, unlike the failures below, but the record has already been reset.
    if (!name) return false;
    int64_t size = 0;
    ResourceHandle handle = GetResourceManager().GetHandle(name, size);
    std::vector<uint8_t> bytes;
    if (!ReadHandleToBuffer(handle, size, bytes)) {
        LogWrite(1, u"LoadActionFile : action fileが読み込めません : %s\n", name);
        return false;
    }
    // The buffer ends in the terminator that ReadHandleToBuffer appends.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
    ActionParseError error;
    if (ParseActionText(record, text, frameOffset, &error)) return true;
    LogWrite(1, u"LoadActionFile : action fileの書式が正しくありません : %s : line %d : %s\n", name, error.line,
             WideFromUtf8(error.reason).c_str());
    return false;
}

bool EvaluateActionFrame(ActionRecord& record, int32_t f, ActionState& out)
{
    // The range test precedes the cache, so a frame outside begin..end is refused even if it was
    // evaluated earlier.
    if (f < record.begin || f > record.end) return false;
    // Nothing here notices edits to the keyframe maps: after changing them by hand, the last
    // evaluated frame still returns its old state. Parsing resets the cache with the rest of the
    // record.
    if (f == record.cachedFrame && record.cachedState.frame == f) {
        out = record.cachedState;
        return true;
    }
    ActionState st;
    st.frame = f;
    const Point *pa = nullptr, *pb = nullptr;
    const Rect *va = nullptr, *vb = nullptr;
    double s = 0;
    if (Around(record.position, f, pa, pb, s)) {
        st.x = Step(pa->x, pb->x, s);
        st.y = Step(pa->y, pb->y, s);
        st.flags |= kActionPosition;
    }
    // Real leaves its output alone for an empty channel, so the default value stays and the flag
    // remains clear.
    if (Real(record.opacity, f, st.opacity)) st.flags |= kActionOpacity;
    if (Real(record.scale, f, st.scale)) st.flags |= kActionScale;
    if (Around(record.view, f, va, vb, s)) {
        st.viewLeft = Step(va->left, vb->left, s);
        st.viewTop = Step(va->top, vb->top, s);
        st.viewRight = Step(va->right, vb->right, s);
        st.viewBottom = Step(va->bottom, vb->bottom, s);
        st.flags |= kActionView;
    }
    if (Real(record.rotationX, f, st.rotationX)) st.flags |= kActionRotationX;
    if (Real(record.rotationY, f, st.rotationY)) st.flags |= kActionRotationY;
    if (Real(record.rotationZ, f, st.rotationZ)) st.flags |= kActionRotationZ;
    // Layer numbers are not blended: one keyframe's value is taken as it stands, or counted from
    // when the channel is incremental.
    if (!record.layer.empty()) {
        // The first keyframe at or after f (the last when none).
        auto k = record.layer.lower_bound(f);
        if (k == record.layer.end()) k = std::prev(k);
        int64_t layer = k->second;
        // Counts both ways from the chosen keyframe. With layer 3 at frame 10, frame 8 gives 3 - 2
        // = 1, and frame 14, past the last keyframe, gives 7.
        if (record.layerIncremental) layer += int64_t(f) - int64_t(k->first);
        // The 64-bit sum keeps its low 32 bits, so a very long count wraps around instead of
        // overflowing.
        st.layer = int32_t(uint32_t(uint64_t(layer)));
        st.flags |= kActionLayer;
    }
    record.cachedFrame = f;
    record.cachedState = st;
    out = st;
    return true;
}
