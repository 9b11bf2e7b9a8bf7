/*
 * Connects the monster code to the rest of the server by filling hook tables. MonstersInstall
 * registers small adapters, and from then on control arrives through them: the unit core creates,
 * places, frees and sends monsters, while combat, missiles, objects, town services and client talk
 * ask for monster actions. The adapters mostly add a missing argument or a fixed flag and pass the
 * call on. Two test commands parse text and spawn on request. MonstersUninstall clears the hooks
 * again, so a hook added on one side needs its counterpart on the other.
 */
#include "monsters/monsters_install.h"

#include <cstdlib>
#include <cstring>

#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_think.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_msg.h"
#include "monsters/monster_spawn.h"
#include "server/missiles/missile_services.h"
#include "monsters/monster_npc.h"
#include "monsters/monster_region.h"
#include "monsters/monster_unique.h"
#include "server/objects/object_placeholders.h"
#include "tables/monsters/monster_looks.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "server/combat/combat_hooks.h"
#include "server/game_flow_messages.h"
#include "server/players/client_commands.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/test_commands.h"
#include "server/timed_events.h"
#include "server/town/hire.h"
#include "server/town/store_stock.h"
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

void sFree(SGAMEDATA* game, Unit* unit)
{
    // A monster removed in a held skill mode gives back what the skill reserved.
    if (const MonsterSkillHooks& hooks = MonstersGetSkillHooks();
        hooks.endHeldSkill && StatesHasState(unit, MONSTER_STATE_DEFER_DEATH))
        hooks.endHeldSkill(game, unit);
    // Comes last, so that the skill hook above still finds the monster's server data.
    MonsterFreeMonsterData(game, unit);
}

void sSendWhole(SGAMEDATA*, Unit* unit, GameClient* client)
{
    MonsterServerData* data = MonsterGetData(unit);
    if (!data)
        return;
    MonsterAppearance a{};
    a.unitType = unit->unitType;
    a.monsterId = unit->unitId;
    a.monsterClass = static_cast<std::uint16_t>(unit->classId);
    // The message carries 16-bit positions, and the shot count below is computed from these cut
    // values, not from the unit's own. Thus 40000 and 30000 give 70000, masked to 4464, which a
    // client can work out from the message alone.
    a.x = static_cast<std::uint16_t>(UnitsGetX(unit));
    a.y = static_cast<std::uint16_t>(UnitsGetY(unit));
    a.life = StatsGetUnitStat(unit, kStatLife, 0);
    a.maxLife = StatsGetUnitStat(unit, kStatMaxLife, 0);
    a.mode = unit->mode;
    for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
    {
        a.components[c] = data->base.components[c];
        a.variantCounts[c] = static_cast<std::uint8_t>(MonstersGetComponentVariantCount(unit, c));
    }
    a.typeFlags = data->typeFlags;
    // Set for a monster with at least one type flag, and for a hired one even when its flags are
    // 0.
    a.special = data->typeFlags != 0 || (unit->flags & UNITFLAG_HIRED);
    a.namedIndex = data->superUniqueIndex;
    for (int i = 0; i < MONSTER_MODIFIER_IDS; ++i)
        a.modifiers[i] = data->modifierIds[i];
    a.nameStringId = data->nameId;
    a.playerOwned = (unit->flagsEx & UNITFLAGEX_HAS_OWNER) && unit->ownerType == UNIT_PLAYER;
    a.ownerId = unit->ownerId;
    SCmdSendAddMonster(client, a);
    // The client starts its copy of the shot count here; both then count the neutral messages.
    StatsSetUnitStat(unit, kStatShotCount, (a.x + a.y) & 0xFFFF, 0);
}

void sSendUpdate(SGAMEDATA* game, Unit* unit, GameClient* client, int)
{
    MonsterMsgSendMonsterState(game, unit, client, 0);
}

// The talk hooks know just the player and the npc. This adapter and the next two look up the npc's
// visitor list, so start, init and end all work on the list the npc itself yields.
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
    // Cleared before the push, so that earlier orders do not run ahead of the new one. A unit
    // without an AI record has already been turned away.
    AiGeneralClearCommands(game, hireling);
    AiCommandNode node{};
    node.kind = command;
    node.param[0] = static_cast<std::int32_t>(first);
    node.param[1] = static_cast<std::int32_t>(second);
    AiGeneralPushCommand(game, hireling, &node);
    SUnitQueueSound(hireling, kOrderSound, player);
}

// A missile's monster of the class, beside the point when the point itself is taken.
Unit* sSpawnMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t cls,
                    std::int32_t mode)
{
    // Flags 0 means the monster is counted in its region, gets its class set-up and may bring its
    // minion party.
    return room ? MonsterSpawn(game, room, x, y, cls, mode, 1, 0) : nullptr;
}
Unit* sSpawnLevelMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    MonsterSpawnLevelMonsterAt(game, room, x, y);
    // Null even when a monster was placed, so a caller cannot read success from the result.
    return nullptr;
}

// An object's monster: on its spot, else within three subtiles.
Unit* sObjectSpawn(SGAMEDATA* game, DungeonRoom* room, std::uint32_t cls, std::int32_t x, std::int32_t y)
{
    const auto c = static_cast<std::int32_t>(cls);
    // 136 is SPAWN_IGNORE_BLOCK plus SPAWN_UNCOUNTED (128 + 8), so the first try takes the exact
    // point even if it is blocked. The second keeps just the 8: it respects blocking, and its
    // radius of 3 means rings out to 9 subtiles. Neither try adds to the region's count.
    if (Unit* m = MonsterSpawn(game, room, x, y, c, MONMODE_NEUTRAL, -1, 136))
        return m;
    return MonsterSpawn(game, room, x, y, c, MONMODE_NEUTRAL, 3, 8);
}
Unit* sObjectLevelClassNear(SGAMEDATA* game, Unit* object, std::int32_t base, std::int32_t radius)
{
    return MonsterSpawnLevelClassNearUnit(game, object, base, MONMODE_NEUTRAL, radius, 8);
}
// The first class of the level's region that lies in a family's range names the family.
std::int32_t sAmbushFamily(SGAMEDATA* game, std::int32_t levelId, int act, std::int32_t fallback)
{
    const MonsterRegion* region = MonsterRegionGet(MonsterRegionTableOf(game), levelId);
    if (!region)
        return fallback;
    // The act's own family spans five classes, the others in the list four. With act 0, class 7
    // lies in 5 to 9 and gives 5, while class 172 lies in 170 to 173 and gives 170. A class
    // outside these ranges moves the search to the next entry, so the order of the region's
    // entries decides between families.
    const std::int32_t own = act == 1 ? 96 : 5;
    for (int i = 0; i < region->entryCount; ++i)
    {
        const std::int32_t c = region->entries[i].monsterClass;
        if (c >= own && c < own + 5)
            return own;
        for (std::int32_t base : {0, 170, 274, 379, 383, 387})
            if (c >= base && c < base + 4)
                return base;
    }
    return fallback;
}
Unit* sObjectUnique(SGAMEDATA* game, DungeonRoom* room)
{
    const MonsterRegion* region =
        room ? MonsterRegionGet(MonsterRegionTableOf(game), DungeonGetLevelIdOfRoom(room)) : nullptr;
    if (!region)
        return nullptr;
    for (int i = 0; i < region->entryCount; ++i)
    {
        const std::int32_t c = region->entries[i].monsterClass;
        const MonStatsRecord* row =
            c >= 0 && c < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(c) : nullptr;
        const MonStats2Record* looks = row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
        // The first entry that can walk decides, with no random choice among the entries. Its
        // spawn result is returned even if null; later entries are not tried. The zero coordinates
        // ask for a random position, and the last 1 for one that avoids entrances.
        if (looks && (looks->dwModeFlags & (1u << MONMODE_WALK)))
            return MonsterSpawnUnique(game, room, nullptr, c, 1, 0, 0, 1);
    }
    return nullptr;
}

// A shrine's promotion: a plain, walking, hostile monster that is no boss.
int sPromotable(Unit* candidate, Unit* player)
{
    if (!candidate || candidate == player || candidate->unitType != UNIT_MONSTER || !MonsterGetData(candidate))
        return 0;
    // Besides the alignment, the mode must be neutral or walking, so a monster caught in an
    // attack, a hit reaction or its death is passed over.
    if (StatsGetUnitAlignment(candidate) != 0 ||
        (candidate->mode != MONMODE_NEUTRAL && candidate->mode != MONMODE_WALK))
        return 0;
    const MonStats2Record* looks = MonsterLooksOf(candidate);
    if (!looks || !(looks->dwModeFlags & (1u << MONMODE_WALK)) || looks->nHeight == 0)
        return 0;
    if (MonstersIsBoss(nullptr, candidate) || MonstersIsPrimeEvil(candidate) ||
        MonsterHasTypeFlag(candidate, 0x1F))
        return 0;
    return 1;
}
Unit* sPromoteNearest(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return nullptr;
    // sPromotable is the filter of the search, so the nearest unit that qualifies is found, not
    // the nearest unit. It is promoted where it stands and gains no minions.
    Unit* m = UnitFindsFindNearest(player, UnitsGetX(player), UnitsGetY(player), 0, sPromotable);
    if (m)
        MonsterMakeUnique(game, m);
    return m;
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

constexpr long kPlaceMonsterReach = 40;

// "#monster CLASS [DX DY] [party|unique]": a monster of the class three subtiles east of the speaker,
// or at the offset (at most 40 subtiles each way) where a crowd is spread out; with "party",
// spawned as the population spawns it, with the minions its class leads; with "unique", a unique
// leader of the class and its minions.
int sPlaceMonster(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long cls = std::strtol(arguments, &end, 10);
    // A number too large for long is clamped by strtol to its largest value, so the table bound
    // refuses it. The bounds must hold before cls is cast to 32 bits.
    if (end == arguments || cls < 0 || cls >= DataTblsGetMonStatsCount() || !player)
        return 0;
    long dx = 3, dy = 0;
    bool offset = false;
    const char* rest = end;
    char* after = nullptr;
    const long ox = std::strtol(rest, &after, 10);
    // The offset is optional, but a first number demands a second. "5 10 -4 party" reads class 5
    // and offset 10, -4, and leaves " party" for the word test. In "5 party" no number follows, so
    // after equals rest and the default of 3, 0 stays.
    if (after != rest)
    {
        const char* more = after;
        const long oy = std::strtol(more, &after, 10);
        if (after == more || ox < -kPlaceMonsterReach || ox > kPlaceMonsterReach || oy < -kPlaceMonsterReach ||
            oy > kPlaceMonsterReach)
            return 0;
        dx = ox;
        dy = oy;
        offset = true;
        end = after;
    }
    while (*end == ' ')
        ++end;
    const bool party = std::strcmp(end, "party") == 0;
    const bool unique = std::strcmp(end, "unique") == 0;
    if (*end && !party && !unique)
        return 0;
    const std::int32_t x = UnitsGetX(player) + static_cast<std::int32_t>(dx),
                       y = UnitsGetY(player) + static_cast<std::int32_t>(dy);
    DungeonRoom* room = UnitsGetRoom(player);
    if (!room)
        return 0;
    // An offset of up to 40 subtiles can leave the speaker's room, so the room that holds the
    // point is used when the act has one there; otherwise the speaker's room stays.
    if (DungeonRoom* at = DungeonFindRoomInAct(room->act, x, y))
        room = at;
    if (party)
        return MonsterSpawn(game, room, x, y, static_cast<std::int32_t>(cls), MONMODE_NEUTRAL, 4, 0) ? 1 : 0;
    // Passing 0 for mayBeChampion matters: a champion would come without minions.
    if (unique) // a unique leader of the class with its minions, as a level's population rolls one
        return MonsterSpawnUnique(game, room, nullptr, static_cast<std::int32_t>(cls), 0, x, y, 0) ? 1 : 0;
    // At an offset the point may be a tree or a wall: the nearest free spot within two rings.
    Unit* m = offset ? MonsterSpawn(game, room, x, y, static_cast<std::int32_t>(cls), MONMODE_NEUTRAL, 2, 0)
                     : SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(cls), x, y, game, room,
                                       SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0);
    if (!m)
        return 0;
    // Without an offset the unit was made directly by SUnitCreateUnit and not through
    // MonsterSpawn, so its spawn mode is started here.
    if (!offset)
        MonsterStartSpawnMode(game, m, x, y);
    return 1;
}

// "#superunique HCIDX": the named monster of that fixed number four subtiles east of the
// speaker, with its group, as a level's preset places it.
int sPlaceSuperUnique(SGAMEDATA* game, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long hcIdx = std::strtol(arguments, &end, 10);
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    // The typed number is not a table row and is translated first; -1 covers text without a
    // number. A row whose placed bit is already set is refused by MonsterSpawnSuperUnique unless
    // it stacks, so repeating the command can return 0.
    const std::int32_t row =
        end != arguments ? DataTblsGetHardcodedSuperUnique(static_cast<std::int32_t>(hcIdx)) : -1;
    if (!room || row < 0)
        return 0;
    return MonsterSpawnSuperUnique(game, room, UnitsGetX(player) + 4, UnitsGetY(player), row) ? 1 : 0;
}
} // namespace

namespace
{
void sSideChanged(Unit* unit, std::uint32_t oldSide, std::uint32_t newSide)
{
    // The hook is handed units of other types too, but region counts concern monsters. A unit
    // without a game has no region table to update.
    if (unit && unit->unitType == UNIT_MONSTER && unit->game)
        MonsterRegionUpdateCounts(unit->game->monsterRegions, unit, oldSide, newSide);
}
} // namespace

void MonstersInstall()
{
    SUnitSetSideChangeHook(sSideChanged);
    MonstersSetServerRecordsOn(true);
    // Static because the address is handed over: a local table would be gone once this function
    // returns. The object and npc tables below follow the same rule.
    static const SUnitTypeHooks hooks{sInit, sPlaced, sFree, sSendWhole, sSendUpdate};
    SUnitSetTypeHooks(UNIT_MONSTER, &hooks);
    EventSetClassHandler(EVENT_CLASS_MONSTERS, MonsterModeRunEvent);
    // The current table is copied, the monster entries are replaced and the whole is written back.
    // Starting from an empty table instead would wipe the entries that other systems set.
    CombatHooks combat = CombatGetHooks();
    combat.setMonsterMode = MonsterSetMode;
    combat.setHitReaction = sSetHitReaction;
    combat.isMonsterUnit = MonsterIsMonsterUnit;
    combat.monsterRollDoubleDamage = MonsterRollDoubleDamage;
    combat.aiTarget = sAiTarget;
    combat.hirelingExpFactor = MonsterAIHirelingExpFactor;
    combat.hirelingLevelUp = MonsterAIHirelingLevelUp;
    combat.monsterHasTypeFlag = MonsterHasTypeFlagHook;
    combat.monsterModsOnDamage = MonsterModsOnDamage;
    combat.monsterModsOnHitOutcome = MonsterModsOnHitOutcome;
    CombatSetHooks(&combat);
    MissileServiceHooks missiles = MissilesGetServiceHooks();
    missiles.spawnMonster = sSpawnMonster;
    missiles.spawnLevelMonster = sSpawnLevelMonster;
    missiles.missileCreated = MonsterModsOnMissileCreated;
    MissilesSetServiceHooks(&missiles);
    MonstersSetEventHandler(MONSTER_EVENT_MODIFIER, MonsterModsOnModEvent);
    static const ObjMonsterHooks objectHooks{sObjectSpawn, sObjectLevelClassNear, sAmbushFamily, sObjectUnique,
                                             sPromoteNearest};
    ObjSetMonsterHooks(&objectHooks);
    NpcHireSetCreateHook(sCreateHireling);
    NpcStoreSetOpenedHook(MonsterAISetVisitorTrading);
    TestCommandsAdd("monster", sPlaceMonster);
    TestCommandsAdd("superunique", sPlaceSuperUnique);
    static const PlrMsgNpcHooks npcHooks{sStartTalk, sNpcInit, sEndTalk, sHirelingOrder, AiNpcStopForTalk};
    PlrMsgSetNpcHooks(&npcHooks);
    AiInstall();
}

// Monsters should be freed before this runs: with the type hooks cleared, sFree is no longer
// called for them, and it is what releases their server data. The combat and missile tables are
// again read, changed and written back, so entries this code did not set survive.
void MonstersUninstall()
{
    SUnitSetSideChangeHook(nullptr);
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
    combat.monsterHasTypeFlag = nullptr;
    combat.monsterModsOnDamage = nullptr;
    combat.monsterModsOnHitOutcome = nullptr;
    CombatSetHooks(&combat);
    MissileServiceHooks missiles = MissilesGetServiceHooks();
    missiles.spawnMonster = nullptr;
    missiles.spawnLevelMonster = nullptr;
    missiles.missileCreated = nullptr;
    MissilesSetServiceHooks(&missiles);
    MonstersSetEventHandler(MONSTER_EVENT_MODIFIER, nullptr);
    ObjSetMonsterHooks(nullptr);
    NpcHireSetCreateHook(nullptr);
    NpcStoreSetOpenedHook(nullptr);
    MonstersSetServerRecordsOn(false);
}
