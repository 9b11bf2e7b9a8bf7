// A recursive lock object over the emulation's critical section: made with the
// object, destroyed with it. The export tables hold one.
#pragma once

#include "platform/sync.h"

class CCritSect
{
  public:
    CCritSect() { InitializeCriticalSection(&section_); }
    ~CCritSect() { DeleteCriticalSection(&section_); }
    CCritSect(const CCritSect&) = delete;
    CCritSect& operator=(const CCritSect&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};
