// The monster stream comes from the host and is read bounded (proto/monster_stream.h): a
// stream that runs out creates nothing.
#include "client/handlers/monster_handlers.h"

#include <algorithm>
#include <initializer_list>

#include "client/act/roster.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/monster_fields.h"
#include "proto/monster_stream.h"
#include "proto/move_fields.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kF2ClearOnSpawn = 0x40000;
constexpr std::uint32_t kPetKind = 7;

// Compares the id with the local player's roster pet of kind kPetKind. With no local player the
// answer is false, so no monster counts as an own pet.
bool sIsOwnPet(std::uint32_t id)
{
    const CUnit* player = GetPlayerUnit();
    return player && RosterPetsFindPet(player->id, kPetKind, true) == id;
}

// Packs the words into the event in list order. Nothing names them on the way, so a caller must
// keep the order the mode code expects and pass no more words than ModeEventParams holds.
void sEvent(CUnit* unit, int event, std::initializer_list<std::uint32_t> words)
{
    ModeEventParams p;
    int i = 0;
    for (std::uint32_t w : words)
        p.word[i++] = w;
    DispatchUnitModeEvent(event, unit, p, 1);
}
} // namespace

AddMonsterResult DecodeAddMonster(const std::uint8_t* m, int length, AddMonsterRecord* out)
{
    return ProtoReadAddMonster(m, length, out);
}

// The message is decoded whole before any of it is used, so a result other than Ok leaves no unit
// behind. The message's own stat list is applied last, so an entry there replaces the life or shot
// count set earlier for the same stat.
void SCmdAddMonster(const std::uint8_t* m, int length)
{
    AddMonsterRecord r;
    if (DecodeAddMonster(m, length, &r) != AddMonsterResult::Ok)
        return;
    PalShiftRequestMonster(r.classId);
    CMonsterCreateRecord record;
    record.id = r.id;
    record.classId = r.classId;
    record.x = r.x;
    record.y = r.y;
    record.specialFlags = r.specialFlags;
    record.linkValue = r.linkValue;
    // The flag value doubles as the new unit's mode, and is tested again below once the unit
    // exists.
    record.mode = static_cast<std::int32_t>(r.flagValue);
    CUnit* unit = CUnitCreateMonster(record, r.hasComponents ? r.components : nullptr,
                                     r.special ? r.modifiers : nullptr, r.specialNumber, r.nameSeed, false);
    if (!unit)
        return;
    GfxRequestMonsterModeReload(unit);
    // Life comes in 128ths of a fixed maximum of 32768: 128 * 256 is full and 64 * 256 = 16384 is
    // half. A special monster that is the player's own pet skips both writes and keeps the values
    // it was created with.
    if (!(r.special && sIsOwnPet(r.id)))
    {
        CStatsSetUnitStat(unit, kStatMaxLife, 32768);
        CStatsSetUnitStat(unit, kStatLife, r.life128 * 256);
    }
    if (r.flagValue == 1 && r.special)
        unit->flags2 &= ~kF2ClearOnSpawn;
    // The shot count starts from the spawn point, cut to 16 bits: a sum of 70000 gives 4464.
    // HeldMonsterMode7 later adds one per message.
    CStatsSetUnitStat(unit, kStatShotCount, (r.x + r.y) & 0xFFFF);
    if (r.hasOwner)
        if (CMonsterData* d = CMonsterGetData(unit))
            d->ownerType = CUNIT_PLAYER, d->ownerId = r.ownerId;
    for (const AddMonsterStat& s : r.stats)
        CStatsSetUnitStat(unit, s.stat, s.value, s.param);
}

void SCmdMonsterAttributes(const std::uint8_t* m, int length)
{
    ProtoMonsterAttributes f;
    if (!ProtoDecode(m, length, f) || f.kind != 1)
        return;
    CUnit* unit = FindUnit(f.monsterId, CUNIT_MONSTER);
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    d->nameSeed = f.nameSeed;
    d->modifiers[0] = f.modifier1;
    d->modifiers[1] = f.modifier2;
    d->modifiers[2] = f.modifier3;
    if (f.champion)
        d->flags |= CMONSTER_F_CHAMPION_NAMED;
    // Seed, modifiers and flags are stored before the setup runs, because it is handed nothing but
    // the unit.
    d->flags |= CMONSTER_F_MODIFIERS;
    CMonsterRunModifierSetup(unit);
}

void SCmdMonsterValue(const std::uint8_t* m, int)
{
    CMonsterSetValue(FindUnit(ReadLe32(m + 1), CUNIT_MONSTER), m);
}

void SCmdPreloadMonster(const std::uint8_t* m, int length)
{
    ProtoPreloadMonster f;
    if (!ProtoDecode(m, length, f))
        return;
    // The class comes from the message, so it is checked against the monster table's size before
    // graphics are requested.
    const std::uint32_t classId = f.monsterClass;
    if (classId < static_cast<std::uint32_t>(DataTblsGetMonStatsCount()))
        GfxRequestMonsterPreload(classId);
}

void HeldMonsterPathToXY(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoMonsterPathToXY f;
    if (!ProtoDecode(m, length, f))
        return;
    unit->pointX = f.x, unit->pointY = f.y;
    sEvent(unit, f.mode, {f.x, f.y, f.parameter, f.pathType, f.speed, f.stepLimit, f.extra});
}

void HeldMonsterPathToUnit(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoMonsterPathToUnit f;
    if (!ProtoDecode(m, length, f))
        return;
    ResyncUnitPosition(unit, f.x, f.y, 0, 0, 0);
    unit->targetType = f.targetType, unit->targetId = f.targetId;
    // Speed is a signed word here: 0xFFFF must reach the event as -1, not as 65535, so it is
    // sign-extended before it becomes a 32-bit word.
    const auto speed = static_cast<std::int16_t>(f.speed);
    sEvent(unit, f.mode,
           {f.targetType, f.targetId, f.parameter, f.pathType,
            static_cast<std::uint32_t>(static_cast<std::int32_t>(speed)), f.stepLimit, f.extra});
}

void HeldMonsterMode7(CUnit* unit, const std::uint8_t* m, int length)
{
    ProtoMonsterMode7 f;
    if (!ProtoDecode(m, length, f))
        return;
    ResyncUnitPosition(unit, f.x, f.y, 0, 0, 0);
    CStatsAddUnitStat(unit, kStatShotCount, 1);
    unit->pointX = f.x, unit->pointY = f.y;
    // The words sit in the same slots as in HeldMonsterPathToXY, with life in place of the
    // parameter and fixed values for path type, speed, step limit and extra.
    sEvent(unit, 7, {f.x, f.y, f.life, 2, 0, 4, 0});
}
