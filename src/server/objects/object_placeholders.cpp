#include "server/objects/object_placeholders.h"

#include "model/units/unit.h"
#include "server/items/item_use.h"
#include "server/server_units.h"

int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player) { return ItemModeUseKey(game, player); }
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA*, DungeonRoom*, std::uint32_t, std::int32_t, std::int32_t)
{
    return nullptr;
}
// A player hears its own sounds alone; an object's sound reaches every client that sees it.
void ObjPlaceholderQueueSound(Unit* unit, std::uint32_t sound)
{
    if (unit)
        SUnitQueueSound(unit, static_cast<std::uint16_t>(sound), unit->unitType == UNIT_PLAYER ? unit : nullptr);
}
