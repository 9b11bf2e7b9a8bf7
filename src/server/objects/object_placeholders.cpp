#include "server/objects/object_placeholders.h"

Unit* ObjPlaceholderDropTreasureClass(SGAMEDATA*, Unit*, Unit*, const TreasureClass*, std::int32_t, std::uint32_t)
{
    return nullptr;
}
Unit* ObjPlaceholderDropByCode(SGAMEDATA*, Unit*, std::uint32_t, std::uint32_t) { return nullptr; }
Unit* ObjPlaceholderDropRandomKind(SGAMEDATA*, Unit*, int) { return nullptr; }
void ObjPlaceholderDropRandomGold(SGAMEDATA*, DungeonRoom*, std::int32_t, std::int32_t) {}
int ObjPlaceholderIsMagicOrBetter(Unit*) { return 0; }
int ObjPlaceholderUseKey(SGAMEDATA*, Unit*) { return 0; }
Unit* ObjPlaceholderSpawnMonster(SGAMEDATA*, DungeonRoom*, std::uint32_t, std::int32_t, std::int32_t)
{
    return nullptr;
}
void ObjPlaceholderQueueSound(Unit*, std::uint32_t) {}
void ObjPlaceholderApplyDamage(SGAMEDATA*, Unit*, Unit*, std::uint32_t, std::int32_t) {}
int ObjPlaceholderDestroyCursorItem(SGAMEDATA*, Unit*, Unit*) { return 0; }
