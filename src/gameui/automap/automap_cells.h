// The automap's memory of what the player has seen: one layer record per map layer met in
// the game, the current layer's four sorted cell trees, the pool the cells come from, and the
// rules by which cells are revealed (walking, whole rooms from the level builder, the towns'
// pictures). Cells read from the character's map file are flagged apart from new ones, so a
// save appends only what is new.
#pragma once

#include <cstdint>

struct CUnit;
struct DungeonRoom;
struct TileEntry;

// One revealed spot. The name differs from the automap table's record (tables/levels.h).
struct AutomapCellNode
{
    std::uint32_t saved; // 1: read from the map file
    std::int16_t cel;
    std::int16_t x, y; // map units: screen pixels / 10
    std::int16_t balance;
    AutomapCellNode* left;
    AutomapCellNode* right;
};

enum AutomapTreeId : int
{
    AUTOMAP_TREE_TILES_A = 0, // the room's second tile list
    AUTOMAP_TREE_TILES_B = 1, // the room's first tile list
    AUTOMAP_TREE_UNITS = 2,
    AUTOMAP_TREE_TOWN = 3,
    AUTOMAP_TREES = 4,
};

enum AutomapArtKind : std::uint32_t
{
    AUTOMAP_ART_STANDARD = 0,
    AUTOMAP_ART_ACT2_TOWN = 1,
    AUTOMAP_ART_ACT4_TOWN = 2,
    AUTOMAP_ART_ACT5_TOWN = 3,
};
inline constexpr int AUTOMAP_ART_KINDS = 4;

struct AutomapLayer
{
    std::uint32_t layer;
    std::uint32_t artKind;
    AutomapCellNode* trees[AUTOMAP_TREES];
    bool loggedRange; // a cell out of the 16-bit range was logged once for this layer
    AutomapLayer* next;
};

inline constexpr int AUTOMAP_POOL_BLOCK = 512;
inline constexpr int AUTOMAP_OVERLAP_CELS = 2048;
inline constexpr int AUTOMAP_REVEAL_DISTANCE = 160;
// Layers at or past this have no slot in the map file: they live for the game only.
inline constexpr std::uint32_t AUTOMAP_FILE_LAYERS = 100;

// The overlap groups (-1 for a cel without one, or outside 0-2047).
void AutomapInitOverlapGroups();
int AutomapGetOverlapGroup(int cel);

// The pool: zeroed cells, never freed one by one.
AutomapCellNode* AutomapAllocCell();
int AutomapPoolCount();
// Frees every block and empties the current layer's trees.
void AutomapFreeCells();

// Inserts into an AVL tree ordered by y, x, then cel with the overlap groups; a duplicate is
// left out. Returns 1 when the tree's height grew.
int AutomapInsertCell(AutomapCellNode* cell, AutomapCellNode** tree);
// A pool cell with these values inserted into the tree; false when it was a duplicate.
bool AutomapAddCell(AutomapCellNode** tree, std::int16_t cel, std::int16_t x, std::int16_t y, std::uint32_t saved);
// Tests: the height of a tree, or -1 when it breaks the AVL rule, the order, or the balances.
int AutomapCheckTree(const AutomapCellNode* tree);
int AutomapCountCells(const AutomapCellNode* tree, bool unsavedOnly);

// Layers. Selecting another layer saves the current one's new cells, frees the pool and
// loads the new one from the map file.
AutomapLayer* AutomapSelectLayer(std::uint32_t layer);
AutomapLayer* AutomapGetCurrentLayer();
AutomapLayer* AutomapFindLayer(std::uint32_t layer);
// Saves the current layer, frees cells and every layer record.
void AutomapFreeLayers();
// Changes whenever a cell is added or cells and layers go: a picture of the cells drawn at
// one revision stays true until the next.
std::uint32_t AutomapCellsRevision();
// The layer number of a level (its level definition's Layer); 0 for a level outside the table.
std::uint32_t AutomapLayerOfLevel(std::int32_t levelId);

// The reveal.
void AutomapSetRevealDelay();
void AutomapResetReveal();
void AutomapUpdate();
// Walking reveals made since the last reset (tests).
int AutomapWalkRevealCount();
void AutomapRevealRoom(DungeonRoom* room, int all, AutomapLayer* layer);
void AutomapAddTileCell(TileEntry* entry, DungeonRoom* room, int tree);
void AutomapAddUnitCell(CUnit* unit, int cel, int tree);
void AutomapOnRoomRevealed(DungeonRoom* room);
void AutomapAddTownLayout(std::int32_t levelId, std::int32_t variant, std::int32_t tileX, std::int32_t tileY);

// A unit's cel on the map (0: none) by the class rules, for a unit in a room of this level.
int AutomapUnitCel(const CUnit* unit, std::int32_t levelId);
