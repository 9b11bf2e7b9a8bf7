// Rectangle arithmetic of the Win32 user calls.
#include "platform/win32/rect.h"

// The fields are stored as given, so a caller may pass left greater than right; IsRectEmpty then
// reports the rectangle as empty.
BOOL SetRect(RECT* r, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* r)
{
    if (r)
        *r = RECT{0, 0, 0, 0};
    return TRUE;
}

BOOL CopyRect(RECT* d, const RECT* s)
{
    if (!d || !s)
        return FALSE;
    *d = *s;
    return TRUE;
}

// Null, zero-sized and inverted rectangles all count as empty, which lets the callers below pass a
// possibly null source here before reading its fields.
BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }

BOOL IntersectRect(RECT* d, const RECT* a, const RECT* b)
{
    if (!d)
        return FALSE;
    // Rectangles that only share an edge do not intersect: with a ending at x = 10 and b starting
    // at x = 10, b->left >= a->right holds and the result is empty.
    if (IsRectEmpty(a) || IsRectEmpty(b) || a->left >= b->right || b->left >= a->right || a->top >= b->bottom ||
        b->top >= a->bottom)
    {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = RECT{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
              a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    return TRUE;
}

BOOL SubtractRect(RECT* d, const RECT* a, const RECT* b)
{
    if (!d)
        return FALSE;
    if (IsRectEmpty(a) || !b)
    {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // The work is done on a copy and stored last, so the destination may be a or b.
    RECT r = *a;
    bool overlap = !(b->left >= r.right || b->right <= r.left || b->top >= r.bottom || b->bottom <= r.top);
    if (overlap)
    {
        bool coversX = b->left <= r.left && b->right >= r.right;
        bool coversY = b->top <= r.top && b->bottom >= r.bottom;
        // One edge of the copy moves to the near side of the cut. With a = {0,0,10,10} and b =
        // {0,0,4,10}, b covers the full height and the left edge, so left becomes 4 and
        // {4,0,10,10} remains.
        if (coversX && coversY)
            r = RECT{0, 0, 0, 0};
        else if (coversY && b->left <= r.left)
            r.left = b->right;
        else if (coversY && b->right >= r.right)
            r.right = b->left;
        else if (coversX && b->top <= r.top)
            r.top = b->bottom;
        else if (coversX && b->bottom >= r.bottom)
            r.bottom = b->top;
    }
    *d = r;
    return IsRectEmpty(d) ? FALSE : TRUE;
}

BOOL OffsetRect(RECT* r, LONG dx, LONG dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p)
{
    // Left and top belong to the rectangle, right and bottom do not, so a point on the line
    // between two adjacent rectangles hits just one of them.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

// Unlike PtInRect, a coordinate equal to right or bottom counts as inside and stays as it is. None
// of the pointers may be null.
BOOL ClampPointToRect(const RECT* r, LONG* x, LONG* y)
{
    BOOL outside = FALSE;
    if (*x < r->left)
        *x = r->left, outside = TRUE;
    else if (*x > r->right)
        *x = r->right, outside = TRUE;
    if (*y < r->top)
        *y = r->top, outside = TRUE;
    else if (*y > r->bottom)
        *y = r->bottom, outside = TRUE;
    return outside;
}
