#pragma once
// Value-tree documents: a hand-editable notation of objects, arrays, strings,
// numbers and booleans (";" comments, bare names, optional commas, arithmetic
// in values) read into trees of C-heap ValueNode records. Names and strings
// are UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum ValueType : int32_t {
    kValueNull = 0,
    kValueString = 1,
    kValueNumber = 2,
    kValueBool = 3,     // boolean or integer: 1 true, 0 false
    kValueObject = 4,
    kValueArray = 5,
};

struct ValueNode {
    ValueNode* prev;    // previous sibling, null for the first child
    ValueNode* next;    // next sibling, null for the last child
    int32_t type;       // ValueType
    char* name;         // the member's name; null for array elements and roots
    union {
        char* text;         // kValueString
        double number;      // kValueNumber
        int32_t integer;    // kValueBool
        ValueNode* child;   // kValueObject, kValueArray: the first child
    } value;
};

// Construction (null when memory runs out). Names and texts are copied.
ValueNode* NewValue(const char* name, int32_t type);
ValueNode* NewStringValue(const char* name, const char* text);
ValueNode* NewNumberValue(double value, const char* name);
ValueNode* NewBoolValue(const char* name, int32_t value);

// Appends node at the end of parent's children: 0 done, 1 a null argument or
// a parent that is neither object nor array, 2 an unnamed node for an object
// or a named node for an array.
int32_t AppendValueChild(ValueNode* node, ValueNode* parent);
// Appends, freeing the node when the append fails; the node or null.
ValueNode* AppendValueChildOrFree(ValueNode* node, ValueNode* parent);
ValueNode* AddNewValue(int32_t type, const char* name, ValueNode* parent);
ValueNode* AddNewStringValue(const char* text, const char* name, ValueNode* parent);

// Frees the node (its text or all its children, its name), links its
// neighbours to each other and sets the reference to null. A parent's
// first-child pointer is not touched: free a root, the parent's first-child
// reference itself, or use RemoveValueChild.
void FreeValue(ValueNode*& node);
// Frees a child of parent wherever it stands among the children, keeping the
// parent's first-child pointer right. False when child is not parent's.
bool RemoveValueChild(ValueNode* parent, ValueNode* child);

// Changes the type, releasing the old value; nothing when already that type.
void SetValueType(ValueNode* node, int32_t type);
// Replace or extend a C-heap text: 0 done, 1 bad argument, 2 no memory.
int32_t SetValueString(const char* text, char*& field);
int32_t AppendValueString(char*& field, const char* text);

// Lookups (null-safe; null when not found).
ValueNode* FindValueChild(const ValueNode* node, const char* name);
ValueNode* GetValueChildAt(const ValueNode* node, int32_t index);
ValueNode* FindValueChildOfType(const ValueNode* node, const char* name, int32_t type);
int32_t GetValueChildCount(const ValueNode* node);
// Byte comparison like strcmp; 1 when either is null.
int32_t CompareValueText(const char* a, const char* b);

// Conversions. Integers: a string read as a decimal real or a number,
// truncated toward zero (NaN gives 0, out-of-range values saturate); type 3 as
// it is; 0 for anything else.
int32_t GetValueInt(const ValueNode* node);
int32_t ValueToInt(const ValueNode* node);
// Type 3 equal to 1, a number not 0, or the string "true" in any case.
bool GetValueBool(const ValueNode* node);
// Wide text in a per-thread buffer of 256 units, overwritten by the next call:
// a string (null when it needs more than 255 units), a number with "%f",
// type 3 as "true" or "false"; null for other types.
const char16_t* ValueToText(const ValueNode* node);

// Why a parse failed: byte offset, 1-based line and a short reason.
struct ValueParseError {
    size_t offset = 0;
    int32_t line = 0;
    std::string reason;
    bool tooDeep = false;   // the nesting bound was passed
};

// Deepest nesting of "{", "[" and "(" a document may use.
constexpr int32_t kValueMaxDepth = 200;

// Parses the text (up to its end or a NUL byte) as an object into root,
// which must be an object. False at the first error; what was parsed until
// then stays in root.
bool ParseValueText(std::string_view text, ValueNode* root, ValueParseError* error = nullptr);

class ValueDocument {
public:
    ValueDocument() = default;
    ~ValueDocument();
    ValueDocument(const ValueDocument&) = delete;
    ValueDocument& operator=(const ValueDocument&) = delete;

    // Reads the named document of the anm resources and parses it. When it
    // cannot be read: false and the old tree stays. Otherwise the old tree is
    // replaced; a failed parse leaves no tree.
    bool LoadResource(const char16_t* name);
    bool LoadResource(const std::u16string& name) { return LoadResource(name.c_str()); }
    // The same over text already in memory (always replaces the tree).
    bool LoadText(std::string_view text, ValueParseError* error = nullptr);
    void Clear();

    ValueNode* Root() const { return root; }

    ValueNode* root = nullptr;
};
