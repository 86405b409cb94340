#pragma once
// Compiled expressions over script variables and database cells: the parse of
// UExpression, but each operation becomes a step of a program that runs
// whenever asked (conditions, "system" commands, calculations).
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Expression.h"

class CScript;
class IScriptDatabase;

struct InterpreterOperand {
    int32_t code = 0;           // 257 constant, 261 variable, 262 cell, 263 stack result, others as scanned
    int32_t constant = 0;
    int32_t* variable = nullptr;
    double* cell = nullptr;
};

struct InterpreterStep {
    int32_t op = 0;
    InterpreterOperand left;
    InterpreterOperand right;
};

struct InterpreterProgram {
    std::vector<InterpreterStep> steps;
};

class UInterpreter : public UExpression {
public:
    UInterpreter() = default;
    ~UInterpreter() override = default;

    // The machine whose variables and the databases whose cells programs use.
    void Attach(CScript* script, IScriptDatabase* root)
    {
        script_ = script;
        root_ = root;
    }

    // Null for a null or empty text, a text that does not parse, or an
    // unknown variable or cell.
    std::unique_ptr<InterpreterProgram> Compile(const char16_t* text);
    std::unique_ptr<InterpreterProgram> Compile(std::u16string_view text);
    // The value left on top of the run stack; 0 when none, for a null
    // program, or when a division or remainder by zero ends the run.
    int32_t Run(const InterpreterProgram* program);

    // Evaluates a text at once over variables and cells (assignments store);
    // false when it does not parse or an evaluation fails.
    bool Evaluate(std::u16string_view text, int32_t& result);

protected:
    bool Apply(int32_t op) override;
    int32_t TokenValue(const ExpressionToken& token) override { return OperandValue(token); }
    bool BinaryOp(ExpressionToken& result, int32_t op, const ExpressionToken& left, int32_t right) override
    {
        return AssignOp(result, op, left, right);
    }

    virtual bool ApplyAssignment(int32_t op);
    virtual int32_t OperandValue(const ExpressionToken& token);
    virtual bool AssignOp(ExpressionToken& result, int32_t op, const ExpressionToken& left, int32_t right);

private:
    int32_t* ResolveVariable(const ExpressionToken& token);
    double* ResolveCell(const ExpressionToken& token);
    bool MakeOperand(const ExpressionToken& token, InterpreterOperand& out);
    int32_t ReadOperand(const InterpreterOperand& operand);

    CScript* script_ = nullptr;
    IScriptDatabase* root_ = nullptr;
    InterpreterProgram* compiling_ = nullptr;
    std::vector<int32_t> runStack_;
};

// Stores into a cell the way assignments do: "|=" and "&=" combine the
// integer part and keep the 32-bit result as an unsigned number.
void AssignCell(double& cell, int32_t op, int32_t value);
// Stores into a variable: "=", "+=", "-=", "|=", "&=" (wrapping).
void AssignVariable(int32_t& slot, int32_t op, int32_t value);
bool IsAssignment(int32_t op);

// The core's cache of compiled "system" command texts, by string index.
class CompiledCommandCache {
public:
    const InterpreterProgram* Find(int32_t key) const
    {
        auto it = programs_.find(key);
        return it == programs_.end() ? nullptr : it->second.get();
    }
    const InterpreterProgram* Store(int32_t key, std::unique_ptr<InterpreterProgram> program)
    {
        auto& slot = programs_[key];
        slot = std::move(program);
        return slot.get();
    }
    void Clear() { programs_.clear(); }
    size_t Size() const { return programs_.size(); }

private:
    std::map<int32_t, std::unique_ptr<InterpreterProgram>> programs_;
};
