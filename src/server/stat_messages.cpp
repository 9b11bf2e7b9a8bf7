// Stat, skill and status messages. Each builder picks the smallest form its value fits
// and writes the fields one by one; the lengths agree with the transport's table.
#include "server/stat_messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/paths/dynamic_path.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "proto/monster_fields.h"
#include "proto/skill_fields.h"
#include "proto/stat_fields.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "tables/general_tables.h"

namespace
{
// The client record's status cache, read and written whole.
struct PlrMsgStatusCache
{
    // Calls in a row that sent no status message; sending one resets it to 0.
    std::int32_t skipped;
    // Whole points: the stats hold 256 per point and are shifted down before they are stored.
    std::uint16_t life, mana, stamina;
    std::uint8_t lifePercent, manaPercent;
    // The position last sent, not last seen: it changes only with a status message, so slow
    // movement adds up against it.
    std::uint16_t x, y, dx, dy;
    // What the client was last told. Amounts to add are counted from here, so a wrong value would
    // leave the client with a wrong total.
    std::uint32_t gold, experience;
};
// The cache is copied both ways with memcpy, so a size mismatch would read or write past one of
// the two.
static_assert(sizeof(PlrMsgStatusCache) == sizeof(GameClient::statusCache));

// A skip count this high sends a standing player's position only when it moved.
constexpr std::int32_t kStatusSkipSteps = 4;
// Percent of maximum life; an unforced update needs at least this much change.
constexpr int kLifeChangePercent = 10;
constexpr std::uint32_t kStateHealing = 100;      // a potion's heal over time
constexpr std::uint32_t kStateManaRecovery = 106; // a potion's mana over time

void sPacked(GameClient* client, std::uint8_t id, const PlayerStatusFields& f)
{
    // Sized for the longest form; the writer returns the length actually used, and only that much
    // is queued.
    std::uint8_t m[PROTO_PLAYER_STATUS_MAX];
    SCmdQueueMessage(client, m, ProtoWritePlayerStatus(id, f, m));
}

// The id alone picks the width, and any id not named here is written as a word. The caller must
// choose one the value fits, since the casts drop the high bits.
void sUnitStat(GameClient* client, std::uint8_t id, std::uint8_t stat, std::uint32_t unitId, std::uint32_t value)
{
    if (id == SCMD_UNIT_STAT_BYTE || id == SCMD_UNIT_STAT_BYTE_ALT)
        SCmdQueueFieldsAs(client, id, ProtoUnitStat<std::uint8_t>{stat, unitId, static_cast<std::uint8_t>(value)});
    else if (id == SCMD_UNIT_STAT_DWORD)
        SCmdQueueFieldsAs(client, id, ProtoUnitStat<std::uint32_t>{stat, unitId, value});
    else
        SCmdQueueFieldsAs(client, id,
                          ProtoUnitStat<std::uint16_t>{stat, unitId, static_cast<std::uint16_t>(value)});
}

// Skill events, overlays and sounds share this layout and differ only in id.
void sTypeIdWord(GameClient* client, std::uint8_t id, std::uint8_t unitType, std::uint32_t unitId,
                 std::uint16_t word)
{
    SCmdQueueFieldsAs(client, id, ProtoUnitWord{unitType, unitId, word});
}

// Negative stats come back as large unsigned numbers; callers that expect a sign cast back to
// int32 first.
std::uint32_t sStat(Unit* unit, int stat) { return static_cast<std::uint32_t>(StatsGetUnitStat(unit, stat, 0)); }

// Percents travel in 7 bits; an expired list or a drain must not wrap into a large value.
std::uint8_t sClampPercent(std::int64_t percent)
{
    return static_cast<std::uint8_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

std::int64_t sFramesLeft(SGAMEDATA* game, const StatList* list)
{
    const std::uint32_t now = game ? game->frameCount : 0;
    // Subtracting unsigned and then reading the result as signed keeps the sign: a list that
    // expired at frame 100 gives -10 at frame 110.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(StatsGetExpireFrame(list)) - now);
}

// Life the running heal will have restored when it ends, as a percent of the maximum.
std::uint8_t sLifePercentAfterHealing(SGAMEDATA* game, Unit* player, std::uint32_t maxLife)
{
    const StatList* heal = StatsGetModifierList(player, kStateHealing);
    // 0 also stands for no heal running. The maximum is tested because it is the divisor below.
    if (!heal || maxLife == 0)
        return 0;
    // Life and regeneration are in 256ths of a point while maxLife is in whole points, hence the
    // shift. Life 10240 (40 points) with 128 a frame for 50 frames gives 16640 >> 8 = 65, which is
    // 65 percent of a maximum of 100.
    const std::int64_t projected =
        (static_cast<std::int64_t>(StatsGetListStat(heal, kStatLifeRegen, 0)) * sFramesLeft(game, heal) +
         sStat(player, kStatLife)) >>
        8;
    return sClampPercent(projected * 100 / maxLife);
}

// Mana the running recovery will have restored when it ends, as a percent of the maximum.
std::uint8_t sManaPercentAfterRecovery(SGAMEDATA* game, Unit* player)
{
    const StatList* recovery = StatsGetModifierList(player, kStateManaRecovery);
    const std::int64_t maxMana = sStat(player, kStatMaxMana);
    const CharStatsRecord* row = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(player->classId));
    if (!recovery || maxMana == 0 || !row)
        return 0;
    // Frames to refill the whole pool: the class row's value times 25, or 7500 when the row has 0,
    // which also keeps the divisor below above zero.
    const std::int64_t period = row->nManaRegen ? row->nManaRegen * 25 : 7500;
    // Base amount scaled by the percent stat, plus the flat stat. Maximum 25600 over 7500 frames
    // gives 3; with +50 percent, 150 * 3 / 100 = 4. The base is at least 1, so a small pool still
    // recovers.
    const std::int64_t perFrame =
        (static_cast<std::int64_t>(static_cast<std::int32_t>(sStat(player, kStatManaRegenPercent))) + 100) *
            std::max<std::int64_t>(1, maxMana / period) / 100 +
        static_cast<std::int32_t>(sStat(player, kStatManaRegen));
    // Everything here is in 256ths, so no shift is needed: 100 frames at 4 plus 12800 is 13200, or
    // 51 percent of 25600.
    return sClampPercent((sFramesLeft(game, recovery) * perFrame + sStat(player, kStatMana)) * 100 / maxMana);
}
} // namespace

// This form and the next two take the same fields and differ in message id; PlrMsgSendPlayerState
// chooses among them.
void SCmdSendPlayerStatusPacked(GameClient* client, const PlayerStatusFields& f)
{
    sPacked(client, SCMD_PLAYER_STATUS_PACKED, f);
}
void SCmdSendPlayerStatusPacked2(GameClient* client, const PlayerStatusFields& f)
{
    sPacked(client, SCMD_PLAYER_STATUS_PACKED2, f);
}
void SCmdSendPlayerStaminaPacked(GameClient* client, const PlayerStatusFields& f)
{
    sPacked(client, SCMD_PLAYER_STAMINA_PACKED, f);
}

void SCmdSendStat14AddByte(GameClient* client, std::uint32_t newValue, std::uint32_t oldValue)
{
    // A fall wraps to a huge number and so takes the absolute form. 1000 to 1100 is sent as 100
    // added; 1000 to 1300, or 1100 to 1000, is sent as the new total.
    const std::uint32_t d = newValue - oldValue;
    if (d >= 1 && d <= 254)
    {
        SCmdQueueFieldsAs(client, SCMD_STAT14_ADD_BYTE,
                          ProtoStatChange<std::uint8_t>{static_cast<std::uint8_t>(d)});
        return;
    }
    SCmdSendPlayerStat(client, kStatGold, newValue);
}

void SCmdSendStat13(GameClient* client, std::uint32_t newValue, std::uint32_t oldValue)
{
    // The same wrap sends an ordinary fall as the full value. 500 to 800 adds 300 as a word; 500
    // to 600 adds 100 as a byte; from a difference of 65535 the total itself is sent.
    const std::uint32_t d = newValue - oldValue;
    if (d >= 65535)
        SCmdQueueFieldsAs(client, SCMD_STAT13_SET_DWORD, ProtoStatChange<std::uint32_t>{newValue});
    else if (d >= 255)
        SCmdQueueFieldsAs(client, SCMD_STAT13_ADD_WORD,
                          ProtoStatChange<std::uint16_t>{static_cast<std::uint16_t>(d)});
    else
        SCmdQueueFieldsAs(client, SCMD_STAT13_ADD_BYTE,
                          ProtoStatChange<std::uint8_t>{static_cast<std::uint8_t>(d)});
}

void SCmdSendPlayerStat(GameClient* client, std::uint8_t stat, std::uint32_t value)
{
    MX_CHECK(stat < 255);
    // 255 already takes a word and 65535 a dword, so the highest value of each narrow form is
    // never sent. Negative stats arrive as large numbers and take the dword.
    if (value < 255)
        SCmdQueueFieldsAs(client, SCMD_PLAYER_STAT_BYTE,
                          ProtoPlayerStat<std::uint8_t>{stat, static_cast<std::uint8_t>(value)});
    else if (value > 65534)
        SCmdQueueFieldsAs(client, SCMD_PLAYER_STAT_DWORD, ProtoPlayerStat<std::uint32_t>{stat, value});
    else
        SCmdQueueFieldsAs(client, SCMD_PLAYER_STAT_WORD,
                          ProtoPlayerStat<std::uint16_t>{stat, static_cast<std::uint16_t>(value)});
}

// Always carries the full 32 bits, whatever the value.
void SCmdSendSetPlayerStat(GameClient* client, std::uint32_t playerId, std::uint8_t stat, std::uint32_t value)
{
    MX_CHECK(stat < 255);
    SCmdQueueFields(client, ProtoSetPlayerStat{playerId, stat, value});
}

// Chooses the message by whose stat it is: the receiver's own in the form without an id, anyone
// else's with the unit's id.
void PlrMsgSendStat(Unit* unit, std::int32_t stat, std::uint32_t value, Unit* receiver)
{
    GameClient* client = receiver ? SUnitGetPlayerClient(receiver->game, receiver) : nullptr;
    // The range test keeps a bad stat from reaching the MX_CHECK in the senders; the call then
    // simply does nothing.
    if (!unit || !client || stat < 0 || stat >= 255)
        return;
    if (unit == receiver)
    {
        SCmdSendPlayerStat(client, static_cast<std::uint8_t>(stat), value);
        // The client now holds this gold: the player state must not send the change again
        // as an amount added to it.
        if (stat == 14)
        {
            PlrMsgStatusCache cache;
            // Read whole and written back whole, so the other cached fields survive the change of
            // gold.
            std::memcpy(&cache, client->statusCache, sizeof cache);
            cache.gold = value;
            std::memcpy(client->statusCache, &cache, sizeof cache);
        }
    }
    else
        SCmdSendSetPlayerStat(client, unit->unitId, static_cast<std::uint8_t>(stat), value);
}

void PlrMsgSendBaseStats(Unit* player, GameClient* client)
{
    // A client whose own player this is gets nothing, and neither does one that has no player unit
    // yet.
    if (!player || !client || !client->playerUnit || client->playerUnit == player || !player->stats)
        return;
    // Base values, so bonuses from other stat lists are not part of what the client is told.
    for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatLevel, kStatStrength, kStatDexterity})
        SCmdSendSetPlayerStat(client, player->unitId, static_cast<std::uint8_t>(stat),
                              static_cast<std::uint32_t>(StatsGetUnitBaseStat(player, stat, 0)));
}

void SCmdSendUnitStat(GameClient* client, const Unit* unit, std::uint8_t stat, std::uint32_t value)
{
    // A null unit is still sent, under UNIT_NO_ID.
    const std::uint32_t id = unit ? unit->unitId : UNIT_NO_ID;
    const std::uint8_t msg = value < 255     ? SCMD_UNIT_STAT_BYTE
                             : value > 65534 ? SCMD_UNIT_STAT_DWORD
                                             : SCMD_UNIT_STAT_WORD;
    sUnitStat(client, msg, stat, id, value);
}

void SCmdSendUnitStatChange(GameClient* client, const Unit* unit, std::uint8_t stat, std::uint32_t oldValue,
                            std::uint32_t newValue)
{
    const std::uint32_t id = unit ? unit->unitId : UNIT_NO_ID;
    // Small rises travel as a difference, anything else as the new value. 200 to 260 sends 60 as a
    // byte; 70000 to 69800 wraps, so the dword carries 69800.
    const std::uint32_t d = newValue - oldValue;
    if (d < 255)
        sUnitStat(client, SCMD_UNIT_STAT_BYTE_ALT, stat, id, d);
    else if (d <= 65534)
        sUnitStat(client, SCMD_UNIT_STAT_WORD_ALT, stat, id, d);
    else
        sUnitStat(client, SCMD_UNIT_STAT_DWORD, stat, id, newValue);
}

void SCmdSendSetUnitSkill(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill,
                          std::uint8_t baseLevel, std::uint8_t bonusLevels, std::uint8_t flag)
{
    // The message order differs from the parameter order: the flag goes straight after the unit
    // type.
    SCmdQueueFields(client, ProtoSetUnitSkill{unitType, flag, unitId, skill, baseLevel, bonusLevels, {}});
}

void SCmdSendSetSkillQuantity(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill,
                              std::uint8_t quantity, std::uint8_t dead)
{
    ProtoSetSkillQuantity m;
    m.unitType = unitType, m.unitId = unitId, m.skill = skill, m.quantity = quantity;
    m.dead = dead ? 1 : 0;
    SCmdQueueFields(client, m);
}

void SCmdSendSetActiveSkill(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t side,
                            std::uint16_t skill, std::uint32_t itemId)
{
    SCmdQueueFields(client, ProtoSetActiveSkill{unitType, unitId, side, skill, itemId});
}

void SCmdSendBaseSkillList(GameClient* client, std::uint32_t unitId, const BaseSkillEntry* entries,
                           std::uint32_t count)
{
    // Must come before the write: the buffer holds BASE_SKILL_LIST_MAX entries and no more.
    // Entries past that are dropped without notice.
    if (count > BASE_SKILL_LIST_MAX)
        count = BASE_SKILL_LIST_MAX;
    std::uint8_t m[ProtoBaseSkillListLength(BASE_SKILL_LIST_MAX)];
    ProtoWriteBaseSkillList(unitId, entries, static_cast<std::uint8_t>(count), m);
    // Only the part filled for count entries is queued, not the whole buffer.
    SCmdQueueMessage(client, m, ProtoBaseSkillListLength(count));
}

void SCmdSendSkillMissileEffect(GameClient* client, std::uint8_t value, std::uint16_t skill, std::uint16_t second,
                                std::uint8_t sourceType, std::uint32_t sourceId, std::uint8_t targetType,
                                std::uint32_t targetId, std::uint32_t value1, std::uint32_t value2)
{
    SCmdQueueFields(client, ProtoSkillMissileEffect{value, skill, second, sourceType, sourceId, targetType,
                                                    targetId, value1, value2});
}

void SCmdSendPreloadMonster(GameClient* client, std::uint16_t monsterClass)
{
    SCmdQueueFields(client, ProtoPreloadMonster{monsterClass});
}

void SCmdSendSkillEvent(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t skill)
{
    sTypeIdWord(client, SCMD_SKILL_EVENT, unitType, unitId, skill);
}

void SCmdSendUnitLife(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint8_t life128)
{
    SCmdQueueFields(client, ProtoUnitLife{unitType, unitId, life128});
}

void SCmdSendUnitOverlay(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t overlay)
{
    sTypeIdWord(client, SCMD_UNIT_OVERLAY, unitType, unitId, overlay);
}

void SCmdSendUnitPlaySound(GameClient* client, std::uint8_t unitType, std::uint32_t unitId, std::uint16_t sound)
{
    sTypeIdWord(client, SCMD_UNIT_PLAY_SOUND, unitType, unitId, sound);
}

// Compares the player with the client's cache and sends what differs. Returns 0 if a check stops
// it early, with the cache untouched; otherwise 1, even when no message was needed.
int PlrMsgSendPlayerState(SGAMEDATA* game, GameClient* client, Unit* player, int forced)
{
    if (!client || !player)
        return 0;
    // Whole points; 0 must stop here because the maximum divides below.
    const std::uint32_t maxLife = sStat(player, kStatMaxLife) >> 8;
    if (maxLife == 0)
        return 0;
    PlrMsgStatusCache cache;
    std::memcpy(&cache, client->statusCache, sizeof cache);
    // The mask keeps the low 15 bits of the whole points, and the cache is compared in the same
    // unit.
    const std::uint32_t life = (sStat(player, kStatLife) >> 8) & 0x7FFF;
    if (!forced)
    {
        const std::int32_t change =
            std::abs(static_cast<std::int32_t>(cache.life) - static_cast<std::int32_t>(life));
        // With a maximum of 200, a change of 19 gives 9 percent and is held back; 20 gives 10 and
        // passes. The cache keeps its old life on return, so small losses add up until they reach
        // the limit.
        if (static_cast<std::uint32_t>(change) * 100 / maxLife < kLifeChangePercent)
            return 0;
        // A drop to zero life is left to a forced call.
        if (life == 0 && cache.life != 0)
            return 0;
    }
    // Zeroed so that a player without a path has offsets of 0.
    PlayerStatusFields f{};
    f.life = life;
    f.mana = (sStat(player, kStatMana) >> 8) & 0x7FFF;
    f.stamina = (sStat(player, kStatStamina) >> 8) & 0x7FFF;
    f.x = static_cast<std::uint16_t>(UnitsGetX(player));
    f.y = static_cast<std::uint16_t>(UnitsGetY(player));
    if (DynamicPath* path = UnitsGetPath(player))
    {
        // The offset from the path's target, cut to its low byte: x 100 with target 103 gives 253,
        // the byte for -3.
        f.dx = static_cast<std::uint8_t>(f.x - path->targetX);
        f.dy = static_cast<std::uint8_t>(f.y - path->targetY);
    }
    f.lifePercent = sLifePercentAfterHealing(game, player, maxLife);
    f.manaPercent = sManaPercentAfterRecovery(game, player);
    bool sent = true;
    // The tests run in order of precedence: a changed percent decides the form even if life or
    // mana changed as well.
    if (f.lifePercent != cache.lifePercent || f.manaPercent != cache.manaPercent)
        SCmdSendPlayerStatusPacked(client, f);
    else if (f.life != cache.life || f.mana != cache.mana)
        SCmdSendPlayerStatusPacked2(client, f);
    else if (f.stamina == cache.stamina)
    {
        const bool moved = std::abs(f.x - cache.x) >= 2 || std::abs(f.y - cache.y) >= 2;
        // From a count of 0, four unchanged calls are skipped; the fifth sends if the player is at
        // least 2 away on either axis from the last sent position. One who stays put goes on being
        // skipped.
        if (cache.skipped < kStatusSkipSteps || !moved)
        {
            ++cache.skipped;
            sent = false;
        }
        else
            SCmdSendPlayerStaminaPacked(client, f);
    }
    else
        SCmdSendPlayerStaminaPacked(client, f);
    // A skipped call must leave the old position in place, or steps of 1 would never add up to a
    // move.
    if (sent)
    {
        cache.x = f.x;
        cache.y = f.y;
        cache.dx = f.dx;
        cache.dy = f.dy;
        cache.skipped = 0;
    }
    // Checked whether or not a status message went out. The cached totals follow at once, so the
    // next difference starts from what the client now has.
    const std::uint32_t gold = sStat(player, kStatGold), experience = sStat(player, kStatExperience);
    if (gold != cache.gold)
    {
        SCmdSendStat14AddByte(client, gold, cache.gold);
        cache.gold = gold;
    }
    if (experience != cache.experience)
    {
        SCmdSendStat13(client, experience, cache.experience);
        cache.experience = experience;
    }
    // After a skip these five already equal the cache, since skipping requires that none of them
    // changed.
    cache.life = static_cast<std::uint16_t>(f.life);
    cache.mana = static_cast<std::uint16_t>(f.mana);
    cache.stamina = static_cast<std::uint16_t>(f.stamina);
    cache.lifePercent = f.lifePercent;
    cache.manaPercent = f.manaPercent;
    // Needed after a skip too, or the skip count would be lost.
    std::memcpy(client->statusCache, &cache, sizeof cache);
    return 1;
}
