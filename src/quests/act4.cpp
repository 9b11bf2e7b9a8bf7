// The quests of act 4: the town elder's greeting, the hermit's chatter, the kill with its
// spirit, the court of the five seals and its boss, and the forge.
#include "quests/act4.h"

#include "quests/act4_deaths.h"
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"

#include <iterator>

#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include <cstdlib>
#include <string>

#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/room_hooks.h"
#include "model/stats/stat_list.h"
#include "model/units/monster_modes.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game/server_frame.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/message_blocks.h"
#include "server/objects/object_init.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"
#include "server/objects/objects.h"
#include "server/party_records.h"
#include "server/player_queries.h"
#include "server/players/client_commands.h"
#include "server/players/player_units.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/test_commands.h"
#include "server/timed_events.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/text_list.h"
#include "tables/waypoint.h"

namespace
{
// Acts are indexed from zero here, so act 4 is index 3 both in the game's acts array and in the
// unit act test of InAct4.
constexpr std::int32_t kActIndex = 3;
constexpr std::int32_t kTown = 103, kCourt = 108, kNextActStart = 109;
constexpr std::uint32_t kElder = 367, kHermit = 408, kSmith = 246, kSpirit = 406, kBoss = 243;
constexpr std::uint16_t kSoundRefused = 19;
constexpr std::int32_t kFreeSkillPoints = 5;
// The two kinds of unit event that this code schedules on objects: the first when a seal or the
// forge starts to open, the second when an object must act later, as for the guardian raiser and
// the forge's drop waves.
constexpr std::uint32_t kEventOpen = 1, kEventNext = 7;

// Null means the platform clock is read. QuestsAct4SetTickSource replaces it, and the court's
// closing countdown takes its milliseconds from here through sNow.
std::uint32_t (*sTicks)() = nullptr;
std::uint32_t sNow() { return sTicks ? sTicks() : static_cast<std::uint32_t>(GetTickCount()); }

bool F(SGAMEDATA* g, Unit* p, std::int32_t i, unsigned n) { return QuestsTestPlayerFlag(g, p, i, n) != 0; }
void Set(SGAMEDATA* g, Unit* p, std::int32_t i, unsigned n) { QuestsSetPlayerFlag(g, p, i, n); }
void Clear(SGAMEDATA* g, Unit* p, std::int32_t i, unsigned n) { QuestsClearPlayerFlag(g, p, i, n); }
// Clears flags 2 to 11 and leaves 0, 1, 13, 14 and 15 alone. Flags in that range which must
// outlive a credit have to be set after this call, as sCourtCreditPlayer does with 6 and 7.
void ClearProgress(SGAMEDATA* g, Unit* p, std::int32_t i)
{
    for (unsigned n = 2; n <= 11; ++n)
        Clear(g, p, i, n);
}
// In a talk event extra1 carries the text list. In message events the same field holds the NPC's
// class and in level events the level left, so this cast is valid in talk handlers alone.
TextList* Texts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
// Gives -1 when there is no unit or it is not a monster. NPCs are monster units here, and -1
// matches none of the NPC classes compared against it.
std::int32_t NpcClass(QuestEventArgs* a)
{
    return a->unit && a->unit->unitType == UNIT_MONSTER ? static_cast<std::int32_t>(a->unit->classId) : -1;
}
// The set number counts from zero into the npcMessages table that the quest's set-up function gave
// the record.
void Offer(GameQuestRecord* r, QuestEventArgs* a, std::int32_t cls, int set)
{
    QuestsAddNpcMessages(r, Texts(a), cls, set);
}
void Resend(QuestEventArgs* a) { QuestsSendNpcMessages(a->game, a->player, a->unit); }
std::uint8_t NoStatus(GameQuestRecord*, Unit*, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    if (out)
        *out = 0;
    return 0;
}
// The record holds its private data as void*, so the delete has to go through the real type. Give
// stores the matching instance of this function beside the data.
template <typename T>
void FreeData(void* d)
{
    delete static_cast<T*>(d);
}
// Gives null for a missing record, which lets callers chain it onto a record lookup. The cast is
// unchecked: T must be the type that the quest's set-up passed to Give.
template <typename T>
T* Data(GameQuestRecord* r)
{
    return r ? static_cast<T*>(r->privateData) : nullptr;
}
// The braces value-initialise the data, so flags, counters, coordinates and pointers start at
// zero. Several handlers rely on this, for example sSpawnGuardian, which takes the point (0, 0)
// for an unused one.
template <typename T>
void Give(GameQuestRecord* r)
{
    r->privateData = new T{};
    r->freePrivate = FreeData<T>;
}
bool InAct4(Unit* p) { return QuestsGetUnitAct(p) == kActIndex; }
void Sound(Unit* p, std::uint16_t id) { SUnitQueueSound(p, id, p); }
void QueueState(Unit* p, std::uint8_t quest, std::uint8_t detail)
{
    std::uint8_t m[6] = {0x5D, quest, detail, 0, 0, 0};
    if (GameClient* c = QuestsClientOf(p))
        SCmdQueueMessage(c, m, sizeof m);
}
// True for the same room or for a room listed as near to the first one. The list of the second
// room is not consulted, and a null on either side gives false.
bool NearRoom(DungeonRoom* a, DungeonRoom* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    for (std::uint32_t i = 0; i < a->nearCount; ++i)
        if (a->nearRooms[i] == b)
            return true;
    return false;
}
// The wanted code reaches the drop routine through the source's own dropItemCode field. The former
// value is put back afterwards, whether or not an item was made, so the source's own drop setting
// survives.
Unit* DropCode(SGAMEDATA* game, Unit* source, std::uint32_t code, std::uint32_t quality)
{
    const std::uint32_t kept = source->dropItemCode;
    source->dropItemCode = code;
    Unit* item = ItemsCreateDropByCode(game, source, quality, nullptr, nullptr, -1, 0);
    source->dropItemCode = kept;
    return item;
}
// Taking the code as a reference to five characters makes the compiler insist on four characters
// plus the terminator, which is why three-letter codes are written with a trailing space.
bool Holds(SGAMEDATA* g, Unit* p, const char (&code)[5])
{
    return p && ItemsFindUnitItemByCode(g, p, QuestsItemCode(code)) != nullptr;
}
// Each member of the player's party (the player among them) in the game.
void ForParty(SGAMEDATA* g, Unit* p, PartyMemberFn fn, void* arg)
{
    // A player without a party gets no callback at all, not even for himself, so the callers
    // credit the player directly before they come here.
    const std::uint16_t party = SUnitGetPartyId(p);
    if (party != PARTY_NONE)
        PartyForEachMember(g, party, fn, arg);
}

// ---------------- the greeting (21, flags 24) ----------------
constexpr std::int32_t kGreetFlags = 24;
// An entry in a set is an NPC class, a message number and a mode, and the number after the entries
// is how many the set holds. The table ends with an empty set.
constexpr NpcMessageSet kGreetSets[2] = {{{{kElder, 664, 1}}, 1}, {{}, 0}};

void sGreetTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (NpcClass(a) == static_cast<std::int32_t>(kElder) && !F(a->game, a->player, kGreetFlags, 0))
        Offer(r, a, static_cast<std::int32_t>(kElder), 0);
}
// The greeting is finished when the elder's message 664 comes back. Flag 0 then stops both the
// offer in sGreetTalk and the signal in sGreetSignal for this player.
void sGreetMessage(GameQuestRecord*, QuestEventArgs* a)
{
    if (a->extra1 == kElder && a->extra2 == 664)
        Set(a->game, a->player, kGreetFlags, 0);
}
std::uint8_t sGreetSignal(GameQuestRecord* r, std::int32_t cls, Unit* p, QuestRecord*, Unit*)
{
    return cls == static_cast<std::int32_t>(kElder) && !F(r->game, p, kGreetFlags, 0) ? 1 : 0;
}

// ---------------- the chatter (29, flags 33) ----------------
constexpr NpcMessageSet kChatterSets[3] = {{{{kHermit, 668, 1}}, 1}, {{{kHermit, 669, 1}}, 1}, {{}, 0}};
// Flag rows are not quest numbers. Quests 21 to 24 use rows 24 to 27, three higher, but quest 29
// uses row 33, so the row can't be computed from the quest.
constexpr std::int32_t kCourtFlags = 26, kForgeFlags = 27, kKillFlags = 25;

// The forge counts as untouched until the player has finished it (0), is owed its ending (1) or
// was credited in this game (13). Progress flags such as 2 or 5 don't matter here.
bool sForgeUntouched(SGAMEDATA* g, Unit* p)
{
    return !F(g, p, kForgeFlags, 0) && !F(g, p, kForgeFlags, 1) && !F(g, p, kForgeFlags, 13);
}
// Set 0 is offered while the player's forge is untouched. After that set 1 is offered until the
// boss is dead in this game, and then the hermit adds nothing.
void sChatterTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (NpcClass(a) != static_cast<std::int32_t>(kHermit))
        return;
    if (sForgeUntouched(a->game, a->player))
        Offer(r, a, static_cast<std::int32_t>(kHermit), 0);
    else if (!QuestsAct4BossKilled(a->game))
        Offer(r, a, static_cast<std::int32_t>(kHermit), 1);
}
// Beyond the forge test, this goes by the player's own court flags, whereas sChatterTalk asks
// whether the boss died in this game. A player who finished the court earlier therefore gets no
// signal although the talk may still offer set 1.
std::uint8_t sChatterSignal(GameQuestRecord* r, std::int32_t cls, Unit* p, QuestRecord*, Unit*)
{
    if (cls != static_cast<std::int32_t>(kHermit))
        return 0;
    if (sForgeUntouched(r->game, p))
        return 1;
    if (F(r->game, p, kCourtFlags, 13))
        return 0;
    return F(r->game, p, kCourtFlags, 0) ? 0 : 1;
}

// ---------------- the kill and its spirit (22, flags 25) ----------------
struct KillData
{
    std::uint32_t spiritX, spiritY;
    // Here lateCredit makes sKillMarkProgress write flag 4 in place of 3, spiritPending asks the
    // timer for a spirit, and talkPending is armed by the elder's message 670 and used up when
    // that talk ends.
    std::uint8_t lateCredit, timerPending, spiritPending, talkPending, spiritHeard;
    // The dead monster, set just for the walk over the players in sKillMonsterKilled and nulled
    // straight after, so no pointer to the corpse is kept beyond the event.
    Unit* scratch;
    std::uint32_t nearFlag;
};
// While the quest runs, the set is the state minus one: state 1 offers set 0 with message 670,
// state 2 offers set 1. Set 3 holds the spirit's words and the elder's reward message 676, and set
// 4 is for players already rewarded in this game.
constexpr NpcMessageSet kKillSets[6] = {
    {{{kElder, 670, 1}}, 1},
    {{{kElder, 671, 2}, {kSmith, 672, 2}}, 2},
    {{{kElder, 673, 2}, {kSmith, 674, 2}}, 2},
    {{{kElder, 676, 1}, {kSmith, 677, 2}, {kSpirit, 675, 1}}, 3},
    {{{kElder, 676, 2}, {kSmith, 677, 2}}, 2},
    {{}, 0},
};

// Skips players who finished the quest before, that is with flag 0 or 15, unless flag 13 or 14
// shows that it was settled for them in this game, in which case they still need the update.
int sKillSendStatus(SGAMEDATA* g, Unit* p, void*)
{
    if ((F(g, p, kKillFlags, 0) || F(g, p, kKillFlags, 15)) && !F(g, p, kKillFlags, 13) &&
        !F(g, p, kKillFlags, 14))
        return 0;
    QuestsSendStatus(g, p, 22);
    return 0;
}
// Writes the record's state into the player's flags so that sKillFirstPlayer can rebuild it later:
// flag 2 stands for state 2, flag 3 or 4 for state 3. Finished players are left alone.
int sKillMarkProgress(SGAMEDATA* g, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (F(g, p, kKillFlags, 0))
        return 0;
    if (r->state == 3)
        Set(g, p, kKillFlags, Data<KillData>(r)->lateCredit ? 4 : 3);
    else if (r->state == 2)
        Set(g, p, kKillFlags, 2);
    return 0;
}
// Party members need only be in act 4, with no test of distance. Flag 1 means the elder still owes
// the reward, and flag 0 replaces it when he pays.
void sKillCreditMember(SGAMEDATA* g, Unit* m, void*)
{
    if (F(g, m, kKillFlags, 0) || F(g, m, kKillFlags, 1) || !InAct4(m))
        return;
    Set(g, m, kKillFlags, 13);
    Set(g, m, kKillFlags, 1);
    ClearProgress(g, m, kKillFlags);
}
// The order matters: credit by nearness to the corpse comes first, then a player with flag 13
// shares it with the party, and whoever is still without credit is marked 14. The killer already
// has 13 when this runs, so his party is served even if he stood far away.
int sKillCreditPlayers(SGAMEDATA* g, Unit* p, void* arg)
{
    Unit* dead = Data<KillData>(static_cast<GameQuestRecord*>(arg))->scratch;
    if (dead && !F(g, p, kKillFlags, 0) && !F(g, p, kKillFlags, 1) &&
        NearRoom(UnitsGetRoom(p), UnitsGetRoom(dead)))
    {
        Set(g, p, kKillFlags, 13);
        Set(g, p, kKillFlags, 1);
    }
    if (F(g, p, kKillFlags, 13))
        ForParty(g, p, sKillCreditMember, nullptr);
    if (!F(g, p, kKillFlags, 0) && !F(g, p, kKillFlags, 1))
    {
        Set(g, p, kKillFlags, 14);
        QuestsSendStatusDone(p, 22, 0);
    }
    return 0;
}

// Runs from the timer that sKillMonsterKilled adds, so the spirit appears a little after the death
// and not within the kill event itself.
std::uint8_t sKillAfterKill(SGAMEDATA* g, GameQuestRecord* r)
{
    KillData* d = Data<KillData>(r);
    // Status 4 (the spirit was heard) and 13 (finished) are later stages, so they are not pulled
    // back to 3.
    if (r->state == 4 && r->status != 4 && r->status != 13)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 3, nullptr, sKillSendStatus, 1);
    }
    if (d->spiritPending)
    {
        // Cleared before the attempt, so the spawn is tried in one run of the timer and no more.
        d->spiritPending = 0;
        // The room is looked up again from the saved coordinates, because the kill happened in an
        // earlier event. Placement values -1, 3 and 5 are tried in turn, and the loop stops at the
        // first that yields a spirit.
        if (DungeonRoom* room = DungeonFindRoomInAct(g->acts[kActIndex], static_cast<std::int32_t>(d->spiritX),
                                                     static_cast<std::int32_t>(d->spiritY)))
            for (std::int32_t placement : {-1, 3, 5})
                if (Unit* s = MonsterSpawn(g, room, static_cast<std::int32_t>(d->spiritX),
                                           static_cast<std::int32_t>(d->spiritY),
                                           static_cast<std::int32_t>(kSpirit), 8, placement, 0))
                {
                    QuestsTrace("spawn %u %u level %d", s->unitType, s->classId, QuestsGetUnitLevel(s));
                    break;
                }
    }
    d->timerPending = 0;
    return 1;
}

// The tests run from most specific to least: a spirit not yet heard, then a reward owed, then a
// player already rewarded in this game, and last the offer that depends on the state. Moving the
// state test up would hide the reward message.
void sKillTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    const std::int32_t c = NpcClass(a);
    if (c == static_cast<std::int32_t>(kSpirit) && !F(g, a->player, kKillFlags, 5))
        return Offer(r, a, c, 3);
    if (F(g, a->player, kKillFlags, 1))
        return Offer(r, a, c, 3);
    if (QuestsRecordHasPlayer(r, a->player->unitId))
        return Offer(r, a, c, 4);
    // State 0 must stop here because the set is the state minus one and would become -1. From
    // state 4 on, only a player credited in this game may go further.
    if (F(g, a->player, kKillFlags, 0) || !r->active || r->state == 0 ||
        (r->state >= 4 && !F(g, a->player, kKillFlags, 13)))
        return;
    Offer(r, a, c, r->state - 1);
}
// The quest log moves to status 1 when the conversation closes, not when the message is chosen.
// The handler then unhooks itself, as its work is done once per game.
void sKillTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    KillData* d = Data<KillData>(r);
    if (NpcClass(a) != static_cast<std::int32_t>(kElder) || !d->talkPending)
        return;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sKillSendStatus, 1);
    d->talkPending = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
}
// Here extra1 is the level being left. Leaving town in state 2 means someone set out on the quest,
// so the state becomes 3 and the players' flags follow. Status is raised to 1 only if the end of
// the talk has not done it.
void sKillLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    if (static_cast<std::int32_t>(a->extra1) != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !F(a->game, a->player, kKillFlags, 0))
    {
        QuestsSetState(r, 3);
        QuestsForEachPlayer(a->game, sKillMarkProgress, r);
        if (r->status == 0)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 1, nullptr, nullptr, 0);
        }
    }
}
void sKillMonsterKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    KillData* d = Data<KillData>(r);
    SGAMEDATA* g = a->game;
    // Both handlers go at once. The kill must be counted a single time, and a talk still open with
    // the elder would otherwise set the status back to 1 when it ended.
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    r->events[QEVENT_MONSTER_KILLED] = nullptr;
    QuestsSetState(r, 4);
    d->scratch = a->unit;
    // With an inactive record the state still becomes 4 and the timer still runs, but nobody is
    // credited and no spirit is asked for.
    if (r->active)
    {
        // The killer is credited without a test of nearness, and a->player may be null when no
        // player made the kill. This has to come before the walk over the players, which reads his
        // flag 13.
        if (Unit* k = a->player; k && !F(g, k, kKillFlags, 0) && !F(g, k, kKillFlags, 1))
        {
            Set(g, k, kKillFlags, 13);
            Set(g, k, kKillFlags, 1);
            ClearProgress(g, k, kKillFlags);
        }
        // The position is copied now because the spirit is spawned later by sKillAfterKill, when
        // the dead unit is no longer at hand.
        d->spiritPending = 1;
        d->spiritX = static_cast<std::uint32_t>(UnitsGetX(a->unit));
        d->spiritY = static_cast<std::uint32_t>(UnitsGetY(a->unit));
        QuestsForEachPlayer(g, sKillCreditPlayers, r);
    }
    d->scratch = nullptr;
    if (!d->timerPending)
    {
        d->timerPending = 1;
        QuestsAddTimer(r, sKillAfterKill, 3);
    }
}
void sKillLeaves(GameQuestRecord* r, QuestEventArgs* a) { QuestsRemoveEventPlayer(r, a); }
// Three messages matter: the spirit's 675 marks it as heard, the elder's 670 starts the quest, and
// his 676 pays the reward if flag 1 says that one is owed.
void sKillMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    KillData* d = Data<KillData>(r);
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (a->extra1 == kSpirit && a->extra2 == 675)
    {
        d->spiritHeard = 1;
        Set(g, p, kKillFlags, 5);
        if (r->status != 4)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 4, nullptr, sKillSendStatus, 1);
        }
    }
    else if (a->extra1 == kElder && a->extra2 == 670)
    {
        d->talkPending = 1;
        QuestsSetState(r, 2);
        QuestsForEachPlayer(g, sKillMarkProgress, r);
        Resend(a);
    }
    else if (a->extra1 == kElder && a->extra2 == 676 && F(g, p, kKillFlags, 1))
    {
        // Flag 13 means the kill was earned in this game, so the game's own quest moves to state 5
        // as well. A player who brings an unpaid reward from an earlier game is paid without
        // changing that state.
        if (F(g, p, kKillFlags, 13))
        {
            if (r->state != 5)
            {
                QuestsSetState(r, 5);
                // Must follow the change to state 5: sKillStartUp passes the call on to quest 24
                // in that state, but in an earlier state of an active quest it just returns 1.
                if (r->startUpFn)
                    r->startUpFn(r);
                r->statusDetail = 0;
                QuestsSetStatus(r, 13, nullptr, nullptr, 0);
            }
            r->events[QEVENT_NPC_TALK_END] = nullptr;
            QuestsSetGameFlag(g, kKillFlags, 13);
        }
        // Flag 0 replaces flag 1, so hearing message 676 again pays nothing. The reward is two
        // free skill points.
        Set(g, p, kKillFlags, 0);
        Clear(g, p, kKillFlags, 1);
        ClearProgress(g, p, kKillFlags);
        StatsAddUnitStat(p, kFreeSkillPoints, 2, 0);
        QuestsSendStatusDetail2(p, 22);
        // Membership in this list is what makes sKillTalk offer set 4 to the player for the rest
        // of the game.
        QuestsPlayerListAdd(&r->players, p->unitId);
        Resend(a);
    }
}
// Rebuilds the game's quest state from what sKillMarkProgress stored on the player. The furthest
// flag is tested first, since an older, lower one may still be set beside it: with flags 2 and 3
// both set, state 3 is chosen.
void sKillFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (F(g, p, kKillFlags, 0) || F(g, p, kKillFlags, 15))
        return;
    if (F(g, p, kKillFlags, 4))
    {
        // Turning this on keeps later progress recorded as flag 4 again, not as 3.
        Data<KillData>(r)->lateCredit = 1;
        r->status = 2;
        QuestsSetState(r, 3);
    }
    else if (F(g, p, kKillFlags, 3))
        r->status = 1, QuestsSetState(r, 3);
    else if (F(g, p, kKillFlags, 2))
        r->status = 1, QuestsSetState(r, 2);
}
// The spirit signals until the player has heard it. The elder signals in state 1, when the quest
// waits to be given, and while he owes this player the reward.
std::uint8_t sKillSignal(GameQuestRecord* r, std::int32_t cls, Unit* p, QuestRecord*, Unit*)
{
    if (!r->active || F(r->game, p, kKillFlags, 0))
        return 0;
    if (cls == static_cast<std::int32_t>(kSpirit))
        return F(r->game, p, kKillFlags, 5) ? 0 : 1;
    if (cls == static_cast<std::int32_t>(kElder))
        return F(r->game, p, kKillFlags, 1) || r->state == 1 ? 1 : 0;
    return 0;
}
// Start-up runs as a chain, from this quest to 24 and from there to 23. A quest that is active and
// not finished stops the chain, and one that is done or inactive passes it on.
std::uint8_t sKillStartUp(GameQuestRecord* r)
{
    if (r->state != 5 && r->active)
        return 1;
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, 24);
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}
// Installed as a monster hook. The test for a status below 2 keeps repeated calls from sending the
// update again and from lowering a later status.
void sKillMonsterThinks(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 22);
    if (r && r->active && r->status < 2)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 2, nullptr, sKillSendStatus, 1);
    }
}

// Declared early because sGuardianSeal needs it, while its body stands with the forge code.
std::uint32_t sFrameCount(Unit* object, int mode, int shift);

// ---------------- the court of the seals (23, flags 26) ----------------
struct CourtData
{
    // One timer serves two phases: bossPending is the wait before the boss appears, ending is the
    // countdown after its death. While timerRunning is set no second timer is added.
    std::uint8_t talkPending, timerRunning, bossPending, ending, gameEndPending, leavePending, spawnSpotKnown;
    // The spot is kept as a unit id, not as a pointer, and is looked up again when the boss is
    // due.
    std::uint32_t spawnSpotObject;
    std::uint8_t seals[5];
    std::uint8_t bossSpawned, levelCleared, bossKilled, playersSaved;
    // Has two meanings. While bossPending is set it counts runs of the timer, and while ending is
    // set it holds the clock reading in milliseconds at the boss's death.
    std::uint32_t timerBase;
    // The x and y where each guardian's raiser stands. They serve as the key by which
    // sSpawnGuardian tells which guardian a raiser object is to call.
    std::int32_t guardian[3][2];
    DungeonRoom* bossRoom;
    std::uint32_t firstInitDone;
    std::uint8_t portalMade;
    // Counts kills reported to this quest other than the boss. The boss phase needs exactly three,
    // one for each guardian.
    std::uint32_t killCount;
};
// Sets 0 and 1 belong to states 1 and 2. After the boss's death, sets 2 and 3 are used without the
// expansion and sets 4 and 5 with it.
constexpr NpcMessageSet kCourtSets[7] = {
    {{{kElder, 681, 1}}, 1},
    {{{kElder, 683, 2}, {kSmith, 682, 2}}, 2},
    {{{kElder, 684, 1}, {kSmith, 685, 1}}, 2},
    {{{kElder, 684, 2}, {kSmith, 685, 2}}, 2},
    {{{kElder, 20000, 1}, {kSmith, 20001, 1}}, 2},
    {{{kElder, 20000, 2}, {kSmith, 20001, 2}}, 2},
    {{}, 0},
};
// Offsets from the seal object, x then y. A first seal at (100, 200) gives the point (88, 148),
// which is then moved to a free spot nearby.
constexpr std::int32_t kGuardianOffsets[3][2] = {{-12, -52}, {-39, 33}, {32, 16}};
constexpr std::int32_t kGuardianHcIdx[3] = {36, 37, 38};
constexpr std::uint32_t kBossSpawnTicks = 10;
// Milliseconds since the boss's death: players are saved after 75 seconds, sent off after 90 and
// dropped after 95. The last two act in games without the expansion.
constexpr std::uint32_t kSaveMs = 75000, kSendOffMs = 90000, kCloseMs = 95000;
constexpr std::uint16_t kSoundBossDeath = 75;

CourtData* sCourt(SGAMEDATA* g) { return Data<CourtData>(QuestsGetQuestRecord(g, 23)); }
bool sAllSeals(const CourtData* d)
{
    for (std::uint8_t s : d->seals)
        if (!s)
            return false;
    return true;
}
int sCourtSendStatus(SGAMEDATA* g, Unit* p, void*)
{
    if ((F(g, p, kCourtFlags, 0) || F(g, p, kCourtFlags, 15)) && !F(g, p, kCourtFlags, 13) &&
        !F(g, p, kCourtFlags, 14))
        return 0;
    QuestsSendStatus(g, p, 23);
    return 0;
}
// State 3 is split by status, so sCourtFirstPlayer can restore both: status 1 is stored as flag 3,
// another status as flag 4.
int sCourtMarkProgress(SGAMEDATA* g, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (F(g, p, kCourtFlags, 0))
        return 0;
    if (r->state == 3)
        Set(g, p, kCourtFlags, r->status == 1 ? 3 : 4);
    else if (r->state == 2)
        Set(g, p, kCourtFlags, 2);
    return 0;
}
// The court has no reward to collect, so flag 0 is set at once. The two talks owed in a game
// without the expansion, 6 for the smith and 7 for the elder, are set after ClearProgress, which
// would wipe them.
void sCourtCreditPlayer(SGAMEDATA* g, Unit* p)
{
    Set(g, p, kCourtFlags, 13);
    Set(g, p, kCourtFlags, 0);
    ClearProgress(g, p, kCourtFlags);
    if (!g->expansion)
    {
        Set(g, p, kCourtFlags, 6);
        Set(g, p, kCourtFlags, 7);
        if (GameClient* c = QuestsClientOf(p))
            ClientsRaiseProgress(c, 4, g->difficulty);
    }
}
void sCourtCreditMember(SGAMEDATA* g, Unit* m, void*)
{
    if (!F(g, m, kCourtFlags, 0) && InAct4(m))
        sCourtCreditPlayer(g, m);
}
// Nearness to the boss's room gives credit first, then the party shares it, then the rest are
// marked 14. The room was stored by sCourtMonsterKilled before this walk and is not null here.
int sCourtBossDeath(SGAMEDATA* g, Unit* p, void*)
{
    CourtData* d = sCourt(g);
    if (!F(g, p, kCourtFlags, 0) && !F(g, p, kCourtFlags, 1) && NearRoom(UnitsGetRoom(p), d->bossRoom))
        sCourtCreditPlayer(g, p);
    if (F(g, p, kCourtFlags, 13))
        ForParty(g, p, sCourtCreditMember, nullptr);
    if (!F(g, p, kCourtFlags, 0))
    {
        Set(g, p, kCourtFlags, 14);
        QuestsSendStatusDone(p, 23, 0);
    }
    if (F(g, p, kCourtFlags, 13))
    {
        QuestsSendStatusDetail2(p, 23);
        Sound(p, kSoundBossDeath);
    }
    return 0;
}
int sCourtSendOff(SGAMEDATA* g, Unit* p, void*)
{
    PlayerCancelInteraction(g, p);
    // The list of movie marks has a fixed size, so a player beyond its end is simply not recorded.
    if (QuestControlBlock* cb = QuestsGetControl(g); cb && cb->movieMarkCount < std::size(cb->movieMarks))
        cb->movieMarks[cb->movieMarkCount++] = p->unitId;
    // Credited players go back to town and get the state message. The others get a 14-byte message
    // in which the bytes after the first two are zero, as the initialiser leaves them.
    if (F(g, p, kCourtFlags, 13))
    {
        LevelWarpPlayerToLevel(g, p, kTown, 0);
        QueueState(p, 23, 1);
    }
    else if (GameClient* c = QuestsClientOf(p))
    {
        std::uint8_t m[14] = {0x50, 23};
        SCmdQueueMessage(c, m, sizeof m);
    }
    return 0;
}

// Strikes down what is left in the court before the boss comes. The flag makes it happen once,
// even though sStartBossPhase may be reached again.
void sClearCourt(SGAMEDATA* g, CourtData* d)
{
    if (d->levelCleared)
        return;
    d->levelCleared = 1;
    QuestsSetEventNotify(g, 12);
    int struck = 0;
    for (DungeonRoom* room = g->acts[kActIndex] ? DungeonGetFirstRoom(g->acts[kActIndex]) : nullptr; room;
         room = room->next)
    {
        if (RoomGetLevelId(room) != kCourt)
            continue;
        // Picks living monsters of alignment 0 other than the boss. They are put through the death
        // mode and not removed, so they die by the normal mode change.
        for (Unit* u = room->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER && u->classId != kBoss && !SUnitIsDead(u) &&
                StatsGetUnitAlignment(u) == 0)
            {
                MonsterModeChange change{};
                if (MonsterModePrepareChange(u, MONMODE_DEATH, &change))
                {
                    MonsterModeApplyChange(g, &change, 1);
                    ++struck;
                }
            }
    }
    QuestsTrace("court cleared %d", struck);
}

std::uint8_t sCourtTimer(SGAMEDATA* g, GameQuestRecord* r);
// The guard on timerRunning matters because this can be reached again while the boss is still
// awaited. Without it timerBase would restart and a second timer would be added.
void sStartBossPhase(SGAMEDATA* g, GameQuestRecord* r, CourtData* d)
{
    sClearCourt(g, d);
    if (d->timerRunning)
        return;
    d->timerBase = 0;
    d->timerRunning = 1;
    d->bossPending = 1;
    d->ending = 0;
    QuestsAddTimer(r, sCourtTimer, 1);
}
// Covers the cases where the last condition met is an opened seal or a newly set-up spawn spot.
// When the third guardian's death comes last, sCourtMonsterKilled makes the same test itself.
void sMaybeBossPhase(SGAMEDATA* g)
{
    GameQuestRecord* r = QuestsGetQuestRecord(g, 23);
    CourtData* d = Data<CourtData>(r);
    if (d && sAllSeals(d) && d->killCount == 3)
        sStartBossPhase(g, r, d);
}

// Tries three placement values and keeps the first boss that appears. Attaching it to quest 23
// ties its death to the court, and bossSpawned stops later spot objects from taking over the spawn
// spot.
Unit* sSpawnBoss(SGAMEDATA* g, DungeonRoom* room, std::int32_t x, std::int32_t y, CourtData* d)
{
    for (std::int32_t placement : {-1, 5, 10})
        if (Unit* boss = MonsterSpawn(g, room, x, y, static_cast<std::int32_t>(kBoss), 1, placement, 0))
        {
            boss->flags |= QUEST_MARK_BITS;
            d->bossSpawned = 1;
            QuestsAttachUnit(g, boss, 23);
            QuestsTrace("spawn %u %u level %d", boss->unitType, boss->classId, QuestsGetUnitLevel(boss));
            return boss;
        }
    return nullptr;
}

// Returns 0 to be run again and 1 when the timer is finished. Paths that finish a phase also clear
// timerRunning, so that the next phase can add its own timer.
std::uint8_t sCourtTimer(SGAMEDATA* g, GameQuestRecord* r)
{
    CourtData* d = Data<CourtData>(r);
    if (d->bossPending)
    {
        ++d->timerBase;
        // Runs one to nine just count. From the tenth on the boss is tried, provided a spawn spot
        // has been set up, and a failed attempt returns 0 and is repeated on the next run.
        if (d->timerBase < kBossSpawnTicks || !d->spawnSpotKnown)
            return 0;
        Unit* spot = SUnitFindUnit(g, UNIT_OBJECT, d->spawnSpotObject);
        if (!spot || !sSpawnBoss(g, UnitsGetRoom(spot), UnitsGetX(spot), UnitsGetY(spot), d))
            return 0;
        d->bossPending = 0;
        // This has to be cleared here: sCourtMonsterKilled starts the closing countdown only if no
        // timer is marked as running.
        d->timerRunning = 0;
        return 1;
    }
    if (!d->ending)
        return 1;
    // The unsigned subtraction stays right when the millisecond counter wraps: a base of
    // 0xFFFFFF00 and a clock at 0x100 give 0x200, that is 512 ms.
    const std::uint32_t since = sNow() - d->timerBase;
    if (d->gameEndPending && since > kCloseMs)
    {
        d->timerRunning = d->ending = d->gameEndPending = 0;
        if (!g->expansion)
            for (GameClient* c = g->clientList; c;)
            {
                // The next client is read before the drop, since the current one may no longer be
                // in the list afterwards.
                GameClient* next = c->nextInGame;
                GameDropClient(g, c);
                c = next;
            }
        return 1;
    }
    // At 90000 ms exactly the timer still waits. The save falls between 75 and 90 seconds and
    // happens once thanks to playersSaved, in games with and without the expansion.
    if (since <= kSendOffMs)
    {
        if (since > kSaveMs && !d->playersSaved)
        {
            d->playersSaved = 1;
            GameSaveAllPlayers(g);
        }
        return 0;
    }
    // The flag makes the send-off happen once although the timer keeps running until the close.
    // With the expansion the flag is cleared and nobody is moved.
    if (d->leavePending)
    {
        if (!g->expansion)
            QuestsForEachPlayer(g, sCourtSendOff, nullptr);
        d->leavePending = 0;
    }
    return 0;
}

std::uint8_t sCourtStartUp(GameQuestRecord* r)
{
    if (r->state == 0 && r->active)
        QuestsSetState(r, 1);
    return 1;
}
// The follow-up flags have opposite senses. Without the expansion 6 and 7 mean a talk is still
// owed, so the NPC signals while they are set; with it 8 and 9 mean the talk was heard, so he
// signals while they are clear.
std::uint8_t sCourtSignal(GameQuestRecord* r, std::int32_t cls, Unit* p, QuestRecord*, Unit*)
{
    SGAMEDATA* g = r->game;
    const bool x = g->expansion != 0, f0 = F(g, p, kCourtFlags, 0);
    if (cls == static_cast<std::int32_t>(kSmith))
        return x ? (f0 && !F(g, p, kCourtFlags, 8)) : (f0 && F(g, p, kCourtFlags, 6));
    if (cls == static_cast<std::int32_t>(kElder))
    {
        if (!f0 && !F(g, p, kCourtFlags, 15) && r->state == 1)
            return 1;
        return x ? (f0 && !F(g, p, kCourtFlags, 9)) : (f0 && F(g, p, kCourtFlags, 7));
    }
    return 0;
}
void sCourtTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    const std::int32_t c = NpcClass(a);
    const std::int32_t elder = static_cast<std::int32_t>(kElder), smith = static_cast<std::int32_t>(kSmith);
    // An NPC whose own talk is owed offers set 2, and one whose talk was heard while the other's
    // is still owed offers set 3. With 7 set and 6 clear, the elder offers set 2 and the smith set
    // 3.
    if (!g->expansion)
    {
        const bool f7 = F(g, p, kCourtFlags, 7), f6 = F(g, p, kCourtFlags, 6);
        if (f7 && c == elder)
            Offer(r, a, elder, 2);
        else if (f6 && c == smith)
            Offer(r, a, smith, 2);
        else if (f7)
        {
            if (c == smith)
                Offer(r, a, smith, 3);
        }
        else if (f6 && c == elder)
            Offer(r, a, elder, 3);
        if (f7 || f6)
            return;
    }
    // Before the quest is finished, only states 1 and 2 have something to say, and they map to
    // sets 0 and 1.
    if (!F(g, p, kCourtFlags, 0))
    {
        if (!r->active || (r->state >= 4 && !F(g, p, kCourtFlags, 13)) || (r->state != 1 && r->state != 2))
            return;
        Offer(r, a, c, r->state - 1);
        return;
    }
    if (!g->expansion)
        return;
    // With the expansion the two flags are checked on their own, so both blocks may add a set. If
    // neither 8 nor 9 is set, the elder offers set 4 and then set 5, and the smith the same two in
    // reverse.
    if (!F(g, p, kCourtFlags, 9))
    {
        if (c == smith)
            Offer(r, a, smith, 5);
        if (c == elder)
            Offer(r, a, elder, 4);
    }
    if (!F(g, p, kCourtFlags, 8))
    {
        if (c == elder)
            Offer(r, a, elder, 5);
        if (c == smith)
            Offer(r, a, smith, 4);
    }
}
// Unlike the kill's version this handler stays hooked, and talkPending alone keeps other talks
// with the elder from changing the status.
void sCourtTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    CourtData* d = Data<CourtData>(r);
    if (NpcClass(a) != static_cast<std::int32_t>(kElder) || !d->talkPending)
        return;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sCourtSendStatus, 1);
    d->talkPending = 0;
}
// Two moves count: leaving town after the quest was given, and entering the court itself, even if
// the elder was never asked. The flags are written last because sCourtMarkProgress reads both the
// state and the status set above.
void sCourtLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    const auto from = static_cast<std::int32_t>(a->extra1);
    const auto to = static_cast<std::int32_t>(a->extra2);
    const bool left = from == kTown && r->state == 2, entered = to == kCourt && r->active;
    if (!left && !entered)
        return;
    if (F(g, a->player, kCourtFlags, 0))
        return;
    if (r->state < 3)
        QuestsSetState(r, 3);
    if (r->status == 0)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 1, nullptr, sCourtSendStatus, entered ? 1 : 0);
    }
    QuestsForEachPlayer(g, sCourtMarkProgress, r);
}
void sCourtMonsterKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    CourtData* d = Data<CourtData>(r);
    // Anything but the boss that reaches this handler is counted as a guardian, so other monsters
    // must not be attached to quest 23.
    if (a->unit->classId != kBoss)
    {
        ++d->killCount;
        if (d->killCount == 3 && sAllSeals(d))
            sStartBossPhase(g, r, d);
        return;
    }
    if (!g->expansion)
        QuestsSetEventNotify(g, 13);
    // Set before the room is checked, so the public queries report the death even when the boss
    // has no room and the credit below is skipped.
    d->bossKilled = 1;
    d->bossRoom = UnitsGetRoom(a->unit);
    if (!d->bossRoom)
        return;
    // The countdown needs a player behind the kill and no timer still running. Here timerBase
    // switches from counting runs to holding the clock.
    if (a->player && !d->timerRunning)
    {
        d->timerRunning = 1;
        d->bossPending = 0;
        d->ending = d->gameEndPending = d->leavePending = 1;
        d->playersSaved = 0;
        d->timerBase = sNow();
        QuestsAddTimer(r, sCourtTimer, 1);
    }
    if (r->active)
    {
        QuestsSetStatus(r, 13, nullptr, sCourtSendStatus, 1);
        QuestsForEachPlayer(g, sCourtBossDeath, nullptr);
    }
}
// Places the portal at a free spot near a point five units along y from the NPC. If no spot is
// found portalMade stays clear, so the elder's message can try again.
void sMakeAct5Portal(CourtData* d, QuestEventArgs* a)
{
    Unit* npc = a->unit;
    if (!npc)
        return;
    std::int32_t x = UnitsGetX(npc), y = UnitsGetY(npc) + 5;
    DungeonRoom* at = nullptr;
    QuestsFindFreeSpot(UnitsGetRoom(npc), &x, &y, 2, 0x400, &at, 100);
    if (!at)
        return;
    if (Unit* portal = SUnitCreateUnit(UNIT_OBJECT, 566, x, y, a->game, at, 1, 0, 0))
    {
        portal->flags |= QUEST_MARK_BITS;
        QuestsTrace("portal %d %d", kTown, kNextActStart);
    }
    d->portalMade = 1;
}
// Messages 685 and 684 clear an owed talk, while 20001 and 20000 set a heard one, matching the two
// senses tested in sCourtSignal. The elder's 20000 also makes the portal, once per game.
void sCourtMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    CourtData* d = Data<CourtData>(r);
    if (a->extra1 == kSmith && a->extra2 == 20001)
        Set(g, p, kCourtFlags, 8);
    else if (a->extra1 == kSmith && a->extra2 == 685)
        Clear(g, p, kCourtFlags, 6);
    else if (a->extra1 == kElder && a->extra2 == 20000 && g->expansion)
    {
        Set(g, p, kCourtFlags, 9);
        if (!d->portalMade)
            sMakeAct5Portal(d, a);
    }
    else if (a->extra1 == kElder && a->extra2 == 684)
        Clear(g, p, kCourtFlags, 7);
    else if (a->extra1 == kElder && a->extra2 == 681)
    {
        d->talkPending = 1;
        QuestsSetState(r, 2);
        QuestsForEachPlayer(g, sCourtMarkProgress, r);
        Resend(a);
    }
}
// A player who heard the elder but has not yet used the portal, so flag 0 of row 28 is clear,
// loses flag 9 on entering. The elder then offers his message again, and with it the portal in
// this new game.
void sCourtPlayerEnters(GameQuestRecord*, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    if (g->expansion && F(g, a->player, kCourtFlags, 9) && !F(g, a->player, 28, 0))
        Clear(g, a->player, kCourtFlags, 9);
}
void sCourtFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    // Must run before the early returns, because the players it concerns have already finished the
    // court and would leave at the next test.
    sCourtPlayerEnters(r, a);
    if (F(g, p, kCourtFlags, 0) || F(g, p, kCourtFlags, 15))
        return;
    if (F(g, p, kCourtFlags, 4))
        r->status = 2, QuestsSetState(r, 3);
    else if (F(g, p, kCourtFlags, 3))
        r->status = 1, QuestsSetState(r, 3);
    else if (F(g, p, kCourtFlags, 2))
        r->status = 1, QuestsSetState(r, 2);
}

// The seals and guardian objects (operate), the spawn spot and the portal marks (set-up).
std::uint32_t sOpenSeal(const ObjectOperateParams& p)
{
    // Mode 0 is an unopened seal. A second use finds another mode and does nothing.
    if (p.object->mode != 0)
        return 0;
    const ObjectsRecord* row = ObjectsGetRow(p.object);
    ObjectsSetMode(p.object, 1);
    // The delay uses a shift of 7 where sFrameCount is called with 8, so it is twice as long: a
    // stored count of 2560 gives 20 frames here against 10 there. Without a table row the event is
    // due at once.
    EventAddUnitEvent(p.game, p.object, kEventOpen,
                      p.game->frameCount + (row ? static_cast<std::uint32_t>(row->dwFrameCnt[1]) >> 7 : 0), 0, 0);
    p.object->flags &= ~static_cast<std::uint32_t>(UNITFLAG_SELECTABLE);
    CourtData* d = sCourt(p.game);
    if (!d)
        return 0;
    // Classes 392 to 396 map to seals 0 to 4. The range test protects the array from an object of
    // another class that shares this operate row.
    if (p.classId >= 392 && p.classId <= 396)
        d->seals[p.classId - 392] = 1;
    QuestsTrace("seal %u open", p.classId);
    sMaybeBossPhase(p.game);
    return 0;
}
// Works out the guardian's point, puts a raiser object there and then opens the seal as usual. The
// mode is tested first so that a second use can't overwrite a stored point that a raiser already
// depends on.
std::uint32_t sGuardianSeal(const ObjectOperateParams& p, int which)
{
    CourtData* d = sCourt(p.game);
    if (p.object->mode != 0 || !d)
        return 0;
    std::int32_t* point = d->guardian[which];
    point[0] = UnitsGetX(p.object) + kGuardianOffsets[which][0];
    point[1] = UnitsGetY(p.object) + kGuardianOffsets[which][1];
    DungeonRoom* room = QuestsRoomHolding(UnitsGetRoom(p.object), point[0], point[1]);
    // Leaving before sOpenSeal keeps the seal in mode 0, so it can be operated again. The same
    // holds when no free spot is found below.
    if (!room)
    {
        QuestsTrace("guardian %d point in no room", which + 1);
        return 0;
    }
    // The free spot found becomes the guardian's point: the raiser stands on it.
    DungeonRoom* at = nullptr;
    QuestsFindFreeSpot(room, &point[0], &point[1], 3, 0x3F11, &at, 100);
    if (!at)
    {
        QuestsTrace("guardian %d has no room", which + 1);
        return 0;
    }
    if (Unit* raiser = SUnitCreateUnit(UNIT_OBJECT, 131, point[0], point[1], p.game, at, 1, 0, 0))
    {
        DungeonSetRoomStatusFlag(at, 0);
        // The raiser rises and calls its guardian with its event.
        ObjectsSetMode(raiser, 1);
        EventAddUnitEvent(p.game, raiser, kEventNext, p.game->frameCount + sFrameCount(raiser, 1, 8), 0, 0);
    }
    return sOpenSeal(p);
}
// An operate function receives no index of its own, so each guardian seal has a thin wrapper that
// supplies one.
std::uint32_t sGuardianSeal1(const ObjectOperateParams& p) { return sGuardianSeal(p, 0); }
std::uint32_t sGuardianSeal2(const ObjectOperateParams& p) { return sGuardianSeal(p, 1); }
std::uint32_t sGuardianSeal3(const ObjectOperateParams& p) { return sGuardianSeal(p, 2); }

// Finds the guardian whose stored point equals the object's position, which works because the
// raiser was created on exactly that point. If the guardian can't be spawned, the event is
// scheduled again ten frames later. Objects matching no point are ignored.
void sSpawnGuardian(SGAMEDATA* g, Unit* object)
{
    CourtData* d = sCourt(g);
    if (!d)
        return;
    const std::int32_t x = UnitsGetX(object), y = UnitsGetY(object);
    for (int i = 0; i < 3; ++i)
        if (d->guardian[i][0] == x && d->guardian[i][1] == y && (x || y))
        {
            const std::int32_t row = DataTblsGetHardcodedSuperUnique(kGuardianHcIdx[i]);
            // The guardians are the court's attached kills (the level's own monsters are not).
            if (Unit* guardian = QuestsSpawnRoomMonster(g, object, x, y, 2, row))
            {
                QuestsAttachUnit(g, guardian, 23);
                QuestsTrace("guardian %d raised", i + 1);
            }
            else
                EventAddUnitEvent(g, object, kEventNext, g->frameCount + 10, 0, 0);
            return;
        }
}

// Remembers the object as the boss's spot until the boss exists. The boss phase may already be
// waiting for it in sCourtTimer, and the call below is then stopped by timerRunning.
void sSetupSpawnSpot(const ObjectInitParams& p)
{
    CourtData* d = sCourt(p.game);
    if (!d || d->bossSpawned)
        return;
    d->spawnSpotKnown = 1;
    d->spawnSpotObject = p.object->unitId;
    sMaybeBossPhase(p.game);
}
void sSetupNothing(const ObjectInitParams&) {}
// The first mark set up in the game gets mode 1 and later ones mode 2, with the value 2 in
// firstInitDone recording that the first has passed. Without quest data the mark is treated as a
// first one.
void sSetupPortalMark(const ObjectInitParams& p)
{
    CourtData* d = sCourt(p.game);
    const bool first = !d || d->firstInitDone != 2;
    if (d)
        d->firstInitDone = 2;
    ObjectsSetMode(p.object, first ? 1 : 2);
}

std::uint32_t sAct5Portal(const ObjectOperateParams& p)
{
    SGAMEDATA* g = p.game;
    Unit* pl = p.operator_;
    if (!g->expansion || !pl || pl->unitType != UNIT_PLAYER)
        return 0;
    // Either the finished quest or credit from this game opens the way; others hear the refusal
    // sound.
    if (!F(g, pl, kCourtFlags, 0) && !F(g, pl, kCourtFlags, 13))
    {
        Sound(pl, kSoundRefused);
        return 0;
    }
    if (!InAct4(pl))
        return 0;
    // The first journey sets flags 0 and 13 of row 28. The movie also needs a client and a player
    // who isn't busy, but neither condition holds up the journey below.
    if (!F(g, pl, 28, 0))
    {
        Set(g, pl, 28, 0);
        Set(g, pl, 28, 13);
        if (QuestsClientOf(pl) && !PlayerIsBusy(pl))
        {
            SUnitClearOperateRequest(pl);
            if (QuestControlBlock* cb = QuestsGetControl(g); cb && cb->movieMarkCount < std::size(cb->movieMarks))
                cb->movieMarks[cb->movieMarkCount++] = pl->unitId;
            QuestsSendStatusDetail2(pl, 23);
            QuestsSendPlayMovie(pl, 5);
        }
    }
    PlrMsgTravelToLevel(g, pl, kNextActStart, 5);
    QuestsSendQuestFlags(g, pl);
    // The waypoint of the arrival level is switched on for the player's current difficulty, and a
    // difficulty outside the table falls back to entry 0.
    std::uint16_t wp = 0;
    if (WaypointGetIndexOfLevel(kNextActStart, &wp))
        if (pl->typeData)
            if (WaypointRecord* rec =
                    UnitsGetTypeData(pl)->waypoints[g->difficulty < PLAYER_DIFFICULTIES ? g->difficulty : 0])
                WaypointSetFlag(rec, wp);
    return 0;
}

// ---------------- the forge (24, flags 27) ----------------
struct ForgeData
{
    // The mode that sSetupForge gives the object when it is set up: 0 at first, 2 once opened, 3
    // once broken. It is kept here so that a forge set up again shows what was done to it.
    std::uint16_t forgeMode;
    std::uint8_t talkPending, dropsPending, forgeBroken;
    // Waves count down from 4, strikes add up for the whole game, hammers counts the hammer items
    // known to be in the game, and creditedPlayers sets how many items a wave tries to drop.
    std::uint32_t dropWaves, strikes, hammers, creditedPlayers;
    std::uint8_t itemHanded;
};
// Set 0 is for a player who already has the stone, set 1 leads to the smith handing one over, set
// 2 closes the quest, and set 3 is for players who have heard that closing in this game.
constexpr NpcMessageSet kForgeSets[5] = {
    {{{kSmith, 678, 1}}, 1}, {{{kSmith, 679, 1}}, 1}, {{{kSmith, 680, 1}}, 1}, {{{kSmith, 680, 2}}, 1}, {{}, 0}};
constexpr std::uint32_t kForgeClass = 376;

ForgeData* sForge(SGAMEDATA* g) { return Data<ForgeData>(QuestsGetQuestRecord(g, 24)); }
int sForgeSendStatus(SGAMEDATA* g, Unit* p, void*)
{
    if ((F(g, p, kForgeFlags, 0) || F(g, p, kForgeFlags, 15)) && !F(g, p, kForgeFlags, 13) &&
        !F(g, p, kForgeFlags, 14))
        return 0;
    QuestsSendStatus(g, p, 24);
    return 0;
}
// In state 2 the flag tells how the quest was begun: 5 if the smith handed over the item,
// otherwise 2. sForgeFirstPlayer uses this to restore itemHanded.
int sForgeMarkProgress(SGAMEDATA* g, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (F(g, p, kForgeFlags, 0) || F(g, p, kForgeFlags, 1))
        return 0;
    if (r->state == 3)
        Set(g, p, kForgeFlags, 3);
    else if (r->state == 2)
        Set(g, p, kForgeFlags, Data<ForgeData>(r)->itemHanded ? 5 : 2);
    return 0;
}
// The player who broke the forge has flag 1 by now and is skipped, which is why sOperateForge
// starts creditedPlayers at 1. Each member credited here adds one more item to a wave.
void sForgeCreditMember(SGAMEDATA* g, Unit* m, void*)
{
    if (F(g, m, kForgeFlags, 0) || F(g, m, kForgeFlags, 1) || !InAct4(m))
        return;
    QuestsRemovePlayerItem(g, m, QuestsItemCode("hfh "));
    QuestsRemovePlayerItem(g, m, QuestsItemCode("mss "));
    Set(g, m, kForgeFlags, 13);
    Set(g, m, kForgeFlags, 1);
    ClearProgress(g, m, kForgeFlags);
    if (ForgeData* d = sForge(g))
        ++d->creditedPlayers;
}
int sForgeMarkMissed(SGAMEDATA* g, Unit* p, void*)
{
    if (!F(g, p, kForgeFlags, 0) && !F(g, p, kForgeFlags, 1))
    {
        Set(g, p, kForgeFlags, 14);
        QuestsSendStatusDone(p, 24, 0);
    }
    return 0;
}

// The first call on an active quest moves it from 0 to 1. While it is unfinished the chain stops
// here, and from state 5, or when inactive, the court of quest 23 is started.
std::uint8_t sForgeStartUp(GameQuestRecord* r)
{
    if (r->state == 0 && r->active)
        return QuestsSetState(r, 1), 1;
    if (r->state < 5 && r->active)
        return 1;
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, 23);
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}
std::uint8_t sForgeSignal(GameQuestRecord* r, std::int32_t cls, Unit* p, QuestRecord*, Unit*)
{
    return cls == static_cast<std::int32_t>(kSmith) && !F(r->game, p, kForgeFlags, 0) &&
                   !F(r->game, p, kForgeFlags, 1) && r->active && r->state == 1 && !Data<ForgeData>(r)->itemHanded
               ? 1
               : 0;
}
void sForgeTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    ForgeData* d = Data<ForgeData>(r);
    const std::int32_t c = NpcClass(a);
    // As with the kill, an ending that is owed is offered before anything that depends on the
    // quest's state, and a player already in the list gets set 3.
    if (F(g, p, kForgeFlags, 1))
        return Offer(r, a, c, 2);
    if (QuestsRecordHasPlayer(r, p->unitId))
        return Offer(r, a, c, 3);
    if (r->state == 0 || F(g, p, kForgeFlags, 0) || (r->state >= 4 && !F(g, p, kForgeFlags, 13)) || !r->active)
        return;
    const bool h = Holds(g, p, "mss ");
    // Without the item the smith offers set 1, whose message hands one over, as long as he has not
    // done so in this game and the status has not passed 2. Opening the forge sets status 3 and so
    // ends the offer.
    if (r->state == 1)
    {
        if (h)
            Offer(r, a, c, 0);
        else if (!d->itemHanded && r->status <= 2)
            Offer(r, a, c, 1);
    }
    else if (!h && r->status <= 2 && !d->itemHanded)
        Offer(r, a, c, 1);
}
void sForgeTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    ForgeData* d = Data<ForgeData>(r);
    if (NpcClass(a) != static_cast<std::int32_t>(kSmith) || !d->talkPending)
        return;
    r->statusDetail = 0;
    // Status 4 tells the players that the item came from the smith, status 1 that the player
    // already had it. The progress flags are written last so that they reflect the state set by
    // the message.
    QuestsSetStatus(r, d->itemHanded ? 4 : 1, nullptr, sForgeSendStatus, 1);
    d->talkPending = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    QuestsForEachPlayer(a->game, sForgeMarkProgress, r);
}
void sForgeLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    if (static_cast<std::int32_t>(a->extra1) != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !F(a->game, a->player, kForgeFlags, 0) && !F(a->game, a->player, kForgeFlags, 1))
    {
        QuestsSetState(r, 3);
        QuestsForEachPlayer(a->game, sForgeMarkProgress, r);
    }
}
void sForgeItemAcquired(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (p && !F(g, p, kForgeFlags, 0) && !F(g, p, kForgeFlags, 13) && !F(g, p, kForgeFlags, 1) && r->active &&
        r->status != 13 && r->state == 0)
        QuestsSetState(r, 1);
}
// The hammer is counted when the drop succeeded, so a failed drop leaves the count unchanged.
void sForgeMonsterKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    if (r->active && DropCode(a->game, a->unit, QuestsItemCode("hfh "), 7))
        ++Data<ForgeData>(r)->hammers;
}
// The test for a count above zero keeps the unsigned counter from wrapping to a huge value when an
// uncounted hammer leaves.
void sForgeItemLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    ForgeData* d = Data<ForgeData>(r);
    if (a->unit && ItemsGetCode(a->unit) == QuestsItemCode("hfh ") && d->hammers)
        --d->hammers;
}
void sForgeLeaves(GameQuestRecord* r, QuestEventArgs* a) { QuestsRemoveEventPlayer(r, a); }
void sForgeMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    ForgeData* d = Data<ForgeData>(r);
    if (a->extra1 != kSmith)
        return;
    if (a->extra2 == 680)
    {
        if (!F(g, p, kForgeFlags, 1))
            return;
        // Only credit earned in this game closes the game's quest. State 5 has to be set before
        // the start-up call, because sForgeStartUp hands over to quest 23 from that state on.
        if (F(g, p, kForgeFlags, 13) && r->state != 5)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 13, nullptr, nullptr, 0);
            QuestsSetState(r, 5);
            if (r->startUpFn)
                r->startUpFn(r);
        }
        Set(g, p, kForgeFlags, 0);
        Clear(g, p, kForgeFlags, 1);
        QuestsPlayerListAdd(&r->players, p->unitId);
        Resend(a);
    }
    else if (a->extra2 == 679)
    {
        // The item must be given before anything changes. If that fails, itemHanded stays 0 and
        // the smith can offer the same message again.
        if (!QuestsGivePlayerItem(g, p, QuestsItemCode("mss "), 0, 2, 1))
            return;
        d->talkPending = 1;
        // The state is raised to 2 but not lowered, since a quest already in state 3 can still
        // reach this message.
        if (r->state < 2)
            QuestsSetState(r, 2);
        d->itemHanded = 1;
        Resend(a);
    }
    else if (a->extra2 == 678)
    {
        d->talkPending = 1;
        QuestsSetState(r, 2);
        Resend(a);
    }
}
void sForgePlayerEnters(GameQuestRecord* r, QuestEventArgs* a)
{
    if (Holds(a->game, a->player, "hfh "))
        ++Data<ForgeData>(r)->hammers;
}
void sForgeFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    // Counts a hammer the first player brings before the early returns, because a player who
    // finished the quest may carry one too.
    sForgePlayerEnters(r, a);
    if (F(g, p, kForgeFlags, 0) || F(g, p, kForgeFlags, 15))
        return;
    // Without the item in hand the stored progress is of no use, so the quest starts at state 1
    // and the smith can provide it.
    if (!Holds(g, p, "mss "))
        return QuestsSetState(r, 1);
    if (F(g, p, kForgeFlags, 5))
        Data<ForgeData>(r)->itemHanded = 1, r->status = 4, QuestsSetState(r, 2);
    else if (F(g, p, kForgeFlags, 3))
        r->status = 1, QuestsSetState(r, 3);
    else if (F(g, p, kForgeFlags, 2))
        r->status = 1, QuestsSetState(r, 2);
}

// With no active quest the forge is shown in mode 3, the same as a broken one. Otherwise it gets
// the stored mode, and the status becomes 2 unless it is already 2 or 3, or 13 for finished.
void sSetupForge(const ObjectInitParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, 24);
    if (!r || !r->active)
        return ObjectsSetMode(p.object, 3);
    ObjectsSetMode(p.object, Data<ForgeData>(r)->forgeMode);
    if (r->status != 2 && r->status != 3 && r->status != 13)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 2, nullptr, sForgeSendStatus, 1);
    }
}
// The table's counts are shifted down to whole frames: 2560 with a shift of 8 gives 10. Without a
// row the result is 0, which makes the caller's event due in the current frame.
std::uint32_t sFrameCount(Unit* object, int mode, int shift)
{
    const ObjectsRecord* row = ObjectsGetRow(object);
    return row ? static_cast<std::uint32_t>(row->dwFrameCnt[mode]) >> shift : 0;
}
// In mode 0 the forge takes the "mss " item and starts to open; in mode 2 it takes hammer strikes.
// In other modes nothing happens, and a player who is finished or owed the ending is refused
// before the mode is looked at.
std::uint32_t sOperateForge(const ObjectOperateParams& p)
{
    SGAMEDATA* g = p.game;
    Unit* pl = p.operator_;
    GameQuestRecord* r = QuestsGetQuestRecord(g, 24);
    ForgeData* d = Data<ForgeData>(r);
    if (!pl || pl->unitType != UNIT_PLAYER || !d)
        return 0;
    if (F(g, pl, kForgeFlags, 0) || F(g, pl, kForgeFlags, 1))
        return Sound(pl, kSoundRefused), 0;
    if (p.object->mode == 2)
    {
        // Carrying the hammer isn't enough: it must also be the active weapon.
        Unit* weapon = pl->inventory ? InventoryGetActiveWeapon(pl->inventory) : nullptr;
        if (!Holds(g, pl, "hfh ") || !weapon || ItemsGetCode(weapon) != QuestsItemCode("hfh "))
            return Sound(pl, kSoundRefused), 0;
        // The count belongs to the forge and not to a player, so strikes by different players add
        // up. The first two only count, and the third breaks it.
        if (++d->strikes < 3)
        {
            QuestsTrace("forge strike %u", d->strikes);
            return 0;
        }
        ObjectsSetMode(p.object, 3);
        d->forgeMode = 3;
        QuestsRemovePlayerItem(g, pl, QuestsItemCode("hfh "));
        // The breaker is flagged before the party walk so that sForgeCreditMember passes him over,
        // and the count must be 1 before that walk because it adds to it. Marking those who missed
        // out comes after both, or party members would be marked too.
        Set(g, pl, kForgeFlags, 13);
        Set(g, pl, kForgeFlags, 1);
        ClearProgress(g, pl, kForgeFlags);
        d->forgeBroken = 1;
        d->dropsPending = 1;
        d->dropWaves = 4;
        d->creditedPlayers = 1;
        ForParty(g, pl, sForgeCreditMember, nullptr);
        QuestsSetState(r, 4);
        r->statusDetail = 0;
        QuestsSetStatus(r, 13, nullptr, sForgeSendStatus, 1);
        EventAddUnitEvent(g, p.object, kEventNext, g->frameCount + sFrameCount(p.object, 3, 8), 0, 0);
        QuestsForEachPlayer(g, sForgeMarkMissed, nullptr);
        QuestsSetEventNotify(g, 14);
        QuestsTrace("forge broken");
        return 0;
    }
    if (p.object->mode != 0)
        return 0;
    if (Holds(g, pl, "mss "))
    {
        ObjectsSetMode(p.object, 1);
        EventAddUnitEvent(g, p.object, kEventOpen, g->frameCount + sFrameCount(p.object, 1, 8), 0, 0);
        // The stored mode is already 2 while the object itself is in mode 1, so a forge set up
        // again from here on is ready for the hammer.
        d->forgeMode = 2;
        r->statusDetail = 0;
        QuestsSetStatus(r, 3, nullptr, sForgeSendStatus, 1);
        QuestsRemovePlayerItem(g, pl, QuestsItemCode("mss "));
        QuestsTrace("forge opened");
        return 0;
    }
    Sound(pl, kSoundRefused);
    if (r->active && r->state == 0)
        QuestsSetState(r, 1);
    return 0;
}

// One row is picked per wave and one of its seven codes is drawn for each credited player.
constexpr const char* kWaveCodes[3][7] = {
    {"gpv ", "gpr ", "gpb ", "gpy ", "gpg ", "gpw ", "skz "},
    {"gzv ", "glr ", "glb ", "gly ", "glg ", "glw ", "skl "},
    {"gsv ", "gsr ", "gsb ", "gsy ", "gsg ", "gsw ", "sku "},
};
// Packs four characters with the first in the lowest byte: "r01 " becomes 0x20313072. Going
// through an unsigned byte keeps a character above 127 from spreading its sign into the higher
// bytes.
std::uint32_t sCode(const char* c)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[3])) << 24;
}
// Takes the low 16 bits of the game's seeded generator modulo n, so results run from 0 to n - 1
// and n must not be zero.
std::uint32_t sDraw(SGAMEDATA* g, std::uint32_t n) { return (SeedStep(QuestsGetSeed(g)) & 0xFFFF) % n; }

// Runs one wave per event and schedules the next. Wave 4 uses row 0, waves 3 and 2 use row 1 and
// wave 1 uses row 2, so with two credited players up to eight items fall in four waves.
void sForgeEvent(SGAMEDATA* g, Unit* forge)
{
    ForgeData* d = sForge(g);
    if (!d)
        return;
    if (d->forgeBroken)
        ObjectsSetMode(forge, 4);
    if (!d->dropsPending || d->creditedPlayers < 1)
        return;
    int table = -1;
    if (d->dropWaves == 4)
        table = 0;
    else if (d->dropWaves == 3 || d->dropWaves == 2)
        table = 1;
    else if (d->dropWaves == 1)
        table = 2;
    if (table < 0)
        return;
    int made = 0;
    for (std::uint32_t i = 0; i < d->creditedPlayers; ++i)
        made += DropCode(g, forge, sCode(kWaveCodes[table][sDraw(g, 7)]), 2) != nullptr;
    // If a wave produced nothing, the counter stays where it is and no further event is scheduled
    // from here.
    if (!made)
        return;
    QuestsTrace("forge wave %u drops %d", d->dropWaves, made);
    if (--d->dropWaves > 0)
    {
        EventAddUnitEvent(g, forge, kEventNext, g->frameCount + 20, 0, 0);
        return;
    }
    d->dropsPending = 0;
    if (g->expansion)
    {
        static constexpr int kFirstRune[3] = {1, 12, 15};
        // The draw adds 0 to 10 to the base, so the number runs from 1 to 11, 12 to 22 or 15 to 25
        // by difficulty. It is written with two digits: 7 gives "r07 " and 22 gives "r22 ".
        const int n = kFirstRune[g->difficulty < 3 ? g->difficulty : 2] + static_cast<int>(sDraw(g, 11));
        const char code[5] = {'r', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), ' ', 0};
        DropCode(g, forge, sCode(code), 2);
    }
}

// The handlers that were in place before this act's own, so that sOperateObject can pass on
// objects other than the forge.
QuestActHandlers sBelowHandlers{};
void sOperateObject(SGAMEDATA* game, Unit* object)
{
    if (object->classId == kForgeClass)
        sForgeEvent(game, object);
    else if (sBelowHandlers.operateObject)
        sBelowHandlers.operateObject(game, object);
}

// Test commands of a hosted game: "#a4object CLASS DX DY" puts an object beside the speaker
// (the court's seals and forge where a test walks); "#a4give CODE [hand]" gives an item, in the
// right hand (its item there goes) when asked.
int sObjectCommand(SGAMEDATA* g, Unit* p, const char* arguments)
{
    // Each number is read from where the last one ended. Missing offsets come out as 0, and a
    // missing or non-numeric class is turned away by the test on cls.
    char* end = nullptr;
    const long cls = std::strtol(arguments, &end, 10);
    const long dx = std::strtol(end, &end, 10);
    const long dy = std::strtol(end, &end, 10);
    if (cls <= 0 || !DataTblsGetObjectRecord(static_cast<std::int32_t>(cls)) || !p || !UnitsGetRoom(p))
        return 0;
    std::int32_t x = UnitsGetX(p) + static_cast<std::int32_t>(dx),
                 y = UnitsGetY(p) + static_cast<std::int32_t>(dy);
    DungeonRoom* at = nullptr;
    QuestsFindFreeSpot(UnitsGetRoom(p), &x, &y, 2, 0x3F11, &at, 100);
    Unit* o = at ? ObjectsCreateObject(g, at, static_cast<std::uint32_t>(cls), x, y, 0) : nullptr;
    if (!o)
        return 0;
    TestCommandsAnswer(p, ("a4object " + std::to_string(cls) + " " + std::to_string(o->unitId)).c_str());
    return 1;
}
int sGiveCommand(SGAMEDATA* g, Unit* p, const char* arguments)
{
    std::string text = arguments ? arguments : "";
    // The option is recognised by the five characters " hand" at the end, and the code is the
    // first three characters of the text. "hfh hand" thus gives the code "hfh", which is then
    // padded with a space.
    const bool hand = text.size() > 5 && text.compare(text.size() - 5, 5, " hand") == 0;
    const std::string code = text.substr(0, 3);
    if (code.size() != 3 || !p || !p->inventory)
        return 0;
    const char c[5] = {code[0], code[1], code[2], ' ', 0};
    const std::uint32_t wanted = sCode(c);
    Unit* item = nullptr;
    if (!hand)
        item = QuestsGivePlayerItem(g, p, wanted, 0, 2, 0);
    else
    {
        std::int32_t index = -1;
        // The code is checked before the held item is removed, so an unknown code doesn't cost the
        // player what is in the hand.
        if (!DataTblsGetItemRecordByCode(wanted, &index) || index < 0)
            return 0;
        if (Unit* held = InventoryGetItemAtBodyLoc(p->inventory, INVENTORY_RIGHT_HAND))
        {
            // The inventory is told that the weapon is gone while the item still exists, and only
            // then is the item removed.
            InventoryOnWeaponRemoved(p->inventory, held);
            ItemsRemoveItem(g, held);
        }
        item = ItemsCreateItemFromClass(p, index, g, 4, 2, 0, 1, 1, 0, 0, 0);
        if (item && InventoryPlaceItemInLayout(p->inventory, item, INVENTORY_RIGHT_HAND, 0, 0, nullptr) == 1)
            InventoryOnWeaponEquipped(p->inventory, item);
        else
            item = nullptr;
    }
    if (!item)
        return 0;
    TestCommandsAnswer(p, ("a4give " + code + (hand ? " hand" : "")).c_str());
    return 1;
}

void sSetUpGreeting(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sGreetTalk;
    r->events[QEVENT_NPC_MESSAGE] = sGreetMessage;
    r->npcMessages = kGreetSets;
    r->statusFn = NoStatus;
    r->npcSignalFn = sGreetSignal;
}
void sSetUpChatter(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sChatterTalk;
    r->npcMessages = kChatterSets;
    r->statusFn = NoStatus;
    r->npcSignalFn = sChatterSignal;
}
void sSetUpKill(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sKillTalk;
    r->events[QEVENT_NPC_TALK_END] = sKillTalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sKillLevelChange;
    r->events[QEVENT_MONSTER_KILLED] = sKillMonsterKilled;
    r->events[QEVENT_PLAYER_LEAVES] = sKillLeaves;
    r->events[QEVENT_NPC_MESSAGE] = sKillMessage;
    r->events[QEVENT_FIRST_PLAYER] = sKillFirstPlayer;
    r->npcMessages = kKillSets;
    r->npcSignalFn = sKillSignal;
    r->startUpFn = sKillStartUp;
    Give<KillData>(r);
}
void sSetUpCourt(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sCourtTalk;
    r->events[QEVENT_NPC_TALK_END] = sCourtTalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sCourtLevelChange;
    r->events[QEVENT_MONSTER_KILLED] = sCourtMonsterKilled;
    r->events[QEVENT_NPC_MESSAGE] = sCourtMessage;
    r->events[QEVENT_FIRST_PLAYER] = sCourtFirstPlayer;
    r->events[QEVENT_PLAYER_ENTERS] = sCourtPlayerEnters;
    r->npcMessages = kCourtSets;
    r->npcSignalFn = sCourtSignal;
    r->startUpFn = sCourtStartUp;
    Give<CourtData>(r);
}
void sSetUpForge(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sForgeTalk;
    r->events[QEVENT_NPC_TALK_END] = sForgeTalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sForgeLevelChange;
    r->events[QEVENT_ITEM_ACQUIRED] = sForgeItemAcquired;
    r->events[QEVENT_MONSTER_KILLED] = sForgeMonsterKilled;
    r->events[QEVENT_ITEM_LEAVES] = sForgeItemLeaves;
    r->events[QEVENT_PLAYER_LEAVES] = sForgeLeaves;
    r->events[QEVENT_NPC_MESSAGE] = sForgeMessage;
    r->events[QEVENT_FIRST_PLAYER] = sForgeFirstPlayer;
    r->events[QEVENT_PLAYER_ENTERS] = sForgePlayerEnters;
    r->npcMessages = kForgeSets;
    r->npcSignalFn = sForgeSignal;
    r->startUpFn = sForgeStartUp;
    r->status = 0;
    Give<ForgeData>(r);
}
} // namespace

// Attaches handlers, messages and private data by quest number. False tells the caller that the
// quest does not belong to this act, and the record is left untouched.
bool QuestsSetUpAct4(GameQuestRecord* r)
{
    switch (r->questId)
    {
    case 21:
        sSetUpGreeting(r);
        return true;
    case 29:
        sSetUpChatter(r);
        return true;
    case 22:
        sSetUpKill(r);
        return true;
    case 23:
        sSetUpCourt(r);
        return true;
    case 24:
        sSetUpForge(r);
        return true;
    default:
        return false;
    }
}

void QuestsAct4Handlers(QuestActHandlers& handlers)
{
    // The old handlers must be copied before operateObject is replaced. For the same reason this
    // is to be called once: a second call on the same table would save sOperateObject as its own
    // fallback, and it would call itself without end.
    sBelowHandlers = handlers;
    handlers.a4Forge = sSpawnGuardian;
    handlers.operateObject = sOperateObject;
    ObjModeSetOperateRow(49, sOperateForge);
    ObjModeSetOperateRow(52, sOpenSeal);
    ObjModeSetOperateRow(54, sGuardianSeal1);
    ObjModeSetOperateRow(55, sGuardianSeal2);
    ObjModeSetOperateRow(56, sGuardianSeal3);
    ObjModeSetOperateRow(73, sAct5Portal);
    ObjectsSetInitRow(48, sSetupForge);
    ObjectsSetInitRow(55, sSetupSpawnSpot);
    ObjectsSetInitRow(56, sSetupNothing);
    ObjectsSetInitRow(78, sSetupPortalMark);
    // The current hooks are read, two are changed and the whole set is written back, which keeps
    // hooks installed by others.
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.noteBossQuest22 = sKillMonsterThinks;
    monsters.deathEvent = QuestsMonsterDeathEvent;
    MonstersSetQuestHooks(&monsters);
    TestCommandsAdd("a4object", sObjectCommand);
    TestCommandsAdd("a4give", sGiveCommand);
}

// Reports whether the court has been cleared for the boss, not whether the quest is finished. A
// missing game or missing data gives 0.
int QuestsGetQuest23Flag(SGAMEDATA* game)
{
    const CourtData* d = game ? sCourt(game) : nullptr;
    return d ? d->levelCleared : 0;
}

// Answers 0 in expansion games. Unlike QuestsAct4BossKilled, it counts missing court data as a
// killed boss and returns 1.
int QuestsIsQuest23Byte20Set(SGAMEDATA* game)
{
    if (!game || game->expansion)
        return 0;
    const CourtData* d = sCourt(game);
    return !d || d->bossKilled ? 1 : 0;
}

int QuestsAct4BossKilled(SGAMEDATA* game)
{
    const CourtData* d = game ? sCourt(game) : nullptr;
    return d && d->bossKilled ? 1 : 0;
}

// A class outside 392 to 396 gives 0, the same answer as for a closed seal.
int QuestsAct4SealOpen(SGAMEDATA* game, std::uint32_t sealClass)
{
    const CourtData* d = game ? sCourt(game) : nullptr;
    return d && sealClass >= 392 && sealClass <= 396 ? d->seals[sealClass - 392] : 0;
}

std::uint32_t QuestsAct4Hammers(SGAMEDATA* game)
{
    const ForgeData* d = game ? sForge(game) : nullptr;
    return d ? d->hammers : 0;
}

// Passing null returns to the platform clock. A source changed during the closing countdown would
// be measured against a timerBase taken from the old one, so it should be set before the boss
// dies.
void QuestsAct4SetTickSource(std::uint32_t (*ticks)()) { sTicks = ticks; }
