/*
 * Renders configuration stores and value trees as plain text. A store is printed section by
 * section, with each value shown in all the types it can be read as. A tree is walked from the
 * root down, one line per node, and every line begins with the full path of its node, so it can be
 * understood or compared by itself. Both use the same shortest number form, which keeps the output
 * independent of the locale.
 */
#include "tools/lib/Dumps.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/Text.h"

namespace {

const char* TypeName(int32_t type)
{
    switch (type) {
    case kValueNull: return "null";
    case kValueString: return "string";
    case kValueNumber: return "number";
    case kValueBool: return "bool";
    case kValueObject: return "object";
    case kValueArray: return "array";
    default: return "unknown";
    }
}

// Control characters become \x and two hex digits, so a line break inside a string cannot split
// the dump's line.
void AppendQuoted(std::string& out, const char* text)
{
    out += '"';
    for (const char* p = text; *p; ++p) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass the
        // test below; as unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

template <class T>
void AppendShortest(std::string& out, T v)
{
    char digits[64];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, r.ptr);
}

// Writes the node's own line, then its children in list order, with one level of recursion for
// each level of nesting. An object holding a = 1 gives "$ object 1" and then "$.a number 1".
void DumpNode(std::string& out, const ValueNode* node, const std::string& path)
{
    out += path;
    out += ' ';
    out += TypeName(node->type);
    switch (node->type) {
    case kValueString:
        out += ' ';
        // A string node without text prints like an empty string.
        AppendQuoted(out, node->value.text ? node->value.text : "");
        break;
    case kValueNumber:
        out += ' ';
        AppendShortest(out, node->value.number);
        break;
    case kValueBool:
        out += ' ';
        // A stored value other than 0 or 1 is printed as its number, so it does not pass for a
        // plain true.
        if (node->value.integer == 1) out += "true";
        else if (node->value.integer == 0) out += "false";
        else out += std::to_string(node->value.integer);
        break;
    case kValueObject:
    case kValueArray:
        out += ' ' + std::to_string(GetValueChildCount(node));
        break;
    default:
        break;
    }
    out += '\n';
    if (node->type != kValueObject && node->type != kValueArray) return;
    int32_t index = 0;
    for (const ValueNode* c = node->value.child; c; c = c->next, ++index) {
        std::string childPath = path;
        // Array elements go by position, and so do object members that have no name.
        if (node->type == kValueArray || !c->name) {
            childPath += '[' + std::to_string(index) + ']';
        } else if (!*c->name || std::strpbrk(c->name, " \t.[]\"")) {
            // An empty name, or one with characters that also occur in paths, is quoted in
            // brackets: a member "a.b" gives $["a.b"], while b inside a gives $.a.b.
            childPath += '[';
            AppendQuoted(childPath, c->name);
            childPath += ']';
        } else {
            childPath += '.';
            childPath += c->name;
        }
        DumpNode(out, c, childPath);
    }
}

} // namespace

// The readings stand side by side on one line, so a text that converts differently by type shows
// up at once.
std::string DumpConfigStore(const ConfigStore& store)
{
    std::string out;
    for (const auto& [name, section] : store.sections) {
        out += '[' + Utf8FromWide(name) + "]\n";
        for (const auto& [key, value] : section->Values()) {
            out += Utf8FromWide(key) + " = \"" + Utf8FromWide(value.Text()) + '"';
            out += " int " + std::to_string(value.GetInt());
            out += " unsigned " + std::to_string(value.AsUnsigned());
            out += " real ";
            AppendShortest(out, value.AsFloat());
            out += value.GetBool() ? " bool true\n" : " bool false\n";
        }
    }
    return out;
}

std::string DumpValueTree(const ValueNode* root)
{
    std::string out;
    // A null root is allowed and gives an empty string.
    if (root) DumpNode(out, root, "$");
    return out;
}
