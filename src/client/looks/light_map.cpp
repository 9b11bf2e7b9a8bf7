/*
 * Builds a 48 x 48 window of coloured light around the player and hands out its cells packed in 32
 * bits. LightMapBuild works in a fixed order: ambient colours from the rooms, then the cells that
 * block light, then the lights, which follow their owners, step towards their target radius and
 * add to the cells. Shadows come from sPropagate, which uses two scratch arrays that the lights
 * fill in turn. The linked list owns its lights, and list, grid and settings share one state
 * object without locking.
 */
#include "client/looks/light_map.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/act/game_clock.h"
#include "client/looks/draw_utils.h"
#include "client/act/world_events.h"
#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "gfx/render_options.h"
#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "levels/environment.h"
#include "model/collision_map.h"
#include "platform/clock.h"

// Positions and radii are in 1/8 subtiles. Radii are kept as multiples of 8, so that the reach in
// cells is exactly radius >> 3 on each side.
struct LightSource
{
    // 6 stands for no owner. An id is kept rather than a pointer, so the unit may vanish while the
    // light lives.
    std::uint32_t ownerType = 6, ownerId = 0;
    bool clientMade = false;
    std::uint32_t kind = LIGHT_PLAIN;
    std::int32_t x = 0, y = 0;
    std::int32_t radius = 0, target = 0;
    bool fading = false;
    std::uint8_t intensity = 0, red = 0, green = 0, blue = 0;
    LightSource* next = nullptr;
    bool cacheValid = false;
    // Shadow values from 0 to 16, row by row, in a square centred on the light: 21 x 21 of them
    // for a radius of 80.
    std::vector<std::int32_t> cache;
};

namespace
{
constexpr int kGrid = 48;
constexpr int kOcc = 64;
constexpr std::int32_t kMaxRadius = 18;
constexpr std::uint16_t kLightBlock = 0x22;

struct Cell
{
    std::uint32_t occluder;
    std::uint8_t i, r, g, b;
};

struct LightMapState
{
    LightSource* head = nullptr;
    Cell cells[kGrid][kGrid]{}; // [y][x]
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Scratch for one light at a time: source holds 16 where light is blocked, result the shadow
    // that sPropagate spreads from it.
    std::int32_t source[kOcc][kOcc]{}, result[kOcc][kOcc]{};
    std::uint32_t recip[256]{};
    bool ambientOnly = false;
    std::uint32_t ambient = 0xFFFFFFFFu;
    int mode = 0;
    std::uint32_t modeTick = 0;
    bool modeTickSet = false;
    int optionFlag = 1;
    std::uint32_t fpsOverride = 0;
    const LightWorld* world = nullptr;
} s;

std::uint32_t sPack(const Cell& c)
{
    return std::uint32_t{c.i} | std::uint32_t{c.r} << 8 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 24;
}

void sFillRecip()
{
    s.recip[0] = 0;
    for (std::uint32_t i = 1; i < 256; ++i)
        s.recip[i] = 65536u / i;
}

// A unit's place in 1/8 subtiles at its subtile's centre.
void sUnitPlace(const CUnit* u, std::int32_t* x, std::int32_t* y)
{
    // A player's place is finer than a subtile. At 10.5 subtiles px is 0xA8000, which gives
    // (0xA0000 >> 13) + 4 = 84, the same as 10 * 8 + 4; 64 bits keep the subtraction from wrapping
    // near zero.
    if (u->player)
    {
        *x = static_cast<std::int32_t>((std::int64_t{u->player->path.px} - 0x8000) >> 13) + 4;
        *y = static_cast<std::int32_t>((std::int64_t{u->player->path.py} - 0x8000) >> 13) + 4;
        return;
    }
    *x = u->x * 8 + 4;
    *y = u->y * 8 + 4;
}

bool sRoomHolds(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    return x >= c.subtileX && x < c.subtileX + c.subtileWidth && y >= c.subtileY &&
           y < c.subtileY + c.subtileHeight;
}

DungeonRoom* sFindRoom(DungeonRoom* hint, std::int32_t x, std::int32_t y)
{
    if (!hint)
        return nullptr;
    if (sRoomHolds(hint, x, y))
        return hint;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(hint, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] && sRoomHolds(near[i], x, y))
            return near[i];
    return nullptr;
}

// The dungeon's side of the grid.
DungeonRoom* sLastRoom = nullptr;

bool sDungeonPlayer(std::int32_t* x, std::int32_t* y)
{
    const CUnit* p = GetPlayerUnit();
    if (!p || !GetPlayerRoom())
        return false;
    *x = p->x, *y = p->y;
    return true;
}

// The player's room has to come first: sFillAmbient paints the whole grid with entry 0 and lets
// the later rooms overwrite their parts.
int sDungeonRooms(LightRoomInfo* out, int cap)
{
    DungeonRoom* room = GetPlayerRoom();
    if (!room || cap < 1)
        return 0;
    int n = 0;
    auto add = [&](const DungeonRoom* r)
    {
        DungeonRoomCoords c{};
        DungeonGetRoomCoords(r, &c);
        LightRoomInfo& e = out[n++];
        e.x = c.subtileX, e.y = c.subtileY, e.width = c.subtileWidth, e.height = c.subtileHeight;
        GetRoomAmbientLight(r, &e.intensity, &e.red, &e.green, &e.blue, true);
    };
    add(room);
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count && n < cap; ++i)
        if (near[i] && near[i] != room)
            add(near[i]);
    return n;
}

bool sDungeonBlocks(std::int32_t x, std::int32_t y)
{
    // Callers walk neighbouring subtiles, so the room of the last hit is tried first, and the
    // player's room is the second place to start.
    DungeonRoom* room = sFindRoom(sLastRoom, x, y);
    if (!room)
        room = sFindRoom(GetPlayerRoom(), x, y);
    if (!room)
        return true;
    sLastRoom = room;
    // A room whose walls the client was never given casts no shadows.
    if (!DungeonGetRoomCollisionMap(room))
        return false;
    return CollisnGetMaskAt(room, x, y, kLightBlock) != 0;
}

const LightWorld kDungeonWorld{sDungeonPlayer, sDungeonRooms, sDungeonBlocks};
const LightWorld& sWorld() { return s.world ? *s.world : kDungeonWorld; }

// Frees the storage too, as a new radius needs another size. Where only the walls changed,
// clearing cacheValid is enough, because sCached assigns the whole cache again.
void sDropCache(LightSource* l)
{
    l->cache.clear();
    l->cache.shrink_to_fit();
    l->cacheValid = false;
}

void sFillAmbient(std::int32_t playerX, std::int32_t playerY, bool havePlayer)
{
    std::memset(s.cells, 0, sizeof s.cells);
    if (!havePlayer)
        return;
    LightRoomInfo rooms[64];
    const int n = sWorld().rooms(rooms, 64);
    (void)playerX, (void)playerY;
    for (int k = 0; k < n; ++k)
    {
        const LightRoomInfo& r = rooms[k];
        std::int32_t x0 = 0, y0 = 0, x1 = kGrid - 1, y1 = kGrid - 1;
        if (k > 0)
        {
            // A room colours the column and row just past its far edges too.
            const std::int32_t rx = r.x - s.minX, ry = r.y - s.minY;
            if (!(rx < 49 && rx + r.width >= 0 && ry < 49 && ry + r.height >= 0))
                continue;
            x0 = std::max(rx, 0), y0 = std::max(ry, 0);
            // The far edge is inclusive: a room at rx 10 with width 8 paints columns 10 to 18, and
            // a later room that covers column 18 paints over it.
            x1 = std::min(rx + r.width, kGrid - 1), y1 = std::min(ry + r.height, kGrid - 1);
        }
        for (std::int32_t j = y0; j <= y1; ++j)
            for (std::int32_t i = x0; i <= x1; ++i)
                s.cells[j][i] = Cell{0, r.intensity, r.red, r.green, r.blue};
    }
}

// Adds strength and blends colour as an average weighted by strength. Strength 100 with red 200
// meeting value 50 with red 80 gives strength 150 and red (20000 + 4000) * 436 >> 16 = 159, where
// exact division would give 160.
void sAddLight(std::int32_t x, std::int32_t y, std::int32_t value, std::uint8_t red, std::uint8_t green,
               std::uint8_t blue)
{
    const std::int32_t cx = (x >> 3) - s.minX, cy = (y >> 3) - s.minY;
    if (cx < 0 || cy < 0 || cx >= kGrid || cy >= kGrid)
        return;
    Cell& c = s.cells[cy][cx];
    const std::int64_t old = c.i;
    const std::int64_t now = std::min<std::int64_t>(old + value, 255);
    auto mix = [&](std::uint8_t cell, std::uint8_t light)
    {
        const std::int64_t product = (cell * old + light * std::int64_t{value}) * s.recip[now];
        // Once the strength is capped at 255, the weights can add up to more than the divisor: 200
        // and 100 of colour 255 come out above 255, and this test stops the byte from wrapping.
        return product > 0xFFFFFF ? std::uint8_t{255} : static_cast<std::uint8_t>(product >> 16);
    };
    c.r = mix(c.r, red), c.g = mix(c.g, green), c.b = mix(c.b, blue);
    c.i = static_cast<std::uint8_t>(now);
}

std::int32_t sSign(std::int32_t v) { return v < 0 ? -1 : 1; }

// Shadows spread outwards ring by ring from the light at occlusion cell (32, 32), whose
// subtile corner is (baseX, baseY) and whose place is (lx, ly).
void sPropagate(std::int32_t rings, std::int32_t lx, std::int32_t ly, std::int32_t baseX, std::int32_t baseY)
{
    // Rings 0 and 1 keep this zero, so the light's own cell and its eight neighbours are never in
    // shadow. A cell on the current ring that has not been worked out yet also reads as zero
    // unless it blocks light.
    std::memset(s.result, 0, sizeof s.result);
    auto n = [](std::int32_t x, std::int32_t y)
    {
        if (x < 0 || y < 0 || x >= kOcc || y >= kOcc)
            return 16;
        // A blocking cell passes on full shadow, while its own result comes from the cells before
        // it, so the side of a wall that faces the light is still lit.
        return s.source[y][x] ? s.source[y][x] : s.result[y][x];
    };
    rings = std::min(rings, kOcc / 2 - 1);
    // Each ring's cells row by row, as a scan of its square would meet them: a cell may read
    // one before it on the same ring. Only the top and bottom rows are whole.
    for (std::int32_t ring = 2; ring <= rings; ++ring)
        for (std::int32_t gy = 32 - ring; gy <= 32 + ring; ++gy)
        {
            const bool whole = gy == 32 - ring || gy == 32 + ring;
            const std::int32_t step = whole ? 1 : 2 * ring;
            for (std::int32_t gx = 32 - ring; gx <= 32 + ring; gx += step)
            {
                const std::int32_t cx = baseX + (gx - 32) * 8 + 4, cy = baseY + (gy - 32) * 8 + 4;
                const std::int32_t dx = lx - cx, dy = ly - cy;
                const std::int32_t sx = sSign(dx), sy = sSign(dy);
                std::int32_t v = 0;
                if (dy == 0)
                    v = n(gx + sx, gy);
                else if (dx == 0)
                    v = n(gx, gy + sy);
                else if (std::abs(dx) >= std::abs(dy))
                {
                    // The shadow is read where the line back to the light leaves the cell, between
                    // the straight and the diagonal neighbour. With |dx| 32 and |dy| 8, t is 64; a
                    // blocked straight neighbour and a clear diagonal one give 192 * 16 >> 8 = 12.
                    const std::int32_t t = std::abs(dy) * 256 / std::abs(dx);
                    v = ((256 - t) * n(gx + sx, gy) + t * n(gx + sx, gy + sy)) >> 8;
                }
                else
                {
                    const std::int32_t t = std::abs(dx) * 256 / std::abs(dy);
                    v = ((256 - t) * n(gx, gy + sy) + t * n(gx + sx, gy + sy)) >> 8;
                }
                s.result[gy][gx] = v;
            }
        }
}

// Strength falls in a straight line from full at distance 0 to nothing at r, in 16.16 fixed point:
// intensity 200, r 80 and d 40 give step 163840 and value 100. Past r it is negative, which sApply
// drops. r must not be 0.
std::int32_t sValue(std::int32_t r, std::int32_t d, std::uint8_t intensity)
{
    const std::int32_t step = static_cast<std::int32_t>((std::int64_t{intensity} << 16) / r);
    return static_cast<std::int32_t>((static_cast<std::int64_t>(r - d) * step) >> 16);
}

// The square of cells a light reaches; occ gives each cell's shadow (null: none).
template <typename Occ>
void sApply(const LightSource* l, std::int32_t r, Occ occ)
{
    // For r 80 and a light at x 84 the square is 21 cells wide and starts at x 0, so index 10 is
    // the light's own subtile; the shadow lookups count on this layout. Distances run to a cell's
    // corner, not its centre.
    const std::int32_t k = (2 * r) >> 3;
    const std::int32_t x0 = l->x - r - (l->x & 7), y0 = l->y - r - (l->y & 7);
    if ((x0 >> 3) > s.maxX || (x0 >> 3) + 1 + k < s.minX || (y0 >> 3) > s.maxY || (y0 >> 3) + 1 + k < s.minY)
        return;
    for (std::int32_t j = 0; j <= k; ++j)
        for (std::int32_t i = 0; i <= k; ++i)
        {
            const std::int32_t cx = x0 + 8 * i, cy = y0 + 8 * j;
            const std::int32_t d = static_cast<std::int32_t>(OctagonalDistance(l->x - cx, l->y - cy));
            std::int32_t value = sValue(r, d, l->intensity);
            const std::int32_t o = occ(i, j);
            if (o >= 16)
                continue;
            // Shadow takes off whole eighths: 12 leaves 8 - 6 = 2 eighths of the value, and 1
            // takes nothing.
            value = value * (8 - (o >> 1)) >> 3;
            if (value > 0)
                sAddLight(cx, cy, value, l->red, l->green, l->blue);
        }
}

// Mode 0 limits the reach by owner: a monster's becomes 8, one subtile, whatever its radius, and
// another player's is held to 16, while the player's own light is left whole. Both limits are
// multiples of 8, as sApply's square expects.
void sPlain(const LightSource* l, int mode)
{
    std::int32_t r = l->radius;
    if (mode == 0)
    {
        if (l->ownerType == CUNIT_MISSILE)
            return;
        if (l->ownerType == CUNIT_MONSTER)
            r = 8;
        const CUnit* p = GetPlayerUnit();
        if (l->ownerType == CUNIT_PLAYER && !(p && p->id == l->ownerId))
            r = std::min(r, 16);
    }
    sApply(l, r, [](std::int32_t, std::int32_t) { return 0; });
}

void sShadowed(const LightSource* l)
{
    const std::int32_t r = l->radius, half = r >> 3;
    const std::int32_t subX = l->x >> 3, subY = l->y >> 3;
    // The spread reads no cell beyond its last ring, so only that square is filled.
    const std::int32_t reach = std::min(half, kOcc / 2 - 1);
    for (std::int32_t gy = 32 - reach; gy <= 32 + reach; ++gy)
        for (std::int32_t gx = 32 - reach; gx <= 32 + reach; ++gx)
        {
            const std::int32_t cx = subX + gx - 32 - s.minX, cy = subY + gy - 32 - s.minY;
            const bool outside = cx < 0 || cy < 0 || cx >= kGrid || cy >= kGrid;
            s.source[gy][gx] = outside || s.cells[cy][cx].occluder ? 16 : 0;
        }
    sPropagate(half, l->x, l->y, subX * 8, subY * 8);
    sApply(l, r, [half](std::int32_t i, std::int32_t j) { return s.result[32 - half + j][32 - half + i]; });
}

// Keeps the shadow square between builds. A move of the owner does not renew it; only a cleared
// cacheValid does.
void sCached(LightSource* l)
{
    const std::int32_t r = l->radius, half = r >> 3, side = half * 2 + 1;
    if (!l->cacheValid)
    {
        const CUnit* owner = LightGetOwner(l);
        if (!owner)
            return; // its owner has gone: nothing until it is back or the light is removed
        std::int32_t ox = 0, oy = 0;
        sUnitPlace(owner, &ox, &oy);
        const std::int32_t subX = ox >> 3, subY = oy >> 3;
        // Asks the world and not the grid: the result outlives this frame, and the edge of the
        // grid would otherwise be stored as a wall.
        for (std::int32_t gy = 0; gy < kOcc; ++gy)
            for (std::int32_t gx = 0; gx < kOcc; ++gx)
                s.source[gy][gx] = sWorld().blocks(subX + gx - 32, subY + gy - 32) ? 16 : 0;
        sPropagate(half, l->x, l->y, subX * 8, subY * 8);
        l->cache.assign(static_cast<std::size_t>(side * side), 0);
        for (std::int32_t j = 0; j < side; ++j)
            for (std::int32_t i = 0; i < side; ++i)
                l->cache[static_cast<std::size_t>(j * side + i)] = s.result[32 - half + j][32 - half + i];
        l->cacheValid = true;
    }
    sApply(l, r,
           [l, side](std::int32_t i, std::int32_t j)
           { return i < side && j < side ? l->cache[static_cast<std::size_t>(j * side + i)] : 16; });
}

// Finds the pointer that leads to the light, be it head or a next field, so unlinking needs no
// special case for the first light. The argument is only compared, never followed.
LightSource** sLink(const LightSource* light)
{
    for (LightSource** p = &s.head; *p; p = &(*p)->next)
        if (*p == light)
            return p;
    return nullptr;
}
} // namespace

LightSource* CreateLight(CUnit* unit, std::uint32_t kind, std::int32_t radius, std::uint8_t intensity,
                         std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!unit || radius < 1)
        return nullptr;
    auto* l = new LightSource;
    l->ownerType = unit->type, l->ownerId = unit->id;
    l->clientMade = (unit->flags1 & CUNIT_F1_LOCAL) != 0;
    l->kind = kind;
    sUnitPlace(unit, &l->x, &l->y);
    l->radius = l->target = std::min(radius, kMaxRadius) * 8;
    l->intensity = intensity, l->red = red, l->green = green, l->blue = blue;
    l->next = s.head;
    s.head = l;
    return l;
}

void SetLightRadius(LightSource* l, std::int32_t radius)
{
    if (l && radius > 0)
        l->target = std::min(radius, kMaxRadius) * 8;
}

void ResetLightRadius(LightSource* l, std::int32_t radius)
{
    if (!l || radius <= 0)
        return;
    l->radius = l->target = std::min(radius, kMaxRadius) * 8;
    if (l->kind == LIGHT_CACHED)
        sDropCache(l);
}

std::int32_t GetLightRadius(const LightSource* l) { return l ? l->radius >> 3 : 0; }

void SetLightColour(LightSource* l, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (l)
        l->red = red, l->green = green, l->blue = blue;
}

// The light stays where it is from now on, since LightMapBuild no longer follows the owner. A
// radius of 18 takes 18 builds, and the last one deletes the light, so the caller must not use the
// pointer after that.
bool FadeOutLight(LightSource* l)
{
    if (!l || l->kind == LIGHT_CACHED)
        return false;
    l->fading = true;
    l->target = 0;
    return true;
}

void RemoveLight(LightSource* l)
{
    LightSource** link = l ? sLink(l) : nullptr;
    if (!link)
        return;
    *link = l->next;
    delete l;
}

void FreeAllLights()
{
    while (s.head)
    {
        LightSource* next = s.head->next;
        delete s.head;
        s.head = next;
    }
}

CUnit* LightGetOwner(const LightSource* l)
{
    if (!l || l->ownerType == 6)
        return nullptr;
    return l->clientMade ? FindClientUnit(l->ownerId, l->ownerType) : FindUnit(l->ownerId, l->ownerType);
}

int LightCount()
{
    int n = 0;
    for (const LightSource* l = s.head; l; l = l->next)
        ++n;
    return n;
}

LightInfo LightGetInfo(const LightSource* l)
{
    if (!l)
        return {};
    return {l->x, l->y, l->radius, l->target, l->fading, l->cacheValid};
}

void LightMapInit() { sFillRecip(); }

void LightMapForgetRoom(const DungeonRoom* room)
{
    if (!room || sLastRoom == room)
        sLastRoom = nullptr;
    for (LightSource* l = s.head; l; l = l->next)
        l->cacheValid = false;
}

void LightMapClear()
{
    std::memset(s.cells, 0, sizeof s.cells);
    s.ambientOnly = false;
}

void LightMapSetAmbient(std::uint8_t intensity, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    s.ambientOnly = true;
    s.ambient = std::uint32_t{intensity} | std::uint32_t{red} << 8 | std::uint32_t{green} << 16 |
                std::uint32_t{blue} << 24;
}

void GetRoomAmbientLight(const DungeonRoom* room, std::uint8_t* intensity, std::uint8_t* red, std::uint8_t* green,
                         std::uint8_t* blue, bool useOverride)
{
    // The event light, else the level's light, else the act's environment.
    std::uint8_t i = 0, r = 0, g = 0, b = 0;
    if (useOverride)
        i = WorldEventLight(room, &r, &g, &b);
    // A source counts as absent when its colour is black, whatever its intensity, and the next one
    // is then asked.
    if (!(r | g | b) && room)
        DungeonGetRoomLevelLight(room, &i, &r, &g, &b);
    if (!(r | g | b) && room && room->act)
    {
        // Clamped before the narrowing: 300 would otherwise turn into 44.
        i = static_cast<std::uint8_t>(std::clamp(EnvGetLightIntensity(room->act), 0, 255));
        EnvGetLightColor(room->act, &r, &g, &b);
    }
    *intensity = i, *red = r, *green = g, *blue = b;
}

void LightMapBuild()
{
    if (!s.recip[1])
        sFillRecip();
    s.ambientOnly = false;
    sLastRoom = GetPlayerRoom();
    std::int32_t px = 0, py = 0;
    const bool havePlayer = sWorld().player(&px, &py);
    if (havePlayer)
    {
        s.minX = px - 24, s.minY = py - 24;
        s.maxX = px + 24, s.maxY = py + 24;
    }
    // The order matters: this fill wipes the occluder marks, the marks must stand before sShadowed
    // reads them, and the lights add to the ambient colours.
    sFillAmbient(px, py, havePlayer);
    if (havePlayer)
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i)
                s.cells[j][i].occluder = sWorld().blocks(s.minX + i, s.minY + j) ? 1 : 0;
    const int mode = LightMapGetQualityMode();
    for (LightSource* l = s.head; l;)
    {
        // Read now, because RemoveLight below may delete l.
        LightSource* next = l->next;
        if (!l->fading)
            if (const CUnit* owner = LightGetOwner(l))
                sUnitPlace(owner, &l->x, &l->y);
        if (l->radius != l->target)
        {
            if (l->kind == LIGHT_CACHED)
                sDropCache(l);
            // Radius and target are both multiples of 8, so the steps meet the target exactly. A
            // fading light at 16 is drawn at 8 in the next build and removed at 0 in the one
            // after.
            l->radius += l->radius < l->target ? 8 : -8;
        }
        if (l->radius >= 256)
            l->radius = 248;
        if (l->fading && l->radius <= 0)
        {
            RemoveLight(l);
            l = next;
            continue;
        }
        if (l->radius >= 1 && l->radius <= 255)
        {
            // Kind 2 uses its kept shadows in every mode, while kind 0 falls back to a plain light
            // below mode 2.
            if (l->kind == LIGHT_MOVING && mode == 2)
                sShadowed(l);
            else if (l->kind == LIGHT_CACHED)
                sCached(l);
            else
                sPlain(l, mode);
        }
        l = next;
    }
}

std::uint32_t LightMapCellAt(std::int32_t subtileX, std::int32_t subtileY)
{
    if (s.ambientOnly)
        return s.ambient;
    const std::int32_t i = std::clamp(subtileX - s.minX, 0, kGrid - 1);
    const std::int32_t j = std::clamp(subtileY - s.minY, 0, kGrid - 1);
    return sPack(s.cells[j][i]);
}

std::uint32_t LightMapSample(std::int32_t x, std::int32_t y) { return LightMapCellAt(x >> 3, y >> 3); }

// Subtiles without a room counted as walls when the shadows were worked out, so a room that
// appears within reach makes them stale. Only the four tips of the reach are tested, searching
// from the owner's room.
void LightMapOnNewRoom(DungeonRoom* room)
{
    if (!room)
        return;
    for (LightSource* l = s.head; l; l = l->next)
    {
        if (l->kind != LIGHT_CACHED)
            continue;
        const CUnit* owner = LightGetOwner(l);
        if (!owner || owner->room == room)
            continue; // an owner that has gone keeps its light as it is
        const std::int32_t r = l->radius >> 3;
        const std::int32_t pts[4][2] = {{owner->x + r, owner->y},
                                        {owner->x - r, owner->y},
                                        {owner->x, owner->y + r},
                                        {owner->x, owner->y - r}};
        for (const auto& p : pts)
            if (sFindRoom(owner->room, p[0], p[1]) == room)
            {
                l->cacheValid = false;
                break;
            }
    }
}

// This query may change the stored mode. From 13 to 15 frames a second the present mode is kept,
// which stops it from swinging back and forth near a limit; at 14, mode 2 stays 2 and mode 0 aims
// for 1.
int LightMapGetQualityMode()
{
    int ceiling = 2;
    int candidate = -1;
    if (VrGfxGetLightQuality())
    {
        if (!s.optionFlag)
            candidate = 0;
        ceiling = 1;
    }
    if (candidate < 0)
    {
        // The fixed clock draws 25 frames a second.
        std::uint32_t f = s.fpsOverride;
        if (!f)
            f = ClockIsManual() ? 25 : GetMeasuredFramesPerSecond();
        if (f <= 9)
            candidate = 0;
        else if (f <= 12)
            candidate = 1;
        else if (f <= 15)
            candidate = s.mode > 0 ? s.mode : 1;
        else
            candidate = ceiling;
    }
    const std::uint32_t now = GetTickCount();
    if (!s.modeTickSet)
        s.modeTick = now, s.modeTickSet = true;
    // Unsigned subtraction stays right when the tick count wraps. The first call only starts the
    // timer, so mode 0 holds for over two seconds after a reset.
    if (candidate != s.mode && now - s.modeTick > 2000)
        s.mode = candidate, s.modeTick = now;
    return s.mode;
}

void LightMapSetQualityFlags(int frontFlag, int optionFlag)
{
    VrGfxSetLightQuality(frontFlag);
    s.optionFlag = optionFlag;
}

void LightMapSetFrameRateOverride(std::uint32_t fps) { s.fpsOverride = fps; }

void LightMapResetQualityMode()
{
    s.mode = 0;
    s.modeTickSet = false;
}

// The pointer is kept, not a copy, so the layout must outlive its use.
void LightMapSetWorld(const LightWorld* world) { s.world = world; }
