// Hire offers and hiring; see hire.h.
#include "server/town/hire.h"

#include "util/log_thread.h"
#include "model/hireling_offers.h"
#include "model/player_data.h"
#include "model/stat_list.h"
#include "model/unit.h"
#include "model/unit_position.h"
#include "platform/byte_order.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "tables/hirelings.h"
#include "tables/quest_record.h"

namespace
{
constexpr std::uint32_t kOfferClasses[] = {150, 198, 252, 515};

bool sOffersHirelings(std::uint32_t classId)
{
    for (std::uint32_t c : kOfferClasses)
        if (c == classId)
            return true;
    return false;
}

void sFreeOffers(NpcStoreEntry* entry)
{
    delete[] entry->hireOffers;
    entry->hireOffers = nullptr;
    entry->offersMade = 0;
}

// A monster of the hireling class beside the unit; null when no spot takes it.
Unit* sSpawnBeside(SGAMEDATA* game, Unit* at, std::int32_t monsterClass)
{
    DungeonRoom* room = at ? UnitsGetRoom(at) : nullptr;
    if (!room || monsterClass < 0)
        return nullptr;
    return SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(monsterClass), UnitsGetX(at), UnitsGetY(at),
                           game, room, SUNIT_CREATE_PLACE, 1, 0);
}
} // namespace

std::int32_t NpcHireGetNameRange(SGAMEDATA* game, std::uint32_t classId, std::int32_t* first, std::int32_t* last,
                                 std::int32_t* hirelingClass)
{
    *first = *last = *hirelingClass = 0;
    const HirelingRecord* row =
        DataTblsFindHirelingRecordEx(game->expansion ? 1 : 0, static_cast<std::int32_t>(classId), 0, nullptr);
    if (!row)
        return -1;
    const std::int32_t count = std::int32_t{row->wNameLast} - row->wNameFirst + 1;
    if (count < 1)
    {
        LogMessage("Hirelings: the name range of seller %u is empty (%u to %u)", classId, row->wNameFirst,
                   row->wNameLast);
        return -1;
    }
    *first = row->wNameFirst;
    *last = row->wNameLast;
    *hirelingClass = row->dwClass;
    return count;
}

void NpcHireMakeOffers(SGAMEDATA* game, std::uint32_t classId, NpcStoreEntry* entry)
{
    if (!entry || entry->hireOffers)
        return;
    std::int32_t first = 0, last = 0, hirelingClass = 0;
    std::int32_t count = NpcHireGetNameRange(game, classId, &first, &last, &hirelingClass);
    if (count < 0)
    {
        // A modder's table without the row leaves the NPC without hirelings.
        LogMessage("Hirelings: no hireling row sells at NPC class %u", classId);
        return;
    }
    if (count > NPC_STORE_HIRE_OFFERS)
        count = NPC_STORE_HIRE_OFFERS;
    Seed* seed = NpcStoreGetSeed(game);
    entry->hireOffers = new NpcHireOffer[NPC_STORE_HIRE_OFFERS]{};
    for (std::int32_t i = 0; i < count; ++i)
    {
        SeedStep(seed);
        entry->hireOffers[i] = {static_cast<std::uint16_t>(first + i), SeedGetLow(seed), 0, 0};
    }
    for (int n = 0; n < NPC_HIRE_ON_OFFER; ++n)
    {
        const std::int32_t r = SeedRandom(seed, count);
        std::int32_t i = r;
        bool found = false;
        do
        {
            NpcHireOffer& o = entry->hireOffers[i];
            if (!o.offered && !o.hired)
            {
                o.offered = 1;
                found = true;
                break;
            }
            i = (i + 1) % count;
        } while (i != r);
        if (!found)
            break;
    }
    entry->offersMade = 1;
}

std::int32_t NpcHireCountAvailable(const NpcStoreEntry* entry)
{
    std::int32_t n = 0;
    for (int i = 0; entry && entry->hireOffers && i < NPC_STORE_HIRE_OFFERS; ++i)
        if (entry->hireOffers[i].offered && !entry->hireOffers[i].hired)
            ++n;
    return n;
}

void NpcHireRefreshOffers(SGAMEDATA* game, std::uint32_t classId, NpcStoreEntry* entry)
{
    if (!entry || NpcHireCountAvailable(entry) > 0)
        return;
    sFreeOffers(entry);
    NpcHireMakeOffers(game, classId, entry);
}

void NpcHireSendOffers(SGAMEDATA* game, GameClient* client, Unit* npc)
{
    if (!client || !npc || !sOffersHirelings(npc->classId))
        return;
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry)
        return;
    if (!entry->hireOffers)
        NpcHireMakeOffers(game, npc->classId, entry);
    for (int i = 0; entry->hireOffers && i < NPC_STORE_HIRE_OFFERS; ++i)
    {
        const NpcHireOffer& o = entry->hireOffers[i];
        if (!o.offered || o.hired)
            continue;
        std::uint8_t m[7] = {SCMD_NPC_HIRE_INFO};
        WriteLe16(m + 1, o.nameId);
        WriteLe32(m + 3, o.seed);
        SCmdQueueMessage(client, m, sizeof m);
    }
}

namespace
{
int sHire(SGAMEDATA* game, Unit* player, Unit* npc, std::uint32_t nameId)
{
    std::int32_t level = StatsGetUnitStat(player, 12, 0);
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (game->difficulty == 0 && entry && level > NpcStoreActLevelCap(entry->act))
        level = NpcStoreActLevelCap(entry->act);
    PlayerData* data = UnitsGetTypeData(player);
    const QuestRecord* quests =
        data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
    if ((npc->classId == 515 && !(quests && QuestRecordTestFlag(quests, 36, 0))) ||
        (npc->classId == 150 && level <= 7 && !(quests && QuestRecordTestFlag(quests, 2, 0))))
    {
        NpcSendResult(player, NPC_RESULT_NOT_IN_INVENTORY, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    std::int32_t first = 0, last = 0, hirelingClass = 0;
    NpcHireOffer* offer = nullptr;
    if (entry && entry->hireOffers && NpcHireGetNameRange(game, npc->classId, &first, &last, &hirelingClass) > 0 &&
        std::int64_t{nameId} >= first && std::int64_t{nameId} <= last)
    {
        NpcHireOffer& o = entry->hireOffers[(nameId - first) % NPC_STORE_HIRE_OFFERS];
        if (o.nameId == nameId)
            offer = &o;
    }
    if (!offer || offer->hired || !offer->offered)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    HirelingOffer rolled{};
    const std::int32_t key =
        MonstersGetHirelingAct(game->expansion ? 1 : 0, hirelingClass, static_cast<std::uint16_t>(nameId));
    if (!MonstersRollHireling(game->expansion ? 1 : 0, player, offer->seed, key, game->difficulty, &rolled))
        return 3;
    const std::int32_t price = rolled.cost;
    if (price < 0 || std::int64_t{StatsGetUnitStat(player, 14, 0)} + StatsGetUnitStat(player, 15, 0) < price)
    {
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // The gold goes only once the hireling stands in the world.
    Unit* monster = sSpawnBeside(game, npc, hirelingClass);
    if (!monster)
        monster = sSpawnBeside(game, player, hirelingClass);
    if (!monster)
    {
        NpcSendResult(player, NPC_RESULT_NO_HIRE_PLACE, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    if (!NpcPayGold(player, price))
    {
        SUnitRemoveUnit(game, monster);
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    offer->hired = 1;
    // The monster AI binds the hireling once it exists; until then the owner marks it.
    UnitsSetOwner(monster, player);
    NpcHireSendOffers(game, data ? data->client : nullptr, npc);
    NpcSendResult(player, NPC_RESULT_HIRED, monster->unitId, NPC_KIND_NONE);
    NpcHireRefreshOffers(game, npc->classId, entry);
    return 0;
}
} // namespace

int NpcHireRequest(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t nameId)
{
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    if (!npc)
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 1;
    }
    return sHire(game, player, npc, nameId);
}
