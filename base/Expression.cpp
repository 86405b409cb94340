/*
 * Scans a text into tokens and evaluates it in the same pass with two stacks, one of operators and
 * one of values. Parse pulls tokens from Scan, pushes values, and calls Apply as soon as an
 * incoming operator, a ")" or the end shows that a stacked operator has both its operands. Apply
 * goes through the virtual TokenValue and BinaryOp, so a derived class can change what an
 * operation produces and keep the parsing. The stacks are members that outlive a Parse call:
 * results of successive calls pile up, and after a failure ClearStacks has to remove the
 * leftovers.
 */
#include "base/Expression.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsWordChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_'; }
// The -1 also ends the hex loop in Scan at the end of the text, where At returns 0.
int32_t HexDigit(char16_t c)
{
    if (IsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Wrapping 32-bit arithmetic: overflow never traps.
int32_t Wrap(uint32_t v) { return int32_t(v); }

} // namespace

// Only the text and position change; the stacks keep their contents. Token positions are offsets
// into this text, so they lose their meaning once another text is set.
void UExpression::SetText(std::u16string_view text, int32_t position)
{
    text_ = text;
    position_ = position;
}

void UExpression::SetText(const char16_t* text, int32_t position)
{
    // A string_view must not be built from a null pointer, so null becomes an empty text.
    SetText(text ? std::u16string_view(text) : std::u16string_view(), position);
}

void UExpression::ClearStacks()
{
    operators_.clear();
    values_.clear();
}

// The order differs from C in places. "&" and "|" share a level above the comparisons, so 6 & 2 ==
// 2 is (6 & 2) == 2, giving 1, and 1 | 2 & 4 is (1 | 2) & 4, giving 0. Parse also relies on 0 to
// tell that a token is no binary operator.
int32_t UExpression::Level(int32_t op)
{
    switch (op) {
    case '*': case '/': case '%':
        return 6;
    case '+': case '-':
        return 5;
    case '&': case '|':
        return 4;
    case '<': case '>': case kTokenEqual: case kTokenNotEqual: case kTokenLessEqual: case kTokenGreaterEqual:
    case kTokenAddAssign: case kTokenSubAssign: case kTokenOrAssign: case kTokenAndAssign:
        return 3;
    case kTokenLogicalAnd:
        return 2;
    case kTokenLogicalOr:
        return 1;
    default:
        return 0;
    }
}

void UExpression::Scan(ExpressionToken& token)
{
    token = ExpressionToken();
    // Blanks and comments.
    for (;;) {
        const char16_t c = At(position_);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++position_;
        } else if (c == u'/' && At(position_ + 1) == u'/') {
            while (position_ < int32_t(text_.size()) && At(position_) != u'\n') ++position_;
        } else if (c == u'/' && At(position_ + 1) == u'*') {
            position_ += 2;
            while (position_ < int32_t(text_.size()) && !(At(position_) == u'*' && At(position_ + 1) == u'/')) ++position_;
            if (position_ < int32_t(text_.size())) position_ += 2;
        } else {
            break;
        }
    }
    // The position stays at the end, so scanning again gives kTokenEnd again.
    if (position_ >= int32_t(text_.size())) {
        token.code = kTokenEnd;
        return;
    }
    const int32_t start = position_;
    const char16_t c = At(position_);
    if (IsDigit(c)) {
        // Unsigned, so too many digits wrap instead of overflowing: both 4294967295 and 0xFFFFFFFF
        // give -1.
        uint32_t v = 0;
        if (c == u'0' && (At(position_ + 1) == u'x' || At(position_ + 1) == u'X')) {
            position_ += 2;
            for (int32_t d; (d = HexDigit(At(position_))) >= 0; ++position_) v = v * 16u + uint32_t(d);
        } else {
            for (; IsDigit(At(position_)); ++position_) v = v * 10u + uint32_t(At(position_) - u'0');
        }
        token.code = kTokenConstant;
        token.value = Wrap(v);
        token.length = position_ - start;
        return;
    }
    if (c == u'"') {
        ++position_;
        const int32_t textStart = position_;
        while (position_ < int32_t(text_.size()) && At(position_) != u'"') ++position_;
        // Without a closing quote the token runs to the end of the text and is still accepted.
        token.code = kTokenQuoted;
        token.value = textStart;
        token.length = position_ - textStart;
        if (position_ < int32_t(text_.size())) ++position_;   // the closing quote
        return;
    }
    if (c == u'@' || c == u'#') {
        ++position_;
        while (IsWordChar(At(position_))) ++position_;
        token.code = kTokenVariable;
        token.value = start;
        token.length = position_ - start;
        return;
    }
    if (IsLetter(c) || c == u'_') {
        while (IsWordChar(At(position_))) ++position_;
        token.code = kTokenIdentifier;
        token.value = start;
        token.length = position_ - start;
        return;
    }
    if (c == u'$') {
        ScanCell(token);
        return;
    }
    if (c >= 128) {
        while (position_ < int32_t(text_.size()) && At(position_) >= 128) ++position_;
        token.code = kTokenWide;
        token.value = start;
        token.length = position_ - start;
        return;
    }
    // What remains is an operator or a stray character. The longer form wins: "<=" gives
    // kTokenLessEqual with length 2, while "< =" gives two tokens. A single character is its own
    // code, below 128 here and so clear of the named codes.
    ++position_;
    const char16_t n = At(position_);
    int32_t two = 0;
    switch (c) {
    case u'!': if (n == u'=') two = kTokenNotEqual; break;
    case u'=': if (n == u'=') two = kTokenEqual; break;
    case u'<': if (n == u'=') two = kTokenLessEqual; break;
    case u'>': if (n == u'=') two = kTokenGreaterEqual; break;
    case u'+': if (n == u'=') two = kTokenAddAssign; break;
    case u'-': if (n == u'=') two = kTokenSubAssign; break;
    case u'&': two = n == u'&' ? kTokenLogicalAnd : n == u'=' ? kTokenAndAssign : 0; break;
    case u'|': two = n == u'|' ? kTokenLogicalOr : n == u'=' ? kTokenOrAssign : 0; break;
    default: break;
    }
    if (two) ++position_;
    token.code = two ? two : int32_t(c);
    token.value = start;
    token.length = position_ - start;
}

// "$" set table "[" index ("," index) "]"; anything malformed scans as the end.
void UExpression::ScanCell(ExpressionToken& token)
{
    ++position_;   // "$"
    const char16_t set = At(position_);
    if (set != u'@' && set != u'#') {
        token.code = kTokenEnd;
        return;
    }
    const int32_t setPos = position_++;
    while (position_ < int32_t(text_.size()) && At(position_) != u'[') ++position_;
    if (position_ >= int32_t(text_.size())) {
        token.code = kTokenEnd;
        return;
    }
    // For "$@t[2, 5]" value is 1 and length 2, covering "@t"; x becomes 2 and y becomes 5. The
    // table name takes any characters up to "[", blanks included.
    token.value = setPos;
    token.length = position_ - setPos;
    ++position_;   // "["
    ExpressionOperandText first;
    if (!ScanCellIndex(first)) {
        // value and length are already filled in, so the whole token is reset; its default code is
        // kTokenEnd. The position stays where the scan stopped.
        token = ExpressionToken();
        return;
    }
    if (At(position_) == u',') {
        ++position_;
        ExpressionOperandText second;
        if (!ScanCellIndex(second) || At(position_) != u']') {
            token = ExpressionToken();
            return;
        }
        token.x = first;
        token.y = second;
    } else if (At(position_) == u']') {
        token.x.code = kTokenConstant;
        token.x.value = 0;
        token.y = first;
    } else {
        token = ExpressionToken();
        return;
    }
    ++position_;   // "]"
    token.code = kTokenCell;
}

// One cell index: blanks, then a decimal number or a name (single-quoted, or
// bare up to "," or "]"), then blanks. False at the end of the text.
bool UExpression::ScanCellIndex(ExpressionOperandText& index)
{
    const auto skipBlanks = [this] {
        while (At(position_) == u' ' || At(position_) == u'\t') ++position_;
    };
    skipBlanks();
    if (position_ >= int32_t(text_.size())) return false;
    const int32_t start = position_;
    if (IsDigit(At(position_))) {
        uint32_t v = 0;
        for (; IsDigit(At(position_)); ++position_) v = v * 10u + uint32_t(At(position_) - u'0');
        index.code = kTokenConstant;
        index.value = Wrap(v);
        index.length = position_ - start;
    } else if (At(position_) == u'\'') {
        // Quotes let a name contain "," or "]", which would end a bare one.
        ++position_;
        const int32_t nameStart = position_;
        while (position_ < int32_t(text_.size()) && At(position_) != u'\'') ++position_;
        if (position_ >= int32_t(text_.size())) return false;
        index.code = kTokenQuoted;
        index.value = nameStart;
        index.length = position_ - nameStart;
        ++position_;
    } else {
        while (position_ < int32_t(text_.size()) && At(position_) != u',' && At(position_) != u']') ++position_;
        // Trailing blanks are dropped but inner ones kept. "[]" gives a name of length 0. If the
        // text ended before "," or "]", this still returns true and ScanCell rejects the cell.
        int32_t end = position_;
        while (end > start && (At(end - 1) == u' ' || At(end - 1) == u'\t')) --end;
        index.code = kTokenQuoted;
        index.value = start;
        index.length = end - start;
    }
    skipBlanks();
    return true;
}

bool UExpression::PopValue(ExpressionToken& out)
{
    if (values_.empty()) return false;
    out = values_.back();
    values_.pop_back();
    return true;
}

int32_t UExpression::TokenValue(const ExpressionToken& token)
{
    return token.code == kTokenConstant ? token.value : 0;
}

bool UExpression::BinaryOp(ExpressionToken& result, int32_t op, const ExpressionToken& left, int32_t right)
{
    const int32_t l = TokenValue(left);
    // Signed overflow is undefined in C++, so sums and products are formed unsigned: 2147483647 +
    // 1 gives -2147483648.
    const uint32_t ul = uint32_t(l), ur = uint32_t(right);
    int32_t v;
    switch (op) {
    case '+': v = Wrap(ul + ur); break;
    case '-': v = Wrap(ul - ur); break;
    case '*': v = Wrap(ul * ur); break;
    case '/':
    case '%':
        if (right == 0) return false;
        // INT_MIN % -1 is undefined just like the quotient, so the remainder is set to 0 directly,
        // which is right for every left value.
        if (right == -1) {
            // The one quotient that overflows (INT_MIN / -1) wraps.
            v = op == '/' ? Wrap(0u - ul) : 0;
        } else {
            v = op == '/' ? l / right : l % right;
        }
        break;
    case '&': v = l & right; break;
    case '|': v = l | right; break;
    case '<': v = l < right; break;
    case '>': v = l > right; break;
    case kTokenEqual: v = l == right; break;
    case kTokenNotEqual: v = l != right; break;
    case kTokenLessEqual: v = l <= right; break;
    case kTokenGreaterEqual: v = l >= right; break;
    // Both sides are already evaluated by now, so there is no short circuit: "0 && 1/0" fails on
    // the division.
    case kTokenLogicalAnd: v = l && right; break;
    case kTokenLogicalOr: v = l || right; break;
    default: v = right; break;   // "=" and the assignments: the right value
    }
    result = ExpressionToken::Constant(v);
    return true;
}

// The right operand was pushed last and so comes off first. A missing operand returns false
// without setting evaluationFailed_, which is how callers tell it from a division by zero.
// Operands popped before a failure are not put back.
bool UExpression::Apply(int32_t op)
{
    ExpressionToken right, left;
    if (!PopValue(right)) return false;
    const int32_t rightValue = TokenValue(right);
    if (!PopValue(left)) return false;
    ExpressionToken result;
    if (!BinaryOp(result, op, left, rightValue)) {
        evaluationFailed_ = true;
        return false;
    }
    values_.push_back(result);
    return true;
}

// Applies the operators on top of the stack whose level is at least `level`
// ("(" and "=" stop it); level 0 applies down to the first stop.
bool UExpression::ApplyWhile(int32_t level)
{
    while (!operators_.empty()) {
        const int32_t top = operators_.back();
        if (top == '(' || top == '=') break;
        // Equal levels are applied, which groups from the left: in 10 - 4 - 3 the second "-" first
        // turns 10 - 4 into 6.
        if (Level(top) < level) break;
        operators_.pop_back();
        if (!Apply(top)) return false;
    }
    return true;
}

bool UExpression::Parse(ExpressionToken& token)
{
    evaluationFailed_ = false;
    bool expectValue = true;
    bool pendingMinus = false;
    for (;;) {
        Scan(token);
        const int32_t code = token.code;
        if (IsValueToken(code)) {
            // Two values in a row, as in "1 2", are refused.
            if (!expectValue) return false;
            ExpressionToken value = token;
            // The sign becomes part of the constant, ahead of any operator: in 3 - -2 the stack
            // receives -2 and the result is 5. Negation wraps, so -2147483648 comes out right.
            if (pendingMinus && code == kTokenConstant) value.value = Wrap(0u - uint32_t(value.value));
            pendingMinus = false;
            values_.push_back(value);
            expectValue = false;
            continue;
        }
        // Must come before the Level test, which would stack a sign as a binary operator.
        if (expectValue && (code == '+' || code == '-')) {
            if (code == '-') pendingMinus = true;
            continue;
        }
        if (code == '(' || code == '=') {
            // Nothing is applied first, so a chain of "=" groups from the right.
            operators_.push_back(code);
            expectValue = true;
            continue;
        }
        if (code == ')') {
            // Unlike ApplyWhile this does not stop at "=", so an assignment inside the brackets is
            // completed too.
            for (;;) {
                if (operators_.empty()) return false;   // no "(" to close
                const int32_t top = operators_.back();
                operators_.pop_back();
                if (top == '(') break;
                if (!Apply(top)) return false;
            }
            // The bracket now counts as a value, so the "-" in (1)-2 is a subtraction.
            expectValue = false;
            continue;
        }
        if (const int32_t level = Level(code)) {
            if (!ApplyWhile(level)) return false;
            operators_.push_back(code);
            expectValue = true;
            continue;
        }
        if (code == ',' || code == kTokenEnd) {
            // Leaves no operator behind on success. An unclosed "(" is applied like an operator
            // and fails if a value is missing. For "1+2,4" one call leaves 3 and the next adds 4;
            // an empty text returns true and pushes nothing.
            while (!operators_.empty()) {
                const int32_t top = operators_.back();
                operators_.pop_back();
                if (!Apply(top)) return false;
            }
            return true;
        }
        return false;
    }
}
