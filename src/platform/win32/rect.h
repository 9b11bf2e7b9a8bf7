// Rectangle arithmetic; right and bottom are exclusive.
#pragma once

#include "platform/win32/win32_user.h"

BOOL SetRect(RECT* rect, LONG left, LONG top, LONG right, LONG bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* destination, const RECT* source);
BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
// a minus b when b covers a fully in one direction (so the rest is a rectangle); a when they do
// not overlap or the rest is not a rectangle; empty when b covers a.
BOOL SubtractRect(RECT* destination, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, LONG dx, LONG dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
// Moves the point into the rectangle, both ends included; TRUE when it was outside.
BOOL ClampPointToRect(const RECT* rect, LONG* x, LONG* y);
