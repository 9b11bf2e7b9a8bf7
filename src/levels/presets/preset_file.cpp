/*
 * Reads preset map files of many versions into PresetMap records and shares each loaded map by
 * file name. PresetAllocMap looks for the name in the cache, otherwise parses the file and adds a
 * node with one reference; PresetReleaseFile frees the map with the last reference. Cached maps
 * are shared, so a level takes its own copies of units and paths, in its own pool, instead of
 * changing them. One recursive lock guards the list and the last error text. PresetInitLock has to
 * run before threads use the cache.
 */
#include "levels/presets/preset_file.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "levels/drlg/drlg_memory.h"
#include "levels/tiles/room_tiles.h"
#include "levels/tiles/tile_subst.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/monsters/monsters.h"
#include "util/log_thread.h"
#include "util/vrhell_file.h"

namespace
{
constexpr std::uint32_t kProcessPool = 0;
constexpr std::int32_t kUnitMonster = 1;
constexpr std::int32_t kUnitObject = 2;
constexpr std::int32_t kUnitItem = 4;
constexpr std::int32_t kObjectDroppedOld = 573;
// From file version 6 on, object classes from this number up are the object row plus 150, so 346
// is class 196; lower ones go through kActObjects.
constexpr std::int32_t kObjectDirectBase = 150;

// File object classes 0-149 by act; entries after those listed are 0.
constexpr std::int16_t kActObjects[5][150] = {
    {12,  37,  39,  35,  36,  5,   17,  18,  19,  20,  21,  22,  30,  70,  70,  69,  69,  29,  31,
     33,  34,  37,  61,  65,  66,  8,   26,  28,  82,  2,   81,  84,  83,  78,  61,  103, 108, 119,
     580, 130, 159, 163, 169, 160, 161, 162, 104, 105, 106, 107, 179, 180, 119, 157, 247, 248, 155,
     174, 175, 139, 140, 141, 144, 6,   240, 241, 242, 54,  55,  56,  57,  58,  171, 178, 239, 245,
     250, 111, 138, 132, 164, 165, 77,  85,  86,  262, 263, 264, 265, 50,  51,  79,  53,  1,   3,
     7,   46,  38,  256, 257, 258, 129, 267, 268, 269, 581, 351, 352, 353, 374, 385, 397, 321},
    {74,  37,  192, 304, 305, 306, 101, 102, 78,  103, 156, 580, 132, 129, 357, 153, 121, 122, 229, 230,
     196, 267, 261, 149, 269, 4,   9,   52,  94,  95,  142, 143, 5,   6,   87,  88,  146, 146, 147, 148,
     240, 241, 242, 243, 176, 177, 198, 246, 29,  160, 161, 162, 273, 283, 85,  86,  109, 116, 134, 135,
     136, 150, 151, 172, 173, 279, 280, 281, 282, 166, 167, 113, 137, 89,  104, 105, 106, 107, 154, 171,
     178, 270, 271, 272, 266, 274, 244, 284, 288, 298, 289, 296, 297, 287, 286, 285, 290, 291, 292, 293,
     294, 295, 133, 303, 299, 300, 301, 302, 581, 354, 582, 314, 315, 316, 317, 323, 322, 110, 112, 114,
     355, 356, 357, 351, 352, 353, 152, 374, 387, 389, 390, 391, 388, 397, 402},
    {117, 237, 580, 130, 102, 37,  160, 161, 162, 104, 105, 106, 107, 194, 195, 193, 207, 211, 210, 234,
     214, 215, 213, 228, 216, 227, 217, 235, 218, 219, 220, 221, 223, 224, 267, 269, 581, 170, 325, 184,
     190, 191, 197, 199, 200, 201, 202, 206, 278, 120, 130, 326, 158, 271, 272, 327, 328, 329, 330, 331,
     332, 333, 334, 335, 336, 5,   6,   176, 240, 241, 181, 183, 246, 185, 186, 187, 188, 203, 204, 205,
     208, 209, 169, 323, 324, 196, 212, 225, 244, 351, 352, 353, 360, 361, 362, 365, 251, 252, 208, 283,
     367, 366, 368, 341, 342, 343, 344, 374, 370, 378, 379, 386, 397, 405, 407, 406},
    {238, 580, 267, 269, 581, 573, 573, 573, 345, 346, 347, 348, 349, 350, 351, 352, 353, 358, 359, 363, 259, 373,
     372, 374, 236, 249, 226, 231, 232, 93,  97,  123, 124, 96,  225, 233, 222, 125, 126, 127, 128, 375, 376, 254,
     253, 342, 255, 392, 393, 394, 395, 396, 398, 397, 399, 401, 400, 380, 383, 384, 296, 297, 403, 102, 408, 409},
    {452, 453, 338, 337, 267, 374, 482, 39,  35,  36,  33,  34,  38,  102, 411, 438, 412, 435, 436, 440, 441, 441,
     442, 429, 420, 431, 430, 413, 432, 433, 418, 419, 424, 425, 416, 414, 415, 427, 428, 421, 422, 423, 426, 451,
     267, 443, 444, 445, 446, 447, 448, 450, 451, 459, 460, 461, 462, 482, 473, 455, 456, 457, 458, 463, 464, 465,
     466, 467, 468, 469, 470, 471, 472, 477, 479, 480, 481, 483, 484, 485, 486, 487, 454, 437, 508, 488, 493, 493,
     495, 497, 499, 503, 509, 512, 489, 490, 514, 515, 493, 498, 513, 494, 496, 511, 500, 501, 502, 504, 505, 506,
     507, 510, 160, 161, 162, 269, 523, 434, 496, 496, 496, 527, 528, 538, 539, 542, 543, 546, 547, 548, 549, 550,
     551, 552, 555, 553, 554, 557, 541, 544, 559, 560, 564, 567, 568, 536, 537, 563, 570, 397},
};

// The one entry of the item code table of preset files.
constexpr char kItemCodes[1][4] = {{'H', 'D', 'M', 0}};

// One buffer per thread, so a reason built in sParse stays readable after it returns, until the
// same thread builds the next one.
thread_local char tReason[256];

const char* sReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* sReason(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(tReason, sizeof tReason, format, args);
    va_end(args);
    return tReason;
}

// A cursor over the file's bytes that refuses any read past the end.
struct Cursor
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool word(std::int32_t* out)
    {
        // The position never passes the size, so the subtraction cannot wrap around. On failure
        // the output is left alone and the caller keeps its default.
        if (size - at < 4)
            return false;
        *out = static_cast<std::int32_t>(ReadLe32(data + at));
        at += 4;
        return true;
    }
    bool skipWords(std::size_t n)
    {
        // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing
        // past the test.
        if ((size - at) / 4 < n)
            return false;
        at += n * 4;
        return true;
    }
    bool skipString()
    {
        // The search ends with the data, so a name without a closing zero is refused; otherwise
        // the position moves just past the zero.
        const void* end = std::memchr(data + at, 0, size - at);
        if (!end)
            return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data) + 1;
        return true;
    }
    std::size_t wordsLeft() const { return (size - at) / 4; }
};

// Turns a file's monster number, through the act's preset table, into one class range: monster
// rows, then super uniques, then places. With 700 monsters and 60 super uniques, row 5 is class 5
// for kind 1, 705 for kind 2 and 765 for kind 0. sKeepUnit in preset_area.cpp splits the range the
// same way.
std::int32_t sMonsterClass(std::int32_t act, std::int32_t fileClass, bool* drop)
{
    std::int32_t rows = 0;
    const MonPresetRecord* presets = DataTblsGetActValue(act, &rows);
    // A number outside the table, or an act without one, passes through unchanged as the class
    // itself.
    if (!presets || fileClass >= rows || fileClass < 0)
        return fileClass;
    const MonPresetRecord& row = presets[fileClass];
    const std::int32_t monsters = DataTblsGetMonStatsCount();
    switch (row.nKind)
    {
    case 1:
        return row.wRow;
    case 2:
        return row.wRow + monsters;
    case 0:
        return row.wRow + monsters + DataTblsGetSuperUniqueCount();
    default:
        *drop = true;
        return -1;
    }
}

// Turns a file unit record into the unit's type, class and mode; false drops it.
bool sResolveUnit(const PresetMap* map, std::int32_t* type, std::int32_t* cls, std::int32_t* mode)
{
    // Both come from the map, so sParse has to store them before it reads the units.
    const std::int32_t version = map->version;
    const std::int32_t act = map->act;
    if (*type == kUnitMonster)
    {
        *mode = 1;
        if (version < 5)
            return false;
        bool drop = false;
        *cls = sMonsterClass(act, *cls, &drop);
        if (drop)
            return false;
        const std::int32_t monsters = DataTblsGetMonStatsCount();
        // Some monster classes stand for objects and change type here: in act index 4, classes
        // 537, 538 and 539 become objects 476, 475 and 474. These are object rows already and do
        // not pass through kActObjects.
        std::int32_t object = -1;
        if (act == 4 && *cls >= 0 && *cls < monsters)
        {
            if (*cls == 514)
                object = 461;
            else if (*cls >= 537 && *cls <= 539)
                object = 1013 - *cls;
        }
        else if (act == 2 && *cls < monsters)
        {
            if (*cls == 297)
                object = 382;
            else if (*cls == 366)
                object = 404;
        }
        if (object >= 0)
            *type = kUnitObject, *cls = object, *mode = 0;
    }
    else if (*type == kUnitObject)
    {
        *mode = 0;
        // Old files hold the object row itself. Later ones may hold a number that depends on the
        // act, such as 4 in act index 0, which the table turns into 36.
        if (version < 6)
        {
            if (*cls == kObjectDroppedOld)
                return false;
        }
        else if (*cls >= kObjectDirectBase)
            *cls -= kObjectDirectBase;
        else if (*cls >= 0 && act >= 0 && act <= 4)
            *cls = kActObjects[act][*cls];
        else
            return false; // a negative class or act has no table entry
    }
    else if (*type == kUnitItem)
    {
        *mode = 3;
        if (version >= 5)
        {
            if (*cls != 0)
                return false; // the code table has one entry
            // The code is lower-cased and padded with spaces to four characters, "hdm ", before it
            // is packed for the lookup.
            char code[4] = {' ', ' ', ' ', ' '};
            for (int i = 0; i < 3 && kItemCodes[0][i]; ++i)
                code[i] = static_cast<char>(kItemCodes[0][i] | 0x20);
            const std::uint32_t packed = ReadLe32(reinterpret_cast<const std::uint8_t*>(code));
            std::int32_t index = 0;
            DataTblsGetItemRecordByCode(packed, &index);
            *cls = index;
        }
    }
    else
        *mode = 0;
    // A negative class that came through unchanged, from a monster or an unknown type, drops the
    // unit here.
    return *cls >= 0;
}

void sFreeUnits(std::uint32_t pool, PresetUnit* unit)
{
    while (unit)
    {
        PresetUnit* next = unit->next;
        PresetFreeUnit(pool, unit);
        unit = next;
    }
}

// One cached file. The atomic count needs a real constructor and destructor, so PresetAllocMap
// builds the node with placement new and sFreeNode calls the destructor by hand.
struct PresetFileNode
{
    char name[PRESET_NAME_SIZE];
    std::atomic<std::int32_t> refs;
    PresetMap* map;
    PresetFileNode* next;
};

// The lock is recursive because PresetAllocMap holds it while PresetReadMapFile takes it again to
// record an error.
struct PresetCache
{
    std::recursive_mutex lock;
    PresetFileNode* nodes = nullptr;
    char lastError[320] = {};
};
void sFreeNode(PresetFileNode* node)
{
    PresetDestroyMap(node->map);
    POOL_FREE(kProcessPool, node->map);
    node->~PresetFileNode();
    POOL_FREE(kProcessPool, node);
}

PresetCache& sCache()
{
    static PresetCache cache;
    return cache;
}

// Reads the file front to back; the version decides which sections exist and how wide their
// records are. Record counts are checked against the bytes left before memory is taken for them.
// Whatever is allocated hangs on the map before the next check can fail, so PresetParseMapBytes
// can free a half-filled map.
bool sParse(PresetMap* map, const std::uint8_t* data, std::size_t size, const char** reason)
{
    Cursor c{data, size};
    std::int32_t version = 0, width = 0, height = 0;
    if (!c.word(&version) || !c.word(&width) || !c.word(&height))
        return *reason = "the header is short", false;
    if (version < 1)
        return *reason = sReason("version %d is not a preset map version", version), false;
    if (width < 0 || height < 0 || width >= PRESET_MAX_SIDE || height >= PRESET_MAX_SIDE)
        return *reason = sReason("a size of %d x %d is outside 0-%d", width, height, PRESET_MAX_SIDE - 1), false;
    map->version = version;
    map->width = width;
    map->height = height;
    std::int32_t act = 0, substType = 0;
    if (version >= 8)
    {
        if (!c.word(&act))
            return *reason = "the act is missing", false;
        // A negative act stays: its objects have no table and are dropped, its monsters keep
        // their classes.
        if (act > 4)
            act = 4;
    }
    if (version >= 10 && !c.word(&substType))
        return *reason = "the substitution type is missing", false;
    map->act = act;
    map->substType = static_cast<std::uint32_t>(substType);
    const bool subst = substType == 1 || substType == 2;
    if (version >= 3)
    {
        std::int32_t names = 0;
        if (!c.word(&names) || names < 0)
            return *reason = "the name count is missing or negative", false;
        // Names are not kept; they are stepped over to reach the next section.
        for (std::int32_t i = 0; i < names; ++i)
            if (!c.skipString())
                return *reason = sReason("name %d of %d runs past the end", i, names), false;
    }
    if (version >= 9 && version <= 13 && !c.skipWords(2))
        return *reason = "the two words after the names are missing", false;
    // One column and row more than the size: an 8 x 8 map has 81 cells per block. The sides are
    // not negative, so n is at least 1 and can be divided by below.
    const std::size_t n = std::size_t(width + 1) * std::size_t(height + 1);
    std::int32_t walls = 1, floors = 0;
    if (version >= 4)
    {
        if (!c.word(&walls))
            return *reason = "the wall layer count is missing", false;
        floors = 1;
        if (version >= 16 && !c.word(&floors))
            return *reason = "the floor layer count is missing", false;
        if (walls < 0 || walls > PRESET_MAX_WALL_LAYERS)
            return *reason = sReason("%d wall layers (at most %d)", walls, PRESET_MAX_WALL_LAYERS), false;
        if (floors < 0 || floors > PRESET_MAX_FLOOR_LAYERS)
            return *reason = sReason("%d floor layers (at most %d)", floors, PRESET_MAX_FLOOR_LAYERS), false;
    }
    // Old files have five fixed blocks; newer ones walls with orientations, floors, shadow
    // and the substitution block of substitution files.
    const std::size_t blocks =
        version < 4 ? 5 : std::size_t(walls) * 2 + std::size_t(floors) + 1 + (subst ? 1 : 0);
    // Two wall layers, one floor and a substitution layer make 2 * 2 + 1 + 1 + 1 = 7 blocks.
    // Dividing the words left by n avoids an overflowing product.
    if (c.wordsLeft() / n < blocks)
        return *reason = sReason("the layers need %zu blocks of %zu cells, the file is shorter", blocks, n), false;
    // One allocation holds every layer and the layer pointers lead into it, so a single layer must
    // never be freed on its own.
    map->cells =
        static_cast<std::uint32_t*>(MEM_ALLOC(sizeof(std::uint32_t) * (blocks * n > 0 ? blocks * n : 1), 0));
    // Turns the file's little-endian words into host order. The map keeps no pointer into the file
    // data, which PresetReadMapFile frees right after parsing.
    for (std::size_t i = 0; i < blocks * n; ++i)
        map->cells[i] = ReadLe32(data + c.at + i * 4);
    c.at += blocks * n * 4;
    std::uint32_t* block = map->cells;
    map->wallLayerCount = walls;
    map->floorLayerCount = floors;
    if (version < 4)
    {
        map->wallLayers[0] = block;
        map->floorLayers[0] = block + n;
        map->orientationLayers[0] = block + 2 * n;
        map->substLayer = block + 3 * n;
        map->shadowLayer = block + 4 * n;
    }
    else
    {
        // Each wall layer is followed directly by its orientation layer, so one step covers two
        // blocks.
        for (std::int32_t i = 0; i < walls; ++i, block += 2 * n)
        {
            map->wallLayers[i] = block;
            map->orientationLayers[i] = block + n;
        }
        for (std::int32_t j = 0; j < floors; ++j, block += n)
            map->floorLayers[j] = block;
        map->shadowLayer = block;
        block += n;
        if (subst)
            map->substLayer = block;
    }
    // Files up to version 6 have orientations that need converting; doing it once here gives users
    // of the map one form whatever the version.
    if (version <= 6)
        for (std::int32_t i = 0; i < walls; ++i)
            for (std::size_t k = 0; k < n; ++k)
                map->orientationLayers[i][k] = RoomTilesConvertOrientation(map->orientationLayers[i][k]);
    if (version < 2)
        return true;
    std::int32_t units = 0;
    if (!c.word(&units) || units < 0)
        return *reason = "the unit count is missing or negative", false;
    const std::size_t unitWords = version >= 6 ? 5 : 4;
    // After this check the reads in the loop cannot fail, so their results are ignored. The fifth
    // word, the flags, exists from version 6 and is 0 before that.
    if (c.wordsLeft() / unitWords < std::size_t(units))
        return *reason = sReason("%d unit records run past the end", units), false;
    for (std::int32_t i = 0; i < units; ++i)
    {
        std::int32_t w[5] = {};
        for (std::size_t k = 0; k < unitWords; ++k)
            c.word(&w[k]);
        std::int32_t type = w[0], cls = w[1], mode = 0;
        if (!sResolveUnit(map, &type, &cls, &mode))
            continue;
        PresetUnit* unit = DRLG_ALLOC(kProcessPool, PresetUnit);
        *unit = {type, cls, mode, w[2], w[3], map->units, static_cast<std::uint32_t>(w[4]), nullptr};
        // Adding at the head reverses the file's order, which decides the path search below and
        // the order of draws in PresetPlacementCopyUnits.
        map->units = unit;
    }
    if (version < 12)
        return true;
    if (subst)
    {
        if (version >= 18 && !c.skipWords(1))
            return *reason = "the group block is short", false;
        std::int32_t groups = 0;
        if (!c.word(&groups) || groups < 0)
            return *reason = "the group count is missing or negative", false;
        const std::size_t groupWords = version >= 13 ? 5 : 4;
        if (c.wordsLeft() / groupWords < std::size_t(groups))
            return *reason = sReason("%d group records run past the end", groups), false;
        map->groupCount = groups;
        map->groups = DRLG_ALLOC_ARRAY(kProcessPool, PresetSubstGroup, groups > 0 ? groups : 1);
        for (std::int32_t g = 0; g < groups; ++g)
        {
            PresetSubstGroup& group = map->groups[g];
            c.word(&group.x), c.word(&group.y), c.word(&group.width), c.word(&group.height);
            if (groupWords == 5)
                c.word(&group.variants);
            // Pieces are read cell by cell later: each variant must lie inside the map.
            const std::int64_t right =
                std::int64_t(group.x) +
                (std::int64_t(group.variants < 0 ? 0 : group.variants) + 1) * (std::int64_t(group.width) + 1);
            // Variants lie side by side, each one cell wider than the group's width. A group at x
            // 2 with width 3 and 2 variants ends at 2 + 3 * 4 = 14, so the map has to be at least
            // 13 wide. The 64-bit sums keep large file values from wrapping past the test.
            if (group.x < 0 || group.y < 0 || group.width < 0 || group.height < 0 || group.variants < 0 ||
                right > width + 1 || std::int64_t(group.y) + group.height + 1 > height + 1)
                return *reason = sReason("group %d or its variants lie outside the map", g), false;
        }
    }
    if (version < 14)
        return true;
    std::int32_t paths = 0;
    if (!c.word(&paths) || paths < 0)
        return *reason = "the path count is missing or negative", false;
    // Points carry an action word from version 15 on; older ones get action 1.
    const std::size_t pointWords = version >= 15 ? 3 : 2;
    for (std::int32_t p = 0; p < paths; ++p)
    {
        std::int32_t count = 0, ux = 0, uy = 0;
        if (!c.word(&count) || !c.word(&ux) || !c.word(&uy) || count < 0)
            return *reason = sReason("path %d of %d is short or has a negative count", p, paths), false;
        if (c.wordsLeft() / pointWords < std::size_t(count))
            return *reason = sReason("path %d's %d points run past the end", p, count), false;
        // A path names its unit by position only. If several units share it, the first in the list
        // wins, which is the last one in the file.
        PresetUnit* owner = map->units;
        while (owner && (owner->x != ux || owner->y != uy))
            owner = owner->next;
        if (!owner || count == 0)
        {
            // The unit may have been dropped by sResolveUnit; its points must still be stepped
            // over, or the next path would be read from the wrong place.
            c.skipWords(std::size_t(count) * pointWords);
            continue;
        }
        PresetPath* path = DRLG_ALLOC(kProcessPool, PresetPath);
        path->count = count;
        path->points = DRLG_ALLOC_ARRAY(kProcessPool, PresetPathPoint, count);
        for (std::int32_t k = 0; k < count; ++k)
        {
            std::int32_t action = 1;
            c.word(&path->points[k].x), c.word(&path->points[k].y);
            if (pointWords == 3)
                c.word(&action);
            path->points[k].action = static_cast<std::uint32_t>(action);
        }
        // A later path for the same unit replaces the earlier one, which has to be freed first.
        PresetFreePath(kProcessPool, owner->path);
        owner->path = path;
    }
    return true;
}
} // namespace

// Whatever the map held is overwritten without being freed, so pass one that owns nothing. On
// failure it comes back all zero with the reason set.
bool PresetParseMapBytes(PresetMap* map, const std::uint8_t* data, std::size_t size, const char** reason)
{
    MX_CHECK(map && reason);
    std::memset(map, 0, sizeof *map);
    // Gives the cursor a valid pointer when there is no data; the size of 0 then fails at the
    // header.
    static const std::uint8_t kEmpty[1] = {};
    if (sParse(map, data ? data : kEmpty, data ? size : 0, reason))
        return true;
    PresetDestroyMap(map);
    std::memset(map, 0, sizeof *map);
    return false;
}

bool PresetReadMapFile(PresetMap* map, HZARCHIVE archive, const char* fileName)
{
    MX_CHECK(map && fileName);
    std::uint32_t size = 0;
    void* data = VrHellLoadFile(archive, fileName, &size);
    const char* reason = "the file cannot be loaded";
    const bool ok = data && PresetParseMapBytes(map, static_cast<const std::uint8_t*>(data), size, &reason);
    if (data)
        MEM_FREE(data);
    if (!ok)
    {
        PresetCache& cache = sCache();
        std::lock_guard<std::recursive_mutex> hold(cache.lock);
        std::snprintf(cache.lastError, sizeof cache.lastError, "preset \"%s\" refused: %s", fileName, reason);
        LogMessage("%s", cache.lastError);
    }
    return ok;
}

// Frees what the map holds but not the record itself, and zeroes it so that a second call frees
// nothing. Cells came from MEM_ALLOC, groups and units from the process pool, and each goes back
// the way it came.
void PresetDestroyMap(PresetMap* map)
{
    if (!map)
        return;
    if (map->cells)
        MEM_FREE(map->cells);
    if (map->groups)
        POOL_FREE(kProcessPool, map->groups);
    sFreeUnits(kProcessPool, map->units);
    std::memset(map, 0, sizeof *map);
}

namespace
{
int sTableAllocMap(void** slot, int, const char* path) { return PresetAllocMap(slot, nullptr, path); }
} // namespace

void PresetInitLock()
{
    // The lock is a function-local static; this builds it before any thread races for it.
    sCache();
    // Static, so the address handed to the tables stays valid after this returns.
    static const LevelPresetHooks kHooks{sTableAllocMap, PresetReleaseFile, TileSubstFree};
    DataTblsSetLevelPresetHooks(&kHooks);
}

std::recursive_mutex& PresetGetLock() { return sCache().lock; }

// Does not look at the reference counts, so every holder has to be done with its map before this
// runs.
void PresetFreeLock()
{
    PresetCache& cache = sCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    while (PresetFileNode* node = cache.nodes)
    {
        cache.nodes = node->next;
        sFreeNode(node);
    }
}

// Holds the lock across the whole load, so two threads asking for one name cannot both read the
// file; the second waits and then finds the node. Returns 1 with the slot set, or 0 with the slot
// null and the reason in the last error.
int PresetAllocMap(void** slot, HZARCHIVE archive, const char* fileName)
{
    MX_CHECK(slot && fileName);
    *slot = nullptr;
    PresetCache& cache = sCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    for (PresetFileNode* node = cache.nodes; node; node = node->next)
        if (std::strcmp(node->name, fileName) == 0)
        {
            node->refs.fetch_add(1);
            *slot = node->map;
            return 1;
        }
    // The node's buffer needs room for the closing zero, and a name cut short would never match
    // its own file again.
    if (std::strlen(fileName) >= PRESET_NAME_SIZE)
    {
        std::snprintf(cache.lastError, sizeof cache.lastError, "preset name of %zu characters is too long",
                      std::strlen(fileName));
        return 0;
    }
    auto* map = DRLG_ALLOC(kProcessPool, PresetMap);
    // A file that cannot be read leaves nothing in the list, so a later call tries again.
    if (!PresetReadMapFile(map, archive, fileName))
    {
        POOL_FREE(kProcessPool, map);
        return 0;
    }
    void* memory = DrlgAllocZeroAt(kProcessPool, sizeof(PresetFileNode), __FILE__, __LINE__);
    auto* node = new (memory) PresetFileNode{};
    std::snprintf(node->name, sizeof node->name, "%s", fileName);
    node->refs.store(1);
    node->map = map;
    node->next = cache.nodes;
    cache.nodes = node;
    *slot = map;
    return 1;
}

void PresetReleaseFile(void** slot)
{
    if (!slot || !*slot)
        return;
    PresetCache& cache = sCache();
    PresetFileNode* freed = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(cache.lock);
        // The slot holds no name, so the map pointer identifies the node. Walking by the address
        // of each link lets the head be unlinked like any other node.
        for (PresetFileNode** at = &cache.nodes; *at; at = &(*at)->next)
        {
            if ((*at)->map != *slot)
                continue;
            // fetch_sub gives the count before the subtraction: from 3 it leaves 2 and the node
            // stays, from 1 it leaves 0 and the node goes.
            if ((*at)->refs.fetch_sub(1) - 1 > 0)
                return;
            // Once off the list the node cannot be found by another thread, so it can be freed
            // after the lock is released.
            freed = *at;
            *at = freed->next;
            break;
        }
    }
    // A map that is not in the list is not ours to free; the slot is cleared all the same.
    if (freed)
        sFreeNode(freed);
    *slot = nullptr;
}

std::int32_t PresetGetRefCount(const char* fileName)
{
    PresetCache& cache = sCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    for (PresetFileNode* node = cache.nodes; node; node = node->next)
        if (std::strcmp(node->name, fileName) == 0)
            return node->refs.load();
    return 0;
}

// Points into the cache's own buffer, so the next refusal overwrites the text; it is empty until
// the first one.
const char* PresetGetLastError() { return sCache().lastError; }

PresetPath* PresetCopyPath(std::uint32_t pool, const PresetPath* path)
{
    if (!path)
        return nullptr;
    PresetPath* copy = DRLG_ALLOC(pool, PresetPath);
    copy->count = path->count;
    copy->points = DRLG_ALLOC_ARRAY(pool, PresetPathPoint, path->count > 0 ? path->count : 1);
    std::memcpy(copy->points, path->points, sizeof(PresetPathPoint) * std::size_t(path->count));
    return copy;
}

void PresetFreePath(std::uint32_t pool, PresetPath* path)
{
    if (!path)
        return;
    if (path->points)
        POOL_FREE(pool, path->points);
    POOL_FREE(pool, path);
}

// The pool has to be the one the unit came from: the process pool for a map's own units, the
// level's pool for placement copies. The next pointer is not followed, so the caller walks the
// list.
void PresetFreeUnit(std::uint32_t pool, PresetUnit* unit)
{
    if (!unit)
        return;
    PresetFreePath(pool, unit->path);
    POOL_FREE(pool, unit);
}

PresetUnit* PresetCopyUnit(std::uint32_t pool, const PresetUnit* unit, std::int32_t dx, std::int32_t dy)
{
    MX_CHECK(unit);
    PresetUnit* copy = DRLG_ALLOC(pool, PresetUnit);
    *copy = {unit->unitType, unit->classId, unit->mode, unit->x + dx, unit->y + dy, nullptr, unit->flags, nullptr};
    copy->path = PresetCopyPath(pool, unit->path);
    // Path points share the unit's coordinates, so they move by the same offset.
    if (copy->path)
        for (std::int32_t i = 0; i < copy->path->count; ++i)
            copy->path->points[i].x += dx, copy->path->points[i].y += dy;
    return copy;
}

// Moves a reference from one slot to the other without touching the count. The old slot is emptied
// so that only the new holder releases it.
void* PresetTakeRef(void** slot, void** out)
{
    MX_CHECK(slot && out);
    *out = *slot;
    *slot = nullptr;
    return *out;
}
