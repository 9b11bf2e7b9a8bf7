/*
 * Manages a monster's AI control record: parameters, flags, an owned copy of a path, a ring of
 * commands and its group. The ring is circular and doubly linked, and currentCommand is where
 * searches, steps and removal start. A group is stored in two halves: a member's record names its
 * leader by id, type and game, while the leader's record owns a singly linked list of member ids.
 * Units are looked up from those ids when needed, so members that no longer exist are skipped.
 * Code that changes a group has to keep both halves in step.
 */
#include "monsters/ai/ai_control.h"

#include "levels/presets/preset_file.h"
#include "model/units/unit.h"
#include "monsters/monster_data.h"
#include "server/server_units.h"
#include "util/mem.h"

namespace
{
template <typename T>
T* sAlloc()
{
    // Pool memory is given its default values here, so callers set only the fields that differ.
    auto* p = static_cast<T*>(POOL_ALLOC(0, sizeof(T), 0));
    *p = T{};
    return p;
}

// Cuts the link to the leader but leaves the group flags and the member list alone. A null game
// keeps the game already stored.
void sResetLink(AiControlRecord* r, SGAMEDATA* game)
{
    r->leaderId = AI_NO_ID;
    r->leaderType = UNIT_MONSTER;
    if (game)
        r->leaderGame = game;
}

// The leader's record when the monster's leader is a monster that still exists.
AiControlRecord* sLeaderRecord(Unit* unit)
{
    Unit* leader = AiGeneralGetTargetUnit(unit);
    return leader && leader->unitType == UNIT_MONSTER ? AiGeneralGetRecord(leader) : nullptr;
}

Unit* sMember(SGAMEDATA* game, std::uint32_t id)
{
    // AI_NO_ID marks an empty entry, so it is never looked up.
    return game && id != AI_NO_ID ? SUnitFindUnit(game, UNIT_MONSTER, id) : nullptr;
}
} // namespace

// The caller attaches the record to its monster. The leader's game stays unset until
// AiGeneralSetTarget fills it, and until then the record has no leader to find.
AiControlRecord* AiGeneralCreateControlRecord(SGAMEDATA*)
{
    auto* r = sAlloc<AiControlRecord>();
    r->boundId = AI_NO_ID;
    r->boundType = UNIT_MONSTER;
    sResetLink(r, nullptr);
    return r;
}

// Frees what the record owns before the record itself: the path, the member list and the command
// ring. Units named in the member list are not touched.
void AiGeneralFreeControlRecord(SGAMEDATA* game, AiControlRecord* record)
{
    if (!record)
        return;
    PresetFreePath(0, static_cast<PresetPath*>(record->paramBlock));
    record->paramBlock = nullptr;
    AiGeneralFreeUnitList(game, record->memberList);
    record->memberList = nullptr;
    while (AiCommandNode* node = record->currentCommand)
    {
        // A node that follows itself is the last one. Without this case the loop would step back
        // to a node it had just freed.
        if (node->next == node)
            record->currentCommand = nullptr;
        else
        {
            // Neighbours are joined and the current pointer moved on before the node is freed, so
            // the ring stays whole for the next pass.
            node->previous->next = node->next;
            node->next->previous = node->previous;
            record->currentCommand = node->next;
        }
        POOL_FREE(0, node);
    }
    POOL_FREE(0, record);
}

AiControlRecord* AiGeneralGetRecord(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->aiRecord : nullptr;
}

std::uint32_t AiGetSpecialState(const AiControlRecord* record) { return record ? record->specialState : 0; }

void AiGeneralSetParam(Unit* unit, int n, std::int32_t value)
{
    // Parameters are numbered from 1 to 3 by callers and stored from 0; other numbers are ignored
    // here and read as 0 by AiGeneralGetParam.
    if (AiControlRecord* r = AiGeneralGetRecord(unit); r && n >= 1 && n <= 3)
        r->param[n - 1] = value;
}

std::int32_t AiGeneralGetParam(Unit* unit, int n)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    return r && n >= 1 && n <= 3 ? r->param[n - 1] : 0;
}

AiControlRecord* AiGeneralSetCommandParams(AiControlRecord* record, std::int32_t p1, std::int32_t p2,
                                           std::int32_t p3)
{
    if (!record)
        return nullptr;
    const std::int32_t p[3] = {p1, p2, p3};
    // AI_KEEP_PARAM leaves a slot as it was, so a caller can change one parameter without knowing
    // the others.
    for (int i = 0; i < 3; ++i)
        if (p[i] != AI_KEEP_PARAM)
            record->param[i] = p[i];
    return record;
}

// Stores a shifted copy, so the caller keeps its own path. With dx 5 and dy -3 the point (10, 20)
// is stored as (15, 17).
void AiGeneralSetScriptPoints(Unit* unit, const PresetPath* path, std::int32_t dx, std::int32_t dy)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r)
        return;
    // The old path is freed before the new one is copied, so the argument must not be the path
    // this record already holds.
    PresetFreePath(0, static_cast<PresetPath*>(r->paramBlock));
    PresetPath* copy = PresetCopyPath(0, path);
    for (std::int32_t k = 0; copy && k < copy->count; ++k)
        copy->points[k].x += dx, copy->points[k].y += dy;
    r->paramBlock = copy;
}

// Returns the address of the field, so a caller can replace the block; the record still frees
// whatever is there as a PresetPath.
void** AiGeneralGetParamBlock(Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    return r ? &r->paramBlock : nullptr;
}

std::uint32_t AiGeneralGetStoredClass(Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    return r ? r->storedClass : 0;
}

void AiSetDormant(Unit* unit, int on)
{
    if (AiControlRecord* r = AiGeneralGetRecord(unit))
        r->dormant = on ? 1 : 0;
}

int AiIsDormant(Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    return r && r->dormant;
}

// Writes the bound unit, a separate pair of fields from the leader link that AiGeneralSetTarget
// sets. A null unit clears it.
void AiGeneralSetLeader(Unit* unit, Unit* other)
{
    if (AiControlRecord* r = AiGeneralGetRecord(unit))
    {
        r->boundId = other ? other->unitId : AI_NO_ID;
        r->boundType = other ? other->unitType : UNIT_MONSTER;
    }
}

int AiTestFlag(const AiControlRecord* record, std::uint16_t mask)
{
    return record && (record->aiFlags & mask) ? 1 : 0;
}

void AiSetFlag(AiControlRecord* record, std::uint16_t mask, int on)
{
    if (!record)
        return;
    // The mask may hold several bits; all of them are set or cleared together.
    if (on)
        record->aiFlags |= mask;
    else
        record->aiFlags &= static_cast<std::uint16_t>(~mask);
}

// ---- the command ring ----

AiCommandNode* AiGeneralAllocCommand(SGAMEDATA*, Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r)
        return nullptr;
    auto* node = sAlloc<AiCommandNode>();
    AiCommandNode* current = r->currentCommand;
    if (!current)
    {
        // A single node is its own neighbour on both sides, which lets later code walk and unlink
        // without null tests.
        node->next = node->previous = node;
        r->firstCommand = r->currentCommand = node;
        return node;
    }
    // In front of the current node: it follows the new one around the ring.
    node->next = current;
    node->previous = current->previous;
    current->previous->next = node;
    current->previous = node;
    // If the current node was also the first, the new one takes over as first, since it now stands
    // before it.
    if (r->firstCommand == current)
        r->firstCommand = node;
    return node;
}

void AiGeneralPushCommand(SGAMEDATA* game, Unit* unit, const AiCommandNode* command)
{
    if (!command)
        return;
    AiCommandNode* node = AiGeneralAllocCommand(game, unit);
    if (!node)
        return;
    // Only the kind and the four parameters are copied; the links belong to the ring, and the
    // caller's command can be a local.
    node->kind = command->kind;
    for (int i = 0; i < 4; ++i)
        node->param[i] = command->param[i];
    // Allocation leaves the old command current, so the new one is made current here and the old
    // one follows it.
    AiGeneralGetRecord(unit)->currentCommand = node;
}

AiCommandNode* AiGeneralEnsureCommand(SGAMEDATA* game, Unit* unit, std::int32_t kind, int makeCurrent)
{
    // A missing kind is pushed with zero parameters and so becomes current even when makeCurrent
    // is 0. The second search then finds it, or returns null if the unit has no record.
    if (!AiGeneralFindCommand(unit, kind, makeCurrent))
    {
        AiCommandNode blank{};
        blank.kind = kind;
        AiGeneralPushCommand(game, unit, &blank);
    }
    return AiGeneralFindCommand(unit, kind, makeCurrent);
}

AiCommandNode* AiGeneralFindCommand(Unit* unit, std::int32_t kind, int makeCurrent)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r || !r->currentCommand)
        return nullptr;
    AiCommandNode* node = r->currentCommand;
    do
    {
        // Stepping before testing starts the search after the current node and tests the current
        // one last, so repeated searches with makeCurrent move through commands of the same kind.
        node = node->next;
        if (node->kind == kind)
        {
            if (makeCurrent)
                r->currentCommand = node;
            return node;
        }
    } while (node != r->currentCommand);
    return nullptr;
}

AiCommandNode* AiGeneralGetCurrentCommand(Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    return r ? r->currentCommand : nullptr;
}

void AiGeneralSetCurrentCommand(Unit* unit, std::int32_t steps, AiCommandNode* node)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r)
        return;
    // A given node wins over the step count and must belong to this unit's ring, which is not
    // tested.
    if (node)
    {
        r->currentCommand = node;
        return;
    }
    // Steps wrap around the ring: from A in A, B, C, four steps forward reach B and one step back
    // reaches C.
    for (; steps > 0 && r->currentCommand; --steps)
        r->currentCommand = r->currentCommand->next;
    for (; steps < 0 && r->currentCommand; ++steps)
        r->currentCommand = r->currentCommand->previous;
}

void AiGeneralRemoveCurrentCommand(SGAMEDATA*, Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r || !r->currentCommand)
        return;
    AiCommandNode* node = r->currentCommand;
    // The last node leaves both pointers null, which is how an empty ring is recognised and what
    // ends AiGeneralClearCommands.
    if (node->next == node)
        r->currentCommand = r->firstCommand = nullptr;
    else
    {
        node->previous->next = node->next;
        node->next->previous = node->previous;
        r->currentCommand = node->next;
        if (r->firstCommand == node)
            r->firstCommand = node->next;
    }
    POOL_FREE(0, node);
}

void AiGeneralClearCommands(SGAMEDATA* game, Unit* unit)
{
    while (AiGeneralGetCurrentCommand(unit))
        AiGeneralRemoveCurrentCommand(game, unit);
}

// Goes through the leader's list, so any member can give the order. Each member gets its own copy,
// and the leader gets one only if it is in its own list.
void AiGeneralPushCommandToGroup(SGAMEDATA* game, Unit* unit, const AiCommandNode* command)
{
    AiControlRecord* leader = sLeaderRecord(unit);
    if (!leader)
        return;
    for (AiMemberNode* m = leader->memberList; m; m = m->next)
        if (Unit* member = sMember(game, m->unitId))
            AiGeneralPushCommand(game, member, command);
}

// ---- groups ----

void AiGeneralSetTarget(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t type, int setGrouped,
                        int setLeader)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r)
        return;
    // Sets one half of the group only; the leader's list is extended by AiGeneralAddMinion. A zero
    // setGrouped or setLeader leaves that flag as it was and does not clear it.
    r->leaderId = id;
    r->leaderType = type;
    r->leaderGame = game;
    if (setGrouped)
        r->aiFlags |= AI_FLAG_GROUPED;
    if (setLeader)
        r->aiFlags |= AI_FLAG_LEADER;
}

Unit* AiGeneralGetTargetUnit(Unit* unit)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r || !r->leaderGame || r->leaderId == AI_NO_ID)
        return nullptr;
    return SUnitFindUnit(r->leaderGame, r->leaderType, r->leaderId);
}

void AiGeneralGetTargetRef(Unit* unit, std::uint32_t* id, std::uint32_t* type)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (r && r->leaderGame)
    {
        *id = r->leaderId;
        *type = r->leaderType;
        // Without a link only the id is written, so callers must test it for AI_NO_ID before using
        // the type.
        return;
    }
    *id = AI_NO_ID;
}

void AiGeneralAddMinion(SGAMEDATA*, Unit* leader, Unit* member)
{
    AiControlRecord* r = AiGeneralGetRecord(leader);
    if (!r)
        return;
    auto* node = sAlloc<AiMemberNode>();
    node->unitId = member ? member->unitId : AI_NO_ID;
    // New entries go to the front, so the list runs from newest to oldest. The member's own record
    // is not changed.
    node->next = r->memberList;
    r->memberList = node;
}

void AiGeneralFreeUnitList(SGAMEDATA*, AiMemberNode* list)
{
    while (list)
    {
        // The next pointer is read before the node holding it is freed.
        AiMemberNode* next = list->next;
        POOL_FREE(0, list);
        list = next;
    }
}

void AiGeneralLeaveGroup(Unit* unit)
{
    AiControlRecord* self = AiGeneralGetRecord(unit);
    AiControlRecord* leader = sLeaderRecord(unit);
    if (!self || !leader)
        return;
    // Walking the address of each link lets the first entry be removed in the same way as a later
    // one.
    for (AiMemberNode** at = &leader->memberList; *at; at = &(*at)->next)
        if ((*at)->unitId == unit->unitId)
        {
            AiMemberNode* gone = *at;
            *at = gone->next;
            POOL_FREE(0, gone);
            sResetLink(self, leader->leaderGame ? leader->leaderGame : self->leaderGame);
            return;
        }
}

void AiGeneralDisbandGroup(Unit* unit)
{
    AiControlRecord* self = AiGeneralGetRecord(unit);
    // Only a unit that is its own leader can disband the group; for a plain member this does
    // nothing.
    if (!self || self->leaderId != unit->unitId || self->leaderType != UNIT_MONSTER)
        return;
    for (AiMemberNode* m = self->memberList; m; m = m->next)
        if (AiControlRecord* r = AiGeneralGetRecord(sMember(self->leaderGame, m->unitId)))
            sResetLink(r, nullptr);
    AiGeneralFreeUnitList(self->leaderGame, self->memberList);
    self->memberList = nullptr;
}

void AiGeneralForEachGroupMember(Unit* unit, void* a, void* b, void (*callback)(Unit* member, void* a, void* b))
{
    AiControlRecord* leader = sLeaderRecord(unit);
    if (!leader || !callback)
        return;
    // The next entry is read after the callback returns, so the callback must not remove the
    // current member from the list.
    for (AiMemberNode* m = leader->memberList; m; m = m->next)
        if (Unit* member = sMember(AiGeneralGetRecord(unit)->leaderGame, m->unitId))
            callback(member, a, b);
}

void AiGeneralTakeGroup(Unit* unit, std::uint32_t* id, std::uint32_t* type, int* grouped, int* leader,
                        AiMemberNode** list)
{
    // On this path only the id is written; the other outputs keep the caller's values.
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r || r->leaderType != UNIT_MONSTER)
    {
        *id = AI_NO_ID;
        return;
    }
    *id = r->leaderId;
    *type = UNIT_MONSTER;
    *grouped = (r->aiFlags & AI_FLAG_GROUPED) ? 1 : 0;
    *leader = (r->aiFlags & AI_FLAG_LEADER) ? 1 : 0;
    *list = r->memberList;
    // The list now belongs to the caller. Clearing the record's pointer keeps
    // AiGeneralFreeControlRecord from freeing it too.
    r->leaderId = AI_NO_ID;
    r->memberList = nullptr;
}

void AiGeneralGiveGroup(SGAMEDATA* game, Unit* unit, std::uint32_t id, std::uint32_t type, int grouped, int leader,
                        AiMemberNode* list)
{
    AiControlRecord* r = AiGeneralGetRecord(unit);
    if (!r)
        return;
    // The old list is freed and the record takes ownership of the new one, so the caller must not
    // free it or pass the list already stored here. Without a record nothing is taken.
    AiGeneralFreeUnitList(game, r->memberList);
    AiGeneralSetTarget(game, unit, id, type, grouped, leader);
    r->memberList = list;
}

void AiGeneralPassLeadership(Unit* unit)
{
    AiControlRecord* self = AiGeneralGetRecord(unit);
    if (!self || !(self->aiFlags & AI_FLAG_GROUPED))
        return;
    SGAMEDATA* game = self->leaderGame ? self->leaderGame : unit->game;
    if (!(self->aiFlags & AI_FLAG_LEADER))
    {
        for (AiMemberNode* m = self->memberList; m; m = m->next)
            if (AiControlRecord* r = AiGeneralGetRecord(sMember(game, m->unitId)))
                sResetLink(r, nullptr);
        return;
    }
    Unit* heir = nullptr;
    // The heir is the first listed member that still exists and is not the unit itself. If there
    // is none, nothing changes.
    for (AiMemberNode* m = self->memberList; m && !heir; m = m->next)
        if (m->unitId != unit->unitId)
            heir = sMember(game, m->unitId);
    if (!heir)
        return;
    // The heir becomes its own leader, the mark of a group's head that AiGeneralDisbandGroup tests
    // for. With unit 5 leading the list 5, 7, 9, all present, unit 7 leads, 5 and 9 point to it,
    // and its list gains 5 and then 9.
    AiGeneralSetTarget(game, heir, heir->unitId, UNIT_MONSTER, 1, 1);
    AiGeneralSetTarget(game, unit, heir->unitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddMinion(game, heir, unit);
    for (AiMemberNode* m = self->memberList; m; m = m->next)
    {
        Unit* member = sMember(game, m->unitId);
        // The heir leads and the old leader was added above, so skipping both keeps them from
        // being entered again.
        if (!member || member == heir || member == unit)
            continue;
        AiGeneralSetTarget(game, member, heir->unitId, UNIT_MONSTER, 0, 0);
        AiGeneralAddMinion(game, heir, member);
    }
}
