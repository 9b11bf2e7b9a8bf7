// The client's monsters as far as the store and the server's monster messages need them: the
// creation record of 0xAC and local monsters, the monster data a unit carries (variants, name
// seed, flags, modifiers, link and server values) and its accessors. The monsters' own set-up,
// modes and thinking join this data with their issue.
#pragma once

#include <cstdint>

#include "client/units/player.h"
#include "lang/unicode_text.h"
#include "tables/seed.h"

struct CUnit;
struct DungeonRoom;
struct LightSource;
struct AnimDataRecord;

inline constexpr int CMONSTER_COMPONENTS = 16;
inline constexpr int CMONSTER_MODIFIERS = 9;

// Monster flags.
inline constexpr std::uint16_t CMONSTER_F_SUPER_UNIQUE = 0x2;
inline constexpr std::uint16_t CMONSTER_F_CHAMPION_NAMED = 0x4;
inline constexpr std::uint16_t CMONSTER_F_MODIFIERS = 0x8;
inline constexpr std::uint16_t CMONSTER_F_MINION = 0x10;
inline constexpr std::uint16_t CMONSTER_F_SPLITTING = 0x80;
inline constexpr std::uint16_t CMONSTER_F_HEALTH_BIT = 0x100;

// Monster modes.
enum CMonsterMode : std::int32_t
{
    CMON_DT = 0,
    CMON_NU,
    CMON_WL,
    CMON_GH,
    CMON_A1,
    CMON_A2,
    CMON_BL,
    CMON_SC,
    CMON_S1,
    CMON_S2,
    CMON_S3,
    CMON_S4,
    CMON_DD,
    CMON_KB,
    CMON_SQ,
    CMON_RN,
    CMON_MODES,
};

inline constexpr int CMONSTER_NAME_SIZE = 64;

struct CMonsterCreateRecord
{
    std::uint32_t id = 0, classId = 0;
    std::int32_t x = 0, y = 0;
    std::uint32_t specialFlags = 0;
    std::int32_t linkValue = -1; // -1 when the server sent none
    std::int32_t mode = 1;
};

struct CMonsterData
{
    std::uint8_t components[CMONSTER_COMPONENTS] = {};
    bool hasComponents = false;
    std::uint16_t nameSeed = 0;
    std::uint16_t flags = 0;
    std::uint8_t modifiers[CMONSTER_MODIFIERS] = {};
    std::uint32_t specialFlags = 0;
    std::uint16_t specialNumber = 0;
    std::int32_t linkValue = -1;
    std::int32_t serverValue = -1; // 65535 from the server is -1
    std::int32_t ownerType = -1;   // none until the server names one
    std::uint32_t ownerId = 0;
    std::uint32_t modifierSetups = 0;
    // Its life on the client.
    bool initialised = false;
    Seed seed{};
    CPlayerPath path;
    std::int32_t animLength = 256, animSpeed = 256;
    const AnimDataRecord* anim = nullptr; // of animClass in animMode, once known
    bool animKnown = false;
    std::uint32_t animClass = 0;
    std::int32_t animMode = 0;
    std::uint8_t frameEvent = 0; // of the frame passed this step, 0 none
    std::uint8_t hitClass = 0;
    std::uint32_t spawnCount = 0;
    std::uint16_t superUniqueIndex = 0;
    UChar name[CMONSTER_NAME_SIZE] = {};
    std::uint32_t idleCounter = 0, busy = 0;
    // Its footprint in the collision map: the pattern and the mask it blocks with; 0x8000
    // marks a corpse that left the map.
    std::int32_t collisionPattern = 1;
    std::uint32_t footprintMask = 0x3C01;
    bool inCollisionMap = true;
    // What the map holds of it now, taken back before it is stamped anew.
    bool stamped = false, stampTried = false;
    std::int32_t stampX = 0, stampY = 0, stampPattern = 0;
    std::uint32_t stampMask = 0;
    const void* stampAct = nullptr;  // the act whose map holds it
    const void* stampHint = nullptr; // the unit's room at the last try
    LightSource* light = nullptr;
    std::int32_t lightRadius = 0;
    std::uint32_t bleedGates = 0; // bleeds that passed the gates
    std::uint32_t bleedDrops = 0; // blood drops placed (the missiles follow their issue)
    bool usedSkillStarted = false;
    std::int8_t turnStep = 0; // a gradual turn's step a frame, 0 when turning at once
    bool turnLocked = false;
    std::int32_t baseDefense = 0; // before any modifier doubled it
    bool baseDefenseKnown = false;
    // A burrower under the ground (out of the collision map, not selectable), the mark its
    // surfacing left in the map, and whether it carries a motion record to step.
    bool burrowed = false;
    bool riseMarked = false;
    std::int32_t riseX = 0, riseY = 0;
    const void* riseAct = nullptr;
    bool hasMotion = false;
    // Game frames of its last footstep, idle and voice sound.
    std::uint32_t lastFootstep = 0, lastIdle = 0, lastVoice = 0;
};

// True when the class has its monstats row and that row names a monstats2 row.
bool CMonsterClassIsValid(std::uint32_t classId);
// Null for a class without both rows, a position in no room, or a full table. The blocks may be
// null; a monster of the local player's own pet (kind 7) already in the store is kept and
// given the record's mode.
CUnit* CUnitCreateMonster(const CMonsterCreateRecord& record, const std::uint8_t* components,
                          const std::uint8_t* modifiers, std::uint16_t specialNumber, std::uint16_t nameSeed,
                          bool local);

// Accessors: null, 0 or nothing for a unit that is not a monster or has no data.
CMonsterData* CMonsterGetData(CUnit* unit);
void CMonsterFree(CUnit* unit);
void CMonsterSetNameSeed(CUnit* unit, std::uint16_t seed);
std::uint8_t* CMonsterGetModifierIds(CUnit* unit);
bool CMonsterTestFlag(CUnit* unit, std::uint16_t bits);
void CMonsterSetFlag(CUnit* unit, std::uint16_t bits, bool on);
// The 7-byte value message: the 16-bit value at 5.
void CMonsterSetValue(CUnit* unit, const std::uint8_t* m);
// Set-up from the class rows; nothing for a class without both rows or a difficulty above 2.
void CMonsterInit(CUnit* unit);
// The mode event dispatch of a monster; a null record for an event that needs one is ignored.
void CMonsterHandleModeEvent(int event, CUnit* unit, const ModeEventParams* p);
// One frame's step of modes, animation and path.
void CMonsterDoFrame(CUnit* unit);
// The animation data record of its class and mode (the default record for a mode without one).
const AnimDataRecord* CMonsterGetAnimRecord(CUnit* unit);
// Sets the mode and starts its animation (frame count and speed from the animation data).
void CMonsterStartMode(CUnit* unit);
// Binds the component files of every mode the sequence of the class's skill passes through.
void CMonsterPlaySequenceComponents(CUnit* unit, std::int32_t skill);
// Blood drops around the monster; gated ones come one time in 25.
void CMonsterBleed(CUnit* unit, int count, bool gated);
// The health byte of a hit: 0 keeps the life, 1 gives 1, 2 to 127 give 3 to 128.
std::int32_t CMonsterHealthFromByte(std::uint32_t byte);
struct CMonsterStepRow
{
    std::uint8_t move, step, end;
};
// The step row a monster takes in its mode this frame.
CMonsterStepRow CMonsterGetStepRow(CUnit* unit);
void CMonsterCreateLight(CUnit* unit);
// Its footprint in the client's collision map where it stands now: the monster bit 0x100 while
// it is in the map, the corpse bit 0x8000 once it left it; taken out when it goes.
inline constexpr std::uint32_t CMONSTER_FOOTPRINT_BIT = 0x100, CMONSTER_CORPSE_BIT = 0x8000;
void CMonsterSyncFootprint(CUnit* unit);
// The class's own set-up (a missile it carries, a linked missile, passing through everything,
// facing the player), at set-up and class change.
void CMonsterInitClassSpecials(CUnit* unit);
// The missile linked to the monster, each the other's owner; ended (one log line when the
// linked unit is not a missile) before another is made.
void CMonsterCreateLinkedMissile(CUnit* unit);
void CMonsterEndLinkedMissile(CUnit* unit);
// Its death's missiles, overlays and sounds by base class; the shatter of a shatter state.
void CMonsterDeathEffects(CUnit* unit);
void CMonsterShatter(CUnit* unit, std::int32_t height);
// A missile left with the corpse at its position: made inactive, it stays as part of the look.
CUnit* CMonsterDeadMissile(CUnit* unit, std::int32_t missile);
// The mode's missile when the animation passed an attack frame (frames in whole frames).
void CMonsterAttackFrameMissile(CUnit* unit, std::int32_t fromFrame, std::int32_t toFrame);
// Facing a point at once or turning toward it frame by frame; the frame's turn step.
void CMonsterFaceTowards(CUnit* unit, std::int32_t x, std::int32_t y, bool now);
void CMonsterStepTurn(CUnit* unit);
// A townsman standing near the player turns toward it now and then.
void CMonsterTurnToPlayer(CUnit* unit);
void CMonsterRemoveFootprint(CUnit* unit);
// A burrower going under (event 12) or coming up (10 and 14); other events do nothing.
inline constexpr std::uint32_t CMONSTER_RISE_BITS = 0x1000 | CMONSTER_FOOTPRINT_BIT;
void CMonsterSinkOrRise(int event, CUnit* unit);
// Takes the mark of its last surfacing out of the collision map.
void CMonsterClearRiseMark(CUnit* unit);
void CMonsterChangeClass(CUnit* unit, std::uint32_t classId);
// Its display name: the built name of a champion or unique, else the class's name; null without
// a loaded string table or monster data.
const UChar* CMonsterGetDisplayName(CUnit* unit);
std::uint16_t CMonsterGetSuperUniqueIndex(CUnit* unit);
void CMonsterSetSuperUniqueIndex(CUnit* unit, std::uint16_t index);
// A hireling: always selectable, its skills from the offer the roll value draws again for the
// local player's level (levels at most 32, each in its row's mode), its name from the name's
// string, its item-derived state recomputed.
void CMonsterSetupHireling(CUnit* unit, std::uint16_t nameId, std::uint32_t roll);
std::uint32_t CritterGetIdleCounter(CUnit* unit);
std::uint32_t CritterGetBusyFlag(CUnit* unit);

// The champion and unique modifiers: set-up (name, light, resistances, granted skill), run at
// set-up, class change and every attributes message; the same result each time.
void CMonsterRunModifierSetup(CUnit* unit);
// The event-start, event-end, frame and hit slots of the modifiers; ids above 42 do nothing.
void CMonsterRunModifierSlot(CUnit* unit, int slot);
// The missile slot, when a client missile the monster owns is made: a splitting unique's two
// extra shots (client/missiles).
void CMonsterRunModifierMissileSlot(CUnit* unit, CUnit* missile);
// The description line under the name: the name string, then the modifier words.
void CMonsterBuildModifierText(CUnit* unit, UChar* out, int limit, std::uint16_t nameString);

// Critters: client-only monsters from the level rows, thinking for themselves.
void CritterPlayerAdd(CUnit* player);
void CritterPlayerRemove(CUnit* player);
void CritterPlayersClear();
int CritterPlayerCount();
// Spawns the room's critters from its level row with the room's own seed; the count made.
int CritterSpawnInRoom(DungeonRoom* room);
// Each room of the player's level once; called each frame by the game's update.
void CritterSpawnInNewRooms();
void CritterForgetRooms();
void CritterThink(CUnit* unit);
// Up to `count` client-only monsters of the class on free subtiles within 2 of the unit, in at
// most ten tries drawn from its seed; the count made.
int CMonsterSpawnNearUnit(CUnit* unit, std::uint32_t classId, int count);

// Graphics requests the handlers make before the unit graphics cache can serve them.
struct CMonsterGfxRequests
{
    std::uint32_t preloads = 0, modeReloads = 0, paletteLoads = 0;
    std::int32_t lastPreloadClass = -1;
};
const CMonsterGfxRequests& CMonsterGetGfxRequests();
void CMonsterResetGfxRequests();
void GfxRequestMonsterPreload(std::uint32_t classId);
void GfxRequestMonsterModeReload(CUnit* unit);
void PalShiftRequestMonster(std::uint32_t classId);
