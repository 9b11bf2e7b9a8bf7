// Fuzz target: whatever a server puts on the client's game list, cut into buffers as the
// transport hands them over, through the dispatch, with a few known units holding messages
// and replaying them. Nothing may crash, leak or grow a unit's queue past its bound.
#include <cstdint>
#include <cstdlib>

#include "client/units/unit_store.h"
#include "client/core/dispatch.h"


namespace
{
CUnit sUnits[4];
CUnit* sFind(std::uint32_t type, std::uint32_t id) { return id < 4 && type < 2 ? &sUnits[id] : nullptr; }
UnitMsgQueue* sGet(CUnit* u) { return u->held; }
void sSet(CUnit* u, UnitMsgQueue* q) { u->held = q; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DispatchSetUnitHooks({sFind, sGet, sSet});
    DispatchResetForGame();
    std::size_t at = 0;
    while (at < size)
    {
        // One byte gives the buffer's length (the list's packets hold at most 516).
        const std::size_t n = std::min<std::size_t>(1 + data[at] * 2, size - at - 1);
        ++at;
        DispatchServerMessages(data + at, static_cast<int>(n));
        at += n;
        for (CUnit& u : sUnits)
        {
            if (u.held && u.held->usedCount > HELD_QUEUE_MAX)
                std::abort();
            ReplayUnitMessages(&u);
        }
    }
    for (CUnit& u : sUnits)
        FreeUnitMessageQueue(&u);
    return 0;
}
