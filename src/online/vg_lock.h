// Holds a critical section of the online client's state for its scope.
#pragma once

#include "platform/sync.h"

class VgLockHold
{
  public:
    explicit VgLockHold(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
    ~VgLockHold() { LeaveCriticalSection(section_); }
    VgLockHold(const VgLockHold&) = delete;
    VgLockHold& operator=(const VgLockHold&) = delete;

  private:
    CRITICAL_SECTION* section_;
};
