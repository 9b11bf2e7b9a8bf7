/*
 * Holds the screen record, the last applied budget and a source function as file-local state. The
 * source is called anew on each query that reaches it.
 */
#include "client/act/screen_state.h"

namespace
{
ClientScreen sScreen;
ClientMemoryBudget sApplied;
ClientMemoryBudget (*sMachine)() = nullptr;
} // namespace

const ClientScreen& ClientGetScreen() { return sScreen; }
ClientScreen& ClientScreenForSwitch() { return sScreen; }
void ClientResetScreen() { sScreen = ClientScreen{}; }

void ClientSetAppliedCacheBudget(const ClientMemoryBudget& budget) { sApplied = budget; }

ClientMemoryBudget ClientGetCacheBudget()
{
    // A budget applied with enough false counts as none, so the source answers again.
    if (sApplied.enough)
        return sApplied;
    return sMachine ? sMachine() : ClientMemoryBudget{};
}

void ClientSetMachineBudgetSource(ClientMemoryBudget (*source)()) { sMachine = source; }
