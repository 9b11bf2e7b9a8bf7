// The missile data record; see missile_data.h.
#include "model/missiles/missile_data.h"

#include <algorithm>

#include "model/units/unit.h"
#include "tables/missiles.h"
#include "util/mem.h"

namespace
{
// Keeps a missile's own record in the unit's typeData and gives guarded access to it. Accessors go
// through this lookup, which answers null for anything but a missile, so reads fall back to a
// neutral value and writes do nothing. The record comes from the unit's pool and must go back to
// the same one. The stream hangs off the record but is freed separately, so MissileFreeStream has
// to run before MissileFreeData drops the only pointer kept here.
MissileData* DataOf(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MISSILE)
        return nullptr;
    return static_cast<MissileData*>(unit->typeData);
}

// Limits a value instead of letting it wrap: 40000 is stored as 32767, where a plain cast would
// give -25536.
std::int16_t Clamp16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Whether the missile's class remembers the last unit it hit; a class without a row does not. The
// caller must have checked that the missile is not null.
bool LastCollides(Unit* missile)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(missile->classId));
    return row && (row->wFlags & MISSILES_FLAG_LAST_COLLIDE);
}
} // namespace

void MissileAllocData(Unit* unit)
{
    // A missile that already has a record keeps it, so a second call neither leaks nor resets it.
    if (!unit || unit->unitType != UNIT_MISSILE || unit->typeData)
        return;
    auto* data = static_cast<MissileData*>(POOL_ALLOC(unit->pool, sizeof(MissileData), 0));
    *data = {};
    // Zeroes alone would name the unit of type 0 with id 0 as already hit.
    data->lastHitId = UNIT_NO_ID;
    unit->typeData = data;
}

void MissileFreeData(Unit* unit)
{
    if (MissileData* data = DataOf(unit))
    {
        POOL_FREE(unit->pool, data);
        // Clearing the pointer makes later accessors see no record and a second free do nothing.
        unit->typeData = nullptr;
    }
}

namespace
{
// One line per accessor: the field, its neutral answer and how a value is stored.
template <typename T, typename R = T>
R Read(Unit* unit, T MissileData::*field, R none = 0)
{
    const MissileData* d = DataOf(unit);
    return d ? static_cast<R>(d->*field) : none;
}

template <typename T, typename V>
void Write(Unit* unit, T MissileData::*field, V value)
{
    // The cast cuts a value down to the field's width without limiting it, so setters that need
    // limits clamp first.
    if (MissileData* d = DataOf(unit))
        d->*field = static_cast<T>(value);
}

} // namespace

std::uint32_t MissileGetFlags(Unit* unit) { return Read(unit, &MissileData::missileFlags); }
void MissileSetFlags(Unit* unit, std::uint32_t flags) { Write(unit, &MissileData::missileFlags, flags); }
std::int32_t MissileGetLevel(Unit* unit) { return Read<std::uint16_t, std::int32_t>(unit, &MissileData::level); }
void MissileSetLevel(Unit* unit, std::int32_t level) { Write(unit, &MissileData::level, level); }
std::int32_t MissileGetSkill(Unit* unit) { return Read<std::uint16_t, std::int32_t>(unit, &MissileData::skill); }
void MissileSetSkill(Unit* unit, std::int32_t skill)
{
    // Negative ids become 0, which MissileCalcDamage treats as no skill on the missile.
    Write(unit, &MissileData::skill, std::clamp(skill, 0, 32767));
}
std::int32_t MissileGetTotalFrames(Unit* unit)
{
    return Read<std::int16_t, std::int32_t>(unit, &MissileData::totalFrames);
}
void MissileSetTotalFrames(Unit* unit, std::int32_t frames)
{
    Write(unit, &MissileData::totalFrames, Clamp16(frames));
}
std::int32_t MissileGetCurrentFrame(Unit* unit)
{
    return Read<std::int16_t, std::int32_t>(unit, &MissileData::currentFrame);
}
void MissileSetCurrentFrame(Unit* unit, std::int32_t frame)
{
    Write(unit, &MissileData::currentFrame, Clamp16(frame));
}
std::int32_t MissileGetElapsedFrames(Unit* unit)
{
    // Gives the elapsed time only while currentFrame counts down from the total: 50 total with 45
    // left is 5.
    return MissileGetTotalFrames(unit) - MissileGetCurrentFrame(unit);
}
std::int32_t MissileGetActivateFrame(Unit* unit)
{
    return Read<std::int16_t, std::int32_t>(unit, &MissileData::activateFrame);
}
void MissileSetActivateFrame(Unit* unit, std::int32_t frame)
{
    Write(unit, &MissileData::activateFrame, Clamp16(frame));
}
std::int32_t MissileGetValue4(Unit* unit)
{
    // A unit without a record answers -1 here, unlike the other numeric getters, so it differs
    // from the 0 of a fresh record.
    return Read<std::int16_t, std::int32_t>(unit, &MissileData::value4, -1);
}
void MissileSetValue4(Unit* unit, std::int32_t value) { Write(unit, &MissileData::value4, value); }
std::int32_t MissileGetValue6(Unit* unit) { return Read<std::uint16_t, std::int32_t>(unit, &MissileData::value6); }
void MissileSetValue6(Unit* unit, std::int32_t value) { Write(unit, &MissileData::value6, value); }
std::uint32_t MissileGetValue40(Unit* unit) { return Read(unit, &MissileData::value40); }
void MissileSetValue40(Unit* unit, std::uint32_t value) { Write(unit, &MissileData::value40, value); }
std::uint32_t MissileGetValue44(Unit* unit) { return Read(unit, &MissileData::value44); }
void MissileSetValue44(Unit* unit, std::uint32_t value) { Write(unit, &MissileData::value44, value); }
MissileStream* MissileGetStream(Unit* unit)
{
    return Read<MissileStream*, MissileStream*>(unit, &MissileData::stream, nullptr);
}
void MissileSetStream(Unit* unit, MissileStream* stream) { Write(unit, &MissileData::stream, stream); }

// Does nothing for classes that do not track their last hit. A null unit forgets the last one.
void MissileSetLastHitUnit(Unit* missile, Unit* unit)
{
    MissileData* d = DataOf(missile);
    if (!d || !LastCollides(missile))
        return;
    if (!unit)
    {
        // Resetting the id is enough, since the comparison needs both type and id to match.
        d->lastHitId = UNIT_NO_ID;
        return;
    }
    d->lastHitType = unit->unitType;
    d->lastHitId = unit->unitId;
}

// Type and id are compared rather than a pointer, so nothing here depends on the hit unit still
// existing.
int MissileIsLastHitUnit(Unit* missile, Unit* unit)
{
    const MissileData* d = DataOf(missile);
    if (!d || !unit || !LastCollides(missile))
        return 0;
    return d->lastHitType == unit->unitType && d->lastHitId == unit->unitId;
}

// The 0 for a unit that is no missile cannot be told from class 0, so check the type first where
// that matters.
std::uint32_t MissileGetClassId(Unit* unit) { return unit && unit->unitType == UNIT_MISSILE ? unit->classId : 0; }

std::int32_t MissileGetHitClass(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MISSILE)
        return 0;
    const MissilesRecord* row = DataTblsGetMissilesRecord(static_cast<std::int32_t>(unit->classId));
    return row ? row->nHitClass : 0;
}

std::int32_t MissileGetElemType(std::int32_t classId)
{
    const MissilesRecord* row = DataTblsGetMissilesRecord(classId);
    return row ? row->nElemType : 0;
}

// The speed lives on the unit itself, so this works even before the record is allocated.
void MissileSetAnimSpeed(Unit* unit, std::int32_t speed)
{
    if (unit && unit->unitType == UNIT_MISSILE)
        unit->animSpeed = Clamp16(speed);
}

void MissileFreeStream(Unit* unit)
{
    MissileData* d = DataOf(unit);
    if (!d || !d->stream)
        return;
    // The buffer goes first because it can only be reached through the stream.
    if (d->stream->buffer)
        POOL_FREE(unit->pool, d->stream->buffer);
    POOL_FREE(unit->pool, d->stream);
    d->stream = nullptr; // a second call must not free it again
}
