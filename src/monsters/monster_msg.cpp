/*
 * Tells one client what has changed about one monster, as a run of small messages chosen from the
 * unit's flags. MonsterMsgSendMonsterState drives the run: position first, then the mode message,
 * queued messages, text, inventory, sound, life, states and attributes. The mode step first tries
 * a cast message and otherwise picks an event code and a unit or point form from the mode, target
 * and path. Messages go out per client, so a target that this client's room view lacks is replaced
 * by a point.
 */
#include "monsters/monster_msg.h"

#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_npc.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "proto/monster_fields.h"
#include "server/clients.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/move_messages.h"
#include "server/server_units.h"
#include "server/social/chat_commands.h"
#include "server/town/store_stock.h"
#include "server/unit_messages.h"
#include "server/unit_state_messages.h"

// Indexed by mode; column 0 is the code for a point and column 1 the code for a target unit. Each
// mode below MONMODE_COUNT needs a row, because the lookup relies on that clamp alone.
const std::uint8_t MonsterMsgModeEvents[16][2] = {
    {8, 8},   {7, 7},   {1, 0},   {6, 6},   {11, 10}, {17, 16}, {18, 18}, {4, 5},
    {12, 13}, {14, 15}, {26, 27}, {28, 29}, {9, 9},   {20, 20}, {12, 13}, {23, 24},
};

namespace
{
constexpr std::uint32_t kUnitFlagNewsSent = 0x80000;
constexpr std::uint32_t kUnitFlagAttributes = 0x800;
constexpr std::uint32_t kTypeFlagChampion = 0x4;
constexpr std::uint32_t kTypeFlagLifeMark = 0x100;
constexpr std::uint16_t kFlagWord2Attributes = 0x1;
// Path types on which a walking or running monster is sent towards its path's end point even when
// it has a target unit.
constexpr std::int32_t kPathSidestepA = 5, kPathSidestepB = 6;

std::uint16_t sX(Unit* u) { return static_cast<std::uint16_t>(UnitsGetX(u)); }
std::uint16_t sY(Unit* u) { return static_cast<std::uint16_t>(UnitsGetY(u)); }

bool sModeAimsAtNothing(std::uint32_t mode)
{
    return mode == MONMODE_DEATH || mode == MONMODE_NEUTRAL || mode == MONMODE_GET_HIT || mode == MONMODE_DEAD ||
           mode == MONMODE_KNOCKBACK;
}

// Returns true when a cast message has been sent and replaces the ordinary mode message. A
// sequence without a used skill still counts and goes out with skill id 0 and level 0; any other
// mode without a skill returns false.
bool sSkillForm(Unit* unit, Unit* target, GameClient* client)
{
    Skill* skill = UnitsGetUsedSkill(unit);
    if (unit->mode != MONMODE_SEQUENCE && !skill)
        return false;
    const auto id = static_cast<std::uint16_t>(skill ? SkillsGetSkillId(skill) : 0);
    const auto level = static_cast<std::uint8_t>(skill ? SkillsGetSkillLevel(unit, skill, 1) : 0);
    if (target)
        SCmdSendCastOnUnit(client, UNIT_MONSTER, unit->unitId, static_cast<std::uint8_t>(target->unitType),
                           target->unitId, id, 0, level, 0);
    else
    {
        // The caller checks for a path only after this call, so a unit without one casts at its
        // own position here.
        DynamicPath* path = UnitsGetPath(unit);
        SCmdSendCastAtXY(client, UNIT_MONSTER, unit->unitId,
                         static_cast<std::uint16_t>(path ? PathGetTargetX(path) : UnitsGetX(unit)),
                         static_cast<std::uint16_t>(path ? PathGetTargetY(path) : UnitsGetY(unit)), id, 0, level,
                         0);
    }
    return true;
}
} // namespace

// Packs life into the low seven bits and a type flag into the top bit. A full 128 becomes 127
// (0x7F), which keeps bit 7 free, and 255 (0xFF) with the flag set. A value of 1 is not lowered,
// so a sliver of life does not read as 0.
std::uint8_t MonsterMsgLifeByte(Unit* unit)
{
    std::uint32_t life = MonsterGetLifeIn128ths(unit);
    if (life > 1)
        --life;
    const MonsterServerData* data = MonsterGetData(unit);
    if (data && (data->typeFlags & kTypeFlagLifeMark))
        life |= 0x80;
    return static_cast<std::uint8_t>(life);
}

void SCmdSendMonsterAttributes(GameClient* client, std::uint32_t monsterId, std::uint8_t kind,
                               std::uint16_t nameId, std::uint16_t modifiers, std::uint16_t third,
                               std::uint16_t champion)
{
    ProtoMonsterAttributes m;
    m.monsterId = monsterId, m.kind = kind, m.nameSeed = nameId;
    // Two modifier ids share one word, low byte first: 0x0905 gives modifier1 = 5 and modifier2 =
    // 9.
    m.modifier1 = static_cast<std::uint8_t>(modifiers & 0xFF),
    m.modifier2 = static_cast<std::uint8_t>(modifiers >> 8);
    m.modifier3 = static_cast<std::uint8_t>(third & 0xFF), m.spare = static_cast<std::uint8_t>(third >> 8);
    m.champion = champion;
    SCmdQueueFields(client, m);
}

// Sends exactly one message for the current mode. The first switch fills extra, whose meaning
// depends on the mode, and the second picks the message that carries its bytes; knockback and
// neutral send their own and return early.
void MonsterMsgSendModeMessages(SGAMEDATA* game, Unit* unit, GameClient* client)
{
    MX_CHECK(unit && client);
    // An out-of-range mode is treated as neutral, which keeps the table lookup in bounds.
    const std::uint32_t mode = unit->mode < MONMODE_COUNT ? unit->mode : MONMODE_NEUTRAL;
    Unit* target = SUnitGetActionTarget(game, unit);
    // A client that does not have the target's room gets the point form instead of a unit id.
    if (target && (sModeAimsAtNothing(mode) || !ClientsRoomHasClient(UnitsGetRoom(target), client)))
        target = nullptr;
    if (sSkillForm(unit, target, client))
        return;
    DynamicPath* path = UnitsGetPath(unit);
    MX_CHECK(path);
    const std::int32_t pathType = PathGetType(path);
    const bool moving = mode == MONMODE_WALK || mode == MONMODE_RUN;
    const bool atUnit = target && !(moving && (pathType == kPathSidestepA || pathType == kPathSidestepB));
    const std::uint8_t code = MonsterMsgModeEvents[mode][atUnit ? 1 : 0];
    std::uint16_t x = 0, y = 0;
    if (!atUnit)
    {
        // These modes report where the monster stands; the others, death included, report the end
        // of its path.
        const bool here = mode == MONMODE_NEUTRAL || mode == MONMODE_GET_HIT || mode == MONMODE_DEAD;
        x = here ? sX(unit) : static_cast<std::uint16_t>(PathGetEndPointX(path));
        y = here ? sY(unit) : static_cast<std::uint16_t>(PathGetEndPointY(path));
    }
    const std::uint8_t targetType = atUnit ? static_cast<std::uint8_t>(target->unitType) : 0;
    const std::uint32_t targetId = atUnit ? target->unitId : 0;
    std::uint32_t extra = 0;
    switch (mode)
    {
    case MONMODE_DEAD:
        // The direction sits in bits 8 to 15 so that it leaves as the second byte, with the low
        // byte 0.
        extra = static_cast<std::uint32_t>(PathGetDirection(path) & 0xFF) << 8;
        break;
    case MONMODE_KNOCKBACK:
    {
        const auto steps = static_cast<std::uint8_t>(PathGetStepLimit(path));
        // This is the plain life fraction, without the lowering and top bit of MonsterMsgLifeByte.
        const auto life = static_cast<std::uint8_t>(MonsterGetLifeIn128ths(unit));
        if (atUnit)
            SCmdSendMonsterModeBEx(client, SCMD_MONSTER_PATH_TO_UNIT, unit->unitId, code, targetType, targetId,
                                   steps, life, unit->hitClass);
        else
            SCmdSendMonsterModeAEx(client, SCMD_MONSTER_PATH_TO_XY, unit->unitId, code, x, y, steps, life,
                                   unit->hitClass);
        return;
    }
    case MONMODE_DEATH:
        // Direction 0x20 with hit class 3 makes 0x2003, later split into second = 0x20 and low =
        // 3.
        extra = static_cast<std::uint32_t>(PathGetDirection(path) & 0xFF) << 8 | unit->hitClass;
        break;
    case MONMODE_GET_HIT:
        extra = static_cast<std::uint32_t>(MonsterMsgLifeByte(unit)) << 8 | unit->hitClass;
        break;
    case MONMODE_BLOCK:
        // A block with no target sends the fixed pair 0 and 0xFFFF in place of the path's end
        // point.
        if (!atUnit)
            x = 0, y = 0xFFFF;
        break;
    case MONMODE_NEUTRAL:
        SCmdSendMonsterMode7(client, unit->unitId, sX(unit), sY(unit),
                             static_cast<std::uint8_t>(MonsterGetLifeIn128ths(unit)));
        // The count rises once per message sent, so a neutral monster reported to three clients
        // adds 3.
        StatsSetUnitStat(unit, kStatShotCount, StatsGetUnitBaseStat(unit, kStatShotCount, 0) + 1, 0);
        return;
    default:
        // A stop distance of 3 gives low = 3 and second = 0; walking and running send just the low
        // byte.
        extra = static_cast<std::uint32_t>(PathGetStopDistance(path));
        break;
    }
    const auto low = static_cast<std::uint8_t>(extra & 0xFF);
    const auto second = static_cast<std::uint8_t>((extra >> 8) & 0xFF);
    switch (mode)
    {
    case MONMODE_WALK:
    case MONMODE_RUN:
        if (atUnit)
            SCmdSendMonsterModeB(client, SCMD_MONSTER_PATH_TO_UNIT, unit->unitId, code, targetType, targetId, low);
        else
            SCmdSendMonsterModeA(client, SCMD_MONSTER_PATH_TO_XY, unit->unitId, code, x, y, low);
        return;
    case MONMODE_ATTACK1:
    case MONMODE_ATTACK2:
    case MONMODE_CAST:
    case MONMODE_SKILL1:
    case MONMODE_SKILL2:
    case MONMODE_SKILL3:
    case MONMODE_SKILL4:
    case MONMODE_SEQUENCE:
        // These modes also carry the monster's current position, besides the target or point.
        if (atUnit)
            SCmdSendMonsterModeToUnitResync(client, unit->unitId, code, targetType, targetId, second, sX(unit),
                                            sY(unit));
        else
            SCmdSendMonsterModeToXYResync(client, unit->unitId, code, x, y, second, low, sX(unit), sY(unit));
        return;
    default:
        if (atUnit)
            SCmdSendMonsterModeToUnit(client, unit->unitId, code, targetType, targetId, second);
        else
            SCmdSendMonsterModeToXY(client, unit->unitId, code, x, y, second, low);
        return;
    }
}

// Does nothing for a null argument or a unit that is not a monster. Apart from kUnitFlagNewsSent,
// the flags tested here are not cleared by this function itself, so it can be repeated for the
// next client.
void MonsterMsgSendMonsterState(SGAMEDATA* game, Unit* unit, GameClient* client, int noStates)
{
    if (!unit || !client || unit->unitType != UNIT_MONSTER)
        return;
    // Without a room, or once removed, only the messages already queued are sent, since the later
    // steps describe a monster still in place.
    if (!UnitsGetRoom(unit) || (unit->flags & UNITFLAG_REMOVED))
    {
        SUnitMsgSendQueued(game, unit, client);
        return;
    }
    if (unit->flagsEx & UNITFLAGEX_RESEND_POSITION)
    {
        SCmdSendUnitSetPosition(client, UNIT_MONSTER, unit->unitId, sX(unit), sY(unit), 1);
        SUnitUpdateRoom(game, unit, UnitsGetRoom(unit));
    }
    // The path is tested here because MonsterMsgSendModeMessages requires one.
    if ((unit->flags & UNITFLAG_MODE_CHANGED) && UnitsGetPath(unit))
        MonsterMsgSendModeMessages(game, unit, client);
    unit->flags &= ~kUnitFlagNewsSent;
    SUnitMsgSendQueued(game, unit, client);
    if (unit->flags & UNITFLAG_REFRESH)
        SUnitMsgSendOverheadText(game, unit, client);
    if (unit->flagsEx & UNITFLAGEX_INVENTORY_CHANGED)
    {
        Unit* viewer = client->playerUnit;
        // A viewer who is trading gets the store's items; otherwise a monster of a special kind
        // shows its inventory only to the player its AI is targeting.
        if (viewer && MonsterAIIsVisitorTrading(unit, viewer))
            NpcStoreSendItems(game, unit, viewer, client);
        else if (viewer && MonstersGetSpecialKind(unit) != 0 && AiGeneralGetTargetUnit(unit) == viewer)
            InvModeSendItemsToClient(game, unit, client, nullptr);
    }
    if (unit->flags & UNITFLAG_SOUND_QUEUED)
        SUnitMsgSendUnitSound(game, unit, client);
    if (unit->flags & UNITFLAG_HIT)
    {
        // The stat keeps the unadjusted fraction, while the message carries the packed byte: 128
        // is stored and 127 sent.
        StatsSetUnitStat(unit, kStatLastLifeFraction, static_cast<std::int32_t>(MonsterGetLifeIn128ths(unit)), 0);
        SCmdSendUnitModeBytes(client, UNIT_MONSTER, unit->unitId, MONSTER_LIFE_EVENT, unit->hitClass,
                              MonsterMsgLifeByte(unit));
    }
    if (!noStates)
    {
        if (StatesHasAnyChanged(unit))
            SUnitMsgSendStateUpdate(unit, client, 0);
        if (StatsIsChanged(unit))
            SUnitMsgSendOverlay(unit, client);
    }
    MonsterServerData* data = MonsterGetData(unit);
    // Both the unit flag and the data flag must be set. Slots 0 and 1 share a word, so ids 5 and 9
    // travel as 0x0905, and slot 2 goes alone; later slots are not sent.
    if (data && (unit->flags & kUnitFlagAttributes) && (data->flagWord2 & kFlagWord2Attributes))
        SCmdSendMonsterAttributes(client, unit->unitId, 1, MonsterGetNameStringId(unit),
                                  static_cast<std::uint16_t>(data->modifierIds[1] << 8 | data->modifierIds[0]),
                                  data->modifierIds[2], (data->typeFlags & kTypeFlagChampion) ? 1 : 0);
}
