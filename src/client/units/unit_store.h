// The client's copy of every unit it knows: the units the server reports (main tables, the
// server's ids) and the ones it makes itself (local tables, ids of its own counter), six
// hash tables each by unit type, 128 buckets by id, chains in falling order of id. The
// current player unit, creation by kind, placement in the client's act and the update pass.
#pragma once

#include <cstdint>

struct DungeonRoom;
struct UnitMsgQueue; // the messages held for a unit's next update (client/units/held_messages.h)
struct CUnitEvent;
struct CStatList;
struct CPlayerData;
struct CSkillList;
struct CMonsterData;
struct CMissileData;
struct UnitGfxInfo;
struct Unit;
struct ChatText;

enum ClientUnitType : std::uint32_t
{
    CUNIT_PLAYER = 0,
    CUNIT_MONSTER = 1,
    CUNIT_OBJECT = 2,
    CUNIT_MISSILE = 3,
    CUNIT_ITEM = 4,
    CUNIT_WARP = 5,
};
inline constexpr int CUNIT_TYPES = 6;
inline constexpr int CUNIT_BUCKETS = 128;
// A host cannot grow the client without end: each table refuses units past its bound.
inline constexpr std::uint32_t CUNIT_MAIN_MAX = 8192;  // server units of one type
inline constexpr std::uint32_t CUNIT_LOCAL_MAX = 4096; // local units in all

// First flag word.
inline constexpr std::uint32_t CUNIT_F1_SELECTABLE = 0x2;
inline constexpr std::uint32_t CUNIT_F1_ATTACKABLE = 0x4;
inline constexpr std::uint32_t CUNIT_F1_DO_DONE = 0x40; // the animation does not run the do again
inline constexpr std::uint32_t CUNIT_F1_INACTIVE = 0x10000;
inline constexpr std::uint32_t CUNIT_F1_WARP_BITS = 0x22;
inline constexpr std::uint32_t CUNIT_F1_LOCAL = 0x200000;
inline constexpr std::uint32_t CUNIT_F1_CLIENT_ONLY = 0x400000;
inline constexpr std::uint32_t CUNIT_F1_DETACHED = 0x800000;
inline constexpr std::uint32_t CUNIT_F1_DRAWN = 0x10000000;      // drawn in a frame: the automap may show it
inline constexpr std::uint32_t CUNIT_F1_ON_AUTOMAP = 0x20000000; // its cell is on the automap
// Second flag word.
inline constexpr std::uint32_t CUNIT_F2_ASK_AGAIN = 0x20;
inline constexpr std::uint32_t CUNIT_F2_EXPANSION = 0x02000000;

struct CUnit
{
    std::uint32_t type = 0, classId = 0, id = 0;
    std::uint32_t flags1 = 0, flags2 = 0;
    std::int32_t x = 0, y = 0; // whole subtiles
    std::int32_t mode = 1;     // standing
    DungeonRoom* room = nullptr;
    std::uint8_t act = 0;
    std::int32_t levelId = 0; // of its room; 0 without one
    char name[16] = {};
    std::uint8_t objectMode = 0, interact = 0;
    std::int32_t animPos = 0; // an object's animation, in 1/256 frames
    std::uint32_t itemFlags = 0;
    std::uint16_t lastServerX = 0, lastServerY = 0;
    std::uint32_t initSeed = 0;
    std::uint32_t seedLow = 0, seedHigh = 0; // an object's own draws; 0, 0 until its first
    std::uint32_t lastInteraction = 0;
    // An object's sounds: started once its first mode was heard, the mode they were last
    // chosen for, and its one idle sound made.
    bool soundStarted = false, idleSoundDone = false;
    std::int32_t soundMode = 0;
    std::uint32_t targetType = 0, targetId = 0; // what its mode aims at
    std::int32_t pointX = 0, pointY = 0;
    UnitMsgQueue* held = nullptr;
    CUnitEvent* events = nullptr;
    std::uint32_t eventsFiring = 0;
    CStatList* stats = nullptr;
    CSkillList* skills = nullptr;
    CPlayerData* player = nullptr;   // players only
    CMonsterData* monster = nullptr; // monsters only
    CMissileData* missile = nullptr; // missiles only
    std::uint32_t states[8] = {};    // one bit a state
    std::uint8_t paletteShift = 0;   // from its states: 1-based, 0 none
    UnitGfxInfo* gfx = nullptr;      // made on its first draw
    Unit* model = nullptr;           // an item's record, or a holder's with its inventory
    ChatText* chatText = nullptr;    // what it says overhead, null when nothing
    CUnit* next = nullptr;           // its bucket's chain
};

const char* CUnitTypeName(std::uint32_t type); // "player", "monster", ... ; "unit" above 5

// Finding: null for an absent unit or a type above 5.
CUnit* FindUnit(std::uint32_t id, std::uint32_t type);
CUnit* FindClientUnit(std::uint32_t id, std::uint32_t type);

// Creating: null when the type is above 5, the position lies in no room of the act, or the
// table is at its bound. A main unit whose type and id are present replaces the old one.
CUnit* CUnitCreate(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                   std::uint32_t itemFlags);
CUnit* CUnitCreateSimple(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y,
                         const char* name);
CUnit* CUnitCreateEx(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                     std::uint32_t itemFlags, std::uint8_t mode, std::uint8_t extra);
// The store side of a monster (its record's id, class, position and mode); the monster's own
// set-up joins it with the monsters' issue.
CUnit* CUnitCreateMonsterUnit(std::uint32_t id, std::uint32_t classId, std::int32_t x, std::int32_t y,
                              std::int32_t mode, bool local);
CUnit* CreateLocalUnit(std::uint32_t classId, std::int32_t x, std::int32_t y, std::uint32_t type,
                       std::uint32_t itemFlags);
// The next local id: the counter plus one, never 0xFFFFFFFF.
std::uint32_t CUnitNextLocalId();
void CUnitSetLocalIdCounter(std::uint32_t value); // tests

void RemoveUnit(std::uint32_t id, std::uint32_t type);
void RemoveClientUnit(std::uint32_t id, std::uint32_t type);
void CUnitFreeUnit(CUnit* unit);
void CUnitClearTables();
void CUnitFreeAllUnits();
// The act is about to go: every unit standing in it goes, and the player, kept for the next
// act, stands in no room until the server places it. Items held in an inventory stay.
void CUnitReleaseActUnits();
// A room of the act is about to be freed: its units stand in none; the player waits for its
// next placement, a local unit goes at its next update, a server unit waits to be sent again.
void CUnitOnRoomGone(const DungeonRoom* room);
std::uint32_t CUnitCount(bool local, std::uint32_t type);
// Every unit of the main tables of a type (all six for a type above 5), bucket by bucket; the
// next unit is taken before the call, so the call may remove the unit.
void CUnitForEachMain(std::uint32_t type, void (*fn)(CUnit* unit, void* context), void* context);
// The same over the local table of a type (nothing for a type above 5).
void CUnitForEachLocal(std::uint32_t type, void (*fn)(CUnit* unit, void* context), void* context);

void SetPlayerUnit(CUnit* unit);
CUnit* GetPlayerUnit();
bool IsPlayerGone();
DungeonRoom* GetPlayerRoom();
bool IsUnitInactive(const CUnit* unit);

// The room of the client's act holding a subtile; null for (0, 0), without an act, or when
// no room holds it (a server position outside every room).
DungeonRoom* CUnitFindRoomForUnit(std::int32_t x, std::int32_t y);
// Moves a unit; a dead or inactive unit stays, and so does one sent to a point in no room.
void CUnitPlaceUnit(CUnit* unit, std::int32_t x, std::int32_t y, int flash);
void CUnitSetMode(CUnit* unit, std::int32_t mode);
// CUnitSetMode, and the new mode's sound when the mode changed (once per change, however
// many callers set it).
void SetUnitMode(CUnit* unit, std::int32_t mode);

// When the act's day period differs from the one seen last, every object of the main and then
// the local table takes the new light; the count of objects refreshed (0 when unchanged).
std::uint32_t CUnitUpdateObjectsForLevel();

// The update pass: each unit's own step, then its held server messages through the replay
// the dispatch installs (without one they stay held).
void CUnitUpdateAll();
void CUnitSetHeldMessageReplay(void (*replay)(CUnit* unit));

// What a driver hears of the main tables and the player's level.
struct CUnitSinks
{
    void (*added)(const CUnit* unit);
    void (*removed)(const CUnit* unit);
    void (*levelEntered)(std::int32_t levelId);
};
void CUnitSetSinks(const CUnitSinks& sinks);
// Units refused at a table's bound since the game began.
std::uint32_t CUnitRefusedCount();
