// Callbacks hung on a client unit that fire when something happens to it: a state that
// reacts to being hit hangs one, keyed by the state, and takes it off when it ends.
#pragma once

#include <cstdint>

struct CUnit;

inline constexpr std::uint32_t CUNIT_EVENT_MISSILE_HIT = 0;
inline constexpr std::uint32_t CUNIT_EVENT_KEY_STATE = 1;

using CUnitEventFn = std::uint32_t (*)(std::uint32_t kind, CUnit* unit, CUnit* other, std::uint32_t value,
                                       std::uint32_t arg1, std::uint32_t arg2);

struct CUnitEvent
{
    std::uint32_t kind = 0, keyA = 0, keyB = 0;
    std::uint32_t arg1 = 0, arg2 = 0;
    CUnitEventFn callback = nullptr;
    CUnitEvent* previous = nullptr;
    CUnitEvent* next = nullptr;
    bool removed = false; // taken off while its list was firing; freed after the walk
};

// New records go to the head, so firing visits the newest first. Null unit: nothing.
CUnitEvent* CUnitAddEvent(CUnit* unit, std::uint32_t kind, std::uint32_t arg1, std::uint32_t arg2, CUnitEventFn fn,
                          std::uint32_t keyA, std::uint32_t keyB);
void CUnitRemoveEvents(CUnit* unit, std::uint32_t keyA, std::uint32_t keyB);
// Calls every record of the kind, newest first; a callback may remove any record of the
// list (its own or others) and those not yet visited are skipped. The last result, or 0.
std::uint32_t CUnitFireEvents(std::uint32_t kind, CUnit* unit, CUnit* other, std::uint32_t value);
void CUnitFreeEvents(CUnit* unit);
std::uint32_t CUnitEventCount(const CUnit* unit); // live records (tests)

void CUnitEventFrameHook();
void CUnitEventLeaveHook();
int CUnitEventSessionHook();
void CUnitEventMessageHook();
