#include "server/objects/object_placeholders.h"

#include "server/items/item_use.h"

int ObjPlaceholderUseKey(SGAMEDATA* game, Unit* player) { return ItemModeUseKey(game, player); }
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA*, DungeonRoom*, std::uint32_t, std::int32_t, std::int32_t)
{
    return nullptr;
}
void ObjPlaceholderQueueSound(Unit*, std::uint32_t) {}
