#pragma once
// Integer geometry with the conventions the engine uses throughout: rectangles
// are [left, right) x [top, bottom), y grows downwards.
#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect MakeRect(int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, x + w, y + h}; }

// Empty when it has no area (right <= left or bottom <= top).
inline bool IsRectEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline void SetRectEmpty(Rect& r) { r = Rect{}; }
inline bool PtInRect(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline void OffsetRect(Rect& r, int32_t dx, int32_t dy) { r.left += dx; r.right += dx; r.top += dy; r.bottom += dy; }
inline void InflateRect(Rect& r, int32_t dx, int32_t dy) { r.left -= dx; r.right += dx; r.top -= dy; r.bottom += dy; }

// Intersection; an empty result is set to all zeros and reported as false.
bool IntersectRect(Rect& out, const Rect& a, const Rect& b);
// Smallest rectangle holding both; an empty operand is ignored. False when both are empty.
bool UnionRect(Rect& out, const Rect& a, const Rect& b);

// a * b / c with the 64-bit product rounded half away from zero; -1 when c is 0
// or the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
