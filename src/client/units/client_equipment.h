// The client's own check of a holder's equipment against its stats: an equipped item whose
// requirements the holder no longer meets has its stats taken out of the holder's copy and
// carries the requirements-unmet mark until they are met again. The holder's strength,
// dexterity and level are the client's own stats; the items' bonuses come from the copy.
#pragma once

#include <cstdint>

struct CUnit;
struct Unit;

// Whether the holder meets the item's requirements, the quiver rule included.
bool CItemMeetsRequirements(CUnit* holder, Unit* item);
// Re-checks every equipped item (and usable charm) of a player, or of a monster with unit
// flag 0x200; the holder's looks are re-resolved when anything changed.
// Nothing before the holder's level is known.
void CItemRefreshEquipment(CUnit* holder);
// After an item moved: its stats leave the holder it no longer counts for (not worn, not a
// charm in a grid, or at the second weapon set), then both holders are re-checked.
void CItemSettleAfterMove(Unit* item, CUnit* holder);
// Sets the current charges of a charged skill on an item or, failing that, on the items in its
// sockets: false when no list holds the skill or the stored value has no maximum.
bool CItemSetChargesInLists(Unit* item, std::int32_t skill, std::int32_t level, std::int32_t charges);

struct CEquipmentStats
{
    std::uint32_t refreshes = 0;
    std::uint32_t lastPasses = 0; // enabling passes of the last refresh
    std::uint32_t passLimitHits = 0;
};
const CEquipmentStats& CEquipmentGetStats();
inline constexpr std::uint32_t CEQUIPMENT_PASS_LIMIT = 101;
