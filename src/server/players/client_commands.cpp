/*
 * Carries out client packets on the sending player. PlrMsgRunCommand takes the id from the first
 * byte, finds the row in PlrMsgCommandTable, applies a per-frame budget and a may-act test, and
 * calls the handler, which answers with a CCMD_ status. Handlers decode their fields, check the
 * target, and then start a mode, change a state or call another server module. A target out of
 * reach makes the player run to it with a pending request stored on the unit, and sRetryInteract
 * is the hook for trying that interaction again. Skill and townsman work passes through hook
 * tables whose entries may be empty, so entries are tested before they are called.
 */
#include "server/players/client_commands.h"

#include <algorithm>
#include <array>

#include <cstdlib>

#include "model/stats/stat_ids.h"
#include "levels/drlg/drlg_types.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/paths/path_types.h"
#include "model/players/player_data.h"
#include "model/room_hooks.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "proto/command_fields.h"
#include "proto/message_lengths.h"
#include "server/arena.h"
#include "server/act_rooms.h"
#include "server/chat_messages.h"
#include "server/clients.h"
#include "server/stat_messages.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "server/game_table.h"
#include "server/client_join_leave.h"
#include "server/test_commands.h"
#include "server/players/item_commands.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_use_commands.h"
#include "server/move_messages.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"
#include "server/players/player_events.h"
#include "server/combat/class_stats.h"
#include "server/player_modes.h"
#include "server/players/player_units.h"
#include "server/pets/pets.h"
#include "server/players/pets_equip.h"
#include "server/server_units.h"
#include "server/social/chat_commands.h"
#include "server/social/party_screen.h"
#include "server/social/relations.h"
#include "server/server_env.h"
#include "server/timed_events.h"
#include "server/trade/cube.h"
#include "server/trade/player_death.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"
#include "tables/quest_record.h"
#include "server/trade/player_trade.h"
#include "server/unit_anim_events.h"
#include "server/players/player_warps.h"
#include "server/unit_warps.h"
#include "tables/skills.h"
#include "util/cached_time.h"

namespace
{
// The one state a client may switch off by command; sClearState12 never touches another.
constexpr std::int32_t kStateClearable = 12;
constexpr std::int32_t kBasicSkill = 0; // the attack every class has
// Set by a successful jump in sResync and taken off by sJumpEnd. While it is on, a further resync
// can only walk.
constexpr std::int32_t kStateJumped = 108;
// Frames until the next jump is allowed, in the ordinary case. sResync draws a longer wait when
// the client's recent jumps have filled its stamps.
constexpr std::uint32_t kJumpDelay = 125;
// Distance bands of sResync: below 5 nothing happens, 15 to 45 may jump, and what lies between or
// beyond only walks.
constexpr std::int32_t kResyncWalk = 15, kResyncJump = 45, kResyncNear = 5;
constexpr std::int32_t kJumpPathType = 15;
constexpr std::uint32_t kJumpBlockMask = 1033;
// Written to the path's stepLimit, which is an 8-bit field, so a new value must stay at 255 or
// less.
constexpr std::int32_t kJumpStepLimit = 77;
// Exclusive limits: an interaction starts at once only below them. With a player target, distance
// 8 acts directly and 9 runs up first.
constexpr std::int32_t kInteractPlayer = 9, kInteractMonster = 7, kInteractItem = 5;
constexpr std::uint32_t kInteractLineMask =
    0x804; // what must not stand between a player and the object it operates
constexpr std::uint32_t kObjectModeLast = 7;
constexpr std::uint32_t kEventJumpEnd = 12;
constexpr std::int32_t kStateInteractProxy = 143; // a unit whose interaction target takes its skills
// Kind 1 runs up only when the target is out of melee reach, kind 4 does so even when it is within
// reach, and other kinds start where the player stands.
constexpr std::int32_t kSkillRangeMelee = 1, kSkillRangeApproach = 4;

std::uint32_t sFrame(SGAMEDATA* game) { return game->frameCount; }

// Length check for commands whose handler reads no fields. A positive table length must match
// exactly; otherwise the length is worked out from the packet's own bytes. It reads packet[0], so
// the caller must have ruled out null and empty packets, as PlrMsgRunCommand does.
bool sSized(const std::uint8_t* packet, int size)
{
    const int expected = PlrMsgCommandLength(packet[0]);
    if (expected > 0)
        return size == expected;
    return ProtoClientMessageLength(packet, static_cast<std::size_t>(size)) == size;
}

// The larger of the two axis gaps, not the straight-line distance, so the ranges checked with it
// are squares. From (100, 100) to (130, 110) the gaps are 30 and 10 and the result is 30.
std::int32_t sAxis(Unit* a, std::int32_t x, std::int32_t y)
{
    return std::max(std::abs(UnitsGetX(a) - x), std::abs(UnitsGetY(a) - y));
}

GameClient* sClient(SGAMEDATA* game, Unit* player) { return SUnitGetPlayerClient(game, player); }

// Tells whether an item is on the player rather than in the world. Callers skip the act and range
// checks when it is, so a wrong yes here would let a far item through.
bool sHolds(Unit* player, Unit* item)
{
    // Without an inventory the answer is no, even when the item's ownerId names the player.
    if (!player->inventory || item->unitType != UNIT_ITEM)
        return false;
    // An item in the player's own inventory need not carry the player as its unit owner.
    return InventoryGetCursorItem(player->inventory) == item || item->ownerId == player->unitId ||
           InventoryContainsItem(player->inventory, item);
}

// The plain interaction names its unit only.
bool sReadUnit(const std::uint8_t* p, int size, ProtoCmdInteractEx& out)
{
    ProtoCmdUnit m;
    if (!CCmdRead(p, size, m))
        return false;
    // The flag is set to 0 by hand because the short packet has no such field and the caller reads
    // it from the shared struct.
    out.unitType = m.unitType, out.unitId = m.unitId, out.flag = 0;
    return true;
}

// Shared body of walking and running to a unit. A non-zero status from the reader ends the
// command, which relies on CCMD_DONE being zero. The answer is done even if the mode does not
// start.
int sUnitCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size, std::uint32_t mode)
{
    Unit* target = nullptr;
    if (const int status = PlrMsgReadUnitTarget(game, player, p, size, &target))
        return status;
    StartModeID(game, player, nullptr, mode, target->unitType, target->unitId, 0);
    return CCMD_DONE;
}

// Shared body of walking and running to a point. The reader also stamps lastMoveFrame, so an
// accepted move puts off the next position correction.
int sPointCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size, std::uint32_t mode)
{
    std::int32_t x = 0, y = 0;
    if (const int status = PlrMsgReadPositionTarget(game, player, p, size, &x, &y))
        return status;
    PlrModesStartModeXY(game, player, nullptr, mode, x, y, 0);
    return CCMD_DONE;
}

int sWalkXY(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n)
{
    return sPointCommand(g, u, p, n, PLRMODE_WALK);
}
int sRunXY(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n) { return sPointCommand(g, u, p, n, PLRMODE_RUN); }
int sWalkUnit(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n)
{
    return sUnitCommand(g, u, p, n, PLRMODE_WALK);
}
int sRunUnit(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n) { return sUnitCommand(g, u, p, n, PLRMODE_RUN); }

// A melee skill out of reach, or one that always closes in, runs the player to its unit first;
// the path's end starts the pending skill. A missile target has no mode to ask about.
bool sSkillNeedsApproach(Unit* player, Skill* skill, Unit* target)
{
    // The skill's range kind alone settles the "always approach" case, so the melee reach test
    // runs only for kind 1.
    const std::int32_t kind = SkillsGetRangeKind(player, skill);
    if (kind == kSkillRangeApproach)
        return true;
    const std::int32_t moving = target->unitType == UNIT_MISSILE ? 0 : UnitsIsInMovingModeBool(target);
    return kind == kSkillRangeMelee && !UnitsIsInMeleeRange(player, target, moving);
}

// The skill on a unit: only a row marked for them acts on objects, items and tile units, and a
// unit that stands in for another passes the skill on to it.
int sSkillOnUnit(SGAMEDATA* game, Unit* player, Skill* skill, std::uint32_t mode, Unit* target, bool approach)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(SkillsGetSkillId(skill));
    // A skill that may not act on this kind of unit is dropped quietly as done, not reported as
    // refused.
    if (UnitsIsStaticType(target->unitType) && !(row && DataTblsSkillHasFlag(row, SKILLS_FLAG_TARGET_ITEM)))
        return CCMD_DONE;
    if (StatesHasState(target, kStateInteractProxy))
        if (Unit* behind = SUnitGetInteractUnit(game, target))
            target = behind;
    if (approach && sSkillNeedsApproach(player, skill, target))
    {
        // The run's own start clears any pending request, so the skill is recorded after it.
        if (StartModeID(game, player, nullptr, PLRMODE_RUN, target->unitType, target->unitId, 0))
            UnitsSetPlayerPendingMode(player, static_cast<std::uint32_t>(SkillsGetSkillId(skill)),
                                      target->unitType, target->unitId);
        // The skill has not started yet at this point. If the run itself failed to start, no
        // pending skill was recorded and the command simply ends.
        return CCMD_DONE;
    }
    StartModeID(game, player, skill, mode, target->unitType, target->unitId, 0);
    return CCMD_DONE;
}

// The equipment check of a skill command: a skill the hands, ammunition or mana do not allow
// gives way to the basic attack when its row says so, which is checked in turn.
std::int32_t sCheckEquipment(Unit* player, Skill** skill)
{
    // The skill pointer is in and out: after a fallback the caller holds the basic attack and must
    // read the mode from that. A flagged skill that lacks mana is replaced by skill 0, and the
    // result is then that of the attack's own check.
    std::int32_t usable = SkillsCheckUsable(player, *skill);
    const SkillsRecord* row = DataTblsGetSkillsRecord(SkillsGetSkillId(*skill));
    if ((usable == SKILL_NO_MANA || usable == SKILL_BAD_HANDS || usable == SKILL_RESTRICTED) && row &&
        DataTblsSkillHasFlag(row, SKILLS_FLAG_ATTACK_NO_MANA))
    {
        // If the player has no basic attack, the first verdict is returned and the caller's skill
        // stays as it was.
        Skill* basic = SkillsGetSkillById(player, kBasicSkill);
        if (!basic)
            return usable;
        *skill = basic;
        usable = SkillsCheckUsable(player, basic);
    }
    return usable;
}

// Skill commands: the hand's skill is started at the point or on the unit when the equipment
// allows it.
int sSkill(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size, bool left, bool onUnit, bool approach)
{
    // Only one kind of target is filled in: a unit command leaves the point at 0, 0 and a point
    // command leaves the unit null. The skill hook receives both and has to cope with either form.
    std::int32_t x = 0, y = 0;
    Unit* target = nullptr;
    const int status = onUnit ? PlrMsgReadUnitTarget(game, player, p, size, &target)
                              : PlrMsgReadPositionTarget(game, player, p, size, &x, &y);
    if (status)
        return status;
    // The packet names no skill. The skill is the one the server has in that hand, set earlier by
    // sSelectSkill.
    Skill* skill = left ? UnitsGetLeftSkill(player) : UnitsGetRightSkill(player);
    if (!skill)
        return CCMD_REFUSED;
    // The skill code checks the skill, the unit and the point itself before any mode starts.
    if (const PlrModeSkillHooks& hooks = PlrModesGetSkillHooks();
        hooks.checkCommand && !hooks.checkCommand(game, player, skill, target, x, y))
        return CCMD_REFUSED;
    // Counted before the equipment check, so a command that then fails for lack of mana adds one
    // as well.
    StatsAddUnitStat(player, kStatShotCount, 1, 0);
    // May swap the skill for the basic attack, so the mode must be looked up after this call and
    // not before.
    const std::int32_t usable = sCheckEquipment(player, &skill);
    if (usable != SKILL_USABLE)
    {
        // The notice goes out only for a point command; a unit command that lacks mana ends
        // without one.
        if (usable == SKILL_NO_MANA && !onUnit)
            if (GameClient* client = SUnitGetPlayerClient(game, player))
                PlrMsgSendRefusedNotice(game, client);
        return CCMD_DONE;
    }
    const std::uint32_t mode = SkillsGetSkillModeOfUnit(player, skill);
    // The mode indexes PlrModeStartTable below, so a value outside the table has to stop here.
    if (mode >= PLRMODE_COUNT)
        return CCMD_DONE;
    // The table row says whether the mode can start on a unit or at a point. A mismatch, such as a
    // point-only mode sent with a unit, does nothing and still counts as done.
    if (onUnit)
        return PlrModeStartTable[mode].toUnit ? sSkillOnUnit(game, player, skill, mode, target, approach)
                                              : CCMD_DONE;
    if (PlrModeStartTable[mode].toXY)
        PlrModesStartModeXY(game, player, skill, mode, x, y, 0);
    return CCMD_DONE;
}
// Hand, target kind and approach are template arguments so that every variant keeps the plain
// handler signature that the command table stores.
template <bool Left, bool OnUnit, bool Approach = false>
int sSkillCmd(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n)
{
    return sSkill(g, u, p, n, Left, OnUnit, Approach);
}

int sClearState12(SGAMEDATA*, Unit* u, const std::uint8_t* p, int n)
{
    if (!sSized(p, n))
        return CCMD_REFUSED;
    StatesSetUnitState(u, kStateClearable, 0);
    return CCMD_DONE;
}

int sInteractCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdInteractEx m;
    // Both packet forms are decoded into one struct: the extended one brings its own flag, the
    // short one goes through sReadUnit and gets flag 0.
    if (p && size > 0 && p[0] == CCMD_INTERACT_EX ? !CCmdRead(p, size, m) : !sReadUnit(p, size, m))
        return CCMD_REFUSED;
    if (m.unitType >= UNIT_TYPE_COUNT)
        return CCMD_OUT_OF_RANGE;
    // Only the extended form refuses the player's own unit here. The short form passes it on, and
    // PlrMsgInteractWithUnit then finds no branch for it and answers done.
    if (p[0] == CCMD_INTERACT_EX && m.unitType == UNIT_PLAYER && m.unitId == player->unitId)
        return CCMD_REFUSED;
    // The flag is reduced to 0 or 1, since the interaction keeps just that one bit while the
    // player runs up.
    return PlrMsgInteractWithUnit(player, m.unitType, m.unitId, m.flag ? 1 : 0, game);
}


int sSelectSkill(SGAMEDATA*, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdSelectSkill m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // The top bit chooses the hand and the low 31 bits are the skill id: 0x80000005 is skill 5 on
    // the left, 0x00000005 the same skill on the right. The mask keeps the id from being negative,
    // so only its upper bound needs a check.
    const std::uint32_t word = m.word, owner = m.itemId;
    const auto id = static_cast<std::int32_t>(word & 0x7FFFFFFF);
    const bool left = (word & 0x80000000u) != 0;
    if (id >= DataTblsGetSkillsCount())
        return CCMD_REFUSED;
    // The same skill can come from different owners, so it is looked up by id and owner together
    // and must also have a level of at least 1.
    Skill* skill = SkillsGetSkillByIdAndOwner(player, id, owner);
    if (!skill || SkillsGetSkillLevel(player, skill, 1) < 1)
        return CCMD_REFUSED;
    // An installed hook replaces the direct setters completely. The save below runs on either
    // path.
    if (PlrMsgGetSkillHooks().changeSkill)
        PlrMsgGetSkillHooks().changeSkill(player, left ? 1 : 0, id, owner);
    else if (left)
        SkillsSetLeftSkill(player, id, owner);
    else
        SkillsSetRightSkill(player, id, owner);
    if (left)
        UnitsSaveLeftSkill(player);
    else
        UnitsSaveRightSkill(player);
    return CCMD_DONE;
}

int sAddSkillPoint(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdWord m;
    // Without an installed hook no points can be spent, so the command is refused. With one, the
    // hook's own status is the answer.
    if (!CCmdRead(p, size, m) || !PlrMsgGetSkillHooks().addSkillPoint)
        return CCMD_REFUSED;
    return PlrMsgGetSkillHooks().addSkillPoint(game, player, m.value);
}

// The item the client ended its targeting with: one the player holds, or none (-1).
int sFinishItemUse(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.id;
    Unit* item = nullptr;
    // The value for "none" skips the lookup and hands the hook a null item. Any other id must
    // belong to an item in this player's inventory, so another player's item ends as not found.
    if (id != 0xFFFFFFFFu)
    {
        item = SUnitFindUnit(game, UNIT_ITEM, id);
        if (!item || !player->inventory || !InventoryContainsItem(player->inventory, item))
            return CCMD_NOT_FOUND;
    }
    if (!PlrMsgGetSkillHooks().finishItemUse)
        return CCMD_REFUSED;
    PlrMsgGetSkillHooks().finishItemUse(game, player, item);
    return CCMD_DONE;
}

void sApplyPassiveStates(SGAMEDATA*, Unit* player)
{
    if (PlrMsgGetSkillHooks().applyPassiveStates)
        PlrMsgGetSkillHooks().applyPassiveStates(player);
}

// Sets the skill the hand already has once more through the setter. Id and owner are read before
// the call, since the setter is what changes the hand; an empty hand is left alone.
void sRehand(Unit* player, Skill* skill, bool left)
{
    if (!skill)
        return;
    const std::int32_t id = SkillsGetSkillId(skill);
    const std::uint32_t owner = SkillsGetOwnerIdChecked(skill);
    if (left)
        SkillsSetLeftSkill(player, id, owner);
    else
        SkillsSetRightSkill(player, id, owner);
}

// A dead player goes back to its act's town, whole; a hardcore character leaves the game.
int sRevive(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    // A bit of the client record's flagWord. A character that carries it never reaches the healing
    // below.
    constexpr std::uint16_t kHardcoreFlag = 4;
    constexpr std::uint32_t kDropHardcore = 3;
    if (!sSized(p, size))
        return CCMD_REFUSED;
    GameClient* client = sClient(game, player);
    if (client && (client->flagWord & kHardcoreFlag))
    {
        GameDropClient(game, client, kDropHardcore);
        return CCMD_DONE;
    }
    // Death marks the client record dead; a revived character must not save as dead.
    if (client)
        client->flagWord &= static_cast<std::uint16_t>(~CLIENT_CHAR_DEAD);
    sApplyPassiveStates(game, player);
    // Each of the three stats is filled from the id directly after it, so this loop depends on the
    // maximum following its current value in the stat numbering. The client is sent each new value
    // straight away.
    for (std::int32_t stat : {kStatLife, kStatMana, kStatStamina})
    {
        const std::int32_t max = StatsGetUnitStat(player, stat + 1, 0);
        StatsSetUnitStat(player, stat, max, 0);
        PlrMsgSendStat(player, stat, static_cast<std::uint32_t>(max), player);
    }
    player->flags |= UNITFLAG_SELECTABLE;
    StatesSetUnitState(player, PLRSTATE_NO_ACT, 1);
    StatesSetUnitState(player, PLRSTATE_NO_ACT, 0);
    // Level 0 means the town of the client's act. The travel comes before the standing mode so
    // that the mode starts at the arrival coordinates rather than where the player died.
    PlrMsgTravelToLevel(game, player, 0, static_cast<std::uint32_t>(ArenaQueryZero()));
    PlrModesStartModeXY(game, player, nullptr, PLRMODE_STAND, UnitsGetX(player), UnitsGetY(player), 1);
    // The hands are set again last, once the states, the level and the mode are settled.
    sRehand(player, UnitsGetLeftSkill(player), true);
    sRehand(player, UnitsGetRightSkill(player), false);
    return CCMD_DONE;
}

int sRequestUpdate(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdUnit m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t type = m.unitType;
    if (type >= UNIT_TYPE_COUNT)
        return CCMD_OUT_OF_RANGE;
    Unit* unit = SUnitFindUnit(game, type, m.unitId);
    if (!unit)
        return CCMD_NOT_FOUND;
    // Another player's unit cannot be refreshed this way; only the sender's own player unit can.
    if (type == UNIT_PLAYER && unit != player)
        return CCMD_REFUSED;
    // A unit qualifies only if its room is listed among the rooms near the player's own. If either
    // unit has no room, the loop never runs and the answer is not found.
    DungeonRoom* own = UnitsGetRoom(player);
    DungeonRoom* room = UnitsGetRoom(unit);
    for (std::uint32_t i = 0; own && room && i < own->nearCount; ++i)
        if (own->nearRooms[i] == room)
        {
            UnitsMarkUpdated(unit);
            unit->flags |= UNITFLAG_REFRESH;
            return CCMD_DONE;
        }
    return CCMD_NOT_FOUND;
}

// Switches between walking and running by changing the animation mode of a player who is already
// moving. In any other mode nothing changes and the answer is still done. Starting to run needs
// stamina above 0; slowing down needs nothing.
int sRunning(SGAMEDATA*, Unit* player, const std::uint8_t* p, int size, bool start)
{
    if (!sSized(p, size))
        return CCMD_REFUSED;
    if (start && player->mode == PLRMODE_WALK && StatsGetUnitStat(player, PLRSTAT_STAMINA, 0) > 0)
        UnitsSetAnimMode(player, PLRMODE_RUN);
    else if (!start && player->mode == PLRMODE_RUN)
        UnitsSetAnimMode(player, PLRMODE_WALK);
    return CCMD_DONE;
}
int sStartRunning(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n) { return sRunning(g, u, p, n, true); }
int sStopRunning(SGAMEDATA* g, Unit* u, const std::uint8_t* p, int n) { return sRunning(g, u, p, n, false); }

// Declared early because sUnitMoveRequest needs it; the body stands further down, next to
// PlrMsgInteractWithUnit.
bool sIsTownsman(Unit* monster);

int sUnitMoveRequest(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdUnitMove m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    if (m.unitType >= UNIT_TYPE_COUNT)
        return CCMD_OUT_OF_RANGE;
    Unit* unit = SUnitFindUnit(game, m.unitType, m.unitId);
    // A missing unit, a monster that is no townsman and one out of range all give the same answer.
    // The unit type is tested first because sIsTownsman reads the classId as a monster row.
    if (!unit || unit->unitType != UNIT_MONSTER ||
        sAxis(player, UnitsGetX(unit), UnitsGetY(unit)) > CCMD_TARGET_RANGE || !sIsTownsman(unit))
        return CCMD_NOT_FOUND;
    // The player walks up to a townsman: he stops where he stands until the talk starts.
    if (PlrMsgGetNpcHooks().stopForTalk)
        PlrMsgGetNpcHooks().stopForTalk(game, unit);
    return CCMD_DONE;
}

// Timed event that sResync books with each jump. Until it fires, the jumped state keeps the player
// from jumping again.
void sJumpEnd(SGAMEDATA*, Unit* unit, std::uint32_t, std::uint32_t, std::uint32_t)
{
    StatesSetUnitState(unit, kStateJumped, 0);
}

// A jump must land exactly on the point along a short free path from where the player is.
bool sJumpReaches(Unit* player, std::int32_t x, std::int32_t y)
{
    DynamicPath* path = UnitsGetPath(player);
    if (!path)
        return false;
    // The search borrows the player's live path, so each setting it overwrites is saved here and
    // put back before returning. A setting added to the trial must be added to both places.
    const std::int32_t type = path->type, limit = path->stepLimit;
    const std::uint32_t mask = path->blockMask;
    const std::uint16_t tx = path->targetX, ty = path->targetY;
    Unit* targetUnit = path->targetUnit;
    // With no target unit set, the trial aims at the point alone.
    path->targetUnit = nullptr;
    path->type = kJumpPathType;
    path->blockMask = kJumpBlockMask;
    path->stepLimit = kJumpStepLimit;
    PathSetTarget(path, x, y);
    // A path that merely gets close is not enough: if the search ends one step beside the point,
    // the jump is turned down.
    const bool ok = PathCompute(path, player, 1) > 0 && PathGetEndPointX(path) == x && PathGetEndPointY(path) == y;
    path->type = type;
    path->blockMask = mask;
    path->stepLimit = static_cast<std::uint8_t>(limit);
    path->targetX = tx;
    path->targetY = ty;
    path->targetUnit = targetUnit;
    // Drops the points of the trial route, so the player does not start to follow it once the old
    // settings are back.
    PathResetPoints(path);
    return ok;
}

int sResync(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdPoint m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::int32_t x = m.x, y = m.y;
    // A player in the middle of a skill or dead keeps the server's position, and the client's
    // point is ignored.
    if (UnitsGetUsedSkill(player) || SUnitIsDead(player))
        return CCMD_DONE;
    // With no jump state on, a distance of 3 is ignored, 10 starts a walk, 30 tries a jump and 60
    // starts a walk again.
    const std::int32_t d = UnitsGetDistanceToPoint(player, x, y);
    if (d < kResyncNear)
        return CCMD_DONE;
    GameClient* client = sClient(game, player);
    // A point beyond the jump range only starts a walk, which the path search bounds.
    if (StatesHasState(player, kStateJumped) || d < kResyncWalk || d > kResyncJump)
    {
        // A player on the way to operate something keeps that errand; a new walk would replace it.
        if (!SUnitGetOperateTarget(game, player))
            PlrModesStartModeXY(game, player, nullptr, player->mode == PLRMODE_RUN ? PLRMODE_RUN : PLRMODE_WALK, x,
                                y, 0);
        return CCMD_DONE;
    }
    DungeonRoom* room = UnitsGetRoom(player);
    // The order matters: PlayerPetsTeleport stands last because it is the step that moves the
    // player, so it runs only after the room, state and path tests have passed. Any failure sends
    // the client the server's position instead.
    if (!room || !RoomFindForSubtile(room, x, y) || StatesHasState(player, PLRSTATE_NO_ACT) ||
        !sJumpReaches(player, x, y) ||
        !PlayerPetsTeleport(game, player, RoomFindForSubtile(room, x, y), x, y, 0, 0))
    {
        if (client)
            PlrMsgSendPosition(player, client, 0);
        return CCMD_DONE;
    }
    std::uint32_t delay = kJumpDelay;
    if (client)
    {
        // Looks for the first stamp that is zero or more than 2250 frames old. The unsigned
        // subtraction keeps the age right even when the frame counter wraps.
        int slot = -1;
        for (int i = 0; i < CLIENT_FRAME_STAMPS && slot < 0; ++i)
            if (client->frameStamps[i] == 0 || sFrame(game) - client->frameStamps[i] > 2250)
                slot = i;
        // A free stamp is used up and the short delay stays. With none free, a game of type 0
        // draws a longer wait, while other game types keep the short one.
        if (slot >= 0)
            client->frameStamps[slot] = sFrame(game);
        else if (game->gameType == 0)
        {
            // The roll is 0 to 99: 0 to 49 gives 1500 frames, 50 to 74 gives 3000, and 75 to 99
            // gives 4500.
            const std::uint32_t roll = SeedStep(&player->seed) % 100;
            delay = roll < 50 ? 1500 : roll < 75 ? 3000 : 4500;
        }
    }
    // State and event belong together: with the state set and no event booked, the player could
    // not jump again.
    StatesSetUnitState(player, kStateJumped, 1);
    EventAddUnitEventCallback(game, player, kEventJumpEnd, sFrame(game) + delay, sJumpEnd, 0, 0);
    return CCMD_DONE;
}

// Accepts a well-formed packet and does nothing, so that the client's command is not answered as
// an error.
int sNothing(SGAMEDATA*, Unit*, const std::uint8_t* p, int n) { return sSized(p, n) ? CCMD_DONE : CCMD_REFUSED; }
int sAlwaysRefused(SGAMEDATA*, Unit*, const std::uint8_t*, int) { return CCMD_REFUSED; }

// Quest reports (0x31, 0x40) wait for the quest code; until then their commands are
// size-checked and do nothing.
int sNotYet(SGAMEDATA*, Unit*, const std::uint8_t* p, int n) { return sSized(p, n) ? CCMD_DONE : CCMD_REFUSED; }


// One body opens and ends a talk. Distance is checked only on opening, so a talk can still be
// ended after the player has moved away.
template <bool Init>
int sNpcTalk(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdNpcTalk m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    int status = CCMD_DONE;
    Unit* npc = PlrMsgCheckNpc(game, player, m.npcId, Init ? 1 : 0, &status);
    if (!npc)
        return status;
    if (Init && PlrMsgGetNpcHooks().init)
        PlrMsgGetNpcHooks().init(game, player, npc);
    if (!Init && PlrMsgGetNpcHooks().endTalk)
        PlrMsgGetNpcHooks().endTalk(game, player, npc);
    return CCMD_DONE;
}

// Order codes handed to the hireling hook, which receives both kinds of order through one call.
constexpr std::int32_t kOrderOnUnit = 12, kOrderToPoint = 13;

// The player's own hireling orders: the named monster must be its hireling, the unit or the
// point near it.
template <bool OnUnit>
int sHirelingOrder(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdHirelingOrder m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // The hireling is found from the player, and the packet's id is only compared with it, so an
    // order cannot reach another player's hireling.
    Unit* hireling = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0);
    if (!hireling || hireling->unitId != m.hirelingId)
        return CCMD_NOT_FOUND;
    // The two words change meaning with the order: unit id and unit type for a unit, x and y for a
    // point. Point values above 0xFFFF are turned down before the cast to signed, so a huge value
    // cannot become a negative coordinate.
    const std::uint32_t first = m.first, second = m.second;
    if (OnUnit)
    {
        Unit* target = second < UNIT_TYPE_COUNT ? SUnitFindUnit(game, second, first) : nullptr;
        if (!target)
            return CCMD_NOT_FOUND;
        // An item in the player's inventory skips the act and range tests below.
        const bool held =
            target->unitType == UNIT_ITEM && player->inventory && InventoryContainsItem(player->inventory, target);
        if (!held && target->act != player->act)
            return CCMD_OUT_OF_RANGE;
        if (!held && sAxis(player, UnitsGetX(target), UnitsGetY(target)) > CCMD_TARGET_RANGE)
            return CCMD_NOT_FOUND;
    }
    else if (first > 0xFFFF || second > 0xFFFF ||
             sAxis(player, static_cast<std::int32_t>(first), static_cast<std::int32_t>(second)) >
                 CCMD_TARGET_RANGE)
        return CCMD_NOT_FOUND;
    if (PlrMsgGetNpcHooks().hirelingOrder)
        PlrMsgGetNpcHooks().hirelingOrder(game, player, hireling, OnUnit ? kOrderOnUnit : kOrderToPoint, first,
                                          second);
    return CCMD_DONE;
}

int sTargetObject(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* object = SUnitFindUnit(game, UNIT_OBJECT, m.id);
    if (!object)
        return CCMD_NOT_FOUND;
    // The act is compared first, so the distance is only measured between units of the same act.
    if (object->act != player->act)
        return CCMD_OUT_OF_RANGE;
    if (sAxis(player, UnitsGetX(object), UnitsGetY(object)) > CCMD_ITEM_RANGE)
        return CCMD_NOT_FOUND;
    ObjModeTargetObject(game, player, object->unitId);
    return CCMD_DONE;
}

int sWaypointTravel(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdWaypointTravel m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t id = m.waypointId, level = m.levelId;
    // A player who has just declared hostility may not flee by waypoint.
    constexpr std::int32_t kHostileDelayMs = 10000;
    constexpr std::uint16_t kSoundRefused = 19;
    // Asked with no second player, the relation value serves as the time of the last declaration
    // in milliseconds, and 0 means there is none.
    const std::uint32_t declared = PlayerListGetRelationValue(player, nullptr);
    // If hostility was declared at 5000, a try at 12000 has 7000 behind it and is refused, while
    // one at 15000 has the full 10000 and passes.
    if (declared != 0 && static_cast<std::int32_t>(ServerNow() - declared) < kHostileDelayMs)
    {
        SUnitQueueSound(player, kSoundRefused, player);
        // Here the operate request is cleared whatever it names, unlike in the fail helper below.
        SUnitClearOperateRequest(player);
        return CCMD_NOT_FOUND;
    }
    // Failure exit for the checks below. It forgets the player's operate request only if that
    // request is for this very waypoint, so a request for some other unit survives.
    auto fail = [&](int status)
    {
        std::uint32_t type = 0, target = 0;
        if (SUnitGetOperateRequest(player, &type, &target) && type == UNIT_OBJECT && target == id)
            SUnitClearOperateRequest(player);
        return status;
    };
    Unit* waypoint = SUnitFindUnit(game, UNIT_OBJECT, id);
    if (!waypoint)
        return fail(CCMD_NOT_FOUND);
    if (waypoint->act != player->act)
        return fail(CCMD_OUT_OF_RANGE);
    if (sAxis(player, UnitsGetX(waypoint), UnitsGetY(waypoint)) > (player->classId == 1 ? 22 : CCMD_ITEM_RANGE))
        return fail(CCMD_NOT_FOUND);
    // A failed journey to a named level counts as an error and clears the request. For level 0 the
    // call's result is not looked at, and the command answers done.
    if (level != 0 && !ObjModeUseWaypoint(game, player, id, level))
        return fail(CCMD_OUT_OF_RANGE);
    if (level == 0)
        ObjModeUseWaypoint(game, player, id, 0);
    return CCMD_DONE;
}

int sItemToQuest(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdId m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    Unit* item = SUnitFindUnit(game, UNIT_ITEM, m.id);
    if (!item)
        return CCMD_NOT_FOUND;
    // A held item passes at once; one in the world must share the player's act and lie within item
    // range.
    if (!sHolds(player, item))
    {
        if (item->act != player->act)
            return CCMD_OUT_OF_RANGE;
        if (sAxis(player, UnitsGetX(item), UnitsGetY(item)) > CCMD_ITEM_RANGE)
            return CCMD_NOT_FOUND;
    }
    return CCMD_DONE;
}

// Attribute points: the first refusal (no free point, or a stat that takes none) ends the run.
int sAddStatPoint(SGAMEDATA*, Unit* player, const std::uint8_t* p, int size)
{
    constexpr std::uint8_t kStatLast = 15, kRepeatLast = 99;
    ProtoCmdStatPoint m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint8_t stat = m.stat, repeat = m.repeat;
    if (stat > kStatLast || repeat > kRepeatLast)
        return CCMD_REFUSED;
    // The repeat field counts extra points, so 0 spends one and 99 spends a hundred. Points spent
    // before a refusal stay spent, even though the answer is then out of range.
    for (int i = 0; i <= repeat; ++i)
        if (!PlayerSpendStatPoint(player, stat))
            return CCMD_OUT_OF_RANGE;
    return CCMD_DONE;
}

// The class's own call-outs only; a sound still pending is not replaced.
int sPlayerSound(SGAMEDATA*, Unit* player, const std::uint8_t* p, int size)
{
    constexpr std::uint16_t kFirst = 25, kLast = 32;
    ProtoCmdWord m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint16_t sound = m.value;
    if (sound < kFirst || sound > kLast)
        return CCMD_REFUSED;
    if (player->flags & UNITFLAG_SOUND_QUEUED)
        return CCMD_NOT_FOUND;
    SUnitQueueSound(player, sound, nullptr);
    return CCMD_DONE;
}

// A socket-like object takes an item from the cursor (kind 3) or the use is cancelled (kind 2).
int sUseItemOnObject(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdUseItemOnObject m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // Both parts must hold: a player who is busy with something other than a trade may still use
    // the object.
    if (PlayerIsBusy(player) && PlrTradeIsEngagedWithPlayer(game, player))
        return CCMD_REFUSED;
    // Only the low 16 bits of the kind field are looked at.
    const std::uint32_t objectId = m.objectId, itemId = m.itemId, kind = m.kind & 0xFFFF;
    Unit* object = SUnitFindUnit(game, UNIT_OBJECT, objectId);
    if (!object)
        return CCMD_NOT_FOUND;
    if (object->act != player->act)
        return CCMD_OUT_OF_RANGE;
    if (sAxis(player, UnitsGetX(object), UnitsGetY(object)) > CCMD_TARGET_RANGE)
        return CCMD_NOT_FOUND;
    // For placing, the named item must be the one on the cursor, so a packet cannot place an item
    // from elsewhere. Cancelling needs no item, and other kinds are turned down before the object
    // code is called.
    if (kind == OBJUSE_PLACE)
    {
        Unit* cursor = player->inventory ? InventoryGetCursorItem(player->inventory) : nullptr;
        if (!cursor || cursor->unitId != itemId)
            return CCMD_REFUSED;
    }
    else if (kind != OBJUSE_CANCEL)
        return CCMD_OUT_OF_RANGE;
    ObjModeUseItemOnObject(game, player->unitId, objectId, itemId, kind);
    return CCMD_DONE;
}

int sMovieDone(SGAMEDATA*, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size))
        return CCMD_REFUSED;
    // The busy word itself: a cursor item or an operate request also make a player busy,
    // but a movie's end clears only what the movie set.
    if (!UnitsGetTypeData(player)->busy)
        return CCMD_OUT_OF_RANGE;
    PlayerClearBusy(player);
    return CCMD_DONE;
}

int sMoveGold(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    ProtoCmdMoveGold m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    // Gold stays put while the player is engaged in a trade with another player.
    if (PlayerIsBusy(player) && PlrTradeIsEngagedWithPlayer(game, player))
        return CCMD_REFUSED;
    const auto amount = static_cast<std::int32_t>(m.amount);
    return PlayerDropGold(game, player, m.unitId, amount) ? CCMD_DONE : CCMD_REFUSED;
}

// The slot keeps the skill and the item that grants it; the join sends the table back.
int sSetSkillHotkey(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    constexpr std::uint32_t kPackedMax = 0xFFFFF;
    ProtoCmdSetSkillHotkey m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint32_t packed = m.packed, itemId = m.itemId;
    if (packed > kPackedMax)
        return CCMD_REFUSED;
    // Bits 0 to 14 are the skill, bit 15 the hand and bits 16 to 19 the slot. A packed value of
    // 0x2800A is skill 10, side 1, slot 2. The limit of 0xFFFFF tested above keeps the slot
    // between 0 and 15.
    const auto id = static_cast<std::int32_t>(packed & 0x7FFF);
    const auto side = static_cast<std::uint8_t>((packed >> 15) & 1);
    const auto slot = static_cast<std::int32_t>(packed >> 16);
    const std::int32_t count = DataTblsGetSkillsCount();
    // An id below the count must be a skill the player has from that owner. An id equal to the
    // count is refused, and a larger one leaves this at -1, which empties the slot.
    std::int32_t skill = -1;
    if (id == count)
        return CCMD_REFUSED;
    if (id < count)
    {
        if (!SkillsGetSkillByIdAndOwner(player, id, itemId))
            return CCMD_REFUSED;
        skill = id;
    }
    // An empty slot is stored as skill 65535 with owner 0xFFFFFFFF, whatever item id the packet
    // carried.
    return PlayerSetSkillHotkey(game, player, slot, skill < 0 ? 65535 : skill, side,
                                skill < 0 ? 0xFFFFFFFF : itemId)
               ? CCMD_DONE
               : CCMD_REFUSED;
}

int sQuestLogViewed(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    constexpr unsigned kQuestViewedFlag = 12;
    ProtoCmdWord m;
    if (!CCmdRead(p, size, m))
        return CCMD_REFUSED;
    const std::uint16_t quest = m.value;
    PlayerData* data = UnitsGetTypeData(player);
    // The difficulty indexes the player's quest records and the quest indexes flags within one, so
    // both are bounded before either is used.
    if (quest >= QUEST_NORMALISED_COUNT || game->difficulty >= PLAYER_DIFFICULTIES)
        return CCMD_OUT_OF_RANGE;
    // A player without a record for this difficulty has nothing to mark, and the command still
    // succeeds.
    if (QuestRecord* record = data->quests[game->difficulty])
        QuestRecordSetFlag(record, quest, kQuestViewedFlag);
    return CCMD_DONE;
}

constexpr PlrMsgCommandRow sRow(PlrMsgHandler h) { return {h}; }

// The speaker dies as a blow would kill it: its dying mode, then the corpse and the save.
int sDie(SGAMEDATA* game, Unit* player, const char*)
{
    // Test commands answer 1 when they acted and 0 when they did not. An already dead player is
    // left alone, so the death is not run twice.
    if (!player || player->unitType != UNIT_PLAYER || SUnitIsDead(player))
        return 0;
    // Life goes to 0 before the dying mode starts, so the mode begins on a player with no life
    // left.
    StatsSetUnitStat(player, PLRSTAT_LIFE, 0, 0);
    return PlrModesStartModeXY(game, player, nullptr, PLRMODE_DYING, UnitsGetX(player), UnitsGetY(player), 1) ? 1
                                                                                                              : 0;
}

// "#life PERCENT" (1-100): the speaker's life becomes that share of its most, for a test that
// needs a hurt player.
int sLife(SGAMEDATA*, Unit* player, const char* arguments)
{
    char* end = nullptr;
    const long percent = std::strtol(arguments, &end, 10);
    // When no digits are read, strtol leaves the end pointer at the start of the text, which tells
    // a missing number from a real one. Text after the number is ignored.
    if (end == arguments || percent < 1 || percent > 100 || !player || player->unitType != UNIT_PLAYER ||
        SUnitIsDead(player))
        return 0;
    // Held in 64 bits so that the multiplication by up to 100 cannot overflow. The result is
    // raised to at least 1: 1 percent of a maximum of 50 divides to 0 and becomes 1, so this
    // command never leaves a player at zero life.
    const std::int64_t most = StatsGetUnitStat(player, kStatMaxLife, 0);
    StatsSetUnitStat(player, PLRSTAT_LIFE,
                     static_cast<std::int32_t>(std::max<std::int64_t>(1, most * percent / 100)), 0);
    return 1;
}

// Installed as the interact hook of the mode code. It goes through the whole interaction again, so
// a target that vanished or moved off in the meantime is caught by the same checks as a first try.
int sRetryInteract(Unit* player, std::uint32_t type, std::uint32_t id, int flag, SGAMEDATA* game)
{
    return PlrMsgInteractWithUnit(player, type, id, flag, game);
}

// The table by command id; an id without a row has no handler (0x00, 0x2B, 0x4A, 0x4E, 0x55-0x57,
// 0x5A-0x5C, 0x64, 0x65) and is refused. The town's store, hire and service commands get their
// rows from the town's install.
constexpr std::array<PlrMsgCommandRow, CCMD_COUNT> sBuildCommandTable()
{
    // Value-initialised, so an id that gets no row below keeps a null handler, and
    // PlrMsgRunCommand refuses it.
    std::array<PlrMsgCommandRow, CCMD_COUNT> t{};
    t[CCMD_WALK_TO_XY] = sRow(sWalkXY);
    t[CCMD_WALK_TO_UNIT] = sRow(sWalkUnit);
    t[CCMD_RUN_TO_XY] = sRow(sRunXY);
    t[CCMD_RUN_TO_UNIT] = sRow(sRunUnit);
    t[CCMD_LEFT_SKILL_AT_XY] = sRow(sSkillCmd<true, false>);
    // The third argument lets the player run up to the unit first; the _B commands leave it out
    // and use the skill from where the player stands. The _HOLD ids share the handlers of their
    // plain forms.
    t[CCMD_LEFT_SKILL_ON_UNIT] = sRow(sSkillCmd<true, true, true>);
    t[CCMD_LEFT_SKILL_ON_UNIT_B] = sRow(sSkillCmd<true, true>);
    t[CCMD_LEFT_SKILL_AT_XY_HOLD] = sRow(sSkillCmd<true, false>);
    t[CCMD_LEFT_SKILL_ON_UNIT_HOLD] = sRow(sSkillCmd<true, true, true>);
    t[CCMD_LEFT_SKILL_ON_UNIT_B_HOLD] = sRow(sSkillCmd<true, true>);
    t[CCMD_NO_OP_0B] = sRow(sNothing);
    t[CCMD_RIGHT_SKILL_AT_XY] = sRow(sSkillCmd<false, false>);
    t[CCMD_RIGHT_SKILL_ON_UNIT] = sRow(sSkillCmd<false, true, true>);
    t[CCMD_RIGHT_SKILL_ON_UNIT_B] = sRow(sSkillCmd<false, true>);
    t[CCMD_RIGHT_SKILL_AT_XY_HOLD] = sRow(sSkillCmd<false, false>);
    t[CCMD_RIGHT_SKILL_ON_UNIT_HOLD] = sRow(sSkillCmd<false, true, true>);
    t[CCMD_RIGHT_SKILL_ON_UNIT_B_HOLD] = sRow(sSkillCmd<false, true>);
    t[CCMD_CLEAR_STATE_12] = sRow(sClearState12);
    t[CCMD_INTERACT] = sRow(sInteractCommand);
    t[CCMD_OVERHEAD_CHAT] = sRow(PlrMsgOverheadChat);
    t[CCMD_CHAT_MESSAGE] = sRow(PlrMsgChatMessage);
    t[CCMD_INTERACT_EX] = sRow(sInteractCommand);
    t[CCMD_DROP_CURSOR_ITEM] = sRow(CCmdDropCursorItem);
    t[CCMD_PUT_IN_GRID] = sRow(CCmdPutItemInGrid);
    t[CCMD_PICK_FROM_GRID] = sRow(CCmdPickItemFromGrid);
    t[CCMD_EQUIP_ITEM] = sRow(CCmdEquipItem);
    t[CCMD_EQUIP_ITEM_B] = sRow(CCmdEquipItemB);
    t[CCMD_UNEQUIP_ITEM] = sRow(CCmdUnequipItem);
    t[CCMD_SWAP_EQUIPPED_ITEM] = sRow(CCmdSwapEquippedItem);
    t[CCMD_SWAP_EQUIPPED_ITEM_B] = sRow(CCmdSwapEquippedItemB);
    t[CCMD_SWAP_GRID_ITEM] = sRow(CCmdSwapGridItem);
    t[CCMD_USE_ITEM] = sRow(CCmdUseItem);
    t[CCMD_STACK_ITEM] = sRow(CCmdStackItem);
    t[CCMD_ITEM_CMD_22] = sRow(CCmdItemCmd22);
    t[CCMD_PUT_IN_BELT] = sRow(CCmdPutItemInBelt);
    t[CCMD_TAKE_FROM_BELT] = sRow(CCmdTakeItemFromBelt);
    t[CCMD_SWAP_BELT_ITEM] = sRow(CCmdSwapBeltItem);
    t[CCMD_USE_BELT_ITEM] = sRow(CCmdUseBeltItem);
    t[CCMD_APPLY_ITEM_TO_ITEM] = sRow(CCmdApplyItemToItem);
    t[CCMD_INSERT_SOCKET] = sRow(CCmdInsertSocket);
    t[CCMD_ITEM_CMD_29] = sRow(CCmdItemCmd29);
    t[CCMD_ITEM_CMD_2A] = sRow(CCmdItemCmd2A);
    // Unlike an id without a row, these commands count against the frame's budget and pass the
    // may-act test before they are refused.
    t[CCMD_REFUSED_2C] = sRow(sAlwaysRefused);
    t[CCMD_REFUSED_2D] = sRow(sAlwaysRefused);
    t[CCMD_NO_OP_2E] = sRow(sNothing);
    t[CCMD_NPC_INIT] = sRow(sNpcTalk<true>);
    t[CCMD_NPC_CANCEL] = sRow(sNpcTalk<false>);
    t[CCMD_QUEST_MESSAGE] = sRow(sNotYet);
    t[CCMD_REFUSED_39] = sRow(sAlwaysRefused);
    t[CCMD_ADD_STAT_POINT] = sRow(sAddStatPoint);
    t[CCMD_ADD_SKILL_POINT] = sRow(sAddSkillPoint);
    t[CCMD_SELECT_SKILL] = sRow(sSelectSkill);
    t[CCMD_TARGET_OBJECT] = sRow(sTargetObject);
    t[CCMD_UNIT_ACTION_3E] = sRow(sItemToQuest);
    t[CCMD_PLAYER_SOUND] = sRow(sPlayerSound);
    t[CCMD_REQUEST_QUEST_INFO] = sRow(sNotYet);
    t[CCMD_REVIVE] = sRow(sRevive);
    t[CCMD_NO_OP_42] = sRow(sNothing);
    t[CCMD_NO_OP_43] = sRow(sNothing);
    t[CCMD_USE_ITEM_ACTION] = sRow(sUseItemOnObject);
    t[CCMD_REFUSED_45] = sRow(sAlwaysRefused);
    t[CCMD_HIRELING_ACT_ON_UNIT] = sRow(sHirelingOrder<true>);
    t[CCMD_HIRELING_MOVE_TO] = sRow(sHirelingOrder<false>);
    t[CCMD_MOVIE_DONE] = sRow(sMovieDone);
    t[CCMD_WAYPOINT_TRAVEL] = sRow(sWaypointTravel);
    t[CCMD_REQUEST_UNIT_UPDATE] = sRow(sRequestUpdate);
    t[CCMD_ITEM_CMD_4C] = sRow(sFinishItemUse);
    t[CCMD_TRADE_ACTION] = sRow(PlrMsgTradeAction);
    t[CCMD_MOVE_GOLD] = sRow(sMoveGold);
    t[CCMD_SET_SKILL_HOTKEY] = sRow(sSetSkillHotkey);
    t[CCMD_REFUSED_52] = sRow(sAlwaysRefused);
    t[CCMD_START_RUNNING] = sRow(sStartRunning);
    t[CCMD_STOP_RUNNING] = sRow(sStopRunning);
    t[CCMD_QUEST_LOG_VIEWED] = sRow(sQuestLogViewed);
    t[CCMD_UNIT_MOVE_REQUEST] = sRow(sUnitMoveRequest);
    t[CCMD_PARTY_RELATION] = sRow(PlrMsgPartyRelation);
    t[CCMD_PARTY_ACTION] = sRow(PlrMsgPartyAction);
    t[CCMD_RESYNC_POSITION] = sRow(sResync);
    t[CCMD_SWITCH_WEAPONS] = sRow(CCmdSwitchWeapons);
    t[CCMD_HIRELING_EQUIP] = sRow(CCmdHirelingEquip);
    t[CCMD_MOVE_ITEM_TO_BELT] = sRow(CCmdMoveItemToBelt);
    t[CCMD_NO_OP_66] = sRow(sNothing);
    return t;
}

} // namespace

// Writable on purpose: PlrMsgSetCommandRow replaces rows at run time, so a handler may differ from
// the one built here.
std::array<PlrMsgCommandRow, CCMD_COUNT> PlrMsgCommandTable = sBuildCommandTable();

// Passing a null handler takes a command out of use, because the dispatcher refuses empty rows.
// Ids past the table are ignored.
void PlrMsgSetCommandRow(std::uint8_t id, PlrMsgHandler handler)
{
    if (id < CCMD_COUNT)
        PlrMsgCommandTable[id] = {handler};
}

// Single entry point for a packet. It guarantees the handlers a non-null game, player and packet
// and at least one byte; the exact length is left for each handler to check.
int PlrMsgRunCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    if (!game || !player || !packet || size < 1)
        return CCMD_REFUSED;
    const std::uint8_t id = packet[0];
    if (id == 0 || id >= CCMD_COUNT || !PlrMsgCommandTable[id].handler)
        return CCMD_REFUSED;
    PlayerData* data = UnitsGetTypeData(player);
    // The counter starts afresh with the first command of each new frame, so no separate reset is
    // needed elsewhere.
    if (data->commandFrame != sFrame(game))
    {
        data->commandFrame = sFrame(game);
        data->commandsThisFrame = 0;
    }
    // Counted before the may-act test, so commands that are then dropped use up the budget too.
    if (++data->commandsThisFrame > CCMD_MAX_PER_FRAME)
        return CCMD_REFUSED;
    switch (id)
    {
    // These commands skip the may-act test, so a player can still chat or choose a skill while
    // unable to act.
    case CCMD_OVERHEAD_CHAT:
    case CCMD_CHAT_MESSAGE:
    case CCMD_SELECT_SKILL:
    case CCMD_NO_OP_43:
    case CCMD_NO_OP_66:
        break;
    // Only a player who has reached the dead mode can revive; during the dying mode the command is
    // dropped as done. It needs its own case because it asks for a mode the ordinary test is not
    // asked about.
    case CCMD_REVIVE:
        if (player->mode != PLRMODE_DEAD)
            return CCMD_DONE;
        break;
    default:
        // A player who may not act now loses the command silently: the answer is done, not
        // refused.
        if (!PlrModesMayAct(game, player, PLRMODE_STAND, 0, nullptr))
            return CCMD_DONE;
        break;
    }
    // Every command that gets this far refreshes the time. Values below 2 are left as they are, so
    // the refresh never overwrites them.
    if (game->createdAt >= 2)
        game->createdAt = GetCachedTime();
    return PlrMsgCommandTable[id].handler(game, player, packet, size);
}

// Decodes a unit target and checks it. The output is written only on success, so callers must test
// the status before using the unit.
int PlrMsgReadUnitTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, Unit** out)
{
    ProtoCmdUnit m;
    if (!CCmdRead(packet, size, m))
        return CCMD_REFUSED;
    if (m.unitType >= UNIT_TYPE_COUNT)
        return CCMD_OUT_OF_RANGE;
    Unit* unit = SUnitFindUnit(game, m.unitType, m.unitId);
    if (!unit)
        return CCMD_NOT_FOUND;
    // Items held by the player skip both checks; anything else must be in range and in the same
    // act.
    if (!sHolds(player, unit))
    {
        if (sAxis(player, UnitsGetX(unit), UnitsGetY(unit)) > CCMD_TARGET_RANGE)
            return CCMD_NOT_FOUND;
        if (unit->act != player->act)
            return CCMD_OUT_OF_RANGE;
    }
    *out = unit;
    return CCMD_DONE;
}

// Unlike the unit reader, this one fills in x and y even when the point is out of range, so the
// status alone tells whether they may be used.
int PlrMsgReadPositionTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, std::int32_t* x,
                             std::int32_t* y)
{
    ProtoCmdPoint m;
    if (!CCmdRead(packet, size, m))
        return CCMD_REFUSED;
    PlayerData* data = UnitsGetTypeData(player);
    *x = m.x;
    *y = m.y;
    if (sAxis(player, *x, *y) > CCMD_TARGET_RANGE)
    {
        // The client is sent its true position only if no point was accepted for
        // CCMD_RESYNC_FRAMES frames. A stray far point soon after a good move is just dropped.
        if (sFrame(game) - data->lastMoveFrame >= CCMD_RESYNC_FRAMES)
            if (GameClient* client = sClient(game, player))
                PlrMsgSendPosition(player, client, 1);
        return CCMD_NOT_FOUND;
    }
    // Only a point within range moves the stamp on, so a run of bad points cannot hold off the
    // correction.
    data->lastMoveFrame = sFrame(game);
    return CCMD_DONE;
}

namespace
{
bool sIsTownsman(Unit* monster)
{
    // Both bits are needed: a monster that can be interacted with but lacks the NPC bit is no
    // townsman. PlrMsgCheckNpc is wider and asks for the interact bit alone.
    constexpr std::uint32_t kFlags = MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT;
    const MonStatsRecord* row = static_cast<std::int32_t>(monster->classId) < DataTblsGetMonStatsCount()
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monster->classId))
                                    : nullptr;
    return row && (row->dwFlags & kFlags) == kFlags;
}
} // namespace

// Acts on a unit, or runs the player up to it and stores the request for later. It is called from
// packets and from the retry hook, so it repeats the lookup and range checks instead of relying on
// its caller.
int PlrMsgInteractWithUnit(Unit* player, std::uint32_t type, std::uint32_t id, int flag, SGAMEDATA* game)
{
    Unit* target = type < UNIT_TYPE_COUNT ? SUnitFindUnit(game, type, id) : nullptr;
    if (!target)
        return CCMD_NOT_FOUND;
    const std::int32_t d = UnitsGetDistanceToPoint(player, UnitsGetX(target), UnitsGetY(target));
    if (d > CCMD_TARGET_RANGE || type == UNIT_MISSILE)
        return CCMD_NOT_FOUND;
    std::int32_t near = 0;
    switch (type)
    {
    case UNIT_OBJECT:
        // An object goes by its operating range, not by distance: a spot near enough by
        // distance can still lie outside that range (at the object's corners), and there an
        // operate would do nothing on every try.
        if (target->mode > kObjectModeLast)
            return CCMD_REFUSED;
        if (!UnitsIsInObjectRange(player, target) || UnitsIsLineToUnitBlocked(player, target, kInteractLineMask))
        {
            // The run has to start before the pending request is stored, because starting it
            // clears any earlier request.
            StartModeID(game, player, nullptr, PLRMODE_RUN, type, id, 0);
            // The two top values keep the caller's flag while the player runs. sSkillOnUnit stores
            // skill ids in the same place, so these markers must stay outside the range of skill
            // ids.
            UnitsSetPlayerPendingMode(player, flag ? 0xFFFFFFFEu : 0xFFFFFFFFu, type, id);
            return CCMD_DONE;
        }
        return ObjModeOperateObject(game, player, type, id) ? CCMD_DONE : CCMD_REFUSED;
    case UNIT_PLAYER:
        near = kInteractPlayer;
        break;
    case UNIT_MONSTER:
        // A townsman walking his rounds stops first, so that the player can reach him.
        if (PlrMsgGetNpcHooks().stopForTalk && sIsTownsman(target))
            PlrMsgGetNpcHooks().stopForTalk(game, target);
        // With the limit at 7, a monster at distance 9 or more is at most stopped, one at 7 or 8
        // makes the player run up, and one at 6 or less is talked to at once.
        if (d > kInteractMonster + 1)
            return CCMD_DONE;
        near = kInteractMonster;
        break;
    case UNIT_ITEM:
        if (target->mode != 3)
            return CCMD_NOT_FOUND;
        near = kInteractItem;
        break;
    // Tiles come through here; missiles were already turned away above.
    default:
        near = kInteractItem;
        break;
    }
    // Still too far for this type: run up and leave the request pending, as for objects.
    if (d >= near)
    {
        StartModeID(game, player, nullptr, PLRMODE_RUN, type, id, 0);
        UnitsSetPlayerPendingMode(player, flag ? 0xFFFFFFFEu : 0xFFFFFFFFu, type, id);
        return CCMD_DONE;
    }
    if (type == UNIT_TILE)
        SUnitUseWarp(game, player, target);
    else if (type == UNIT_ITEM)
        return ItemCmdPickupFloorItem(game, player, id);
    else if (type == UNIT_PLAYER && target != player)
    {
        // A dead player carrying the corpse state is looted, any other player gets a trade
        // request. Someone already engaged in a trade cannot take the corpse, and the command
        // still answers done.
        if (target->mode == PLRMODE_DEAD && StatesHasState(target, CORPSE_STATE))
        {
            if (!PlrTradeIsEngagedWithPlayer(game, player))
                PlrModesTakeCorpse(game, player, target);
        }
        else
            PlrTradeRequest(game, player, target);
    }
    else if (type == UNIT_MONSTER && PlrMsgGetNpcHooks().startTalk)
    {
        int status = CCMD_DONE;
        // Checks act, range and the interact bit before the talk starts; its status becomes the
        // answer when the monster does not qualify.
        if (PlrMsgCheckNpc(game, player, id, 1, &status))
            PlrMsgGetNpcHooks().startTalk(game, player, target);
        return status;
    }
    return CCMD_DONE;
}


// Finds a monster the player may talk to, or returns null with the reason in status. The status
// pointer may be null, and on success it receives CCMD_DONE.
Unit* PlrMsgCheckNpc(SGAMEDATA* game, Unit* player, std::uint32_t npcId, int withDistance, int* status)
{
    Unit* npc = game && player ? SUnitFindUnit(game, UNIT_MONSTER, npcId) : nullptr;
    // The classId is compared with the table size before the row is read. A missing unit and an
    // unknown class both end with no row and so as not found.
    const MonStatsRecord* row = npc && static_cast<std::int32_t>(npc->classId) < DataTblsGetMonStatsCount()
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(npc->classId))
                                    : nullptr;
    int result = CCMD_DONE;
    if (!row || !(row->dwFlags & MONSTATS_FLAG_INTERACT))
        result = CCMD_NOT_FOUND;
    else if (npc->act != player->act)
        result = CCMD_OUT_OF_RANGE;
    else if (withDistance && sAxis(player, UnitsGetX(npc), UnitsGetY(npc)) > CCMD_TARGET_RANGE)
        result = CCMD_NOT_FOUND;
    if (status)
        *status = result;
    return result == CCMD_DONE ? npc : nullptr;
}

// Connects this code to the mode code and adds the two test commands. Without the interact hook
// set here, the mode code has no way back into PlrMsgInteractWithUnit for a pending interaction.
void PlrMsgInstallCommands()
{
    PlrModesSetInteractHook(sRetryInteract);
    PlrModesInstallEvents();
    TestCommandsAdd("die", sDie);
    TestCommandsAdd("life", sLife);
}

// Sends a player to a level in another act, or to the town of its own act when the level is 0. It
// returns 0 without moving the player if there is no client record or if a named level lies in the
// current act.
int PlrMsgTravelToLevel(SGAMEDATA* game, Unit* player, std::int32_t levelId, std::uint32_t arrival)
{
    GameClient* client = game && player ? SUnitGetPlayerClient(game, player) : nullptr;
    if (!client)
        return 0;
    // The town is handled in its own branch, so the same-act test below does not apply to it.
    // sRevive depends on this, since it travels within the act the player died in.
    if (levelId == 0)
        levelId = DungeonGetTownLevelId(static_cast<std::int32_t>(client->act));
    else if (DrlgGetActFromLevelId(levelId) == static_cast<std::int32_t>(client->act))
        return 0; // a portal pair within the act is opened by the skill code
    return LevelWarpPlayerToLevel(game, player, levelId, arrival);
}
