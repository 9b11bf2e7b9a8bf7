// A player's pet lists; see pets.h.
#include "server/pets/pets.h"

#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/paths/line_trace.h"
#include "model/monster_class.h"
#include "model/players/player_data.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/combat/damage.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/items/item_effects.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/unit_anim_events.h"
#include "server/player_modes.h"
#include "model/units/unit_states.h"
#include "model/players/player_modes.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "util/log_thread.h"

#include <vector>

namespace
{
PlayerPets* sPets(Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER || !player->typeData)
        return nullptr;
    return static_cast<PlayerPets*>(UnitsGetTypeData(player)->pets);
}

PetListEntry* sEntry(Unit* player, std::int32_t petType)
{
    PlayerPets* pets = sPets(player);
    return pets && petType >= 0 && petType < pets->typeCount ? &pets->lists[petType] : nullptr;
}

std::uint8_t sPetFlags(std::int32_t petType)
{
    const PetTypeRecord* row = DataTblsGetPetTypeRecord(petType);
    return row ? row->nFlags : 0;
}

Unit* sMonster(SGAMEDATA* game, std::uint32_t id) { return SUnitFindUnit(game, UNIT_MONSTER, id); }

GameClient* sClientOf(SGAMEDATA* game, Unit* player)
{
    GameClient* client = SUnitGetPlayerClient(game, player);
    if (!client && player && player->typeData)
        client = UnitsGetTypeData(player)->client;
    return client;
}

// Tells every client of the game that the monster joined or left its owner's pets.
void sTellPetInfo(SGAMEDATA* game, int added, std::int32_t petType, std::uint32_t ownerId, std::uint32_t monsterId)
{
    Unit* monster = monsterId == UNIT_NO_ID ? nullptr : sMonster(game, monsterId);
    const auto cls = static_cast<std::uint16_t>(monster ? monster->classId : 0xFFFF);
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendPetInfo(c, added, static_cast<std::uint8_t>(petType), cls, ownerId,
                            monster ? monster->unitId : monsterId);
}

void sTellAddPet(SGAMEDATA* game, std::int32_t petType, Unit* owner, Unit* monster, const std::uint32_t* data)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendAddPet(c, static_cast<std::uint8_t>(petType), static_cast<std::uint16_t>(monster->classId),
                           owner->unitId, monster->unitId, data[PETDATA_SEED], data[PETDATA_NAME]);
}

// A monster's mode change as far as it exists without the monster code.
void sSetMonsterMode(SGAMEDATA* game, Unit* monster, std::uint32_t mode)
{
    if (const CombatHooks& h = CombatGetHooks(); h.setMonsterMode)
    {
        h.setMonsterMode(game, monster, mode, nullptr);
        return;
    }
    monster->mode = mode;
    if (UnitsGetRoom(monster))
        UnitsMarkUpdated(monster);
}

void sSendReviveCost(SGAMEDATA* game, Unit* player, const PetNode* node, Unit* hireling)
{
    SCmdSendNpcMerchantValue(sClientOf(game, player),
                             static_cast<std::uint16_t>(node->data[PETDATA_NAME] & 0xFFFF),
                             static_cast<std::uint32_t>(MonstersGetStat12Cost(hireling)));
}

// Takes the node of the monster out of the list; with kill the monster is dismissed, else it
// only stops being a pet.
void sUnlinkNode(SGAMEDATA* game, Unit* player, std::int32_t petType, PetListEntry* entry, std::uint32_t monsterId,
                 int kill)
{
    PetNode** link = &entry->first;
    while (*link && (*link)->monsterId != monsterId)
        link = &(*link)->next;
    PetNode* node = *link;
    if (!node)
        return;
    *link = node->next;
    sTellPetInfo(game, 0, petType, player->unitId, monsterId);
    if (Unit* monster = sMonster(game, monsterId))
    {
        if (kill)
            PlayerPetsDismissMonster(game, monsterId);
        else
            monster->flags &= ~UNITFLAG_PET;
    }
    delete node;
    MX_CHECK(entry->count > 0);
    --entry->count;
}

// Removes the oldest pet of the type, as a removal of that pet.
void sRemoveHead(SGAMEDATA* game, Unit* player, std::int32_t petType, PetListEntry* entry)
{
    const std::uint32_t id = entry->first->monsterId;
    sUnlinkNode(game, player, petType, entry, id, 1);
    sTellPetInfo(game, 0, petType, player->unitId, id);
}

void sFreeNodes(PetListEntry* entry)
{
    while (PetNode* node = entry->first)
    {
        entry->first = node->next;
        delete node;
    }
    entry->count = 0;
}

// Appends the pet; 0 (the monster dismissed) when the type allows none.
int sAppendNode(SGAMEDATA* game, Unit* player, std::int32_t petType, Unit* monster, const std::uint32_t* data)
{
    PetListEntry* entry = sEntry(player, petType);
    if (!entry)
        return 0;
    const std::uint32_t id = monster ? monster->unitId : UNIT_NO_ID;
    if (entry->limit == 0)
    {
        PlayerPetsUpdateLimits(game, player);
        if (entry->limit == 0)
        {
            PlayerPetsDismissMonster(game, id);
            return 0;
        }
    }
    if (entry->count >= entry->limit)
    {
        MX_CHECK(entry->first);
        sUnlinkNode(game, player, petType, entry, entry->first->monsterId, 1);
        MX_CHECK(entry->count < entry->limit);
    }
    auto* node = new PetNode{0, id, {data[0], data[1], data[2]}, nullptr};
    PetNode** tail = &entry->first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
    ++entry->count;
    MX_CHECK(entry->count <= entry->limit);
    return 1;
}

bool sLiving(SGAMEDATA* game, const PetNode* node, Unit** out)
{
    if (node->flags & PETNODE_DEAD)
        return false;
    Unit* monster = sMonster(game, node->monsterId);
    if (out)
        *out = monster;
    return monster && !SUnitIsDead(monster);
}

// The monster joins its owner's room at (x, y); from another act it first leaves its room.
int sWarpTo(SGAMEDATA* game, Unit* player, Unit* pet, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = UnitsGetRoom(player);
    CollisnPoint spot{x, y};
    // The spot is found before the pet lets go of where it stands.
    DungeonRoom* at = room ? CollisnFindFreeSpot(room, &spot, UnitsGetSizeX(pet), TELEPORT_FREE_MASK, 0) : nullptr;
    if (!at)
    {
        LogMessage("Pets: no place for pet %u beside player %u", pet->unitId, player->unitId);
        return 0;
    }
    if (pet->act != player->act)
    {
        DungeonRoom* old = UnitsGetRoom(pet);
        PathRemoveUnitCollisionIfAny(pet, 1);
        UnitsDetachFromRoom(pet);
        if (old)
            SUnitUpdateRoom(game, pet, old);
    }
    if (!SUnitTeleport(game, pet, at, spot.x, spot.y, 1, 0))
        return 0;
    pet->act = player->act;
    pet->actNo = player->actNo;
    return 1;
}

// A hireling's inventory (its equipment) goes with the unit.
SUnitTypeHooks sMonsterHooks{};
SUnitTypeHooks sPreviousMonsterHooks{};
void sFreeMonster(SGAMEDATA* game, Unit* unit)
{
    if (sPreviousMonsterHooks.free)
        sPreviousMonsterHooks.free(game, unit);
    if (!unit->inventory)
        return;
    SUnitFreeInventoryItems(game, unit);
    InventoryFree(unit->inventory);
    unit->inventory = nullptr;
}

Unit* sFindLivingPet(SGAMEDATA* game, Unit* player, std::int32_t petType)
{
    return PlayerPetsFindPet(game, player, petType, 0);
}
int sIsPetOf(SGAMEDATA*, Unit* player, Unit* monster)
{
    return monster && PlayerPetsGetPetType(player, monster->unitId) != 0;
}
} // namespace

// ---- lists ----

void PlayerPetsAllocLists(SGAMEDATA* game, Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER || !player->typeData)
        return;
    PlayerData* data = UnitsGetTypeData(player);
    auto* pets = static_cast<PlayerPets*>(data->pets);
    const std::int32_t count = DataTblsGetPetTypeCount();
    if (!pets)
    {
        pets = new PlayerPets{};
        data->pets = pets;
    }
    if (pets->typeCount != count)
    {
        // A reallocation keeps the lists of the types both sizes share.
        auto* lists = new PetListEntry[count > 0 ? count : 1]{};
        for (std::int32_t t = 0; t < pets->typeCount; ++t)
        {
            if (t < count)
                lists[t] = pets->lists[t];
            else
                sFreeNodes(&pets->lists[t]);
        }
        delete[] pets->lists;
        pets->lists = lists;
        pets->typeCount = count;
    }
    for (std::int32_t t = 0; t < count; ++t)
        PlayerPetsSetLimit(game, player, t, DataTblsGetPetTypeRecord(t)->wBaseMax);
}

void PlayerPetsFreeLists(SGAMEDATA* game, Unit* player)
{
    PlayerPets* pets = sPets(player);
    if (!pets)
        return;
    for (std::int32_t t = 1; t < pets->typeCount; ++t)
    {
        PetListEntry* entry = &pets->lists[t];
        for (PetNode* node = entry->first; node; node = node->next)
        {
            if (t != PET_TYPE_HIRELING)
            {
                PlayerPetsDismissMonster(game, node->monsterId);
                continue;
            }
            if (Unit* hireling = sMonster(game, node->monsterId))
            {
                sTellPetInfo(game, 0, t, player->unitId, node->monsterId);
                SUnitRemoveUnit(game, hireling); // notes the removal in its room
            }
        }
        sFreeNodes(entry);
    }
    if (pets->typeCount > 0)
        sFreeNodes(&pets->lists[0]);
    delete[] pets->lists;
    delete pets;
    UnitsGetTypeData(player)->pets = nullptr;
}

void PlayerPetsSetLimit(SGAMEDATA* game, Unit* player, std::int32_t petType, std::int32_t limit)
{
    PetListEntry* entry = sEntry(player, petType);
    if (!entry || (petType == 1 && limit != 1))
        return;
    entry->limit = limit;
    if (petType == PET_TYPE_HIRELING)
        return;
    while (entry->count >= 1 && entry->count > entry->limit)
        sRemoveHead(game, player, petType, entry);
}

void PlayerPetsUpdateLimits(SGAMEDATA* game, Unit* player)
{
    PlayerPets* pets = sPets(player);
    if (!pets || !player->skills)
        return;
    std::vector<std::int32_t> best(static_cast<std::size_t>(pets->typeCount), 0);
    for (Skill* s = SkillsListGetFirst(player->skills); s; s = SkillsGetNextSkill(s))
    {
        const std::int32_t id = SkillsGetSkillId(s);
        const SkillsRecord* row = DataTblsGetSkillsRecord(id);
        if (!row || row->nPettype < 1 || row->nPettype >= pets->typeCount)
            continue;
        const std::int32_t level = SkillsGetSkillLevel(player, s, 1);
        std::int32_t limit = SkillsEvaluateCalc(player, row->nPetmax, id, level);
        if (limit < 1)
            limit = 1;
        if (limit > best[row->nPettype])
        {
            best[row->nPettype] = limit;
            PlayerPetsSetLimit(game, player, row->nPettype, limit);
        }
    }
    for (std::int32_t t = 0; t < pets->typeCount; ++t)
        if (best[static_cast<std::size_t>(t)] == 0)
            PlayerPetsSetLimit(game, player, t, DataTblsGetPetTypeRecord(t)->wBaseMax);
}

int PlayerPetsAddSummonedPet(SGAMEDATA* game, Unit* player, Unit* monster, std::int32_t petType,
                             std::int32_t limit)
{
    if (!player || player->unitType != UNIT_PLAYER)
        return 0;
    if (!sPets(player))
        PlayerPetsAllocLists(game, player);
    PlayerPets* pets = sPets(player);
    if (!pets || petType < 1 || petType >= pets->typeCount)
        return 0;
    const PetTypeRecord* row = DataTblsGetPetTypeRecord(petType);
    if (row && row->wGroup >= 1)
        for (std::int32_t t = 1; t < pets->typeCount; ++t)
            if (t != petType && DataTblsGetPetTypeRecord(t)->wGroup == row->wGroup)
                while (pets->lists[t].first)
                    sRemoveHead(game, player, t, &pets->lists[t]);
    PlayerPetsSetLimit(game, player, petType, limit);
    constexpr std::uint32_t kNoData[PET_DATA_VALUES] = {};
    if (!sAppendNode(game, player, petType, monster, kNoData))
        return 0;
    sTellPetInfo(game, 1, petType, player->unitId, monster ? monster->unitId : UNIT_NO_ID);
    return 1;
}

int PlayerPetsAddHireling(SGAMEDATA* game, Unit* player, Unit* monster, std::int32_t petType,
                          const std::uint32_t* data)
{
    if (!player || player->unitType != UNIT_PLAYER || !monster || !data)
        return 0;
    if (!sPets(player))
        PlayerPetsAllocLists(game, player);
    if (!sAppendNode(game, player, petType, monster, data))
        return 0;
    if (data[PETDATA_SEED] == 0 && data[PETDATA_NAME] == 0)
        sTellPetInfo(game, 1, petType, player->unitId, monster->unitId);
    else
        sTellAddPet(game, petType, player, monster, data);
    return 1;
}

int PlayerPetsReviveHireling(SGAMEDATA*, Unit* player, Unit* monster)
{
    PetNode* node = monster ? PlayerPetsFindNode(player, PET_TYPE_HIRELING, monster->unitId) : nullptr;
    if (!node || !(node->flags & PETNODE_DEAD))
        return 0;
    node->flags &= ~PETNODE_DEAD;
    return 1;
}

void PlayerPetsSetNodeData(Unit* player, std::int32_t petType, std::uint32_t monsterId, const std::uint32_t* data)
{
    if (PetNode* node = data ? PlayerPetsFindNode(player, petType, monsterId) : nullptr)
        for (int i = 0; i < PET_DATA_VALUES; ++i)
            node->data[i] = data[i];
}

void PlayerPetsRemovePet(SGAMEDATA* game, Unit* player, std::uint32_t monsterId, int kill)
{
    const std::int32_t petType = PlayerPetsGetPetType(player, monsterId);
    if (petType == 0 && kill)
        PlayerPetsDismissMonster(game, monsterId);
    if (PetListEntry* entry = petType ? sEntry(player, petType) : nullptr)
        sUnlinkNode(game, player, petType, entry, monsterId, kill);
    sTellPetInfo(game, 0, petType, player ? player->unitId : UNIT_NO_ID, monsterId);
}

void PlayerPetsDismissMonster(SGAMEDATA* game, std::uint32_t monsterId)
{
    Unit* monster = monsterId == UNIT_NO_ID ? nullptr : sMonster(game, monsterId);
    if (!monster)
        return;
    // A monster that must stay (a quest's, say) is left as it is rather than ending the game.
    if (monster->flagsEx & UNITFLAGEX_NO_DISMISS)
    {
        LogMessage("Pets: monster %u of class %u cannot be dismissed", monster->unitId, monster->classId);
        return;
    }
    monster->flags = (monster->flags | UNITFLAG_PET_DISMISSED) & ~UNITFLAG_PET;
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monster->classId));
    if (row && (row->dwFlags & MONSTATS_FLAG_KILLABLE))
        SUnitDmgKillUnit(game, monster, nullptr, 0);
    if (monster->mode != 0 && monster->mode != 12)
        sSetMonsterMode(game, monster, 0);
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            SCmdSendPetInfo(c, 0, 0, static_cast<std::uint16_t>(monster->classId), monster->ownerId, monsterId);
}

void PlayerPetsOnPetDeath(SGAMEDATA* game, Unit* player, Unit* monster)
{
    if (!monster)
        return;
    const std::int32_t petType = PlayerPetsGetPetType(player, monster->unitId);
    if (petType != PET_TYPE_HIRELING)
    {
        PlayerPetsRemovePet(game, player, monster->unitId, 0);
        return;
    }
    if (PetNode* node = PlayerPetsFindNode(player, petType, monster->unitId))
    {
        node->flags |= PETNODE_DEAD;
        sSendReviveCost(game, player, node, monster);
    }
    sTellPetInfo(game, 0, petType, player->unitId, monster->unitId);
}

int PlayerPetsOnPetInactive(SGAMEDATA* game, Unit* player, Unit* monster)
{
    if (!monster)
        return 0;
    if (PlayerPetsGetPetType(player, monster->unitId) != PET_TYPE_HIRELING)
    {
        PlayerPetsRemovePet(game, player, monster->unitId, 0);
        return 0;
    }
    return PlayerPetsFindNode(player, PET_TYPE_HIRELING, monster->unitId) ? 1 : 0;
}

void PlayerPetsOnOwnerDeath(SGAMEDATA* game, Unit* player)
{
    PlayerPets* pets = sPets(player);
    if (!pets)
        return;
    for (std::int32_t t = 1; t < pets->typeCount; ++t)
    {
        PetListEntry* entry = &pets->lists[t];
        if (t != PET_TYPE_HIRELING)
        {
            for (PetNode* node = entry->first; node; node = node->next)
                PlayerPetsDismissMonster(game, node->monsterId);
            sFreeNodes(entry);
            continue;
        }
        // The hireling dies with its owner and waits, listed, to be revived.
        for (PetNode* node = entry->first; node; node = node->next)
        {
            Unit* hireling = nullptr;
            if (!sLiving(game, node, &hireling))
                continue;
            node->flags |= PETNODE_DEAD;
            sSetMonsterMode(game, hireling, 0);
            sSendReviveCost(game, player, node, hireling);
            sTellPetInfo(game, 0, t, player->unitId, node->monsterId);
            if (DungeonRoom* room = UnitsGetRoom(hireling))
                DungeonAddRoomUnitRef(room, UNIT_MONSTER, hireling->unitId);
        }
    }
    PlayerPetsUpdateLimits(game, player);
}

void PlayerPetsMoveWithOwner(SGAMEDATA* game, Unit* player, std::int32_t x, std::int32_t y)
{
    PlayerPets* pets = sPets(player);
    if (!pets)
        return;
    for (std::int32_t t = 1; t < pets->typeCount; ++t)
    {
        PetListEntry* entry = &pets->lists[t];
        const std::uint8_t flags = sPetFlags(t);
        if (flags & PETTYPE_FLAG_WARP)
        {
            for (PetNode* node = entry->first; node; node = node->next)
                if (Unit* pet = nullptr; sLiving(game, node, &pet))
                    sWarpTo(game, player, pet, x, y);
        }
        else if (flags & PETTYPE_FLAG_RANGE)
        {
            std::vector<std::uint32_t> far;
            for (PetNode* node = entry->first; node; node = node->next)
                if (Unit* pet = nullptr; sLiving(game, node, &pet))
                {
                    const std::int64_t dx = UnitsGetX(pet) - UnitsGetX(player);
                    const std::int64_t dy = UnitsGetY(pet) - UnitsGetY(player);
                    if (pet->act != player->act || dx * dx + dy * dy >= PET_RANGE_LIMIT_SQUARED)
                        far.push_back(node->monsterId);
                }
            for (std::uint32_t id : far)
                PlayerPetsRemovePet(game, player, id, 1);
        }
        else
        {
            for (PetNode* node = entry->first; node; node = node->next)
                PlayerPetsDismissMonster(game, node->monsterId);
            sFreeNodes(entry);
        }
    }
}

int PlayerPetsTeleport(SGAMEDATA* game, Unit* unit, DungeonRoom* room, std::int32_t x, std::int32_t y,
                       int noFreeCheck, int flag)
{
    // A player carried off in a move (a level change, a warp) ends the move where it was made.
    if (unit && unit->unitType == UNIT_PLAYER && StatesHasState(unit, SUNIT_STATE_MOVE_SKILL))
        PlrModesSetNeutral(game, unit, PLRMODE_STAND);
    if (!SUnitTeleport(game, unit, room, x, y, noFreeCheck, flag))
        return 0;
    if (unit->unitType == UNIT_PLAYER)
        PlayerPetsMoveWithOwner(game, unit, UnitsGetX(unit), UnitsGetY(unit));
    return 1;
}

void PlayerPetsPeriodicCheck(SGAMEDATA* game, Unit* player)
{
    PlayerPets* pets = sPets(player);
    if (!pets)
        return;
    for (std::int32_t t = 1; t < pets->typeCount; ++t)
    {
        if (t == PET_TYPE_HIRELING)
            continue;
        std::vector<std::uint32_t> gone;
        for (PetNode* node = pets->lists[t].first; node; node = node->next)
            if (Unit* m = sMonster(game, node->monsterId); !m || SUnitIsDead(m))
                gone.push_back(node->monsterId);
        for (std::uint32_t id : gone)
            PlayerPetsRemovePet(game, player, id, 0);
    }
    GameClient* client = sClientOf(game, player);
    for (std::int32_t t = 1; client && t < pets->typeCount; ++t)
        if (sPetFlags(t) & PETTYPE_FLAG_PARTYSEND)
            for (PetNode* node = pets->lists[t].first; node; node = node->next)
                if (Unit* pet = nullptr; sLiving(game, node, &pet))
                    SCmdSendPartyMemberUpdate(client, pet);
}

// ---- questions ----

std::int32_t PlayerPetsGetPetType(Unit* player, std::uint32_t monsterId)
{
    PlayerPets* pets = sPets(player);
    for (std::int32_t t = 1; pets && t < pets->typeCount; ++t)
        for (PetNode* node = pets->lists[t].first; node; node = node->next)
            if (node->monsterId == monsterId)
                return t;
    return 0;
}

const PetListEntry* PlayerPetsGetList(Unit* player, std::int32_t petType) { return sEntry(player, petType); }

PetNode* PlayerPetsFindNode(Unit* player, std::int32_t petType, std::uint32_t monsterId)
{
    PetListEntry* entry = sEntry(player, petType);
    for (PetNode* node = entry ? entry->first : nullptr; node; node = node->next)
        if (node->monsterId == monsterId)
            return node;
    return nullptr;
}

const std::uint32_t* PlayerPetsFindPetNode(Unit* player, std::uint32_t monsterId)
{
    const std::int32_t petType = PlayerPetsGetPetType(player, monsterId);
    PetNode* node = petType ? PlayerPetsFindNode(player, petType, monsterId) : nullptr;
    return node ? node->data : nullptr;
}

Unit* PlayerPetsFindPet(SGAMEDATA* game, Unit* player, std::int32_t petType, int any)
{
    PetListEntry* entry = sEntry(player, petType);
    if (!entry)
        return nullptr;
    for (PetNode* node = entry->first; node; node = node->next)
        if (any || !(node->flags & PETNODE_DEAD))
            return sMonster(game, node->monsterId);
    return nullptr;
}

void PlayerPetsForEachPet(SGAMEDATA* game, Unit* player, void (*fn)(SGAMEDATA*, Unit*, Unit*, void*),
                          void* argument)
{
    PlayerPets* pets = sPets(player);
    if (!pets || !fn)
        return;
    // Collected first: the function may change the lists.
    std::vector<std::uint32_t> ids;
    for (std::int32_t t = 1; t < pets->typeCount; ++t)
        for (PetNode* node = pets->lists[t].first; node; node = node->next)
            if (!(node->flags & PETNODE_DEAD))
                ids.push_back(node->monsterId);
    for (std::uint32_t id : ids)
        if (Unit* pet = sMonster(game, id))
            fn(game, player, pet, argument);
}

std::int32_t PlayerPetsCountPets(Unit* player)
{
    PlayerPets* pets = sPets(player);
    std::int32_t n = 0;
    for (std::int32_t t = 0; pets && t < pets->typeCount; ++t)
        n += pets->lists[t].count;
    return n;
}

std::int32_t PlayerPetsGetLimit(Unit* player, std::int32_t petType)
{
    PetListEntry* entry = sEntry(player, petType);
    return entry ? entry->limit : 0;
}

int PlayerPetsWarpPet(SGAMEDATA* game, Unit* player, Unit* pet, std::int32_t x, std::int32_t y)
{
    return game && player && pet ? sWarpTo(game, player, pet, x, y) : 0;
}

void PlayerPetsSendPets(GameClient* client, Unit* player)
{
    PlayerPets* pets = sPets(player);
    SGAMEDATA* game = player ? player->game : nullptr;
    if (!pets || !client || !game)
        return;
    for (std::int32_t t = 0; t < pets->typeCount; ++t)
        for (PetNode* node = pets->lists[t].first; node; node = node->next)
        {
            Unit* pet = nullptr;
            if (!sLiving(game, node, &pet))
                continue;
            if (t == PET_TYPE_HIRELING)
                SCmdSendAddPet(client, static_cast<std::uint8_t>(t), static_cast<std::uint16_t>(pet->classId),
                               player->unitId, pet->unitId, node->data[PETDATA_SEED], node->data[PETDATA_NAME]);
            else
                SCmdSendPetInfo(client, 1, static_cast<std::uint8_t>(t), static_cast<std::uint16_t>(pet->classId),
                                player->unitId, pet->unitId);
        }
}

void PlayerPetsInstall()
{
    CombatHooks hooks = CombatGetHooks();
    hooks.findPet = sFindLivingPet;
    hooks.isPetOf = sIsPetOf;
    hooks.onPetDeath = PlayerPetsOnPetDeath;
    CombatSetHooks(&hooks);
    const SUnitTypeHooks& current = SUnitGetTypeHooks(UNIT_MONSTER);
    if (current.free == sFreeMonster)
        return;
    sPreviousMonsterHooks = current;
    sMonsterHooks = current;
    sMonsterHooks.free = sFreeMonster;
    SUnitSetTypeHooks(UNIT_MONSTER, &sMonsterHooks);
}
