/*
 * Forwards object requests to the item, monster and sound code; the monster hooks and the portal
 * partner sit in file-wide state, shared by every game, until another call replaces them.
 */
#include "server/objects/object_placeholders.h"

#include "model/units/unit.h"
#include "server/items/item_use.h"
#include "server/server_units.h"

int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player) { return ItemModeUseKey(game, player); }
namespace
{
ObjMonsterHooks sMonsterHooks{};
ObjPortalPartnerFn sPortalPartner = nullptr;
} // namespace

void ObjSetPortalPartnerHook(ObjPortalPartnerFn fn) { sPortalPartner = fn; }
ObjPortalPartnerFn ObjGetPortalPartnerHook() { return sPortalPartner; }

// The table is copied, so the caller's own may go away afterwards; null empties every hook at
// once.
void ObjSetMonsterHooks(const ObjMonsterHooks* hooks) { sMonsterHooks = hooks ? *hooks : ObjMonsterHooks{}; }
const ObjMonsterHooks& ObjGetMonsterHooks() { return sMonsterHooks; }

Unit* ObjPlaceholderSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::uint32_t monsterClass, std::int32_t x,
                                 std::int32_t y)
{
    if (!sMonsterHooks.spawnMonster || !game || !room)
        return nullptr;
    return sMonsterHooks.spawnMonster(game, room, monsterClass, x, y);
}
// A player hears its own sounds alone; an object's sound reaches every client that sees it.
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound)
{
    // Only the low 16 bits of the sound number are queued.
    if (unit)
        SUnitQueueSound(unit, static_cast<std::uint16_t>(sound), unit->unitType == UNIT_PLAYER ? unit : nullptr);
}
