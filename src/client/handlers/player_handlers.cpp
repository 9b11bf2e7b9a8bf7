// Counts and lengths inside these messages are the server's word only: no entry, byte or bit
// is read past the message the dispatch measured, and a stream that runs out ends its list.
#include "client/handlers/player_handlers.h"

#include <algorithm>

#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "model/players/player_modes.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "proto/move_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/skill_fields.h"
#include "proto/stat_fields.h"
#include "proto/state_fields.h"
#include "proto/state_streams.h"
#include "proto/stream_messages.h"
#include "tables/skills.h"

namespace
{
std::uint32_t sRefreshes = 0;

// Common body of the three packed status messages. Stamina and position are applied for all of
// them; lifeAndMana adds those two stats and full adds the two regeneration stats. A missing
// player or a failed read returns before anything changes.
void sPacked(const std::uint8_t* m, int length, bool full, bool lifeAndMana)
{
    CUnit* player = GetPlayerUnit();
    ProtoPlayerStatus f;
    if (!player || !ProtoReadPlayerStatus(m, length, &f))
        return;
    const std::uint32_t life = f.life, mana = f.mana, stamina = f.stamina;
    const std::uint32_t x = f.x, y = f.y;
    const std::int32_t dx = ProtoStatusOffset(f.dx), dy = ProtoStatusOffset(f.dy);
    if (lifeAndMana)
    {
        // The message carries whole points while the stat holds 256ths, so 50 life is stored as
        // 12800.
        CStatsSetUnitStat(player, kStatLife, static_cast<std::int32_t>(life << 8));
        CStatsSetUnitStat(player, kStatMana, static_cast<std::int32_t>(mana << 8));
    }
    CStatsSetUnitStat(player, kStatStamina, static_cast<std::int32_t>(stamina << 8));
    if (full)
    {
        CStatsSetUnitStat(player, kStatLifeRegen, static_cast<std::int32_t>(f.lifePercent));
        CStatsSetUnitStat(player, kStatManaRegen, static_cast<std::int32_t>(f.manaPercent));
    }
    // The second point is the position plus a signed offset, added unsigned and cut to 16 bits: x
    // = 100 with dx = -3 gives 97, and x = 2 with dx = -3 wraps to 65535.
    ResyncUnitPosition(player, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0,
                       static_cast<std::int32_t>((x + static_cast<std::uint32_t>(dx)) & 0xFFFF),
                       static_cast<std::int32_t>((y + static_cast<std::uint32_t>(dy)) & 0xFFFF));
    // Comes last, so a dead player who is stood up by the life value already has the new stats and
    // position. The value is passed in 256ths, as stored.
    if (lifeAndMana)
        NotifyStatChanged(player, kStatLife, static_cast<std::int32_t>(life << 8));
}

// One stat stream; false when it stopped on a stat the table does not know or the data ran out.
bool sReadStatStream(ProtoStateStreamReader* r, CUnit* unit, std::int32_t state)
{
    // The loop has no condition of its own and leaves only through End or a failed read. Entries
    // set before a failure stay set, so callers use the result to decide about what follows, not
    // to undo anything.
    for (ProtoStatValue v;;)
        switch (r->NextStat(&v))
        {
        case ProtoStatRead::Entry:
            ClientSetStateStat(unit, state, static_cast<std::int32_t>(v.stat), v.value, v.param);
            break;
        case ProtoStatRead::End:
            return true;
        default:
            return false;
        }
}
} // namespace

std::uint32_t ClientUnitRefreshCount() { return sRefreshes; }
void ClientResetUnitRefreshCount() { sRefreshes = 0; }

void RequestUnitRefresh(CUnit* unit)
{
    if (!unit)
        return;
    // The item code's refresh takes this as the server's own message when it lands.
    std::uint8_t m[7] = {0x47};
    WriteLe16(m + 1, static_cast<std::uint16_t>(unit->type));
    WriteLe32(m + 3, unit->id);
    ++sRefreshes;
}

// Callers store the stat first and then pass its stored value. SCmdUnitStat does not come here for
// its monsters; it raises its own refresh on a level change.
void NotifyStatChanged(CUnit* unit, std::int32_t stat, std::int32_t value)
{
    if (!unit)
        return;
    if (stat == kStatLevel)
    {
        // Any unit's level change asks for a refresh of the local player, not of the unit that
        // changed.
        if (GetPlayerUnit())
            RequestUnitRefresh(GetPlayerUnit());
        if (unit == GetPlayerUnit() && unit->skills)
        {
            // The chosen skills are set again unchanged, with -1 as the owning item, so that the
            // setters run at the new level.
            CSkillsSetLeftSkill(unit, unit->skills->left, -1);
            CSkillsSetRightSkill(unit, unit->skills->right, -1);
        }
    }
    else if (stat == kStatLife && value != 0 && unit->mode == PLRMODE_DEAD)
    {
        // Life that is no longer zero brings a dead unit back to its feet. The test is on the
        // stored 256ths, so even a fraction of a point is enough. Player modes are compared and
        // set here, so the unit is expected to be a player.
        CUnitSetMode(unit, PLRMODE_TOWN_STAND);
        unit->flags1 |= 0x4u;
    }
}

// The three messages share one reader and differ in what they apply: everything, everything but
// regeneration, or stamina and position alone.
void SCmdPlayerStatusPacked(const std::uint8_t* m, int length) { sPacked(m, length, true, true); }
void SCmdPlayerStatusPacked2(const std::uint8_t* m, int length) { sPacked(m, length, false, true); }
void SCmdPlayerStaminaPacked(const std::uint8_t* m, int length) { sPacked(m, length, false, false); }

void SCmdShortPlayerStat(const std::uint8_t* m, int length)
{
    // Without a player there is nothing to change.
    CUnit* p = GetPlayerUnit();
    if (!p)
        return;
    // Set by whichever case runs, so the single notification at the end knows which stat changed.
    // A failed decode returns from inside the switch and notifies nobody.
    std::int32_t stat = 0;
    ProtoStatChange<std::uint8_t> byteChange;
    ProtoStatChange<std::uint16_t> wordChange;
    ProtoStatChange<std::uint32_t> whole;
    ProtoPlayerStat<std::uint8_t> byteStat;
    ProtoPlayerStat<std::uint16_t> wordStat;
    ProtoPlayerStat<std::uint32_t> dwordStat;
    switch (m[0])
    {
    // The ids that add, and the one that sets experience whole, imply their stat by the id itself.
    // The remaining messages carry a stat number next to the value.
    case SCMD_STAT14_ADD_BYTE:
        if (!ProtoDecode(m, length, byteChange))
            return;
        stat = kStatGold, CStatsAddUnitStat(p, kStatGold, byteChange.value);
        break;
    case SCMD_STAT13_ADD_BYTE:
        if (!ProtoDecode(m, length, byteChange))
            return;
        stat = kStatExperience, CStatsAddUnitStat(p, kStatExperience, byteChange.value);
        break;
    case SCMD_STAT13_ADD_WORD:
        if (!ProtoDecode(m, length, wordChange))
            return;
        stat = kStatExperience, CStatsAddUnitStat(p, kStatExperience, wordChange.value);
        break;
    case SCMD_STAT13_SET_DWORD:
        if (!ProtoDecode(m, length, whole))
            return;
        stat = kStatExperience, CStatsSetUnitStat(p, kStatExperience, static_cast<std::int32_t>(whole.value));
        break;
    case SCMD_PLAYER_STAT_BYTE:
        if (!ProtoDecode(m, length, byteStat))
            return;
        stat = byteStat.stat, CStatsSetUnitStat(p, byteStat.stat, byteStat.value);
        break;
    case SCMD_PLAYER_STAT_WORD:
        if (!ProtoDecode(m, length, wordStat))
            return;
        stat = wordStat.stat, CStatsSetUnitStat(p, wordStat.stat, wordStat.value);
        break;
    // Any id not listed above is read as the 32-bit form, so the dispatch must route only this
    // message family here.
    default:
        if (!ProtoDecode(m, length, dwordStat))
            return;
        stat = dwordStat.stat, CStatsSetUnitStat(p, dwordStat.stat, static_cast<std::int32_t>(dwordStat.value));
        break;
    }
    // The value is read back from the unit because some cases add: the reaction needs the
    // resulting total, not the amount that was added.
    NotifyStatChanged(p, stat, CStatsGetUnitStat(p, stat));
}

// Unlike SCmdShortPlayerStat this names its player, so it can change another player as well as the
// local one. A failed decode and an unknown id share one exit.
void SCmdSetPlayerStat(const std::uint8_t* m, int length)
{
    ProtoSetPlayerStat f;
    CUnit* u = ProtoDecode(m, length, f) ? FindUnit(f.playerId, CUNIT_PLAYER) : nullptr;
    if (!u)
        return;
    CStatsSetUnitStat(u, f.stat, static_cast<std::int32_t>(f.value));
    NotifyStatChanged(u, f.stat, CStatsGetUnitStat(u, f.stat));
}

// The message id picks the width of the value, and the three layouts are brought into common
// variables so that lookup and update are written once. The unit is looked up as a monster.
void SCmdUnitStat(const std::uint8_t* m, int length)
{
    ProtoUnitStat<std::uint8_t> byteStat;
    ProtoUnitStat<std::uint16_t> wordStat;
    ProtoUnitStat<std::uint32_t> dwordStat;
    std::uint8_t stat = 0;
    std::uint32_t unitId = 0;
    std::int32_t value = 0;
    switch (m[0])
    {
    case SCMD_UNIT_STAT_BYTE:
    case SCMD_UNIT_STAT_BYTE_ALT:
        if (!ProtoDecode(m, length, byteStat))
            return;
        stat = byteStat.stat, unitId = byteStat.unitId, value = byteStat.value;
        break;
    case SCMD_UNIT_STAT_WORD:
    case SCMD_UNIT_STAT_WORD_ALT:
        if (!ProtoDecode(m, length, wordStat))
            return;
        stat = wordStat.stat, unitId = wordStat.unitId, value = wordStat.value;
        break;
    default:
        if (!ProtoDecode(m, length, dwordStat))
            return;
        stat = dwordStat.stat, unitId = dwordStat.unitId, value = static_cast<std::int32_t>(dwordStat.value);
        break;
    }
    CUnit* u = FindUnit(unitId, CUNIT_MONSTER);
    if (!u)
        return;
    // Ids from SCMD_UNIT_STAT_BYTE_ALT upwards add to the stat and the lower ones replace it, so
    // the numeric order of these ids matters. The add returns before the level check, so it raises
    // no refresh.
    if (m[0] >= SCMD_UNIT_STAT_BYTE_ALT)
        return CStatsAddUnitStat(u, stat, value);
    if (stat == kStatLevel)
        RequestUnitRefresh(u);
    CStatsSetUnitStat(u, stat, value);
}

void SCmdSetUnitSkill(const std::uint8_t* m, int length)
{
    ProtoSetUnitSkill f;
    CUnit* u = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!u)
        return;
    // The unit may be of any type, and the skill panel is refreshed whether or not it is the local
    // player.
    CSkillsSetBaseLevel(u, f.skill, f.baseLevel, f.flag);
    ClientRefreshSkillPanel();
}

void SCmdSetSkillQuantity(const std::uint8_t* m, int length)
{
    ProtoSetSkillQuantity f;
    // A message with the dead flag set is dropped even when it decodes.
    if (!ProtoDecode(m, length, f) || f.dead)
        return;
    CUnit* u = FindUnit(f.unitId, CUNIT_PLAYER);
    // A quantity for a skill the player lacks is the server's mistake: ignored.
    if (CSkill* s = u ? CSkillsGetSkillByIdAndOwner(u, f.skill, -1) : nullptr)
        s->quantity = f.quantity;
}

void SCmdSetActiveSkill(const std::uint8_t* m, int length)
{
    ProtoSetActiveSkill f;
    CUnit* u = ProtoDecode(m, length, f) ? FindUnit(f.unitId, CUNIT_PLAYER) : nullptr;
    if (!u)
        return;
    // The item id is reinterpreted as signed, so 0xFFFFFFFF arrives as -1, the value other calls
    // in this code pass for a skill without an owning item.
    const auto item = static_cast<std::int32_t>(f.itemId);
    if (f.side)
        CSkillsSetLeftSkill(u, f.skill, item);
    else
        CSkillsSetRightSkill(u, f.skill, item);
}

void SCmdBaseSkillList(const std::uint8_t* m, int length)
{
    ProtoBaseSkillListHead head;
    if (!ProtoReadBaseSkillListHead(m, length, &head))
        return;
    CUnit* u = FindUnit(head.unitId, CUNIT_PLAYER);
    if (!u)
        return;
    // Entries are read by index without a length, so the loop must stay within the count that the
    // head read accepted.
    for (int i = 0; i < head.count; ++i)
    {
        const ProtoBaseSkill e = ProtoReadBaseSkill(m, i);
        CSkillsSetBaseLevel(u, e.skill, e.level, 0);
    }
}

void SCmdSkillHotkey(const std::uint8_t* m, int length)
{
    ProtoSkillHotkey f;
    if (!ProtoDecode(m, length, f))
        return;
    // The low 12 bits are the skill and the top bit is a flag: 0x8024 means skill 36 with the flag
    // set. A skill outside the table becomes -1 and is still written, so the slot does not keep
    // its earlier skill.
    std::int32_t skill = f.skillWord & 0xFFF;
    if (skill >= DataTblsGetSkillsCount())
        skill = -1;
    ClientSetSkillHotkey(f.slot, skill, (f.skillWord >> 15) & 1);
}

void SCmdWeaponSwitch(const std::uint8_t*, int) { ClientSwitchWeaponSets(); }

// As examples, a bonus byte of 200 becomes -56, while 128 itself stays positive.
void SCmdSkillEffect(const std::uint8_t* m, int)
{
    // The bonus byte: 129 to 255 stand for -127 to -1.
    const std::int32_t bonus = m[5] > 128 ? m[5] - 256 : m[5];
    if (CUnit* u = FindUnit(ReadLe32(m + 1), CUNIT_PLAYER))
        ClientSkillsApplySkillBonus(u, bonus, m[6], m[7]);
}

void SCmdSkillCastOnUnit(const std::uint8_t* m, int length)
{
    ProtoCastOnUnit f;
    if (!ProtoDecode(m, length, f))
        return;
    CUnit* caster = FindUnit(f.casterId, f.casterType);
    CUnit* target = FindUnit(f.targetId, f.targetType);
    // Both units must be known to the client; if either is missing, the cast is dropped without
    // notice.
    if (caster && target)
        ClientSkillsDoEventSkillOnUnit(caster, f.skill, f.level, target, f.extra);
}

void SCmdSkillCastAtXY(const std::uint8_t* m, int length)
{
    ProtoCastAtXY f;
    if (!ProtoDecode(m, length, f))
        return;
    // The word's low half is the skill.
    if (CUnit* caster = FindUnit(f.casterId, f.casterType))
        ClientSkillsDoEventSkillAtPoint(caster, static_cast<std::uint16_t>(f.skill), f.level, f.x, f.y, f.extra);
}

void SCmdSkillMissileEffect(const std::uint8_t* m, int length)
{
    ProtoSkillMissileEffect f;
    if (!ProtoDecode(m, length, f))
        return;
    CUnit* source = FindUnit(f.sourceId, f.sourceType);
    const std::int32_t skill = f.skill;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (!source || !row)
        return;
    // The widest level the other messages carry is a byte.
    const std::int32_t level = std::min<std::int32_t>(f.level, 255);
    // The target may be null here, unlike the source, and is passed on as it is together with the
    // point from the message.
    CUnit* target = FindUnit(f.targetId, f.targetType);
    const auto x = static_cast<std::int32_t>(f.x), y = static_cast<std::int32_t>(f.y);
    // The skill's table row, not the message, decides which of the two progress events runs; both
    // take the same arguments.
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_PROGRESSIVE))
        ClientSkillsDoChargedProgressEvent(source, target, skill, level, x, y, f.value);
    else
        ClientSkillsDoProgressEvent(source, target, skill, level, x, y, f.value);
}

void SCmdSkillEvent(const std::uint8_t* m, int length)
{
    ProtoUnitWord f;
    CUnit* u = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!u || !DataTblsGetSkillsRecord(f.word))
        return;
    // The word is a skill id, checked against the skill table above. State 18 is then ended on the
    // unit whichever skill was named.
    ClientSkillsEndMoveSkillBy(u, f.word);
    ClientEndUnitState(u, 18);
}

void SCmdUnitPlaySound(const std::uint8_t* m, int length)
{
    ProtoUnitWord f;
    if (CUnit* u = ProtoDecode(m, length, f) ? FindUnit(f.unitId, f.unitType) : nullptr)
        PlayUnitVoiceEvent(u, f.word);
}

void SCmdUnitStateSet(const std::uint8_t* m, int length)
{
    ProtoUnitState f;
    if (!ProtoDecode(m, length, f))
        return;
    if (CUnit* u = FindUnit(f.unitId, f.unitType))
    {
        // The state is set before its effects are applied, so the effects work on a unit that
        // already has it.
        ClientSetUnitState(u, f.state);
        ClientApplyStateEffects(u, f.state);
    }
}

void SCmdUnitStateEnd(const std::uint8_t* m, int length)
{
    ProtoUnitState f;
    if (!ProtoDecode(m, length, f))
        return;
    if (CUnit* u = FindUnit(f.unitId, f.unitType))
    {
        // The reverse of setting: the remove function runs while the unit still has the state, and
        // only then is the state ended.
        ClientRunStateRemoveFunc(u, f.state);
        ClientEndUnitState(u, f.state);
    }
}

void SCmdUnitStateWithStats(const std::uint8_t* m, int length)
{
    ProtoUnitStateWithStatsHead f;
    ProtoStateStreamReader r;
    CUnit* u = r.OpenWithStats(m, length, &f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!u)
        return;
    const std::int32_t state = f.state;
    ClientSetUnitState(u, state);
    // Effects wait until the whole stat list is in. If the stream breaks off, the state and the
    // stats read so far remain but the effects are not applied.
    if (sReadStatStream(&r, u, state))
        ClientApplyStateEffects(u, state);
}

void SCmdUnitStateList(const std::uint8_t* m, int length)
{
    ProtoUnitStateListHead f;
    ProtoStateStreamReader r;
    CUnit* u = r.OpenList(m, length, &f) ? FindUnit(f.unitId, f.unitType) : nullptr;
    if (!u)
        return;
    std::uint8_t state = 0;
    // States and their stat lists alternate in one bit stream, and the same reader walks both, so
    // a state's stats must be read to their end before the next state can be found.
    for (bool withStats = false; r.NextState(&state, &withStats);)
    {
        ClientSetUnitState(u, state);
        // After a broken stat list the reader no longer stands at the start of a state, so the
        // rest of the list is given up. States handled earlier keep their stats and effects.
        if (withStats && !sReadStatStream(&r, u, state))
            return;
        ClientApplyStateEffects(u, state);
    }
}

void SCmdLinkUnits(const std::uint8_t* m, int length) { PlayerHandleLinkUnits(m, length); }
