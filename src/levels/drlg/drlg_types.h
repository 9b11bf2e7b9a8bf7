// The records of level generation: generator acts, levels and rooms, room tiles, grids,
// outlines and regions, and the public act and room that the rest of the game reaches
// the world through. Units, clients and collision maps belong to higher units and are
// only pointed at here.
#pragma once

#include <cstdint>

#include "levels/tiles/tile_projects.h"
#include "tables/levels.h"
#include "tables/seed.h"

struct Unit;
struct GameClient;
struct CollisionMap;
struct DungeonRoom;
struct DungeonAct;
struct DungeonEnv;
struct DrlgAct;
struct DrlgLevel;
struct DrlgRoomRecord;

inline constexpr int DRLG_ACTS = 5;
inline constexpr int DRLG_LINK_DIRECTIONS = 8;
inline constexpr int DRLG_STATUS_LEVELS = 4;
inline constexpr std::uint8_t DRLG_STATUS_NONE = 4;
inline constexpr int DRLG_LEVEL_ENTRIES = 32;
inline constexpr int DRLG_SPECIAL_ROOMS = 9;
inline constexpr int DRLG_NEAR_ROOMS_SAME_LEVEL = 30;
inline constexpr int DRLG_NEAR_GAP = 6;         // rooms this many tiles apart are not near
inline constexpr int DRLG_TILE_SEARCH_MAX = 40; // tiles looked up per key
inline constexpr int DRLG_ERROR_SIZE = 256;
inline constexpr int SUBTILES_PER_TILE = 5;
inline constexpr std::int32_t DRLG_NO_WARP = -1;

// Generator types (leveldefs DrlgType).
inline constexpr std::int32_t DRLG_TYPE_MAZE = 1;
inline constexpr std::int32_t DRLG_TYPE_PRESET = 2;
inline constexpr std::int32_t DRLG_TYPE_OUTDOOR = 3;
// Room kinds.
inline constexpr std::uint32_t DRLG_ROOM_OUTDOOR = 1;
inline constexpr std::uint32_t DRLG_ROOM_PRESET = 2;

// Generator room flags.
inline constexpr std::uint32_t DRLG_ROOM_LINK_FLAG0 = 0x10; // << k for link direction k
inline constexpr std::uint32_t DRLG_ROOM_LINK_FLAGS = 0xFF0;
inline constexpr std::uint32_t DRLG_ROOM_SPECIAL1 = 0x10000;
inline constexpr std::uint32_t DRLG_ROOM_SPECIAL2 = 0x20000;
inline constexpr std::uint32_t DRLG_ROOM_SPECIALS = 0x30000;
inline constexpr std::uint32_t DRLG_ROOM_CLIENT = 0x40000;
inline constexpr std::uint32_t DRLG_ROOM_PRESET_OUTDOORS = 0x80000;
inline constexpr std::uint32_t DRLG_ROOM_TILES_BUILT = 0x100000;
inline constexpr std::uint32_t DRLG_ROOM_PINNED = 0x400000;
inline constexpr std::uint32_t DRLG_ROOM_NO_POPULATION = 0x800000;
inline constexpr std::uint32_t DRLG_ROOM_FILES_LOADED = 0x1000000;
inline constexpr std::uint32_t DRLG_ROOM_PRESET_LOADED = 0x2000000;
inline constexpr std::uint32_t DRLG_ROOM_UNITS_TAKEN = 0x4000000;
inline constexpr std::uint32_t DRLG_ROOM_ANIMATED = 0x8000000;

// Level flags.
inline constexpr std::uint32_t DRLG_LEVEL_CLIENT = 0x10;
// Generated (or refused) since its data was last freed: a level is never generated twice over
// what its last generation left.
inline constexpr std::uint32_t DRLG_LEVEL_GENERATED = 0x20;

// Public room flags.
inline constexpr std::uint32_t DUNGEON_ROOM_POPULATED_ONCE = 0x1;
inline constexpr std::uint32_t DUNGEON_ROOM_POPULATED = 0x2;
inline constexpr std::uint32_t DUNGEON_ROOM_CLIENT = 0x4;

struct DrlgRect
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// One wall, floor or shadow piece of a room.
// The area a wall belongs to for the wall fade: the rectangle, in level tiles (right and
// bottom exclusive), of the map's walls joined side by side to it; empty (right <= x) for none.
struct TileFadeLink
{
    std::int32_t x, y, right, bottom;
};

struct TileEntry
{
    std::int32_t screenX;
    std::int32_t screenY;
    std::int32_t tileX; // relative to the room
    std::int32_t tileY;
    std::uint32_t region;
    std::uint32_t flags;
    const TileRecord* tile;
    std::uint32_t orientation;
    TileEntry* next;
    std::uint32_t drawFlags;
    std::uint16_t drawValue16;
    std::uint8_t drawValue8;
    // Pop fades of preset rooms (client): the state the drawing reads to fade a wall piece
    // out while the player stands in its pop and back in when the player leaves.
    std::uint8_t popFlags; // TILE_POP_FADING, TILE_POP_EDGE_HIDDEN
    std::uint8_t alpha;    // 255 fully shown
    std::uint8_t fadeFrom;
    std::uint8_t fadeTo;
    std::uint32_t fadeStart; // tick the fade started; it takes 500 ms end to end
    TileFadeLink fadeLink;
};
inline constexpr std::uint8_t TILE_POP_FADING = 0x2;
inline constexpr std::uint8_t TILE_POP_EDGE_HIDDEN = 0x4;
inline constexpr std::uint32_t TILE_ENTRY_POP_SKIP = 0x100;
inline constexpr std::uint32_t TILE_ENTRY_POP_EDGE = 0x200;

// Tile entry flags other units read.
inline constexpr std::uint32_t TILE_ENTRY_HIDDEN = 0x8;
inline constexpr std::uint32_t TILE_ENTRY_UNITS_MADE = 0x20;
inline constexpr std::uint32_t TILE_ENTRY_WALL_LIKE = 0x2;
inline constexpr std::uint32_t TILE_ENTRY_LAYER_MASK = 0x1C000;
inline constexpr int TILE_ENTRY_LAYER_SHIFT = 14;

inline constexpr std::uint32_t TILE_ORIENT_FLOOR = 0;
inline constexpr std::uint32_t TILE_ORIENT_SHADOW = 13;

struct EdgeChain
{
    std::uint32_t isFloor;
    TileEntry* head;
    EdgeChain* next;
};

struct AnimRecord
{
    TileEntry** frames; // frame 0 first
    std::uint32_t frameCount;
    std::uint32_t position; // frame number x 256
    std::uint32_t speed;
    AnimRecord* next;
};

// The three lists in the order the public room hands them out: walls, floors, shadows.
enum RoomTileList : int
{
    ROOM_TILES_WALLS = 0,
    ROOM_TILES_FLOORS = 1,
    ROOM_TILES_SHADOWS = 2,
    ROOM_TILE_LISTS = 3,
};

struct RoomTiles
{
    EdgeChain* edgeChains;
    AnimRecord* animations;
    std::uint32_t used[ROOM_TILE_LISTS];  // wallsUsed, floorsUsed, shadowsUsed
    TileEntry* entries[ROOM_TILE_LISTS];  // walls, floors, shadows
    std::uint32_t count[ROOM_TILE_LISTS]; // wallCount, floorCount, shadowCount
};

// An adjacency link to a room (isRoom 1) or a neighbouring level (isRoom 0).
struct DrlgLevelLink
{
    void* target;
    std::uint32_t direction; // 0 west, 1 north, 2 east, 3 south
    std::uint32_t open;
    std::uint32_t isRoom;
    const DrlgRect* rect;
    DrlgLevelLink* next;
};

struct WarpLink
{
    DrlgRoomRecord* target;
    WarpLink* next;
    std::uint32_t active;
    TileEntry* normal; // floor entries of the normal look
    const LvlWarpRecord* warp;
    TileEntry* lit; // entries of the lit look
};

struct PresetPath;

// A unit that a generator places in a room; positions are subtiles within the room (in a
// preset map, within the map; in a placement, within the level).
struct PresetUnit
{
    std::int32_t unitType;
    std::int32_t classId;
    std::int32_t mode;
    std::int32_t x;
    std::int32_t y;
    PresetUnit* next;
    std::uint32_t flags; // bit 0: added by the generator, not read from a map
    PresetPath* path;    // owned; freed with the unit
};
inline constexpr std::uint32_t PRESET_UNIT_GENERATED = 0x1;

struct DrlgGrid
{
    std::uint32_t* cells;
    std::int32_t* rowOffsets;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t isView;
};

struct DrlgVertex
{
    std::int32_t x;
    std::int32_t y;
    std::uint8_t kind;
    std::uint32_t flags;
    DrlgVertex* next;
};
inline constexpr std::uint32_t DRLG_VERTEX_OPENING = 0x1;
inline constexpr std::uint32_t DRLG_VERTEX_OPEN_LINK = 0x2;

struct RegionRect
{
    std::int32_t x1, y1, x2, y2;
    std::int32_t clippedX1, clippedY1, clippedX2, clippedY2;
    std::uint32_t special;
    std::uint32_t reserved;
    std::uint32_t id;
    RegionRect* next;
};

struct RegionRecord
{
    std::uint32_t flags;
    std::uint32_t regionCount;
    DrlgGrid regionIds;
    DrlgGrid coverage; // cell value: index + 1 into coverageRects, 0 uncovered
    RegionRect* rects;
    RegionRect** coverageRects; // the coverage grid's rectangles, kept here as pointers
    std::uint32_t coverageRectCount;
};
inline constexpr std::uint32_t REGION_SINGLE = 0x1;
inline constexpr std::uint32_t REGION_GRIDS = 0x2;

struct DrlgRoomRecord
{
    DrlgLevelLink* links;
    std::uint32_t tileSeed;
    DrlgRoomRecord** nearRooms;
    std::uint16_t statusRefs[DRLG_STATUS_LEVELS];
    Seed seed;
    DrlgRoomRecord* statusNext;
    void* kindData;
    DrlgRoomRecord* nextInLevel;
    std::uint32_t flags;
    std::uint32_t nearCount;
    DungeonRoom* publicRoom;
    DrlgRect tileRect;
    std::uint8_t status;
    std::uint32_t kind;
    WarpLink* warpLinks;
    std::uint32_t tileFileMask;
    RoomTiles* roomTiles;
    DrlgLevel* level;
    PresetUnit* presetUnits;
    std::uint32_t populatedOnce;
    RegionRecord* regions;
    TileList tileProjects;
    DrlgRoomRecord* statusPrev;
    // The room's place in its level's list (higher comes first), which orders the pieces
    // that rooms bring to a shared edge.
    std::uint32_t listRank;
    // Cell grids prepared before the room was built (a near room read its shared edges):
    // building takes them and the seed they left, as if it had prepared them itself.
    std::uint32_t gridsPrepared;
    Seed preparedSeed;
};

struct LevelLinkRecord
{
    std::int32_t levelId;
    std::int32_t vis[DRLG_LINK_DIRECTIONS];
    std::int32_t warp[DRLG_LINK_DIRECTIONS];
    LevelLinkRecord* next;
};

struct DrlgLevelEntry
{
    std::int32_t x;
    std::int32_t y;
    std::uint32_t kind;
};

struct PresetChoice
{
    std::uint32_t id;
    std::uint32_t count;
    std::uint32_t current;
    PresetChoice* next;
};

struct DrlgLevel
{
    std::int32_t drlgType;
    std::uint32_t flags;
    std::uint32_t roomCount;
    std::uint32_t roomsAdded; // rooms ever added, for their list ranks
    std::int32_t refCount;
    DrlgRoomRecord* firstRoom;
    void* kindData;
    DrlgRect tileRect;
    DrlgLevelEntry entries[DRLG_LEVEL_ENTRIES];
    DrlgLevel* next;
    void* presetMaps;
    DrlgAct* act;
    std::uint32_t outdoorKind;
    void* outdoorGrid;
    std::int32_t levelType;
    Seed seed;
    PresetChoice* presetChoices;
    std::int32_t levelId;
    std::uint32_t idleCountdown;
    std::uint32_t entryCount;
    std::uint32_t nextRegionId;
    std::int32_t specialX[DRLG_SPECIAL_ROOMS];
    std::int32_t specialY[DRLG_SPECIAL_ROOMS];
    std::uint32_t specialCount;
    std::uint32_t* savedRoomBits;
    std::uint32_t savedRoomCount; // length of savedRoomBits
};

using DrlgRoomRevealedFn = void (*)(DungeonRoom* room);
using DrlgTownFn = void (*)(std::int32_t levelId, std::int32_t fileIndex, std::int32_t x, std::int32_t y);

struct DrlgAct
{
    Seed seed;
    TileList tileProjects;
    std::uint32_t isClient;
    LevelLinkRecord* levelLinks;
    std::uint32_t randomLevelId1;
    std::uint8_t roomsBuiltSinceCheck;
    void* owner;
    DrlgRoomRecord statusSentinels[DRLG_STATUS_LEVELS];
    std::uint8_t difficulty;
    DrlgRoomRevealedFn roomRevealedCallback;
    std::uint32_t initialSeed;
    std::uint8_t prebuildCountdown;
    DrlgRoomRecord* prebuildCursor;
    std::uint32_t genFlag;
    DungeonAct* dungeonAct;
    std::uint32_t actSeed;
    std::uint32_t actBit;
    std::uint32_t pool;
    DrlgLevel* levels;
    std::uint8_t actIndex;
    std::uint32_t randomLevelId2;
    DrlgTownFn townCallback;
    // Why the act refused to generate something (the first reason), empty when nothing was.
    char error[DRLG_ERROR_SIZE];
};

struct DungeonEnv
{
    std::uint32_t period;
    std::uint32_t phase;
    std::int32_t time;
    std::int32_t intensity;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint32_t ticksPerUnit;
    std::uint32_t speedIndex;
    std::uint32_t alternate;
    std::uint32_t lastUnits;
};

using DungeonNewRoomFn = void (*)(DungeonRoom* room);

struct DungeonAct
{
    std::uint32_t unitsChanged;
    DungeonEnv* env;
    std::uint32_t startLevelId;
    std::uint32_t seed;
    DungeonRoom* firstRoom;
    std::uint8_t actIndex;
    TileEntry actTile;
    DrlgAct* drlg;
    DungeonNewRoomFn newRoomCallback;
    DungeonNewRoomFn roomGoneCallback; // before a public room is freed
    std::uint32_t isClient;
    std::uint32_t roomsAdded;
    std::uint32_t unitRefsPending;
    std::uint32_t pool;
};

struct RoomUnitRef
{
    std::uint32_t unitType;
    std::uint32_t unitId;
    RoomUnitRef* next;
};

// The eight-word coordinate block: the rectangle in subtiles, then in tiles.
struct DungeonRoomCoords
{
    std::int32_t subtileX, subtileY, subtileWidth, subtileHeight;
    std::int32_t tileX, tileY, tileWidth, tileHeight;
};
static_assert(sizeof(DungeonRoomCoords) == 32);

struct DungeonRoom
{
    DungeonRoom** nearRooms;
    std::uint32_t clientCapacity;
    RoomTiles* tileLists;
    std::uint32_t idleChecks;
    DrlgRoomRecord* drlgRoom;
    RoomUnitRef* removedUnits;
    Unit* updatedUnits;
    CollisionMap* collisionMap;
    std::uint32_t nearCount;
    std::int32_t playerCount;
    DungeonAct* act;
    std::uint32_t flags;
    GameClient** clients;
    DrlgRect subtileRect;
    DrlgRect tileRect;
    Seed seed;
    Unit* units;
    std::uint32_t clientCount;
    DungeonRoom* next;
    std::uint32_t deathRing[5]; // the server's: next index, then the last four units that died here
};
