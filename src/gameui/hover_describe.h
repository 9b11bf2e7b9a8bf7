// The client's units as the hover labels see them.
#pragma once

struct CUnit;
struct HoverSubject;

bool HoverDescribeClientUnit(CUnit* unit, HoverSubject* out);
