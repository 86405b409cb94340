/*
 * Converts value-tree nodes into wide text, colours and points for the status pages; a null node
 * gives empty text or colour 0.
 */
#include "screens/StatusPage.h"

#include <cmath>
#include <cstdlib>

#include "base/ValueTree.h"
#include "platform/Text.h"

namespace status {

std::u16string NodeText(const ValueNode* node)
{
    if (!node || node->type != kValueString || !node->value.text) return {};
    return WideFromUtf8(node->value.text);
}

uint32_t NodeColour(const ValueNode* node)
{
    if (!node) return 0;
    double d = 0;
    if (node->type == kValueNumber) d = node->value.number;
    else if (node->type == kValueBool) return uint32_t(node->value.integer);
    else if (node->type == kValueString && node->value.text) d = std::strtod(node->value.text, nullptr);
    // 0xFF000000 and above do not fit an int: the low 32 bits of the whole number.
    if (!std::isfinite(d) || std::fabs(d) >= 9.0e18) return 0;
    // Casting through int64_t keeps colours above the int range and wraps negatives: 4294901760
    // becomes 0xFFFF0000 and -1 becomes 0xFFFFFFFF. The range check above keeps the first cast
    // defined.
    return uint32_t(int64_t(d));
}

Point NodeXY(const ValueNode* node)
{
    return Point{GetValueInt(FindValueChild(node, "x")), GetValueInt(FindValueChild(node, "y"))};
}

} // namespace status
