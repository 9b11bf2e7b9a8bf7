// Room digests: the entries in list order (walls, floors, shadows) with their positions,
// kinds, flags and tile records, and a collision map stamped afresh from them the way a
// room's own map is stamped, so the units standing in the room do not count.
#include "world/room_digest.h"

#include <cstdio>
#include <cstring>

#include "base/sha1.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_file.h"
#include "levels/tiles/tile_projects.h"
#include "model/collision_map.h"

namespace
{
template <typename T>
void sPut(ZSha1Context* c, T value)
{
    ZSha1Update(c, &value, sizeof value);
}

// Client drawing state (fades, the seen bit) is left out: it changes as a room is drawn.
constexpr std::uint32_t kDrawnFlags = 0x400 | 0x20000;
} // namespace

bool RoomDigestOf(DungeonRoom* room, RoomDigest* out)
{
    if (!room || !out)
        return false;
    *out = RoomDigest{};
    out->tileX = room->tileRect.x, out->tileY = room->tileRect.y;
    out->subX = room->subtileRect.x, out->subY = room->subtileRect.y;
    out->subW = room->subtileRect.width, out->subH = room->subtileRect.height;
    using ListFn = TileEntry* (*)(const DungeonRoom*, std::uint32_t*);
    static constexpr ListFn kLists[] = {DungeonGetRoomTileList1, DungeonGetRoomTileList2, DungeonGetRoomTileList3};
    ZSha1Context tiles;
    ZSha1Init(&tiles);
    bool any = false;
    for (ListFn list : kLists)
    {
        std::uint32_t count = 0;
        const TileEntry* entries = list(room, &count);
        sPut(&tiles, count);
        for (std::uint32_t i = 0; entries && i < count; ++i)
        {
            const TileEntry& e = entries[i];
            any = true;
            sPut(&tiles, e.tileX), sPut(&tiles, e.tileY), sPut(&tiles, e.orientation);
            sPut(&tiles, e.flags & ~kDrawnFlags);
            if (e.tile)
                ZSha1Update(&tiles, e.tile->raw, sizeof e.tile->raw);
        }
    }
    ZSha1Final(&tiles, out->tiles);
    if (out->subW <= 0 || out->subH <= 0)
        return any;
    // A map of our own, stamped floors first, then walls, then shadows, as a room's map is.
    out->masks.assign(std::size_t(out->subW) * std::size_t(out->subH), 0);
    CollisionMap map{};
    map.subX = out->subX, map.subY = out->subY, map.subW = out->subW, map.subH = out->subH;
    map.tileX = room->tileRect.x, map.tileY = room->tileRect.y;
    map.tileW = room->tileRect.width, map.tileH = room->tileRect.height;
    map.masks = out->masks.data();
    RoomStampTiles(room, &map);
    ZSha1Context c;
    ZSha1Init(&c);
    ZSha1Update(&c, out->masks.data(), static_cast<std::uint32_t>(out->masks.size() * sizeof(std::uint16_t)));
    ZSha1Final(&c, out->map);
    return any;
}

bool RoomDigestFirstDifference(const RoomDigest& a, const RoomDigest& b, std::int32_t* x, std::int32_t* y)
{
    if (a.subX != b.subX || a.subY != b.subY || a.subW != b.subW || a.subH != b.subH ||
        a.masks.size() != b.masks.size())
    {
        *x = a.subX, *y = a.subY;
        return true;
    }
    for (std::size_t i = 0; i < a.masks.size(); ++i)
        if (a.masks[i] != b.masks[i])
        {
            *x = a.subX + std::int32_t(i % std::size_t(a.subW));
            *y = a.subY + std::int32_t(i / std::size_t(a.subW));
            return true;
        }
    if (std::memcmp(a.tiles, b.tiles, sizeof a.tiles) != 0)
    {
        *x = a.subX, *y = a.subY;
        return true;
    }
    return false;
}

void RoomDigestHex(const std::uint8_t digest[ROOM_DIGEST_SIZE], char out[17])
{
    for (int i = 0; i < 8; ++i)
        std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

void RoomStampTiles(DungeonRoom* room, CollisionMap* map)
{
    using ListFn = TileEntry* (*)(const DungeonRoom*, std::uint32_t*);
    static constexpr ListFn kLists[] = {DungeonGetRoomTileList2, DungeonGetRoomTileList1, DungeonGetRoomTileList3};
    for (ListFn list : kLists)
    {
        std::uint32_t count = 0;
        const TileEntry* entries = list(room, &count);
        for (std::uint32_t i = 0; entries && i < count; ++i)
        {
            const TileEntry& t = entries[i];
            const CollisnTileEntry e{t.tileX, t.tileY, t.flags,
                                     t.tile ? TileProjectsGetSubtileFlags(t.tile) : nullptr};
            CollisnAddRoomTiles(map, room, &e, 1);
        }
    }
}
