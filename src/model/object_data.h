// The part of an object's record (the typeData of a unit of type 2) that shared code reads,
// and the small type queries answered from a unit's table row (objects, monsters, items).
#pragma once

#include <cstdint>

struct ObjectsRecord;
struct ShrinesRecord;
struct Unit;

struct ObjectData
{
    const ObjectsRecord* row; // objects row of the object's class
    std::uint8_t objectFlags; // bits 0 and 1 set by the server when operated
    const ShrinesRecord* shrine;
};

const ObjectsRecord* UnitsGetObjectRecord(Unit* unit);
const ShrinesRecord* UnitsGetShrineRecord(Unit* unit);
void UnitsSetShrineRecord(Unit* unit, const ShrinesRecord* record);
std::uint8_t UnitsGetObjectFlags(Unit* unit);
void UnitsSetObjectFlags(Unit* unit, std::uint8_t flags);
int UnitsIsDoor(Unit* unit);
int UnitsIsObjectSubClass1(Unit* unit);
int UnitsIsObjectOrientation1(Unit* unit);
std::int32_t UnitsGetObjectNameOffset(Unit* unit);
int UnitsObjectBlocks(Unit* unit);

int UnitsMonsterIsSoft(Unit* unit);
std::int32_t UnitsGetOverlayHeight(Unit* unit);
int UnitsIsSelectableCorpse(Unit* unit);
int UnitsIsSwitchAiMonsterClass(std::int32_t classId);
std::int32_t UnitsGetItemBeltType(Unit* unit);
