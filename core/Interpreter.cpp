/*
 * Runs expressions over script variables and database cells in one of two ways. Compile lets the
 * inherited parser walk the text while Apply records each operator as a step, with variables and
 * cells already resolved to pointers; Run then plays the steps on its own stack as often as asked.
 * Evaluate computes during the parse and resolves names as they are used. Attach must come first
 * for texts that use variables or cells. Both ways share the parser's text and stacks, which they
 * clear when done.
 */
#include "core/Interpreter.h"

#include <cmath>
#include <string>

#include "platform/Text.h"
#include "core/Script.h"
#include "core/ScriptDatabase.h"
#include "platform/MessageBox.h"

namespace {

void ShowErrorBox() { platform::ShowMessageBox(nullptr, u"error", u"", platform::kMbOk); }

// The low 32 bits of a cell's integer part, for "|=" and "&=": a cell that
// holds what they stored (up to 4294967295) gives back all of its bits.
uint32_t CellBits(double cell)
{
    const double f = std::floor(cell);
    // Keeps the conversion to int64_t defined; a NaN fails the test too. Inside the range, -1
    // gives 4294967295.
    if (!(f > -9.0e18 && f < 9.0e18)) return uint32_t(CellToInt(cell));
    return uint32_t(uint64_t(int64_t(f)));
}

} // namespace

bool IsAssignment(int32_t op)
{
    return op == '=' || op == kTokenAddAssign || op == kTokenSubAssign || op == kTokenOrAssign || op == kTokenAndAssign;
}

void AssignVariable(int32_t& slot, int32_t op, int32_t value)
{
    // Unsigned arithmetic makes overflow wrap instead of being undefined: 2147483647 += 1 gives
    // -2147483648.
    const uint32_t s = uint32_t(slot), v = uint32_t(value);
    switch (op) {
    case '=': slot = value; break;
    case kTokenAddAssign: slot = int32_t(s + v); break;
    case kTokenSubAssign: slot = int32_t(s - v); break;
    case kTokenOrAssign: slot = int32_t(s | v); break;
    case kTokenAndAssign: slot = int32_t(s & v); break;
    default: break;
    }
}

void AssignCell(double& cell, int32_t op, int32_t value)
{
    switch (op) {
    case '=': cell = double(value); break;
    case kTokenAddAssign: cell += double(value); break;
    case kTokenSubAssign: cell -= double(value); break;
    case kTokenOrAssign: cell = double(CellBits(cell) | uint32_t(value)); break;
    case kTokenAndAssign: cell = double(CellBits(cell) & uint32_t(value)); break;
    default: break;
    }
}

int32_t* UInterpreter::ResolveVariable(const ExpressionToken& token)
{
    // A token holds only an offset and a length, so this works only while the parsed text is still
    // set.
    if (!script_ || token.value < 0 || token.length <= 0 || size_t(token.value) + size_t(token.length) > text_.size())
        return nullptr;
    const std::u16string name(text_.substr(size_t(token.value), size_t(token.length)));
    return script_->ReferVariable(name.c_str());
}

double* UInterpreter::ResolveCell(const ExpressionToken& token)
{
    if (!root_ || token.value < 0 || token.length <= 0 || size_t(token.value) + size_t(token.length) > text_.size())
        return nullptr;
    const char* set = text_[size_t(token.value)] == u'@' ? "common" : "private";
    const std::u16string_view tableName = text_.substr(size_t(token.value) + 1, size_t(token.length) - 1);
    IScriptDbTable* table = root_->FindTable(set, Utf8FromWide(tableName));
    if (!table) return nullptr;
    // An index is either a number, taken as it is, or a name looked up on its axis. A negative
    // result on either axis means that there is no cell.
    auto index = [&](const ExpressionOperandText& i, char axis) -> int32_t {
        if (i.code == kTokenConstant) return i.value;
        if (i.value < 0 || i.length < 0 || size_t(i.value) + size_t(i.length) > text_.size()) return -1;
        return table->NamePosition(axis, Utf8FromWide(text_.substr(size_t(i.value), size_t(i.length))));
    };
    const int32_t x = index(token.x, 'x');
    const int32_t y = index(token.y, 'y');
    if (x < 0 || y < 0) return nullptr;
    return table->Cell(x, y);
}

// The pointers are kept in the program, so it may only be run while the variables and cells stay
// where they were at compile time.
bool UInterpreter::MakeOperand(const ExpressionToken& token, InterpreterOperand& out)
{
    out = InterpreterOperand();
    out.code = token.code;
    switch (token.code) {
    case kTokenConstant: out.constant = token.value; return true;
    case kTokenVariable: out.variable = ResolveVariable(token); return out.variable != nullptr;
    case kTokenCell: out.cell = ResolveCell(token); return out.cell != nullptr;
    default: return true;   // stack results and other tokens are kept as they are
    }
}

// Records all operators, not just assignments. The right operand was pushed last and so is popped
// first. The marker pushed at the end stands for the value this step is to leave on the run stack.
bool UInterpreter::ApplyAssignment(int32_t op)
{
    ExpressionToken right, left;
    if (!PopValue(right) || !PopValue(left)) return false;
    InterpreterStep step;
    step.op = op;
    if (!MakeOperand(left, step.left) || !MakeOperand(right, step.right)) return false;
    compiling_->steps.push_back(step);
    ExpressionToken result;
    result.code = kTokenStepResult;
    PushValue(result);
    return true;
}

bool UInterpreter::Apply(int32_t op)
{
    return compiling_ ? ApplyAssignment(op) : UExpression::Apply(op);
}

std::unique_ptr<InterpreterProgram> UInterpreter::Compile(const char16_t* text)
{
    if (!text) return nullptr;
    return Compile(std::u16string_view(text));
}

std::unique_ptr<InterpreterProgram> UInterpreter::Compile(std::u16string_view text)
{
    if (text.empty()) return nullptr;
    auto program = std::make_unique<InterpreterProgram>();
    SetText(text);
    ClearStacks();
    compiling_ = program.get();
    bool ok = Parse();
    // A text that is one value ("@flag", "$@t[1]", "5") has no operator and
    // so no step; it becomes "value + 0" so that running it gives the value
    // instead of 0, as a condition written that way expects.
    if (ok && program->steps.empty() && Values().size() == 1 && Values().back().code != kTokenStepResult) {
        InterpreterStep step;
        step.op = '+';
        ok = MakeOperand(Values().back(), step.left);
        step.right.code = kTokenConstant;
        if (ok) program->steps.push_back(step);
    }
    // Reset even when the parse failed; otherwise Apply would go on recording into a program that
    // may no longer exist.
    compiling_ = nullptr;
    ClearStacks();
    SetText(std::u16string_view());
    return ok ? std::move(program) : nullptr;
}

int32_t UInterpreter::ReadOperand(const InterpreterOperand& operand)
{
    switch (operand.code) {
    case kTokenConstant: return operand.constant;
    case kTokenVariable: return operand.variable ? *operand.variable : 0;
    case kTokenCell: return operand.cell ? CellToInt(*operand.cell) : 0;
    case kTokenStepResult: {
        // An assignment pushes nothing, so a chain of "=" can find the stack empty.
        if (runStack_.empty()) return 0;
        const int32_t v = runStack_.back();
        runStack_.pop_back();
        return v;
    }
    default: return 0;
    }
}

int32_t UInterpreter::Run(const InterpreterProgram* program)
{
    runStack_.clear();
    if (!program) return 0;
    for (const auto& step : program->steps) {
        // Right before left, because the right result lies on top. For 2*3-4*5 the stack holds 6
        // and 20; the right operand takes 20, the left takes 6, and -14 is pushed.
        const int32_t right = ReadOperand(step.right);
        const int32_t left = ReadOperand(step.left);
        if (IsAssignment(step.op)) {
            if (step.left.code == kTokenVariable && step.left.variable) {
                AssignVariable(*step.left.variable, step.op, right);
            } else if (step.left.code == kTokenCell && step.left.cell) {
                AssignCell(*step.left.cell, step.op, right);
            } else {
                ShowErrorBox();
            }
            continue;
        }
        // Ends the whole run with 0, but assignments made by earlier steps stay.
        if ((step.op == '/' || step.op == '%') && right == 0) {
            runStack_.clear();
            return 0;
        }
        if (UExpression::Level(step.op) == 0) {
            ShowErrorBox();
            continue;
        }
        ExpressionToken result;
        // Named with its class to bypass the override; assignments were dealt with above.
        UExpression::BinaryOp(result, step.op, ExpressionToken::Constant(left), right);
        runStack_.push_back(result.value);
    }
    return runStack_.empty() ? 0 : runStack_.back();
}

int32_t UInterpreter::OperandValue(const ExpressionToken& token)
{
    if (token.code == kTokenVariable) {
        const int32_t* slot = ResolveVariable(token);
        return slot ? *slot : 0;
    }
    if (token.code == kTokenCell) {
        const double* cell = ResolveCell(token);
        return cell ? CellToInt(*cell) : 0;
    }
    return UExpression::TokenValue(token);
}

// Unlike Run, gives the stored value as the result of an assignment. It is read back after the
// store, so += yields the new total. An assignment whose target is not found falls through to the
// base class.
bool UInterpreter::AssignOp(ExpressionToken& result, int32_t op, const ExpressionToken& left, int32_t right)
{
    if (IsAssignment(op)) {
        if (left.code == kTokenVariable) {
            if (int32_t* slot = ResolveVariable(left)) {
                AssignVariable(*slot, op, right);
                result = ExpressionToken::Constant(*slot);
                return true;
            }
        } else if (left.code == kTokenCell) {
            if (double* cell = ResolveCell(left)) {
                AssignCell(*cell, op, right);
                result = ExpressionToken::Constant(CellToInt(*cell));
                return true;
            }
        }
    }
    return UExpression::BinaryOp(result, op, left, right);
}

bool UInterpreter::Evaluate(std::u16string_view text, int32_t& result)
{
    SetText(text);
    ClearStacks();
    const bool ok = Parse();
    // The last value can still be an unresolved variable or cell token, so it must be read before
    // the stacks and the text are cleared.
    result = ok && !values_.empty() ? OperandValue(values_.back()) : 0;
    ClearStacks();
    SetText(std::u16string_view());
    return ok;
}
