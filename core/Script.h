#pragma once
// The script machine: loads the compiled scenario "vkxx.dat", keeps the
// machine's variables, call frames, pending options, message history and read
// marks, and runs every instruction that touches only its own state. Fetch
// hands every other instruction to the core's opcode executor.
#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class IScriptDatabase;

// Operand kinds of an instruction's {uint16 kind, int32 value} pairs.
enum : uint16_t {
    kOperandConstant = 256,
    kOperandGlobal = 258,      // "@" variable
    kOperandGame = 259,        // "#" variable
    kOperandLocal = 260,       // counted from the frame base
    kOperandTemporary = 261,
    kOperandCell = 262,        // database cell reference
};

// Fetch results below 0: the script cannot go on.
enum : int32_t {
    kFetchUnknownOpcode = -2,
    kFetchBadOperand = -3,     // also a bad or truncated instruction
    kFetchOutOfRange = -4,     // the code range error persists after a reset
    kFetchStepLimit = -5,      // the machine ran too long without handing on
};

struct OptionEntry {
    uint16_t reserved0 = 0xFFFF;
    uint16_t reserved1 = 0xFFFF;
    int32_t id = 0;       // index into the option counters
    int32_t kind = 0;
    int32_t tag = 0;
    int32_t target = 0;
    int32_t text = 0;     // index into the text table
};

// The fields of a message instruction (opcode 29).
struct ScriptMessage {
    int32_t text = -1;
    int32_t name = -1;
    int32_t voiceCount = 0;
    int32_t face = -1;
    std::vector<int32_t> voices;   // string-table indices
};

struct ScriptRegisterKey {
    uint16_t key = 0;
    uint16_t kind = 0;    // kOperandGlobal or kOperandGame
    int32_t index = 0;
};

class CScript {
public:
    static constexpr int32_t kHistorySize = 50;
    static constexpr size_t kHeaderSize = 168;
    static constexpr size_t kOptionEntrySize = 24;
    // Counts above this are refused at load like a failed allocation.
    static constexpr int32_t kMaxCount = 1 << 24;

    CScript();
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Loads "vkxx.dat" from the working folder.
    bool Init();
    // Loads from a path, or from bytes already in memory (same checks).
    bool InitFromFile(std::u16string_view path);
    bool InitFromBytes(std::vector<uint8_t> bytes);
    bool IsLoaded() const { return !image_.empty(); }

    void Reset();
    // The next instruction the core executes; operands points to the byte
    // after its opcode. Negative: a fatal script error.
    int32_t Fetch(const uint8_t** operands);

    int32_t FindLabel(std::u16string_view name) const;
    int32_t LabelJump(std::u16string_view name);
    int32_t LabelCall(int32_t returnPc, int32_t label);
    int32_t LabelReturn();

    // Table lookups; null (or "none" for label names) outside.
    const char16_t* GetString(int32_t i) const { return TableText(1, i); }
    const char16_t* GetLabelName(int32_t i) const;
    const char16_t* CurrentLabelName() const { return GetLabelName(currentLabel); }
    const char16_t* GetName(int32_t i) const { return TableText(5, i); }
    const char16_t* GetText(int32_t i) const { return TableText(6, i); }
    int32_t StringCount() const { return int32_t(tables_[1].texts.size()); }
    int32_t LabelCount() const { return int32_t(tables_[0].texts.size()); }
    int32_t NameCount() const { return int32_t(tables_[5].texts.size()); }
    int32_t TextCount() const { return int32_t(tables_[6].texts.size()); }
    int32_t LabelOffset(int32_t i) const;

    // Options registered for the next choice.
    const std::vector<OptionEntry>& Options() const { return options; }
    // Forgets the registered options (a jump away from the pending choice).
    void ClearOptions() { options.clear(); }
    const char16_t* OptionText(int32_t i) const;
    int32_t IsOptionRead(int32_t i) const;
    int32_t FirstOptionType() const;
    int32_t DoOptionType(int32_t t);
    int32_t DoOption(int32_t i);
    int32_t ChoiceValue() const { return choiceValue; }

    // Message history ring and the message shown last.
    void PushHistory(int32_t pc);
    int32_t HistoryCount() const;
    ScriptMessage HistoryMessage(int32_t n) const;
    ScriptMessage CurrentMessage() const;
    // The fields of the message instruction at a code offset (text -1 when
    // there is none there).
    ScriptMessage MessageAt(int32_t offset) const;

    // Read marks of texts (set by the message display).
    int32_t ReadFlagCount() const { return int32_t(readFlags.size()); }
    bool IsTextRead(int32_t text) const;
    void MarkTextRead(int32_t text);
    int32_t OptionCounter(int32_t id) const;

    int32_t* ReferVariable(const char16_t* name);
    int32_t* ReferRegister(int32_t key);

    bool IsSkipMarkActive() const { return skipMark != 0 && skipMarkActive != 0; }
    int32_t SkipMark() const { return skipMark; }
    void JumpToSkipMark() { pc = skipMark; }

    // Points every cell reference at its database cell (or the shared dummy).
    bool BindDbCells(IScriptDatabase* root);

    bool WriteGlobalPart(std::ostream& out) const;
    bool ReadGlobalPart(std::istream& in);
    bool WriteSlotPart(std::ostream& out) const;
    bool ReadSlotPart(std::istream& in);

    // The code bytes as stored in the file (complemented files included), for
    // the script digest.
    std::vector<uint8_t> StoredCodeBytes() const;
    bool WasComplemented() const { return complemented_; }
    int32_t CodeOffset() const { return codeOffset_; }
    // The script digest: MD5 of the stored code bytes as 32 lower-case
    // hexadecimal characters (no terminator); false when nothing is loaded.
    bool CodeDigest(char* out) const;

    // Argument i (1, 2, ...) of a core opcode: local slot frame base + i; 0 outside.
    int32_t Argument(int32_t i) const;

    // Machine state, readable by the core and the tests.
    int32_t Pc() const { return pc; }
    void SetPc(int32_t value) { pc = value; }
    int32_t FrameBase() const { return frameBase; }
    int32_t CodeSize() const { return codeSize; }
    int32_t CurrentLabel() const { return currentLabel; }
    int32_t LastMessagePc() const { return lastMessagePc; }
    std::vector<int32_t>& Locals() { return locals; }
    std::vector<int32_t>& Temporaries() { return temporaries; }
    std::vector<int32_t>& GlobalVars() { return globalVars; }
    std::vector<int32_t>& GameVars() { return gameVars; }
    const std::vector<double*>& Cells() const { return cells; }
    const std::vector<ScriptRegisterKey>& RegisterKeys() const { return registerKeys; }
    // The name of "@" variable i (table 3) or "#" variable i (table 4).
    const char16_t* GlobalVarName(int32_t i) const { return TableText(2, i); }
    const char16_t* GameVarName(int32_t i) const { return TableText(3, i); }

    // The machine gives up after this many of its own instructions in one Fetch.
    void SetStepLimit(uint32_t limit) { stepLimit_ = limit; }

private:
    struct Table {
        std::vector<const char16_t*> texts;   // into units_
        std::vector<int32_t> offsets;   // labels only: code offsets
    };

    const char16_t* TableText(size_t table, int32_t i) const;
    bool LoadImage(std::vector<uint8_t> bytes);
    bool ParseImage();
    bool ReadTable(size_t descriptor, bool labels, Table& table);

    bool InCode(int64_t at, int64_t size) const { return at >= 0 && size >= 0 && at + size <= codeSize; }
    uint8_t Code8(int32_t at) const { return code_[size_t(at)]; }
    uint16_t Code16(int32_t at) const;
    int32_t Code32(int32_t at) const;
    // The slot behind a writable operand, null when the operand is not
    // writable or its index is outside its array.
    int32_t* IntSlot(uint16_t kind, int32_t value);
    double* CellSlot(uint16_t kind, int32_t value);
    bool ReadOperand(uint16_t kind, int32_t value, int32_t& result);
    int32_t BadOperand(uint16_t kind);
    int32_t BadInstruction(int32_t opcode);
    // Executes one instruction of the machine itself; returns 1 when the loop
    // goes on, else the result of Fetch.
    int32_t Execute(int32_t opcode, int32_t at, bool& handled);
    int32_t HandOff(int32_t opcode, int32_t at);
    int32_t RegisterOption(int32_t at);
    int32_t TakeOption(size_t i);

public:
    // Public so that the core and tests can name the fields as the machine does.
    int32_t pc = 0;
    int32_t frameBase = 0;

private:
    std::vector<uint8_t> image_;
    bool complemented_ = false;
    std::vector<int32_t> locals;
    std::vector<int32_t> temporaries;
    std::vector<uint8_t> optionCounters;
    std::vector<uint8_t> readFlags;
    std::vector<int32_t> globalVars;
    std::vector<int32_t> gameVars;
    std::vector<double*> cells;
    std::vector<ScriptRegisterKey> registerKeys;
    const uint8_t* code_ = nullptr;
    int32_t codeOffset_ = 0;
    int32_t codeSize = 0;
    std::array<Table, 7> tables_;
    // The file as UTF-16 units read from even and from odd byte offsets, so
    // every text is an aligned, terminated string; lastZero_ is the index of
    // the last 0 unit of each (a text starting after it is not terminated).
    std::array<std::vector<char16_t>, 2> units_;
    std::array<int64_t, 2> lastZero_{-1, -1};
    double dummyCell = 0.0;
    int32_t lastMessagePc = 0;
    int32_t historyStart = 0;
    int32_t historyNext = 0;
    std::array<int32_t, kHistorySize> history;
    std::vector<OptionEntry> options;
    int32_t choiceValue = -1;
    int32_t currentLabel = -1;
    int32_t skipMark = 0;
    uint8_t skipMarkActive = 0;
    uint32_t stepLimit_ = 1u << 24;
};

// Integer reading of a database cell: the largest integer not above it; the
// unsigned range 2^31..2^32-1 reads as the same 32 bits, anything further out
// saturates (NaN reads 0).
int32_t CellToInt(double value);
