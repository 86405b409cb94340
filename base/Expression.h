#pragma once
// Small integer expressions in texts: an operator-precedence parser that
// evaluates at once over 32-bit integer constants. The configuration's integer
// values use one shared instance; the script interpreter derives from it and
// replaces the evaluation with compilation.
#include <cstdint>
#include <string_view>
#include <vector>

// Token codes. Single characters below 128 stand for themselves.
enum ExpressionTokenCode : int32_t {
    kTokenEnd = 0,
    kTokenConstant = 257,    // integer constant (value)
    kTokenQuoted = 258,      // "text" (start and length, quotes excluded)
    kTokenIdentifier = 259,  // letters, digits and "_"
    kTokenWide = 260,        // a run of characters of 128 and above
    kTokenVariable = 261,    // "@name" or "#name" (the text keeps its prefix)
    kTokenCell = 262,        // "$@table[x, y]" or "$#table[y]"
    kTokenStepResult = 263,  // result of an earlier compiled step
    kTokenValueLast = 511,   // codes 257..511 are values
    kTokenEqual = 513,       // ==
    kTokenNotEqual = 514,    // !=
    kTokenAddAssign = 515,   // +=
    kTokenSubAssign = 516,   // -=
    kTokenOrAssign = 517,    // |=
    kTokenAndAssign = 518,   // &=
    kTokenLessEqual = 519,   // <=
    kTokenGreaterEqual = 520,// >=
    kTokenLogicalAnd = 521,  // &&
    kTokenLogicalOr = 522,   // ||
};

// One index of a database cell: a number (257, value) or a name (258, start
// and length of the name in the text, quotes excluded).
struct ExpressionOperandText {
    int32_t code = 0;
    int32_t value = 0;
    int32_t length = 0;
};

struct ExpressionToken {
    int32_t code = kTokenEnd;
    // A constant's value, or the start position of the token's text. For a
    // cell the text starts at the set character ("@" or "#") and runs over
    // the table name: text[value] is the set, text[value+1 .. value+length)
    // the table.
    int32_t value = 0;
    int32_t length = 0;
    ExpressionOperandText x;   // cell indices (x is 0 for a one-index cell)
    ExpressionOperandText y;

    static ExpressionToken Constant(int32_t v)
    {
        ExpressionToken t;
        t.code = kTokenConstant;
        t.value = v;
        return t;
    }
};

inline bool IsValueToken(int32_t code) { return code >= kTokenConstant && code <= kTokenValueLast; }

class UExpression {
public:
    UExpression() = default;
    virtual ~UExpression() = default;
    UExpression(const UExpression&) = delete;
    UExpression& operator=(const UExpression&) = delete;

    // Points the evaluator at a text (kept by reference) and a position in it.
    void SetText(std::u16string_view text, int32_t position = 0);
    void SetText(const char16_t* text, int32_t position = 0);
    std::u16string_view Text() const { return text_; }
    int32_t Position() const { return position_; }
    void SetPosition(int32_t position) { position_ = position; }

    // Parses from the current position until "," (consumed) or the end of the
    // text; the value stack then holds the result. False on a token it cannot
    // use (the position is then just after that token) or a failed
    // evaluation. `token` receives each scanned token; on return it holds the
    // last one.
    bool Parse(ExpressionToken& token);
    bool Parse()
    {
        ExpressionToken token;
        return Parse(token);
    }
    // True when the last Parse failed in an evaluation (a division or
    // remainder by zero) rather than on a token or a missing operand.
    bool EvaluationFailed() const { return evaluationFailed_; }

    void ClearStacks();
    const std::vector<ExpressionToken>& Values() const { return values_; }
    const std::vector<int32_t>& Operators() const { return operators_; }

    // Reads one token from the current position and advances past it.
    void Scan(ExpressionToken& token);

    // Operator levels; higher binds tighter, 0 for non-binary tokens.
    static int32_t Level(int32_t op);

protected:
    // Pops the right value and the left token, combines them and pushes the
    // result as a constant; false when an operand is missing or BinaryOp fails.
    virtual bool Apply(int32_t op);
    // Integer meaning of a value token: a constant's value, else 0.
    virtual int32_t TokenValue(const ExpressionToken& token);
    // Combines left op right on 32-bit integers (wrapping); false on a
    // division or remainder by zero.
    virtual bool BinaryOp(ExpressionToken& result, int32_t op, const ExpressionToken& left, int32_t right);

    // Helpers for derived evaluators.
    bool PopValue(ExpressionToken& out);
    void PushValue(const ExpressionToken& token) { values_.push_back(token); }
    void MarkEvaluationFailed() { evaluationFailed_ = true; }

    std::u16string_view text_;
    int32_t position_ = 0;
    std::vector<int32_t> operators_;
    std::vector<ExpressionToken> values_;

private:
    char16_t At(int32_t i) const { return i >= 0 && size_t(i) < text_.size() ? text_[size_t(i)] : char16_t(0); }
    bool ApplyWhile(int32_t level);
    void ScanCell(ExpressionToken& token);
    bool ScanCellIndex(ExpressionOperandText& index);

    bool evaluationFailed_ = false;
};
