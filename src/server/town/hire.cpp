// Hire offers and hiring; see hire.h.
#include "server/town/hire.h"

#include "model/stats/stat_ids.h"
#include "util/log_thread.h"
#include "model/hireling_offers.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "proto/pet_trade_fields.h"
#include "server/game_table.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "model/items/inventory.h"
#include "model/monster_class.h"
#include "model/units/unit_states.h"
#include "server/clients.h"
#include "server/items/item_effects.h"
#include "server/items/item_events.h"
#include "server/char_image.h"
#include "server/pets/pets.h"
#include "server/players/pets_equip.h"
#include "server/players/player_units.h"
#include "tables/hirelings.h"
#include "tables/quest_record.h"

#include <utility>
#include <vector>

namespace
{
// Keeps each hireling-selling NPC's list of names for hire and turns a name into a pet monster by
// sale, quest grant or restore from a save. The list hangs on the NPC's store entry, is drawn from
// the shared store seed when first needed, and is replaced once nothing on it is for sale. Sale,
// grant and restore spawn a monster and then meet in NpcHireBindHireling, which writes stats,
// owner and pet node. Reviving reuses the existing unit instead. Gold is taken after the unit is
// placed, so each failure has a step that undoes the placement.
constexpr std::uint32_t kOfferClasses[] = {150, 198, 252, 515};

bool sOffersHirelings(std::uint32_t classId)
{
    for (std::uint32_t c : kOfferClasses)
        if (c == classId)
            return true;
    return false;
}

// The pointer must go back to null, because NpcHireMakeOffers returns at once while a list is
// attached. Any NpcHireOffer pointer into the old array is dead after this.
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
    // The spot is searched from the unit's own position and room, so a unit outside any room
    // spawns nothing.
    return SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(monsterClass), UnitsGetX(at), UnitsGetY(at),
                           game, room, SUNIT_CREATE_PLACE, 1, 0);
}
} // namespace

// The outputs are zeroed first, so a caller that gets -1 reads zeros and not stale values. Success
// returns at least 1, never 0.
std::int32_t NpcHireGetNameRange(SGAMEDATA* game, std::uint32_t classId, std::int32_t* first, std::int32_t* last,
                                 std::int32_t* hirelingClass)
{
    *first = *last = *hirelingClass = 0;
    const HirelingRecord* row =
        DataTblsFindHirelingRecordEx(game->expansion ? 1 : 0, static_cast<std::int32_t>(classId), 0, nullptr);
    if (!row)
        return -1;
    // Both ends belong to the range: names 10 to 14 give 14 - 10 + 1 = 5. A last name below the
    // first gives a count under 1 and is treated like a missing row.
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

// Does nothing when a list already exists, so a redraw has to free the old one first, as
// NpcHireRefreshOffers does. The seed is the store's, so each step taken here also shifts what is
// drawn from it later.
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
    // The array has its full size even for a short name range. Slots past the count stay zeroed,
    // so they are never offered and the loops over the whole array skip them.
    entry->hireOffers = new NpcHireOffer[NPC_STORE_HIRE_OFFERS]{};
    for (std::int32_t i = 0; i < count; ++i)
    {
        SeedStep(seed);
        // Slot i holds name first + i. sHire and NpcRestoreHireling find an offer by that
        // arithmetic, so the slots must stay in name order. The seed stored here later fixes the
        // hireling's roll.
        entry->hireOffers[i] = {static_cast<std::uint16_t>(first + i), SeedGetLow(seed), 0, 0};
    }
    for (int n = 0; n < NPC_HIRE_ON_OFFER; ++n)
    {
        // Picks a random slot and walks on from it, wrapping, until a free one turns up. With 3
        // names and r = 2 the slots tried are 2, 0, 1, and back at 2 the walk ends.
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
        // With fewer names than NPC_HIRE_ON_OFFER every name is on offer by now, so further draws
        // could find nothing.
        if (!found)
            break;
    }
    entry->offersMade = 1;
}

std::int32_t NpcHireCountAvailable(const NpcStoreEntry* entry)
{
    std::int32_t n = 0;
    // A null entry or an entry without a list counts as 0, which makes NpcHireRefreshOffers draw a
    // first list as well as a new one.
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

// Draws the list on first contact, then sends one message per name still for sale. The client may
// be null; nothing is drawn or sent then.
void NpcHireSendOffers(SGAMEDATA* game, GameClient* client, Unit* npc)
{
    if (!client || !npc || !sOffersHirelings(npc->classId))
        return;
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    if (!entry)
        return;
    if (!entry->hireOffers)
        NpcHireMakeOffers(game, npc->classId, entry);
    // The list is tested again because NpcHireMakeOffers leaves it null when the class has no
    // usable row.
    for (int i = 0; entry->hireOffers && i < NPC_STORE_HIRE_OFFERS; ++i)
    {
        const NpcHireOffer& o = entry->hireOffers[i];
        if (!o.offered || o.hired)
            continue;
        SCmdQueueFields(client, ProtoNpcHireInfo{o.nameId, o.seed});
    }
}

namespace
{
// Returns 0 when hired and 3 when turned down. All checks come before the spawn, and the offer is
// marked only after the payment, so a refusal leaves the name on sale.
int sHire(SGAMEDATA* game, Unit* player, Unit* npc, std::uint32_t nameId)
{
    std::int32_t level = StatsGetUnitStat(player, kStatLevel, 0);
    NpcStoreEntry* entry = NpcStoreGetEntry(game, npc);
    // On difficulty 0 the level is capped by the NPC's act. The capped value serves only the level
    // test for class 150 below.
    if (game->difficulty == 0 && entry && level > NpcStoreActLevelCap(entry->act))
        level = NpcStoreActLevelCap(entry->act);
    PlayerData* data = UnitsGetTypeData(player);
    const QuestRecord* quests =
        data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
    // Missing player data or quest record counts as a flag not set. Class 515 needs its flag at
    // any level; class 150 needs one only up to level 7, so a capped level of 8 passes without it.
    if ((npc->classId == 515 && !(quests && QuestRecordTestFlag(quests, 36, 0))) ||
        (npc->classId == 150 && level <= 7 && !(quests && QuestRecordTestFlag(quests, 2, 0))))
    {
        NpcSendResult(player, NPC_RESULT_NOT_IN_INVENTORY, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    std::int32_t first = 0, last = 0, hirelingClass = 0;
    NpcHireOffer* offer = nullptr;
    // The name id comes from the client as a raw 32-bit number. Both sides are widened to 64 bits
    // so that a huge id stays large and fails the upper bound.
    if (entry && entry->hireOffers && NpcHireGetNameRange(game, npc->classId, &first, &last, &hirelingClass) > 0 &&
        std::int64_t{nameId} >= first && std::int64_t{nameId} <= last)
    {
        // The range can be longer than the array, so the index wraps: the name first +
        // NPC_STORE_HIRE_OFFERS lands on slot 0, which holds first. Comparing the stored name
        // rejects such a hit.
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
    // The offer's seed goes into the roll, so the values belong to the offer and not to the moment
    // of hiring.
    if (!MonstersRollHireling(game->expansion ? 1 : 0, player, offer->seed, key, game->difficulty, &rolled))
        return 3;
    const std::int32_t price = rolled.cost;
    // Carried and stashed gold are added in 64 bits, since two large 32-bit amounts could
    // overflow. A negative price is refused too.
    if (price < 0 ||
        std::int64_t{StatsGetUnitStat(player, kStatGold, 0)} + StatsGetUnitStat(player, kStatStashGold, 0) < price)
    {
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // The lists must exist before the limit is asked for and the pet node is added.
    if (!data || !data->pets)
        PlayerPetsAllocLists(game, player);
    if (PlayerPetsGetLimit(player, PET_TYPE_HIRELING) < 1)
    {
        LogMessage("Hirelings: the pet types allow no hireling");
        NpcSendResult(player, NPC_RESULT_NO_HIRE_PLACE, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // The gold goes only once the hireling stands in the world.
    Unit* monster = sSpawnBeside(game, npc, hirelingClass);
    // When there is no room beside the NPC, the player's own surroundings are tried before giving
    // up.
    if (!monster)
        monster = sSpawnBeside(game, player, hirelingClass);
    if (!monster)
    {
        NpcSendResult(player, NPC_RESULT_NO_HIRE_PLACE, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    if (!NpcPayGold(player, price))
    {
        // The unit already stands in the world, so a failed payment has to take it out again. The
        // offer has not been marked yet and stays on sale.
        SUnitRemoveUnit(game, monster);
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // Marked before the list is sent again, so the taken name is left out of it.
    offer->hired = 1;
    NpcHireBindHireling(game, player, monster, &rolled, offer->seed, static_cast<std::uint16_t>(nameId), 0);
    NpcHireSendOffers(game, data ? data->client : nullptr, npc);
    SCmdSendNpcMerchantValue(data ? data->client : nullptr, 0xFFFF, 0);
    NpcSendResult(player, NPC_RESULT_HIRED, monster->unitId, NPC_KIND_NONE);
    // Must stay after the last use of offer: when this was the last name for sale, the array it
    // points into is freed here.
    NpcHireRefreshOffers(game, npc->classId, entry);
    return 0;
}
} // namespace

// Returns 1 when the NPC is not the player's talk target, otherwise the result of sHire.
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

namespace
{
// Holds the classes of kOfferClasses and 367 as well, so that class revives hirelings but sends no
// offers.
constexpr std::uint32_t kReviveClasses[] = {150, 198, 252, 367, 515};
// Life is held in 256ths.
constexpr int kLifeShift = 8;
constexpr std::uint32_t kRevivedFlags = 0x0402000E;
constexpr std::uint32_t kRevivedFlagsExCleared = 0x00040000;
constexpr std::int32_t kRevivedStatesCleared[] = {1, 107, 154};

bool sRevives(std::uint32_t classId)
{
    for (std::uint32_t c : kReviveClasses)
        if (c == classId)
            return true;
    return false;
}

GameClient* sClient(Unit* player) { return player ? UnitsGetTypeData(player)->client : nullptr; }

// The same test as in sHire: a 64-bit sum of both gold stats, and a negative price is never
// payable.
bool sCanPay(Unit* player, std::int32_t price)
{
    return price >= 0 &&
           std::int64_t{StatsGetUnitStat(player, kStatGold, 0)} + StatsGetUnitStat(player, kStatStashGold, 0) >=
               price;
}

// Any other living hireling of the player leaves the game.
void sRemoveOtherHirelings(SGAMEDATA* game, Unit* player, Unit* keep)
{
    // The ids are gathered first because the loop below removes pet nodes, which must not happen
    // to the list while it is being walked.
    std::vector<std::uint32_t> others;
    const PetListEntry* list = PlayerPetsGetList(player, PET_TYPE_HIRELING);
    for (const PetNode* node = list ? list->first : nullptr; node; node = node->next)
        if (node->monsterId != keep->unitId && !(node->flags & PETNODE_DEAD))
            others.push_back(node->monsterId);
    for (std::uint32_t id : others)
    {
        Unit* other = SUnitFindUnit(game, UNIT_MONSTER, id);
        // What it wears is the player's: it never goes with the unit.
        if (other)
            HirelingReturnItems(game, player, other);
        // The pet node goes even when no unit is found for the id. When there is one, its items
        // are handed back first and the unit is removed last.
        PlayerPetsRemovePet(game, player, id, 0);
        if (other)
            SUnitRemoveUnit(game, other);
    }
}
// The offer's values as the seed rolls them, or the row's own when no roll matches; the
// row id is always the row's.
HirelingOffer sRollOrRow(SGAMEDATA* game, Unit* player, std::uint32_t seed, std::int32_t key,
                         const HirelingRecord* row)
{
    HirelingOffer offer{};
    if (!MonstersRollHireling(game->expansion ? 1 : 0, player, seed, key, game->difficulty, &offer))
    {
        // Experience and cost have no fallback here; only the five values below are taken from the
        // row.
        offer.level = row->dwLevel;
        offer.life = row->dwHp;
        offer.strength = row->dwStr;
        offer.dexterity = row->dwDex;
        offer.defense = row->dwDefense;
    }
    offer.id = row->dwId;
    return offer;
}
} // namespace

namespace
{
// One hook for the whole process. While it is null, NpcHireBindHireling adds the pet node itself.
NpcHireCreateHook sCreateHook = nullptr;
}

void NpcHireSetCreateHook(NpcHireCreateHook hook) { sCreateHook = hook; }

void SCmdSendGameEvent(GameClient* client, std::uint8_t event, std::uint8_t value, std::uint16_t word)
{
    if (!client)
        return;
    ProtoGameEvent m;
    m.event = event, m.value = value, m.word = word;
    SCmdQueueFields(client, m);
}

// Shared by hiring, granting and restoring. On 0 the stats, owner and flag already written are not
// taken back; NpcRestoreHireling and NpcGrantHireling remove the monster in that case.
int NpcHireBindHireling(SGAMEDATA* game, Unit* player, Unit* monster, const HirelingOffer* offer,
                        std::uint32_t seed, std::uint16_t nameId, int dead)
{
    if (!game || !player || !monster || !offer)
        return 0;
    // Stats and inventory are created only when missing, so a monster that already has them keeps
    // its own.
    if (!monster->stats)
        StatsAllocUnitStatsEx(monster, 0, ItemModeStatChangeCallback, game);
    if (!monster->inventory)
        monster->inventory = InventoryAlloc(monster->pool, monster);
    StatsSetUnitStat(monster, kStatLevel, offer->level, 0);
    StatsSetUnitStat(monster, kStatExperience, offer->experience, 0);
    StatsSetUnitStat(monster, kStatStrength, offer->strength, 0);
    StatsSetUnitStat(monster, kStatDexterity, offer->dexterity, 0);
    StatsSetUnitStat(monster, kStatDefense, offer->defense, 0);
    // A life of 45 is stored as 45 << 8 = 11520. The bound of 1 << 22 keeps the shifted value
    // below 1 << 30, inside 32 bits; zero, negative or larger values become 256, one point of
    // life.
    const std::int32_t life =
        offer->life > 0 && offer->life < (1 << 22) ? offer->life << kLifeShift : 1 << kLifeShift;
    StatsSetUnitStat(monster, kStatMaxLife, life, 0);
    StatsSetUnitStat(monster, kStatLife, dead ? 0 : life, 0);
    UnitsSetOwner(monster, player);
    monster->flags |= UNITFLAG_HIRED;
    // The order is fixed: NpcHirePlaceRevived reads the seed and name back from the node through
    // PETDATA_SEED and PETDATA_NAME.
    const std::uint32_t data[PET_DATA_VALUES] = {seed, nameId, static_cast<std::uint32_t>(offer->id)};
    // Either path must return nonzero to count as bound. With a hook set, adding the pet node is
    // the hook's job.
    if (sCreateHook ? !sCreateHook(game, player, monster, offer, data)
                    : !PlayerPetsAddHireling(game, player, monster, PET_TYPE_HIRELING, data))
        return 0;
    if (dead)
    {
        StatsSetUnitStat(monster, kStatLife, 0, 0); // the row's stats came in full
        // Comes after the node was added, since the death is recorded for a pet the player already
        // has.
        PlayerPetsOnPetDeath(game, player, monster);
    }
    return 1;
}

void NpcHireRefreshItemStats(SGAMEDATA* game, Unit* hireling)
{
    if (hireling && hireling->inventory)
        ItemModeRefreshItems(game, hireling, 0);
}

// The warp is the only step that can fail after the null checks, and it comes first, so a return
// of 0 leaves life, flags and the other hirelings as they were.
int NpcHirePlaceRevived(SGAMEDATA* game, Unit* player, Unit* hireling)
{
    if (!game || !player || !hireling)
        return 0;
    // It must stand beside the player before it counts as alive.
    if (!PlayerPetsWarpPet(game, player, hireling, UnitsGetX(player), UnitsGetY(player)))
        return 0;
    // Living rivals go before this one is revived, so the player does not end up with two living
    // hirelings.
    sRemoveOtherHirelings(game, player, hireling);
    PlayerPetsReviveHireling(game, player, hireling);
    // The mode NpcRestoreHireling also gives a living hireling at its creation; a dead one gets 12
    // there.
    hireling->mode = 1;
    StatsSetUnitStat(hireling, kStatLife, StatsGetUnitStat(hireling, kStatMaxLife, 0), 0);
    for (std::int32_t state : kRevivedStatesCleared)
        StatesSetUnitState(hireling, state, 0);
    hireling->flags = (hireling->flags & ~UNITFLAG_REMOVED) | kRevivedFlags;
    hireling->flags &= ~UNITFLAG_PET_DISMISSED;
    hireling->flagsEx &= ~kRevivedFlagsExCleared;
    // Worn items are refreshed after the unit is alive again and its flags are set.
    NpcHireRefreshItemStats(game, hireling);
    if (UnitsGetRoom(hireling))
        UnitsMarkUpdated(hireling);
    // Every client in the game is told about the pet again, not just the owner's. Without a pet
    // node there is no seed or name to send, and the message is skipped.
    if (const std::uint32_t* data = PlayerPetsFindPetNode(player, hireling->unitId))
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            if (c->state == CLIENT_IN_GAME)
                SCmdSendAddPet(c, PET_TYPE_HIRELING, static_cast<std::uint16_t>(hireling->classId), player->unitId,
                               hireling->unitId, data[PETDATA_SEED], data[PETDATA_NAME]);
    return 1;
}

// Returns 0 when revived and 3 for every refusal. The order is find, price, place, pay, so a
// hireling that finds no spot costs nothing.
int NpcReviveHireling(SGAMEDATA* game, Unit* player, std::uint32_t npcId)
{
    Unit* npc = NpcGetTalkTarget(game, player, npcId);
    Unit* hireling =
        npc && sRevives(npc->classId) ? PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 1) : nullptr;
    PetNode* node = hireling ? PlayerPetsFindNode(player, PET_TYPE_HIRELING, hireling->unitId) : nullptr;
    // Only a dead hireling is revived: a living one is not paid for again.
    if (!node || !((node->flags & PETNODE_DEAD) || SUnitIsDead(hireling)))
    {
        NpcSendResult(player, NPC_RESULT_REFUSED, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    const std::int32_t price = MonstersGetStat12Cost(hireling);
    if (!sCanPay(player, price))
    {
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    // Kept for the undo below, because NpcHirePlaceRevived overwrites the mode.
    const std::uint32_t mode = hireling->mode;
    if (!NpcHirePlaceRevived(game, player, hireling))
    {
        NpcSendResult(player, NPC_RESULT_NO_HIRE_PLACE, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    if (!NpcPayGold(player, price))
    {
        // Back as it was: dead, and nothing paid.
        hireling->mode = mode;
        StatsSetUnitStat(hireling, kStatLife, 0, 0);
        PlayerPetsOnPetDeath(game, player, hireling);
        NpcSendResult(player, NPC_RESULT_NO_GOLD, NPC_NO_UNIT, NPC_KIND_NONE);
        return 3;
    }
    SCmdSendNpcMerchantValue(sClient(player), 0xFFFF, 0);
    NpcSendResult(player, NPC_RESULT_HIRED, hireling->unitId, NPC_KIND_NONE);
    return 0;
}

// Rebuilds the hireling from its name and seed. Null means no row, a wrong act, no spot or a
// failed bind, and no unit is left behind.
Unit* NpcRestoreHireling(SGAMEDATA* game, Unit* player, std::uint16_t nameId, std::uint32_t seed,
                         std::uint32_t hirelingId, std::int32_t classOverride, int dead)
{
    if (!game || !player)
        return nullptr;
    const int expansion = game->expansion ? 1 : 0;
    const std::int32_t key = MonstersGetHirelingAct(expansion, -1, nameId);
    // Without the expansion a hireling comes back only in its own act: the key from its name must
    // equal the act of the client, or of the player unit when there is no client.
    if (!expansion)
    {
        GameClient* client = sClient(player);
        const std::int32_t act = client ? static_cast<std::int32_t>(client->act) : player->actNo;
        if (key < 0 || key != act)
            return nullptr;
    }
    // A known row id picks the row directly. 0xFFFF, as NpcHireRestoreFromNodes passes, means
    // unknown, and the row is searched by the name's key and the difficulty.
    const HirelingRecord* row =
        hirelingId < 0xFFFF ? DataTblsGetHirelingRecord(expansion, static_cast<std::int32_t>(hirelingId), 1)
                            : DataTblsFindHirelingRecord(expansion, key, game->difficulty, nullptr);
    if (!row)
        return nullptr;
    // A name outside the row falls back to the row's first: with names 10 to 14, a saved 20
    // becomes 10. The slot index below needs a name that is not under wNameFirst.
    if (nameId < row->wNameFirst || nameId > row->wNameLast)
        nameId = row->wNameFirst;
    if (NpcStoreEntry* entry = NpcStoreFindEntry(game, static_cast<std::uint32_t>(row->dwSeller), nullptr);
        entry && entry->hireOffers)
    {
        NpcHireOffer& o = entry->hireOffers[(nameId - row->wNameFirst) % NPC_STORE_HIRE_OFFERS];
        // The name is compared because the index wraps, as in sHire. A name currently on offer is
        // left on sale.
        if (o.nameId == nameId && !o.offered)
            o.hired = 1;
    }
    // The row counts acts from 1 and the key from 0, so a row with dwAct 2 rolls with key 1.
    HirelingOffer offer = sRollOrRow(game, player, seed, row->dwAct - 1, row);
    // A negative override means the row's own class.
    const std::int32_t cls = classOverride >= 0 ? classOverride : row->dwClass;
    DungeonRoom* room = UnitsGetRoom(player);
    Unit* monster = room ? SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(cls), UnitsGetX(player),
                                           UnitsGetY(player), game, room, SUNIT_CREATE_PLACE, dead ? 12 : 1, 0)
                         : nullptr;
    if (!monster)
        return nullptr;
    if (!NpcHireBindHireling(game, player, monster, &offer, seed, nameId, dead))
    {
        SUnitRemoveUnit(game, monster);
        return nullptr;
    }
    return monster;
}

// Works only when the NPC's list has already been drawn; it does not draw a first one.
void NpcGrantHireling(SGAMEDATA* game, Unit* player, std::uint32_t classId)
{
    NpcStoreEntry* entry = game ? NpcStoreFindEntry(game, classId, nullptr) : nullptr;
    if (!entry || !entry->hireOffers || !player)
        return;
    Unit* living = PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0);
    if (!game->expansion && living)
        return;
    // In expansion games a dead hireling blocks the grant too, since it can still be revived.
    // Without the expansion only a living one does.
    if (game->expansion && PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 1))
    {
        NpcHireRefreshOffers(game, classId, entry);
        return;
    }
    const int expansion = game->expansion ? 1 : 0;
    const HirelingRecord* row =
        DataTblsFindHirelingRecordEx(expansion, static_cast<std::int32_t>(classId), game->difficulty, nullptr);
    if (!row)
    {
        LogMessage("Hirelings: no hireling row of seller %u to grant", classId);
        return;
    }
    // Uses the first offer for sale and leaves the loop whatever happens to it, so one call grants
    // at most one hireling.
    for (int i = 0; i < NPC_STORE_HIRE_OFFERS; ++i)
    {
        NpcHireOffer& o = entry->hireOffers[i];
        if (!o.offered || o.hired)
            continue;
        // The offer is given away only once its hireling stands beside the player.
        const HirelingOffer rolled =
            sRollOrRow(game, player, o.seed, MonstersGetHirelingAct(expansion, row->dwClass, o.nameId), row);
        Unit* monster = sSpawnBeside(game, player, row->dwClass);
        if (!monster)
            break;
        if (!NpcHireBindHireling(game, player, monster, &rolled, o.seed, o.nameId, 0))
        {
            // The offer is not marked yet, so after a failed bind it can still be sold.
            SUnitRemoveUnit(game, monster);
            break;
        }
        SCmdSendGameEvent(sClient(player), 2, 0, o.nameId);
        o.hired = 1;
        break;
    }
    // Draws a new list if the grant took the last name for sale.
    NpcHireRefreshOffers(game, classId, entry);
}

void NpcHireMoveWithOwner(SGAMEDATA* game, Unit* player)
{
    // Asks for a living hireling only; a dead one does not make the pets move.
    if (game && player && PlayerPetsFindPet(game, player, PET_TYPE_HIRELING, 0))
        PlayerPetsMoveWithOwner(game, player, UnitsGetX(player), UnitsGetY(player));
}

void NpcHireRestoreFromNodes(SGAMEDATA* game, Unit* player)
{
    if (!game || !player || !player->inventory)
        return;
    // Copied out first, because the loop below removes nodes from the list this walk depends on.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> saved;
    for (InventoryUnitNode* n = InventoryGetFirstUnitNode(player->inventory); n; n = InventoryUnitNodeNext(n))
        if (InventoryUnitNodeGetKind(n) == NPC_HIRE_NODE_KIND)
            saved.emplace_back(InventoryUnitNodeGetId(n), InventoryUnitNodeGetValue(n));
    for (const auto& [seed, value] : saved)
    {
        // Removed before the restore is tried, so a node that gives no hireling is not tried
        // again.
        InventoryRemoveUnitNode(player->inventory, seed, NPC_HIRE_NODE_KIND);
        // Only the low 16 bits are the name: a value of 0x00030095 gives 0x0095, or 149. A zero
        // seed or name makes no hireling.
        const auto nameId = static_cast<std::uint16_t>(value & 0xFFFF);
        if (seed != 0 && nameId != 0)
            NpcRestoreHireling(game, player, nameId, seed, 0xFFFF, -1, 0);
    }
}

// Each early return leaves out PlayerSavedHirelingMade, so the saved hireling still counts as not
// made.
void NpcRestoreSavedHireling(SGAMEDATA* game, Unit* player)
{
    const CharImage* kept = game && player ? PlayerTakePendingHireling(player) : nullptr;
    if (!kept)
        return;
    const CharHireling& h = kept->hireling;
    const int expansion = game->expansion ? 1 : 0;
    const HirelingRecord* row = DataTblsGetHirelingRecord(expansion, h.id, 1);
    // The player's hireling list must exist and be empty. Any node in it, dead or living, stops
    // the restore.
    if (!row || PlayerPetsGetList(player, PET_TYPE_HIRELING) == nullptr ||
        PlayerPetsGetList(player, PET_TYPE_HIRELING)->first)
        return;
    // The save holds the name as an offset into the row: first name 10 and offset 3 give 13. A
    // result past the last name becomes the first.
    std::uint16_t nameId = static_cast<std::uint16_t>(row->wNameFirst + h.nameOffset);
    if (nameId > row->wNameLast)
        nameId = row->wNameFirst;
    const bool dead = h.flags & PLAYER_HIRELING_DEAD_FLAG;
    Unit* hireling = NpcRestoreHireling(game, player, nameId, h.seed, h.id, -1, dead ? 1 : 0);
    if (!hireling)
    {
        LogMessage("Character %s: the hireling could not be brought back; its save is kept", kept->name);
        return;
    }
    // Experience is only ever raised: a rolled 500 with a saved 800 becomes 800, while a saved 300
    // leaves 500.
    if (hireling->stats && StatsGetUnitBaseStat(hireling, kStatExperience, 0) < std::int32_t(h.experience))
        StatsSetUnitStat(hireling, kStatExperience, std::int32_t(h.experience), 0);
    if (hireling->inventory)
        PlayerLoadSavedItems(game, hireling, kept->hirelingItems, kept->version, 1, "hireling", kept->name);
    // Runs after the items are loaded, so their stats are counted on the hireling.
    NpcHireRefreshItemStats(game, hireling);
    // A living hireling starts with its full base life; a dead one keeps the 0 set by the bind.
    if (!dead && hireling->stats)
        StatsSetUnitStat(hireling, kStatLife, StatsGetUnitBaseStat(hireling, kStatMaxLife, 0), 0);
    PlayerSavedHirelingMade(player);
}
