/*
 * Rectangle intersection and union, and a rounding multiply-divide, all without shared state.
 */
#include "platform/Geometry.h"

#include <algorithm>
#include <cstdlib>

bool IntersectRect(Rect& out, const Rect& a, const Rect& b)
{
    // Built in a local first, so out may be the same object as a or b.
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(r)) {
        out = Rect{};
        return false;
    }
    out = r;
    return true;
}

bool UnionRect(Rect& out, const Rect& a, const Rect& b)
{
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        out = Rect{};
        return false;
    }
    if (ea) { out = b; return true; }
    if (eb) { out = a; return true; }
    out = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return true;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t p = int64_t(a) * int64_t(b);
    const int64_t ap = std::llabs(p), ac = std::llabs(int64_t(c));
    // Adding half the divisor to the magnitude rounds halves away from zero: 5 * 1 / 2 gives (5 +
    // 1) / 2 = 3, and -5 gives -3.
    int64_t q = (ap + ac / 2) / ac;
    if ((p < 0) != (c < 0)) q = -q;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return int32_t(q);
}
