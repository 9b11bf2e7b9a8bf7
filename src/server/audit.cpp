// The item and gold audit: a line file written under one lock (the games' frames and the
// saves of leaving players may run on different threads).
#include "server/audit.h"

#include <cstdio>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/game_table.h"
#include "model/items/inventory.h"

namespace
{
constexpr std::int32_t kGoldStats[] = {14, 15}; // carried, stored
constexpr std::uint32_t kModeOnFloor = 3;
constexpr std::uint64_t kOwnerNone = ~0ull, kOwnerFloor = ~1ull, kOwnerView = ~2ull, kOwnerStore = ~3ull,
                        kOwnerMonster = ~4ull;

struct GameAudit
{
    std::uint32_t serial = 0;
    std::map<std::uint32_t, std::uint64_t> owners; // item id -> holder
    std::map<std::pair<std::uint32_t, std::int32_t>, std::int32_t> gold;
};

struct Audit
{
    std::mutex lock;
    std::atomic<bool> on{false}; // read without the lock: every call is a no-op while off
    std::FILE* out = nullptr;
    std::uint32_t nextSerial = 1;
    std::map<SGAMEDATA*, GameAudit> games;
};

Audit& sAudit()
{
    static Audit audit;
    return audit;
}

GameAudit& sGame(Audit& a, SGAMEDATA* game)
{
    GameAudit& g = a.games[game];
    if (g.serial == 0)
        g.serial = a.nextSerial++;
    return g;
}

std::uint64_t sOwner(Unit* item)
{
    if (item->mode == kModeOnFloor)
        return kOwnerFloor;
    if (!item->typeData)
        return kOwnerNone;
    // The copies a trade shows of the partner's offer are the game's own, never saved.
    const ItemData* data = ItemsData(item);
    if (data->nodeKind == INVNODE_PAGE && data->gridNo && ItemsGetInvPage(item) == TRADE_PAGE_VIEW)
        return kOwnerView;
    // A store's stock lies in an inventory of no unit: the game's own, never saved (its owner
    // id is the NPC's, a monster id).
    if (data->holder && !data->holder->owner)
        return kOwnerStore;
    // A monster's equipment goes with it and is never saved; monster and player ids overlap.
    if (data->holder && data->holder->owner->unitType == UNIT_MONSTER)
        return kOwnerMonster;
    const std::uint32_t id = ItemsGetOwnerId(item);
    return id == UNIT_NO_ID ? kOwnerNone : id;
}

void sPrintOwner(std::FILE* out, std::uint32_t serial, std::uint32_t id, std::uint64_t owner, std::uint32_t frame)
{
    if (owner == kOwnerFloor)
        std::fprintf(out, "owner %u %u floor %u\n", serial, id, frame);
    else if (owner == kOwnerNone)
        std::fprintf(out, "owner %u %u none %u\n", serial, id, frame);
    else if (owner == kOwnerView)
        std::fprintf(out, "owner %u %u view %u\n", serial, id, frame);
    else if (owner == kOwnerStore)
        std::fprintf(out, "owner %u %u store %u\n", serial, id, frame);
    else if (owner == kOwnerMonster)
        std::fprintf(out, "owner %u %u monster %u\n", serial, id, frame);
    else
        std::fprintf(out, "owner %u %u %llu %u\n", serial, id, static_cast<unsigned long long>(owner), frame);
}

// Writes the item's holder when it changed since it was last written.
void sNoteOwner(std::FILE* out, GameAudit& g, SGAMEDATA* game, Unit* item)
{
    const std::uint64_t owner = sOwner(item);
    auto [at, added] = g.owners.emplace(item->unitId, owner);
    if (added || at->second != owner)
    {
        at->second = owner;
        sPrintOwner(out, g.serial, item->unitId, owner, game->frameCount);
    }
}
} // namespace

bool AuditOpen(const char* path)
{
    Audit& a = sAudit();
    std::lock_guard<std::mutex> hold(a.lock);
    if (a.out)
        std::fclose(a.out);
    a.out = std::fopen(path, "w");
    a.on = a.out != nullptr;
    return a.out != nullptr;
}

void AuditClose()
{
    Audit& a = sAudit();
    std::lock_guard<std::mutex> hold(a.lock);
    if (a.out)
        std::fclose(a.out);
    a.out = nullptr;
    a.on = false;
    a.games.clear();
}

bool AuditIsOn() { return sAudit().on.load(std::memory_order_relaxed); }

void AuditGameOpened(SGAMEDATA* game)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !game)
        return;
    a.games.erase(game); // a game record used again is a new game
    std::fprintf(a.out, "game open %u\n", sGame(a, game).serial);
}

void AuditGameClosed(SGAMEDATA* game)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !game)
        return;
    std::fprintf(a.out, "game close %u\n", sGame(a, game).serial);
    std::fflush(a.out);
    a.games.erase(game);
}

void AuditItemCreated(SGAMEDATA* game, Unit* item)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !game || !item)
        return;
    GameAudit& g = sGame(a, game);
    g.owners[item->unitId] = kOwnerNone;
    std::fprintf(a.out, "create %u %u %u\n", g.serial, item->unitId, item->classId);
}

void AuditItemDestroyed(SGAMEDATA* game, Unit* item)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !game || !item)
        return;
    GameAudit& g = sGame(a, game);
    g.owners.erase(item->unitId);
    std::fprintf(a.out, "destroy %u %u\n", g.serial, item->unitId);
}

void AuditItemSaved(Unit* owner, Unit* item)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !item || !item->game)
        return;
    const char* name = owner && owner->unitType == UNIT_PLAYER && owner->typeData ? UnitsGetPlayerName(owner) : "";
    // A change of holder earlier in this frame is written first, so that the line after it
    // can be read against the holder the item has now.
    GameAudit& g = sGame(a, item->game);
    sNoteOwner(a.out, g, item->game, item);
    std::fprintf(a.out, "save %u %u %s %u\n", g.serial, item->unitId, name && *name ? name : "-",
                 owner ? owner->unitId : UNIT_NO_ID);
}

void AuditFrame(SGAMEDATA* game)
{
    Audit& a = sAudit();
    if (!a.on.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.out || !game)
        return;
    GameAudit& g = sGame(a, game);
    for (Unit* head : game->unitHash[UNIT_ITEM])
        for (Unit* item = head; item; item = item->nextInHash)
            sNoteOwner(a.out, g, game, item);
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* player = head; player; player = player->nextInHash)
            for (const std::int32_t stat : kGoldStats)
            {
                if (!player->stats)
                    continue;
                const std::int32_t value = StatsGetUnitBaseStat(player, stat, 0);
                auto [at, added] = g.gold.emplace(std::pair{player->unitId, stat}, value);
                if (added)
                    std::fprintf(a.out, "gold %u %u %d new %d %u\n", g.serial, player->unitId, stat, value,
                                 game->frameCount);
                else if (at->second != value)
                {
                    std::fprintf(a.out, "gold %u %u %d %d %d %u\n", g.serial, player->unitId, stat, at->second,
                                 value, game->frameCount);
                    at->second = value;
                }
            }
}
