#include "server/objects/object_placeholders.h"

int ObjPlaceholderUseKey(SGAMEDATA*, Unit*) { return 0; }
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA*, DungeonRoom*, std::uint32_t, std::int32_t, std::int32_t)
{
    return nullptr;
}
void ObjPlaceholderQueueSound(Unit*, std::uint32_t) {}
