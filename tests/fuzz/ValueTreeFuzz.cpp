// Value-tree documents from arbitrary bytes: parse, read every node, free.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ValueTree.h"

namespace {
// Follows siblings in the loop and children by recursion, so stack use grows with nesting depth,
// not list length. A null node, such as an empty object's child, ends it at once.
void Walk(const ValueNode* node)
{
    for (; node; node = node->next) {
        (void)GetValueInt(node);
        (void)GetValueBool(node);
        (void)ValueToText(node);
        if (node->type == kValueObject || node->type == kValueArray) Walk(node->value.child);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ValueDocument doc;
    ValueParseError error;
    if (doc.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), &error)) Walk(doc.Root());
    return 0;
}
