#include "monsters/monsters_install.h"

#include <cstdlib>

#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_msg.h"
#include "monsters/monster_npc.h"
#include "model/stats/stat_list.h"
#include "server/combat/combat_hooks.h"
#include "server/game_flow_messages.h"
#include "server/players/client_commands.h"
#include "server/server_units.h"
#include "server/test_commands.h"
#include "server/timed_events.h"
#include "server/town/hire.h"
#include "tables/monsters/monsters.h"

namespace
{
int sInit(SGAMEDATA* game, Unit* unit)
{
    MonsterAttachServerData(game, unit);
    return 1;
}

// The set-up needs the room (its level, the level's region), so it runs at the first placement.
void sPlaced(SGAMEDATA* game, Unit* unit, DungeonRoom* room)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (data && !data->initialised)
        MonsterInitMonster(game, room, unit, unit->unitId);
}

void sFree(SGAMEDATA* game, Unit* unit) { MonsterFreeMonsterData(game, unit); }

void sSendWhole(SGAMEDATA*, Unit* unit, GameClient* client)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data)
        return;
    MonsterAppearance a{};
    a.unitType = unit->unitType;
    a.monsterId = unit->unitId;
    a.monsterClass = static_cast<std::uint16_t>(unit->classId);
    a.x = static_cast<std::uint16_t>(UnitsGetX(unit));
    a.y = static_cast<std::uint16_t>(UnitsGetY(unit));
    a.life = StatsGetUnitStat(unit, MSTAT_LIFE, 0);
    a.maxLife = StatsGetUnitStat(unit, MSTAT_MAX_LIFE, 0);
    a.mode = unit->mode;
    for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
    {
        a.components[c] = data->base.components[c];
        a.variantCounts[c] = static_cast<std::uint8_t>(MonstersGetComponentVariantCount(unit, c));
    }
    a.typeFlags = data->typeFlags;
    a.special = data->typeFlags != 0 || (unit->flags & UNITFLAG_HIRED);
    a.namedIndex = data->superUniqueIndex;
    for (int i = 0; i < MONSTER_MODIFIER_IDS; ++i)
        a.modifiers[i] = data->modifierIds[i];
    a.nameStringId = data->nameId;
    a.playerOwned = (unit->flagsEx & UNITFLAGEX_HAS_OWNER) && unit->ownerType == UNIT_PLAYER;
    a.ownerId = unit->ownerId;
    SCmdSendAddMonster(client, a);
}

void sSendUpdate(SGAMEDATA* game, Unit* unit, GameClient* client, int)
{
    MonsterMsgSendMonsterState(game, unit, client, 0);
}

int sStartTalk(SGAMEDATA* game, Unit* player, Unit* npc)
{
    return MonsterAIStartNpcTalk(game, player, npc, MonsterAIGetVisitorList(npc), 0);
}
void sNpcInit(SGAMEDATA* game, Unit* player, Unit* npc)
{
    MonsterAINpcInit(game, player, npc, MonsterAIGetVisitorList(npc));
}
void sEndTalk(SGAMEDATA* game, Unit* player, Unit* npc)
{
    MonsterAIEndNpcTalk(game, player, npc, MonsterAIGetVisitorList(npc));
}

// The hireling drops what it was told before and acknowledges with its sound.
void sHirelingOrder(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t command, std::uint32_t first,
                    std::uint32_t second)
{
    constexpr std::uint16_t kOrderSound = 15;
    if (!AiGeneralGetRecord(hireling))
        return;
    AiGeneralClearCommands(game, hireling);
    AiCommandNode node{};
    node.kind = command;
    node.param[0] = static_cast<std::int32_t>(first);
    node.param[1] = static_cast<std::int32_t>(second);
    AiGeneralPushCommand(game, hireling, &node);
    SUnitQueueSound(hireling, kOrderSound, player);
}

int sCreateHireling(SGAMEDATA* game, Unit* player, Unit* hireling, const HirelingOffer* offer,
                    const std::uint32_t* petData)
{
    constexpr std::int32_t kLevelFromRow = 0xFFFF;
    return MonsterAICreateHireling(game, player, hireling, kLevelFromRow, offer, petData, 0);
}

Unit* sAiTarget(Unit* monster) { return AiGeneralGetTargetUnit(monster); }
void sSetHitReaction(Unit* monster, std::int32_t value)
{
    MonsterSetLastMode(monster, static_cast<std::uint32_t>(value));
}

// "#monster CLASS": a monster of the class three subtiles east of the speaker.
int sPlaceMonster(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long cls = std::strtol(arguments, &end, 10);
    if (end == arguments || cls < 0 || cls >= DataTblsGetMonStatsCount() || !player)
        return 0;
    const std::int32_t x = UnitsGetX(player) + 3, y = UnitsGetY(player);
    DungeonRoom* room = UnitsGetRoom(player);
    if (!room)
        return 0;
    if (DungeonRoom* at = DungeonFindRoomInAct(room->act, x, y))
        room = at;
    Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(cls), x, y, game, room, SUNIT_CREATE_PLACE,
                              MONMODE_NEUTRAL, 0);
    if (!m)
        return 0;
    MonsterStartSpawnMode(game, m, x, y);
    return 1;
}
} // namespace

void MonstersInstall()
{
    MonstersSetServerRecordsOn(true);
    static const SUnitTypeHooks hooks{sInit, sPlaced, sFree, sSendWhole, sSendUpdate};
    SUnitSetTypeHooks(UNIT_MONSTER, &hooks);
    EventSetClassHandler(EVENT_CLASS_MONSTERS, MonsterModeRunEvent);
    CombatHooks combat = CombatGetHooks();
    combat.setMonsterMode = MonsterSetMode;
    combat.setHitReaction = sSetHitReaction;
    combat.isMonsterUnit = MonsterIsMonsterUnit;
    combat.monsterRollDoubleDamage = MonsterRollDoubleDamage;
    combat.aiTarget = sAiTarget;
    combat.hirelingExpFactor = MonsterAIHirelingExpFactor;
    combat.hirelingLevelUp = MonsterAIHirelingLevelUp;
    CombatSetHooks(&combat);
    NpcHireSetCreateHook(sCreateHireling);
    TestCommandsAdd("monster", sPlaceMonster);
    static const PlrMsgNpcHooks npcHooks{sStartTalk, sNpcInit, sEndTalk, sHirelingOrder};
    PlrMsgSetNpcHooks(&npcHooks);
    AiInstall();
}

void MonstersUninstall()
{
    AiUninstall();
    PlrMsgSetNpcHooks(nullptr);
    SUnitSetTypeHooks(UNIT_MONSTER, nullptr);
    EventSetClassHandler(EVENT_CLASS_MONSTERS, nullptr);
    CombatHooks combat = CombatGetHooks();
    combat.setMonsterMode = nullptr;
    combat.setHitReaction = nullptr;
    combat.isMonsterUnit = nullptr;
    combat.monsterRollDoubleDamage = nullptr;
    combat.aiTarget = nullptr;
    combat.hirelingExpFactor = nullptr;
    combat.hirelingLevelUp = nullptr;
    CombatSetHooks(&combat);
    NpcHireSetCreateHook(nullptr);
    MonstersSetServerRecordsOn(false);
}
