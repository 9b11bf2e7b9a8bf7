// Unit messages. Records are kept in queue order on the unit and turned into their
// messages when the unit's update goes out; each type sends itself whole through the
// hooks of its library, tiles and warps here.
#include "server/unit_messages.h"
#include "model/stats/stat_ids.h"

#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "platform/byte_order.h"
#include "proto/chat_fields.h"
#include "proto/move_fields.h"
#include "server/game_flow_messages.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "tables/overlay.h"
#include "tables/objects.h"
#include "model/players/player_data.h"
#include "server/object_records.h"
#include "server/move_messages.h"
#include "server/party_records.h"
#include "model/paths/dynamic_path.h"
#include "tables/skills.h"

namespace
{
// Holds a unit's news until its update goes out, and decides who may attack, help or target whom.
// The queue functions append records to a list on the unit; SUnitMsgSendQueued turns them into
// messages for one client at a time and leaves the list as it is, and SUnitMsgFreeQueued empties
// it. The side tests first replace a unit by the owner it stands for, then compare players by hook
// or party and others by alignment. The two halves meet in the life message, which goes out only
// where SUnitCanAttack allows it.
struct UnitMessagesState
{
    int (*canAttack)(SGAMEDATA*, Unit*, Unit*) = nullptr;
};
UnitMessagesState sUnitMsgs;

constexpr std::uint32_t kKindLife = SCMD_UNIT_LIFE;

// Adds at the tail so that records go out in the order they were queued. The braces zero the
// record, so a field that its queue function does not set stays 0. The unit's type and id are
// copied now, not at send time.
SUnitMsgRecord* sAppend(Unit* unit, std::uint32_t kind)
{
    MX_CHECK(unit);
    auto* r = new SUnitMsgRecord{};
    r->kind = kind;
    r->unitType = static_cast<std::uint8_t>(unit->unitType);
    r->unitId = unit->unitId;
    if (unit->queuedMsgsTail)
        unit->queuedMsgsTail->next = r;
    else
        unit->queuedMsgs = r;
    unit->queuedMsgsTail = r;
    UnitsMarkUpdated(unit);
    return r;
}
} // namespace

void SUnitMsgQueueSkillCastOnUnit(Unit* unit, std::uint16_t skill, std::int8_t level, std::uint8_t targetType,
                                  std::uint32_t targetId, std::uint8_t extra)
{
    SUnitMsgRecord* r = sAppend(unit, SCMD_SKILL_CAST_ON_UNIT);
    r->skill = skill;
    r->level = level;
    r->targetType = targetType;
    r->targetId = targetId;
    r->extra = extra;
}

void SUnitMsgQueueCastAtXY(Unit* unit, std::uint16_t skill, std::int8_t level, std::uint16_t x, std::uint16_t y,
                           std::uint8_t extra)
{
    SUnitMsgRecord* r = sAppend(unit, SCMD_SKILL_CAST_AT_XY);
    r->skill = skill;
    r->level = level;
    r->x = x;
    r->y = y;
    r->extra = extra;
}

void SUnitMsgQueueUnitStat(Unit* unit, std::uint32_t stat, std::uint32_t value)
{
    // The stat travels in the 16-bit skill field but is cut to one byte when sent, so 254 is the
    // largest id accepted; 300 would arrive as 44.
    MX_CHECK(stat < 255);
    SUnitMsgRecord* r = sAppend(unit, SCMD_UNIT_STAT_BYTE);
    r->skill = static_cast<std::uint16_t>(stat);
    r->value1 = value;
}

void SUnitMsgQueueUnitLife(Unit* unit, std::uint8_t life128) { sAppend(unit, kKindLife)->extra = life128; }

void SUnitMsgQueueSkillMissileEffect(Unit* source, Unit* target, std::uint16_t skill, std::uint16_t second,
                                     std::uint32_t value1, std::uint32_t value2, std::uint8_t value)
{
    SUnitMsgRecord* r = sAppend(source, SCMD_SKILL_MISSILE_EFFECT);
    r->skill = skill;
    r->second = second;
    // A null target is allowed and becomes marker values. The record keeps a type and id, not a
    // pointer that could go stale before sending.
    r->targetType = target ? static_cast<std::uint8_t>(target->unitType) : UNIT_NO_TYPE;
    r->targetId = target ? target->unitId : UNIT_NO_ID;
    r->value1 = value1;
    r->value2 = value2;
    r->extra = value;
}

void SUnitMsgQueueSkillEvent(Unit* unit, std::uint16_t skill) { sAppend(unit, SCMD_SKILL_EVENT)->skill = skill; }

void SUnitMsgQueuePreloadMonster(Unit* unit, std::uint16_t monsterClass)
{
    // The class number borrows the skill field, and SUnitMsgSendQueued reads it back from there.
    sAppend(unit, SCMD_PRELOAD_MONSTER)->skill = monsterClass;
}

void SUnitMsgQueueSetActiveSkill(Unit* unit, std::uint8_t side, std::uint16_t skill, std::uint32_t itemId)
{
    SUnitMsgRecord* r = sAppend(unit, SCMD_SET_ACTIVE_SKILL);
    r->extra = side;
    r->skill = skill;
    r->value1 = itemId;
}

void SUnitMsgFreeQueued(Unit* unit)
{
    if (!unit)
        return;
    for (SUnitMsgRecord* r = unit->queuedMsgs; r;)
    {
        SUnitMsgRecord* next = r->next;
        delete r;
        r = next;
    }
    // Both ends are cleared together: sAppend tests the tail, and a stale one would make it write
    // into a freed record.
    unit->queuedMsgs = unit->queuedMsgsTail = nullptr;
}

void SUnitSetCanAttackHook(int (*canAttack)(SGAMEDATA*, Unit*, Unit*)) { sUnitMsgs.canAttack = canAttack; }

namespace
{
// A missile stands for the unit that shot it, a monster for its AI owner (the monster code
// records that owner as the unit's owner while the owner bit is set).
Unit* sStandIn(SGAMEDATA* game, Unit* unit)
{
    // A missile shot by a player's monster reaches the player in two hops. The limit of 8 ends the
    // walk if owners form a ring.
    for (int hops = 0; unit && hops < 8; ++hops)
    {
        if (unit->unitType != UNIT_MISSILE && unit->unitType != UNIT_MONSTER)
            break;
        Unit* owner = SUnitGetInteractUnit(game, unit);
        if (!owner || owner == unit)
            break;
        unit = owner;
    }
    return unit;
}
} // namespace

SUnitAttackSide SUnitGetAttackSide(SGAMEDATA* game, Unit* attacker)
{
    Unit* standIn = sStandIn(game, attacker);
    return {standIn, standIn ? StatsGetUnitAlignment(standIn) : 0};
}

int SUnitCanAttackFromSide(SGAMEDATA* game, const SUnitAttackSide& side, Unit* defender)
{
    Unit* attacker = side.standIn;
    defender = sStandIn(game, defender);
    if (!attacker || !defender || attacker == defender)
        return 0;
    if (attacker->unitType == UNIT_PLAYER && defender->unitType == UNIT_PLAYER)
        return sUnitMsgs.canAttack ? sUnitMsgs.canAttack(game, attacker, defender) : 0;
    return !UnitsIsSameSideAlignment(side.alignment, StatsGetUnitAlignment(defender));
}

int SUnitCanAttack(SGAMEDATA* game, Unit* attacker, Unit* defender)
{
    return SUnitCanAttackFromSide(game, SUnitGetAttackSide(game, attacker), defender);
}

namespace
{
// A monster stands for its AI owner (the owner bit of the unit names it).
Unit* sMonsterOwner(SGAMEDATA* game, Unit* unit)
{
    // Unlike sStandIn, this stops at anything that is not a monster, so a missile is judged as
    // itself and not as its shooter.
    for (int hops = 0; unit && unit->unitType == UNIT_MONSTER && hops < 8; ++hops)
    {
        Unit* owner = SUnitGetInteractUnit(game, unit);
        if (!owner || owner == unit)
            break;
        unit = owner;
    }
    return unit;
}

bool sSkillAllows(std::int32_t skill, SkillsFlag flag)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    return row && DataTblsSkillHasFlag(row, flag);
}

bool sSameParty(Unit* a, Unit* b)
{
    const std::uint16_t pa = SUnitGetPartyId(a);
    // Two units without a party both have PARTY_NONE; the first test keeps them from matching as
    // one party.
    return pa != PARTY_NONE && pa == SUnitGetPartyId(b);
}
} // namespace

int SUnitIsAlly(SGAMEDATA* game, Unit* a, Unit* b)
{
    a = sMonsterOwner(game, a);
    b = sMonsterOwner(game, b);
    if (!a || !b)
        return 0;
    // Tested before the party, so a player in no party is still an ally of itself and of its own
    // monsters.
    if (a == b)
        return 1;
    if (a->unitType == UNIT_PLAYER && b->unitType == UNIT_PLAYER)
        return sSameParty(a, b) ? 1 : 0;
    return UnitsIsSameSide(a, b) ? 1 : 0;
}

int SUnitIsOwnMinionTarget(SGAMEDATA* game, Unit* caster, Unit* monster, std::int32_t skill)
{
    if (!caster || !monster || caster->unitType != UNIT_PLAYER || monster->unitType != UNIT_MONSTER ||
        !sSkillAllows(skill, SKILLS_FLAG_TARGET_PET))
        return 0;
    // Looks up one owner only: a monster owned by another of the caster's monsters does not count,
    // unlike in SUnitIsPartyTarget.
    return SUnitGetInteractUnit(game, monster) == caster ? 1 : 0;
}

int SUnitIsPartyTarget(SGAMEDATA* game, Unit* caster, Unit* target, std::int32_t skill)
{
    if (!caster || !target || !sSkillAllows(skill, SKILLS_FLAG_TARGET_ALLY))
        return 0;
    // The walk may end on a monster, which the type test below turns down. A caster in no party
    // gets 0 even for itself.
    Unit* member = target->unitType == UNIT_MONSTER ? sMonsterOwner(game, target) : target;
    return member && member->unitType == UNIT_PLAYER && sSameParty(caster, member) ? 1 : 0;
}

void SUnitCheckPathTarget(SGAMEDATA* game, Unit* unit)
{
    DynamicPath* path = game && unit ? UnitsGetPath(unit) : nullptr;
    if (!path || !path->targetUnit)
        return;
    // The pointer may name a unit that is gone: it is found again by its type and id.
    Unit* target = path->targetUnitType < UNIT_TYPE_COUNT
                       ? SUnitFindUnit(game, path->targetUnitType, path->targetUnitId)
                       : nullptr;
    constexpr std::uint32_t kItemWorn = 1, kItemInBelt = 2; // someone holds it now
    // A failed lookup gives null, which differs from the path's non-null target, so that is
    // dropped too. Once the two are equal, target cannot be null and may be read.
    if (target != path->targetUnit ||
        (target->unitType == UNIT_ITEM && (target->mode == kItemWorn || target->mode == kItemInBelt)))
        PathSetTargetUnit(path, nullptr);
}

Unit* SUnitGetActionTarget(SGAMEDATA* game, Unit* unit)
{
    // The check may clear the path's target, so the pointer is read only after it.
    SUnitCheckPathTarget(game, unit);
    DynamicPath* path = game && unit ? UnitsGetPath(unit) : nullptr;
    Unit* target = path ? path->targetUnit : nullptr;
    return target == unit ? nullptr : target;
}

void SUnitMsgSendQueued(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    // Nothing is freed or unlinked, so the same list can serve each client that sees the unit;
    // free it only after the last.
    for (SUnitMsgRecord* r = unit->queuedMsgs; r; r = r->next)
        switch (r->kind)
        {
        case SCMD_UNIT_STAT_BYTE:
            SCmdSendUnitStat(client, unit, static_cast<std::uint8_t>(r->skill), r->value1);
            break;
        case kKindLife:
            // Asked for each viewer on its own, so one client may get the life value while another
            // does not. While UNITFLAG_HIT is set the record sends nothing.
            if (!(unit->flags & UNITFLAG_HIT) && SUnitCanAttack(game, client->playerUnit, unit))
                SCmdSendUnitLife(client, r->unitType, r->unitId, r->extra);
            break;
        case SCMD_SKILL_MISSILE_EFFECT:
            SCmdSendSkillMissileEffect(client, r->extra, r->skill, r->second, r->unitType, r->unitId,
                                       r->targetType, r->targetId, r->value1, r->value2);
            break;
        case SCMD_SKILL_EVENT:
            SCmdSendSkillEvent(client, r->unitType, r->unitId, r->skill);
            break;
        case SCMD_PRELOAD_MONSTER:
            SCmdSendPreloadMonster(client, r->skill);
            break;
        case SCMD_SET_ACTIVE_SKILL:
            SCmdSendSetActiveSkill(client, r->unitType, r->unitId, r->extra, r->skill, r->value1);
            break;
        case SCMD_SKILL_CAST_ON_UNIT:
            // The signed level keeps its bits in the cast: -1 goes out as 255.
            SCmdSendCastOnUnit(client, r->unitType, r->unitId, r->targetType, r->targetId, r->skill, r->extra,
                               static_cast<std::uint8_t>(r->level), 1);
            break;
        case SCMD_SKILL_CAST_AT_XY:
            SCmdSendCastAtXY(client, r->unitType, r->unitId, r->x, r->y, r->skill, r->extra,
                             static_cast<std::uint8_t>(r->level), 1);
            break;
        // A kind without a case is skipped with no error, so a new queue function needs its own
        // case here.
        default:
            break;
        }
}

namespace
{
// Objects that show whose they are: the owner state, and for a portal its opener's name and
// the portal across.
void sSendObjectOwner(SGAMEDATA* game, Unit* object, GameClient* client)
{
    constexpr std::uint32_t kPortalClass = 59;
    const ObjectsRecord* row = object->typeData ? ObjectsGetRow(object) : nullptr;
    if (!row || !(row->nSubClass & 0x4))
        return;
    SCmdSendObjectOwnerState(client, UnitsGetObjectFlags(object), ObjectsGetState(object), object->unitId);
    if (object->classId != kPortalClass)
        return;
    // The opener's id is sent even when its unit is not found, and a portal with no partner sends
    // UNIT_NO_ID.
    const std::uint32_t ownerId = ObjectsGetLinkedObjectId(object);
    Unit* owner = SUnitFindUnit(game, UNIT_PLAYER, ownerId);
    Unit* partner = SUnitGetInteractUnit(game, object);
    SCmdSendObjectOwnerName(client, ownerId, owner ? UnitsGetPlayerName(owner) : "", object->unitId,
                            partner ? partner->unitId : UNIT_NO_ID);
}
} // namespace

void SUnitMsgSendUnit(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    if (!unit || !client)
        return;
    // A hook replaces all that follows, queued records included, so it has to send those itself if
    // the client is to get them here.
    if (const SUnitTypeHooks& hooks = SUnitGetTypeHooks(unit->unitType); hooks.sendWhole)
    {
        hooks.sendWhole(game, unit, client);
        return;
    }
    const auto x = static_cast<std::uint16_t>(UnitsGetX(unit)), y = static_cast<std::uint16_t>(UnitsGetY(unit));
    switch (unit->unitType)
    {
    case UNIT_OBJECT:
        SCmdSendAddObject(client, unit->unitId, static_cast<std::uint16_t>(unit->classId), x, y,
                          static_cast<std::uint8_t>(unit->mode), unit->interactType);
        sSendObjectOwner(game, unit, client);
        break;
    case UNIT_TILE:
        SCmdSendAddTileUnit(client, UNIT_TILE, unit->unitId, static_cast<std::uint8_t>(unit->classId), x, y);
        break;
    default:
        break; // players, monsters, missiles and items send themselves through their hooks
    }
    // Comes after the switch so that an object or tile is introduced before records that name it
    // by type and id.
    SUnitMsgSendQueued(game, unit, client);
}

void SUnitMsgSendRemoveUnit(Unit* unit, GameClient* client)
{
    if (unit && client)
        SCmdSendRemoveUnit(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId);
}

void SUnitMsgSendUnitSound(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    // The flag is tested but not cleared, so the call can be repeated for another viewer.
    if (!unit || !client || !(unit->flags & UNITFLAG_SOUND_QUEUED))
        return;
    if (unit->soundSourceId != UNIT_NO_ID)
    {
        // A sound the player plays for itself reaches its own client, whichever client asks.
        client = SUnitGetPlayerClient(game, SUnitFindUnit(game, UNIT_PLAYER, unit->soundSourceId));
        // With no client found the sound is dropped, not given to the asking client instead.
        if (!client)
            return;
    }
    SCmdSendUnitPlaySound(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId, unit->pendingSound);
}

void SUnitMsgSendOverlay(Unit* unit, GameClient* client)
{
    constexpr std::uint32_t kOverlayListFlag = 128;
    StatList* list = unit && client ? StatsGetModifierListByFlags(unit, kOverlayListFlag) : nullptr;
    if (!list)
        return;
    const std::int32_t overlay = StatsGetListStat(list, kStatOverlay, 0);
    // Both ends are checked before the cast to 16 bits, which would turn -1 into 65535.
    if (overlay >= 0 && overlay < DataTblsGetOverlayCount())
        SCmdSendUnitOverlay(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId,
                            static_cast<std::uint16_t>(overlay));
}

void SCmdSendOverheadText(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t kind,
                          std::uint8_t flag, std::uint16_t stringId)
{
    ProtoOverheadText m;
    m.unitType = unitType, m.unitId = unitId, m.kind = kind, m.flag = flag, m.stringId = stringId;
    SCmdQueueFields(client, m);
}

void SCmdSendUnitSetPosition(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t x,
                             std::uint16_t y, std::uint8_t flag)
{
    // Position and id come from the caller and no unit is looked up, so the values sent need not
    // match where the unit stands now.
    SCmdQueueFields(client, ProtoUnitSetPosition{unitType, unitId, x, y, flag});
}

void PlrMsgBroadcastPlayerEvent(SGAMEDATA* game, std::uint8_t event, const char* charName, const char* account)
{
    ProtoPlayerEvent m{event, 4, 0, 0, {}, {}};
    // Both names stop one short of their 16 bytes, so each keeps its terminator.
    m.name.SetBounded(charName);
    // A 20-letter account is cut to its first 15 bytes, and a null one copies nothing.
    for (int i = 0; i < 15 && account && account[i]; ++i)
        m.second.bytes[i] = static_cast<std::uint8_t>(account[i]);
    // One message is built and reused for the whole list; clients in another state are passed
    // over.
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdQueueFields(c, m);
}
