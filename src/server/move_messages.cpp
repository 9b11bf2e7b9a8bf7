/*
 * Packs unit modes, movement and skill casts into message records and queues them for one client
 * at a time. The SCmd functions form the lower layer: some copy their arguments straight into a
 * record, others first look a unit up in the client's game. The PlrMsg functions sit on top: the
 * player's mode picks a row of PlrMsgModeMessageTable, the row picks the form, and position, path
 * and skill fill it. An action aimed at a unit names that unit only when the client is listed in
 * its room; otherwise it is sent toward a point.
 */
#include "server/move_messages.h"

#include <algorithm>

#include "levels/drlg/drlg_types.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "proto/move_fields.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"

namespace
{
// Compares pointers along the room's client list. A null room, or one without a list, counts as
// not holding the client, so callers can pass the result of UnitsGetRoom unchecked and fall back
// to the point form.
bool sClientHasRoom(GameClient* client, DungeonRoom* room)
{
    if (!room || !room->clients)
        return false;
    for (std::uint32_t i = 0; i < room->clientCount; ++i)
        if (room->clients[i] == client)
            return true;
    return false;
}

// Positions are passed to the senders as 16 bits, so only the low 16 bits survive the cast: 70000
// would become 4464.
std::uint16_t sX(Unit* u) { return static_cast<std::uint16_t>(UnitsGetX(u)); }
std::uint16_t sY(Unit* u) { return static_cast<std::uint16_t>(UnitsGetY(u)); }

// The point the unit's path leads to. A unit without a path gives its own position, so the message
// then aims at the spot where the unit stands.
std::uint16_t sTargetX(Unit* u)
{
    DynamicPath* path = UnitsGetPath(u);
    return static_cast<std::uint16_t>(path ? PathGetTargetX(path) : UnitsGetX(u));
}
std::uint16_t sTargetY(Unit* u)
{
    DynamicPath* path = UnitsGetPath(u);
    return static_cast<std::uint16_t>(path ? PathGetTargetY(path) : UnitsGetY(u));
}

// The path's target pointer is only tested for null. The unit is then looked up again by type and
// id, so the result is whatever the game finds now. Callers take null as the sign to send toward a
// point.
Unit* sActionTarget(SGAMEDATA* game, Unit* player)
{
    DynamicPath* path = UnitsGetPath(player);
    if (!path || !PathGetTargetUnit(path))
        return nullptr;
    // Both start as the no-unit values, and the range test below keeps a type of UNIT_TYPE_COUNT
    // or more from reaching the lookup.
    std::uint32_t type = UNIT_NO_TYPE, id = UNIT_NO_ID;
    PathGetTargetUnitTypeAndId(path, &type, &id);
    if (type >= UNIT_TYPE_COUNT)
        return nullptr;
    return SUnitFindUnit(game, type, id);
}

// A client is the player's own when its playerUnit is this very pointer. The mode messages use
// this to leave out the client that is already playing the action.
bool sIsOwn(Unit* player, GameClient* client) { return client->playerUnit == player; }
} // namespace

// clang-format off
const PlrModeMessageRow PlrMsgModeMessageTable[PLAYER_MODE_COUNT] = {
    {PLRMSG_SENDER_DYING, 8, 8},       {PLRMSG_SENDER_TO_XY_OTHERS, 7, 7}, {PLRMSG_SENDER_MOVE, 1, 0},
    {PLRMSG_SENDER_MOVE, 23, 24},      {PLRMSG_SENDER_TO_XY, 6, 6},        {PLRMSG_SENDER_TO_XY_OTHERS, 7, 7},
    {PLRMSG_SENDER_MOVE, 1, 0},        {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_TO_XY, 18, 18},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_SKILL, 21, 22},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_SKILL, 21, 22},      {PLRMSG_SENDER_TO_XY, 9, 9},
    {PLRMSG_SENDER_SKILL, 21, 22},     {PLRMSG_SENDER_RESYNC, 20, 20},
};
// clang-format on

void SCmdSendUnitModeBytes(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                           std::uint8_t first, std::uint8_t second)
{
    SCmdQueueFields(client, ProtoUnitModeBytes{unitType, unitId, event, first, second});
}

// The message id is an argument because the layout is not tied to a single id; the caller must
// pass an id that uses this record. The meaning of the third byte is also left to the caller: the
// player messages put frameEvent there.
void SCmdSendUnitModeToXY(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                          std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                          std::uint8_t life)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    SCmdQueueFieldsAs(client, id, ProtoUnitModeToXY{unitType, unitId, event, x, y, third, life});
}

void SCmdSendUnitModeToUnit(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t event,
                            std::uint8_t targetType, std::uint32_t targetId)
{
    SCmdQueueFields(client, ProtoUnitModeToUnit{unitType, unitId, event, targetType, targetId});
}

// Carries two points: x and y are where the unit is heading, curX and curY where it stands on the
// server. Swapping the pairs would still compile, as all four have the same type.
void SCmdSendUnitModeToXYResync(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                                std::uint8_t event, std::uint16_t x, std::uint16_t y, std::uint8_t third,
                                std::uint16_t curX, std::uint16_t curY)
{
    MX_CHECK(unitType < UNIT_TYPE_COUNT);
    SCmdQueueFieldsAs(client, id, ProtoUnitModeToXYResync{unitType, unitId, event, x, y, third, curX, curY});
}

// Unit counterpart of the resync form: the target is named by type and id, and only the unit's
// present position goes as coordinates.
void SCmdSendUnitModeToUnitResync(GameClient* client, std::uint8_t unitType, std::uint32_t unitId,
                                  std::uint8_t event, std::uint8_t targetType, std::uint32_t targetId,
                                  std::uint16_t curX, std::uint16_t curY)
{
    SCmdQueueFields(client, ProtoUnitModeToUnitResync{unitType, unitId, event, targetType, targetId, curX, curY});
}

// The record takes skill and level before the point, unlike the argument order here. The skill
// argument is 32 bits wide, and ObjModeSendObjectState uses it to pass a unit id.
void SCmdSendCastAtXY(GameClient* client, std::uint8_t casterType, std::uint32_t casterId, std::uint16_t x,
                      std::uint16_t y, std::uint32_t skill, std::uint16_t extra, std::uint8_t level, int queued)
{
    // The queued flag changes only the message id; both ids share one layout.
    SCmdQueueFieldsAs(client, queued ? SCMD_SKILL_CAST_AT_XY : SCMD_UNIT_CAST_AT_XY,
                      ProtoCastAtXY{casterType, casterId, skill, level, x, y, extra});
}

// Needs a non-null client. The target is searched in the client's own game, and a target that is
// found but lies outside the rooms near the client's player turns the message into the at-point
// form with the same skill, level and queued flag.
void SCmdSendCastOnUnit(GameClient* client, std::uint8_t casterType, std::uint32_t casterId,
                        std::uint8_t targetType, std::uint32_t targetId, std::uint16_t skill, std::uint16_t extra,
                        std::uint8_t level, int queued)
{
    Unit* target = client->game ? SUnitFindUnit(client->game, targetType, targetId) : nullptr;
    if (target)
    {
        // A client without a player unit has no room to compare with, so near stays false and a
        // target that was found goes out as a point.
        DungeonRoom* own = client->playerUnit ? UnitsGetRoom(client->playerUnit) : nullptr;
        DungeonRoom* room = UnitsGetRoom(target);
        bool near = false;
        // Only entries of nearRooms count, so the player's own room matches only by being in that
        // list. The loop ends at the first match.
        for (std::uint32_t i = 0; own && i < own->nearCount && !near; ++i)
            near = own->nearRooms[i] == room;
        if (!near)
            return SCmdSendCastAtXY(client, casterType, casterId, sTargetX(target), sTargetY(target), skill, extra,
                                    level, queued);
    }
    // Also reached when the lookup found no target: with no unit to take a point from, the given
    // type and id are sent unchanged.
    SCmdQueueFieldsAs(client, queued ? SCMD_SKILL_CAST_ON_UNIT : SCMD_UNIT_CAST_ON_UNIT,
                      ProtoCastOnUnit{casterType, casterId, skill, level, targetType, targetId, extra});
}

namespace
{
// Path type 8 is sent under the number 11; types 5 and 6 are the sidestep pair that the senders
// below replace with a plain type in most forms.
constexpr std::int32_t kPathRun = 8, kPathRunSent = 11;
constexpr std::int32_t kPathSidestepA = 5, kPathSidestepB = 6;

// What the two path senders take from the monster. sidestep is kept apart from pathType because
// each sender decides for itself whether to replace the type.
struct MonsterPathFields
{
    std::uint8_t pathType;
    std::int16_t speed;
    std::uint8_t stepLimit;
    bool sidestep;
};

// Null when the client's game no longer has the monster or it has no path.
DynamicPath* sMonsterPath(GameClient* client, std::uint32_t monsterId, MonsterPathFields* out)
{
    // Handles a null client and a client without a game in the same way as a missing monster. On a
    // null return out is left untouched, so callers must test the path first.
    Unit* monster = client && client->game ? SUnitFindUnit(client->game, UNIT_MONSTER, monsterId) : nullptr;
    DynamicPath* path = monster ? UnitsGetPath(monster) : nullptr;
    if (!path)
        return nullptr;
    const std::int32_t type = PathGetType(path);
    out->sidestep = type == kPathSidestepA || type == kPathSidestepB;
    out->pathType = static_cast<std::uint8_t>(type == kPathRun ? kPathRunSent : type);
    // Clamped before narrowing so that an extreme value keeps its sign: 40000 becomes 32767, where
    // a bare cast would give -25536.
    out->speed =
        static_cast<std::int16_t>(std::clamp(StatsGetUnitStat(monster, kStatVelocityPercent, 0), -32768, 32767));
    out->stepLimit = static_cast<std::uint8_t>(PathGetBaseStepLimit(path));
    return path;
}

// A null extra selects the plain form, which sends 0 as the extra byte and ignores the stepLimit
// argument.
void sMonsterPathToXY(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                      std::uint16_t x, std::uint16_t y, std::uint8_t parameter, const std::uint8_t* extra,
                      std::uint8_t stepLimit)
{
    MonsterPathFields f{};
    DynamicPath* path = sMonsterPath(client, monsterId, &f);
    if (!path)
        return;
    // Here the replacement applies with or without an extra byte. A path of type 5 is sent as type
    // 1, and the caller's x and y are overwritten by the path's end point.
    if (f.sidestep)
    {
        f.pathType = 1;
        x = static_cast<std::uint16_t>(PathGetEndPointX(path));
        y = static_cast<std::uint16_t>(PathGetEndPointY(path));
    }
    // The signed speed travels as the same 16 bits unsigned, so -50 goes out as 65486.
    SCmdQueueFieldsAs(client, id,
                      ProtoMonsterPathToXY{monsterId, mode, x, y, parameter,
                                           static_cast<std::uint8_t>(extra ? *extra : 0), f.pathType,
                                           static_cast<std::uint16_t>(f.speed), extra ? stepLimit : f.stepLimit});
}

// The coordinates in this record are the monster's own position on its path, since the destination
// is given by the target's type and id. With an extra byte a path of type 5 stays 5; without one
// it is sent as 2.
void sMonsterPathToUnit(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                        std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                        const std::uint8_t* extra, std::uint8_t stepLimit)
{
    MonsterPathFields f{};
    DynamicPath* path = sMonsterPath(client, monsterId, &f);
    if (!path)
        return;
    // Only the plain form folds the sidestep types into one.
    if (f.sidestep && !extra)
        f.pathType = 2;
    SCmdQueueFieldsAs(client, id,
                      ProtoMonsterPathToUnit{monsterId, mode, static_cast<std::uint16_t>(PathGetX(path)),
                                             static_cast<std::uint16_t>(PathGetY(path)), targetType, targetId,
                                             parameter, static_cast<std::uint8_t>(extra ? *extra : 0), f.pathType,
                                             static_cast<std::uint16_t>(f.speed),
                                             extra ? stepLimit : f.stepLimit});
}
} // namespace

void SCmdSendMonsterModeA(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint16_t x, std::uint16_t y, std::uint8_t parameter)
{
    sMonsterPathToXY(client, id, monsterId, mode, x, y, parameter, nullptr, 0);
}

// The address of extra is passed, and the helper tests the pointer, not the value. An extra of 0
// therefore still selects the caller's stepLimit. The pointer is valid only during the call.
void SCmdSendMonsterModeAEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t extra,
                            std::uint8_t stepLimit)
{
    sMonsterPathToXY(client, id, monsterId, mode, x, y, parameter, &extra, stepLimit);
}

void SCmdSendMonsterModeB(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                          std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter)
{
    sMonsterPathToUnit(client, id, monsterId, mode, targetType, targetId, parameter, nullptr, 0);
}

// As with the point form, passing the address marks the extra byte as present even when it is 0.
void SCmdSendMonsterModeBEx(GameClient* client, std::uint8_t id, std::uint32_t monsterId, std::uint8_t mode,
                            std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                            std::uint8_t extra, std::uint8_t stepLimit)
{
    sMonsterPathToUnit(client, id, monsterId, mode, targetType, targetId, parameter, &extra, stepLimit);
}

// Unlike the path forms, this one and the three after it do no lookup: the message is queued from
// the arguments alone, whether or not the monster still exists.
void SCmdSendMonsterModeToXY(GameClient* client, std::uint32_t monsterId, std::uint8_t event, std::uint16_t x,
                             std::uint16_t y, std::uint8_t parameter, std::uint8_t second)
{
    SCmdQueueFields(client, ProtoMonsterModeToXY{monsterId, event, x, y, parameter, second});
}

void SCmdSendMonsterModeToUnit(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                               std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter)
{
    SCmdQueueFields(client, ProtoMonsterModeToUnit{monsterId, event, targetType, targetId, parameter});
}

void SCmdSendMonsterModeToXYResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                   std::uint16_t x, std::uint16_t y, std::uint8_t parameter, std::uint8_t second,
                                   std::uint16_t curX, std::uint16_t curY)
{
    SCmdQueueFields(client, ProtoMonsterModeToXYResync{monsterId, event, x, y, parameter, second, curX, curY});
}

void SCmdSendMonsterModeToUnitResync(GameClient* client, std::uint32_t monsterId, std::uint8_t event,
                                     std::uint8_t targetType, std::uint32_t targetId, std::uint8_t parameter,
                                     std::uint16_t curX, std::uint16_t curY)
{
    SCmdQueueFields(client,
                    ProtoMonsterModeToUnitResync{monsterId, event, targetType, targetId, parameter, curX, curY});
}

// The life byte is sent as given, so the caller must already have scaled it to fit 8 bits.
void SCmdSendMonsterMode7(GameClient* client, std::uint32_t monsterId, std::uint16_t x, std::uint16_t y,
                          std::uint8_t life128)
{
    SCmdQueueFields(client, ProtoMonsterMode7{monsterId, x, y, life128});
}

// The division drops the remainder: 2 of 3 gives 66, and 1 of 300 gives 0, so a living unit can
// report 0.
std::uint8_t PlrMsgLifePercent(Unit* unit)
{
    // Held in 64 bits so that life times 100 cannot overflow; a life of 30000000 would already
    // exceed 32 bits signed.
    const std::int64_t max = StatsGetUnitStat7(unit);
    // Without a positive maximum there is nothing to divide by, and the unit is reported at full
    // life.
    if (max <= 0)
        return 100;
    const std::int64_t life = StatsGetUnitStat(unit, kStatLife, 0);
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(life * 100 / max, 0, 100));
}

// Sends at most one mode message, plus a stat message for a dying player's own client. It does not
// check whether the mode is new; PlrMsgSendModeUpdate does that.
void PlrMsgSendModeMessage(SGAMEDATA* game, Unit* player, GameClient* client)
{
    // The mode indexes the table below, so a value of PLAYER_MODE_COUNT or more must stop here.
    if (!player || !client || player->mode >= PLAYER_MODE_COUNT)
        return;
    // Mode 3, for example, gives the move sender with events 23 and 24: 23 when heading for a
    // point, 24 when heading for a unit.
    const PlrModeMessageRow& row = PlrMsgModeMessageTable[player->mode];
    const bool own = sIsOwn(player, client);
    switch (row.sender)
    {
    case PLRMSG_SENDER_TO_XY_OTHERS:
        // Apart from this test the case is the same as the plain point form, so other clients fall
        // through to it.
        if (own)
            return;
        [[fallthrough]];
    case PLRMSG_SENDER_TO_XY:
    case PLRMSG_SENDER_DYING:
        SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId, row.eventA, sX(player),
                             sY(player), player->frameEvent, PlrMsgLifePercent(player));
        // The dying player's own client also hears stat 175 (once, with its own message).
        if (row.sender == PLRMSG_SENDER_DYING && own && player->stats)
            PlrMsgSendStat(player, kStatGoldLost,
                           static_cast<std::uint32_t>(StatsGetUnitStat(player, kStatGoldLost, 0)), player);
        return;
    case PLRMSG_SENDER_MOVE:
    {
        if (own)
            return;
        Unit* target = sActionTarget(game, player);
        // The client must be listed in the target's room, or it could be told to follow a unit it
        // does not have. Both branches carry the player's present position as well.
        if (target && sClientHasRoom(client, UnitsGetRoom(target)))
            SCmdSendUnitModeToUnitResync(client, UNIT_PLAYER, player->unitId, row.eventB,
                                         static_cast<std::uint8_t>(target->unitType), target->unitId, sX(player),
                                         sY(player));
        else
            SCmdSendUnitModeToXYResync(client, SCMD_UNIT_MODE_TO_XY_RESYNC, UNIT_PLAYER, player->unitId,
                                       row.eventA, sTargetX(player), sTargetY(player), 0, sX(player), sY(player));
        return;
    }
    case PLRMSG_SENDER_SKILL:
    {
        Skill* skill = UnitsGetUsedSkill(player);
        // The player's own client gets the cast only when the skill has flag 0x10; other clients
        // get it regardless. Without a used skill nothing is sent.
        if (!skill || (own && !(SkillsGetFlags(skill) & 0x10)))
            return;
        const auto id = static_cast<std::uint16_t>(SkillsGetSkillId(skill));
        const auto level = static_cast<std::uint8_t>(SkillsGetSkillLevel(player, skill, 1));
        Unit* target = sActionTarget(game, player);
        // A first test only: SCmdSendCastOnUnit makes its own check of near rooms and may still
        // turn this into the at-point form.
        if (target && sClientHasRoom(client, UnitsGetRoom(target)))
            SCmdSendCastOnUnit(client, UNIT_PLAYER, player->unitId, static_cast<std::uint8_t>(target->unitType),
                               target->unitId, id, 0, level, 0);
        else
            SCmdSendCastAtXY(client, UNIT_PLAYER, player->unitId, sTargetX(player), sTargetY(player), id, 0, level,
                             0);
        return;
    }
    // Goes to the player's own client too, with both the path target and the present position.
    case PLRMSG_SENDER_RESYNC:
        SCmdSendUnitModeToXYResync(client, SCMD_UNIT_MODE_TO_XY_RESYNC, UNIT_PLAYER, player->unitId, row.eventA,
                                   sTargetX(player), sTargetY(player), player->frameEvent, sX(player), sY(player));
        return;
    default:
        return;
    }
}

// Filters on the changed flag and leaves it set, so calls for further clients in the same pass
// still see it. A null client is caught in PlrMsgSendModeMessage.
void PlrMsgSendModeUpdate(SGAMEDATA* game, Unit* player, GameClient* client)
{
    if (player && (player->flags & UNITFLAG_MODE_CHANGED))
        PlrMsgSendModeMessage(game, player, client);
}

// Event 19 appears in no row of the mode table, so this is its way out. Neither the mode nor the
// changed flag is consulted, and player must not be null.
void PlrMsgSendModeEvent19(Unit* player, GameClient* client)
{
    SCmdSendUnitModeToXY(client, SCMD_UNIT_MODE_TO_XY, UNIT_PLAYER, player->unitId, 19, sX(player), sY(player),
                         player->frameEvent, PlrMsgLifePercent(player));
}

// Takes the type from the unit itself, so it is not limited to players.
void PlrMsgSendPosition(Unit* unit, GameClient* client, std::uint8_t flag)
{
    SCmdSendUnitSetPosition(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId, sX(unit), sY(unit),
                            flag);
}
