// The monster stream comes from the host and is read bounded: every read stops at the bytes
// the message really has, the class is checked before a token width is taken from its row,
// and a stream that runs out creates nothing.
#include "client/handlers/monster_handlers.h"

#include <algorithm>
#include <initializer_list>

#include "client/game/roster.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/monster_fields.h"
#include "proto/move_fields.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/bit_buffer.h"

namespace
{
constexpr std::uint32_t kStatEnd = 511;
constexpr std::uint32_t kF2ClearOnSpawn = 0x40000;
constexpr std::uint32_t kPetKind = 7;

int sTokenWidth(std::uint8_t count)
{
    if (count < 3)
        return 1;
    int bits = 0;
    for (std::uint32_t v = count - 1u; v; v >>= 1)
        ++bits;
    return bits;
}

bool sIsOwnPet(std::uint32_t id)
{
    const CUnit* player = GetPlayerUnit();
    return player && RosterPetsFindPet(player->id, kPetKind, true) == id;
}

void sEvent(CUnit* unit, int event, std::initializer_list<std::uint32_t> words)
{
    ModeEventParams p;
    int i = 0;
    for (std::uint32_t w : words)
        p.word[i++] = w;
    DispatchUnitModeEvent(event, unit, p, 1);
}
} // namespace

static_assert(ProtoFixedSize<ProtoAddMonsterHead>() == ADD_MONSTER_HEADER);

AddMonsterResult DecodeAddMonster(const std::uint8_t* m, int length, AddMonsterRecord* out)
{
    *out = AddMonsterRecord{};
    ProtoAddMonsterHead head;
    if (length < ADD_MONSTER_HEADER || !ProtoDecode(m, static_cast<std::size_t>(length), head))
        return AddMonsterResult::Short;
    out->id = head.monsterId;
    out->classId = head.monsterClass;
    out->x = head.x;
    out->y = head.y;
    out->life128 = head.life128;
    const int end = std::min<int>(head.length, length);
    if (end < ADD_MONSTER_HEADER)
        return AddMonsterResult::Short;
    BitBuffer b;
    // Only read: the buffer type has one pointer for both directions.
    BitBufferInit(&b, const_cast<std::uint8_t*>(m + ADD_MONSTER_HEADER),
                  static_cast<std::uint32_t>(end - ADD_MONSTER_HEADER));
    out->flagValue = BitBufferReadBits(&b, 4);
    out->hasComponents = BitBufferReadBits(&b, 1) != 0;
    if (b.overflow)
        return AddMonsterResult::Short;
    if (out->hasComponents)
    {
        if (!CMonsterClassIsValid(out->classId))
            return AddMonsterResult::NoClass;
        const MonStats2Record* looks = DataTblsGetMonStats2Record(
            DataTblsGetMonStatsRecord(static_cast<std::int32_t>(out->classId))->wMonStatsEx);
        for (int i = 0; i < 16; ++i)
            out->components[i] =
                static_cast<std::uint8_t>(BitBufferReadBits(&b, sTokenWidth(looks->nVariants[i])));
    }
    out->special = BitBufferReadBits(&b, 1) != 0;
    if (out->special)
    {
        std::uint32_t bit[5];
        for (std::uint32_t& v : bit)
            v = BitBufferReadBits(&b, 1);
        if (bit[2])
            out->nameSeed = static_cast<std::uint16_t>(BitBufferReadSignedBits(&b, 16));
        // Modifier bytes until a 0 byte; past eight none is kept, and the stream bounds the loop.
        for (int n = 0;; ++n)
        {
            const std::uint32_t mod = BitBufferReadBits(&b, 8);
            if (mod == 0 || b.overflow)
                break;
            if (n < ADD_MONSTER_MAX_MODIFIERS)
                out->modifiers[n] = static_cast<std::uint8_t>(mod);
        }
        out->specialFlags = 4 * bit[0] + 8 * bit[1] + 2 * bit[2] + 16 * bit[3] + 64 * bit[4];
        out->specialNumber = static_cast<std::uint16_t>(BitBufferReadBits(&b, 16));
        if (BitBufferReadBits(&b, 1))
            out->linkValue = static_cast<std::int32_t>(BitBufferReadBits(&b, 32));
    }
    if (BitBufferReadBits(&b, 1))
    {
        out->hasOwner = true;
        out->ownerId = BitBufferReadBits(&b, 31);
    }
    if (b.overflow)
        return AddMonsterResult::Short;
    if (BitBufferReadBits(&b, 1))
        for (;;)
        {
            const std::uint32_t stat = BitBufferReadBits(&b, 9);
            if (b.overflow)
                return AddMonsterResult::Short;
            if (stat == kStatEnd || stat >= static_cast<std::uint32_t>(DataTblsGetItemStatCostCount()))
                break;
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(static_cast<std::int32_t>(stat));
            if (!row || row->nSendBits == 0)
                break;
            const int pbits = std::min<int>(row->nSendParamBits, 32), vbits = std::min<int>(row->nSendBits, 32);
            const std::int32_t param = pbits ? BitBufferReadSignedBits(&b, pbits) : 0;
            const std::int32_t value = (vbits < 32 && (row->dwFlags & ITEM_STAT_FLAG_SIGNED))
                                           ? BitBufferReadSignedBits(&b, vbits)
                                           : static_cast<std::int32_t>(BitBufferReadBits(&b, vbits));
            if (b.overflow)
                return AddMonsterResult::Short;
            out->stats.push_back({static_cast<std::uint16_t>(stat), param, value});
        }
    return AddMonsterResult::Ok;
}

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
    record.mode = static_cast<std::int32_t>(r.flagValue);
    CUnit* unit = CUnitCreateMonster(record, r.hasComponents ? r.components : nullptr,
                                     r.special ? r.modifiers : nullptr, r.specialNumber, r.nameSeed, false);
    if (!unit)
        return;
    GfxRequestMonsterModeReload(unit);
    if (!(r.special && sIsOwnPet(r.id)))
    {
        CStatsSetUnitStat(unit, kStatMaxLife, 32768);
        CStatsSetUnitStat(unit, kStatLife, r.life128 * 256);
    }
    if (r.flagValue == 1 && r.special)
        unit->flags2 &= ~kF2ClearOnSpawn;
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
    sEvent(unit, 7, {f.x, f.y, f.life, 2, 0, 4, 0});
}
