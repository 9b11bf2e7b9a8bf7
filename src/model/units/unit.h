// The unit record that server and client share for every thing in the world (players,
// monsters, objects, missiles, items and warps), its flag words, and the operations that
// make, free and mark it. Records of later units of this library (positions, paths,
// inventories, skills, item data) and of higher subsystems are named by pointer only.
#pragma once

#include <cstdint>

#include "tables/seed.h"

struct DungeonAct;
struct DynamicPath;
struct StaticPosition;
struct StatListEx;
struct Inventory;
struct SkillList;
struct Skill;
struct PlayerData;
struct ObjectData;
struct MissileData;
struct ItemData;
struct AnimDataRecord;
struct SGAMEDATA;
struct UnitEvent;
struct SUnitMsgRecord;
struct ChatTextRecord;
struct UnitLight;
struct UnitGfx;
struct UnitObjectNode;
struct UnitPendingHit;
struct UnitHeldMessage;
struct QuestAttachment;

enum UnitType : std::uint32_t
{
    UNIT_PLAYER = 0,
    UNIT_MONSTER = 1,
    UNIT_OBJECT = 2,
    UNIT_MISSILE = 3,
    UNIT_ITEM = 4,
    UNIT_TILE = 5,
    UNIT_TYPE_COUNT = 6, // also the type of a freed record, and of "no unit"
};
inline constexpr std::uint32_t UNIT_NO_TYPE = UNIT_TYPE_COUNT;
inline constexpr std::uint32_t UNIT_NO_ID = 0xFFFFFFFFu;
// No unit in a game target list.
inline constexpr std::uint32_t UNIT_NO_TARGET_LIST = 11;
// The cap the player code applies to stat 15.
inline constexpr std::int32_t UNIT_STAT15_LIMIT = 2500000;

// Objects, items and tiles sit still and keep a StaticPosition; the others move on a path.
inline constexpr bool UnitsIsStaticType(std::uint32_t type)
{
    return type == UNIT_OBJECT || type == UNIT_ITEM || type == UNIT_TILE;
}

// First flag word. The bits not named here belong to the server's and the client's own
// unit code and are kept as they are.
enum UnitFlag : std::uint32_t
{
    UNITFLAG_MODE_CHANGED = 0x00000001,
    UNITFLAG_SELECTABLE = 0x00000002,
    UNITFLAG_TARGETABLE = 0x00000004,
    UNITFLAG_TARGETABLE2 = 0x00000008,
    UNITFLAG_NEW = 0x00000010,
    UNITFLAG_NO_DRAW = 0x00000020,
    UNITFLAG_SKILL_ACTED = 0x00000040,
    UNITFLAG_REFRESH = 0x00000100,
    UNITFLAG_HIRED = 0x00000200,
    UNITFLAG_SOUND_QUEUED = 0x00000400,
    UNITFLAG_ON_FLOOR = 0x00001000,
    UNITFLAG_IN_UPDATED_LIST = 0x00002000,
    UNITFLAG_SEQ_MODE_CHANGED = 0x00004000,
    UNITFLAG_HIT = 0x00008000,
    UNITFLAG_REMOVED = 0x00010000,
    UNITFLAG_CLIENT_ONLY_A = 0x00200000,
    UNITFLAG_CLIENT_ONLY_B = 0x00400000,
    UNITFLAG_ROOM_FREED = 0x00800000,
    UNITFLAG_KEEP_WITH_ROOM = 0x02000000,
    UNITFLAG_PET = 0x80000000,
};

// Second flag word.
enum UnitFlagEx : std::uint32_t
{
    UNITFLAGEX_INVENTORY_CHANGED = 0x00000001,
    UNITFLAGEX_INVENTORY_UNSAVED = 0x00000002,
    UNITFLAGEX_TRANSFORMED = 0x00000008,
    UNITFLAGEX_ASK_AGAIN = 0x00000020,
    UNITFLAGEX_HAS_OWNER = 0x00000400,
    UNITFLAGEX_REPLAN_PATH = 0x00002000,
    UNITFLAGEX_RESEND_POSITION = 0x00010000,
    UNITFLAGEX_HAS_ATTACKER = 0x00020000,
    UNITFLAGEX_TRADE_A = 0x00400000,
    UNITFLAGEX_TRADE_B = 0x00800000,
    UNITFLAGEX_EXPANSION = 0x02000000,
    UNITFLAGEX_SERVER = 0x04000000,
};

inline constexpr int MONSTER_COMPONENT_COUNT = 16;

// Only the two fields the shared code reads are settled here; the monster code of the
// server and the client adds its own after them.
struct MonsterData
{
    std::uint8_t components[MONSTER_COMPONENT_COUNT]; // variant shown per graphic component
    const std::uint16_t* name;                        // a name of its own in 16-bit characters
};

// Fields keep the record's order. Where one 32-bit word served as a pointer on one side
// and a number on the other, both get a field of their own here.
struct Unit
{
    std::uint32_t unitType;
    std::uint32_t classId;
    std::uint32_t pool;
    std::uint32_t unitId;
    std::uint32_t mode;
    void* typeData; // PlayerData, MonsterData, ObjectData, MissileData or ItemData
    std::uint8_t actNo;
    DungeonAct* act;
    Seed seed;
    std::uint32_t initSeed;
    void* position; // DynamicPath for players, monsters, missiles; StaticPosition else
    const void* seqFrames;
    std::int32_t seqLength;
    std::int32_t seqPos;
    std::int32_t seqRate;
    std::uint32_t seqMode;
    std::int32_t framePos;
    std::int32_t frameCount;
    std::int16_t animSpeed;
    std::uint8_t frameEvent;
    const AnimDataRecord* animData;
    UnitGfx* gfx;
    std::uint32_t hitEffectCount;
    StatListEx* stats;
    Inventory* inventory;
    UnitLight* light;              // client
    std::uint32_t operateTargetId; // server, players
    std::uint32_t operateTargetType;
    std::uint32_t operatePending;
    QuestAttachment* questData;
    std::uint8_t interactType;
    UnitObjectNode* objectList;  // server, objects
    std::uint32_t lastSoundTime; // client
    SGAMEDATA* game;             // server
    std::uint32_t soundTime;     // client
    std::uint16_t serverX;
    std::uint16_t serverY;
    void* events;
    std::uint32_t ownerType;
    std::uint32_t ownerId;
    std::uint32_t lastAttackerType;
    std::uint32_t lastAttackerId;
    ChatTextRecord* chatText;
    SkillList* skills;
    UnitPendingHit* pendingHits;
    std::uint32_t hitClass;
    std::uint32_t dropItemCode;
    std::uint32_t flags;
    std::uint32_t flagsEx;
    std::uint32_t targetList;
    std::uint32_t timeStamp;
    UnitHeldMessage* heldMessages;
    Unit* nextUpdated;
    Unit* nextInHash;
    Unit* nextInRoom;
    SUnitMsgRecord* queuedMsgs;
    SUnitMsgRecord* queuedMsgsTail;
    UnitEvent* unitEvents;       // server: callbacks other code attaches to the unit
    std::int32_t animStartFrame; // server: game frame x 256 at which the mode's animation began
    std::uint16_t pendingSound;  // server: the sound queued for the next update
    std::uint32_t soundSourceId; // server: the player whose client alone hears it; all ones for any
    bool countedInRoom;          // its room counts it among its players (taken back as it was given)
    bool inRoomList;             // linked in a room's unit list: adding it again would cut that list
};

// ---- lifecycle ----

// A zeroed record from the pool with its type and pool set; a monster also gets a zeroed
// MonsterData. Does not fail: an exhausted pool ends the program in the allocator.
Unit* UnitsAlloc(std::uint32_t pool, std::uint32_t unitType);
// Frees the stat lists, the skill list and a monster's MonsterData, then the record, which
// reads type 6 and id 0xFFFFFFFF until it is reused. Everything else the unit owns is the
// caller's to free first. Nothing for null.
void UnitsFree(Unit* unit);
// A player's PlayerData; a fatal check for null and for any other type.
PlayerData* UnitsGetTypeData(Unit* unit);

// ---- identifiers and seeds ----

// A game's id counters, one per unit type.
struct UnitIdCounters
{
    std::uint32_t next[UNIT_TYPE_COUNT];
};
// The counter's next id: counter + 1, except that the step to 0xFFFFFFFF restarts at 1.
// A type of 6 or more is a fatal check.
std::uint32_t UnitsTakeNewId(UnitIdCounters* counters, std::uint32_t unitType);
// The client's one counter for units that exist only on the client: incremented before
// use, 0xFFFFFFFE steps to 0, so 0xFFFFFFFF is never given out.
std::uint32_t UnitsTakeClientId(std::uint32_t* counter);
// A unit's own seed: one step of the source (the game's seed on the server, the creation
// room's on the client) gives initSeed, and the seed starts from it with high 666.
void UnitsInitSeed(Unit* unit, Seed* source);

// ---- skills (the skill list is a later unit's; these are its slots) ----

Skill* UnitsGetFirstSkill(Unit* unit);
Skill* UnitsGetLeftSkill(Unit* unit);
Skill* UnitsGetRightSkill(Unit* unit);
Skill* UnitsGetUsedSkill(Unit* unit);
void UnitsSetUsedSkill(Unit* unit, Skill* skill);

// ---- owner, attacker and marks ----

void UnitsSetOwnerTypeAndId(Unit* unit, std::uint32_t type, std::uint32_t id);
void UnitsSetOwner(Unit* unit, Unit* owner);
void UnitsSetLastAttacker(Unit* unit, Unit* attacker);
void UnitsSetOverlay(Unit* unit, std::int32_t overlayId, std::int32_t ignored);
void UnitsSetInventoryChanged(Unit* unit, int changed);
UnitLight* UnitsTakeLight(Unit* unit);
void UnitsSetObjectIdList(Unit* unit, UnitObjectNode* list);
UnitObjectNode* UnitsGetObjectIdList(Unit* unit);
std::int32_t UnitsGetStat15Limit();

// Marks the unit updated in its room; a fatal check for null. See unit_rooms.cpp.
void UnitsMarkUpdated(Unit* unit);
