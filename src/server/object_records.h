// The server's record of an object unit and the id list each one keeps: what the server's
// units and messages read of an object, below the object code that gives it behaviour.
#pragma once

#include <cstdint>

#include "model/object_data.h"

struct SGAMEDATA;
struct Unit;
struct ObjectsRecord;

inline constexpr std::uint32_t OBJECT_CLASS_LIMIT = 573; // classes at and above it are presets
inline constexpr std::uint32_t OBJECT_MODE_LIMIT = 8;
inline constexpr std::uint32_t OBJECT_NO_ID = 0xFFFFFFFF;

// Bits of the first flag word (Unit::flags) objects use.
inline constexpr std::uint32_t OBJFLAG_CHANGED = 0x1;
inline constexpr std::uint32_t OBJFLAG_SELECTABLE = 0x2;
inline constexpr std::uint32_t OBJFLAG_ATTACKABLE = 0x4;
inline constexpr std::uint32_t OBJFLAG_SETUP = 0x8;
inline constexpr std::uint32_t OBJFLAG_NO_PREOPERATE = 0x80;
inline constexpr std::uint32_t OBJFLAG_TEXT_CHANGED = 0x100;
inline constexpr std::uint32_t OBJFLAG_SOUND_QUEUED = 0x400;
// Second flag word (Unit::flagsEx): the object's items must be sent.
inline constexpr std::uint32_t OBJFLAGEX_ITEMS_CHANGED = 0x1;

inline constexpr std::uint8_t OBJECT_STATE_LOCKED = 0x80; // chests: trap type in the low bits

struct ObjectIdNode
{
    std::uint32_t value; // OBJECT_NO_ID when empty
    ObjectIdNode* next;
};

// The head of an object's id list; the unit record knows it by this name.
struct UnitObjectNode
{
    ObjectIdNode* first;
    std::uint32_t linkedId; // partner, owner or player of a delayed drop; OBJECT_NO_ID when none
};
using ObjectIdList = UnitObjectNode;

// The server's record of an object; the shared part comes first so that the model's queries
// read it through Unit::typeData.
struct ObjectServerData
{
    ObjectData base;
    std::uint8_t state;       // shrine number, trap type | locked, destination, well charges
    std::uint32_t userWord;   // shrines: id of the last user + 1, 0 when unused
    std::uint32_t lastChange; // doors and gates: tick of the last change
    std::uint32_t initMode;   // mode before the init function ran
    std::uint8_t initialised; // the common set-up ran (it runs once, on the first placement)
    // A portal's partner: its level (0: not recorded), subtile position and room tile origin.
    std::int32_t partnerLevel, partnerX, partnerY, partnerRoomX, partnerRoomY;
};

ObjectServerData* ObjectsGetData(Unit* object);
const ObjectsRecord* ObjectsGetRow(Unit* object);
std::uint8_t ObjectsGetState(Unit* object);
void ObjectsSetState(Unit* object, std::uint8_t state);

ObjectIdList* ObjectsAllocIdList(SGAMEDATA* game);
void ObjectsFreeIdList(SGAMEDATA* game, ObjectIdList* head);
void ObjectsSetLinkedObjectId(Unit* object, std::uint32_t id);
std::uint32_t ObjectsGetLinkedObjectId(Unit* object); // OBJECT_NO_ID without an id list
