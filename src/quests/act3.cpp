// The quests of act 3: the greeting at the arrival (quest 14), the scholar's book (15), the four
// parts of the flail (16) and the jade figurine's exchange (18), with the objects they run.
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"

#include <new>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_spawn.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/floor_items.h"
#include "server/objects/object_init.h"
#include "server/objects/object_operate.h"
#include "server/party_records.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/timed_events.h"
#include "model/items/item_queries.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "tables/text_list.h"

namespace
{
constexpr std::int32_t kTownLevel = 75;
// Acts count from zero here, so act 3 is 2. It is compared with what QuestsGetUnitAct returns, not
// with a level id such as kTownLevel.
constexpr std::int32_t kActIndex = 2;
constexpr std::int32_t kArrivalIndex = 15; // flag 0: the passage into act 3 was taken
constexpr std::uint16_t kSoundRefused = 19;
constexpr std::uint8_t kGameTypeSingle = 3;

// The index is a flag slot, which is not the quest id: quest 15 keeps its flags in slot 17.
// Passing kQ15 here would compile and read slot 15, the passage into the act.
bool sFlag(SGAMEDATA* g, Unit* p, std::int32_t index, unsigned f)
{
    return QuestsTestPlayerFlag(g, p, index, f) != 0;
}
// The reference to char[5] accepts only literals of exactly four characters plus the terminator,
// so a three-letter code must keep its trailing space: "bbb " compiles and "bbb" does not. A null
// game or unit counts as carrying nothing.
bool sCarries(SGAMEDATA* g, Unit* p, const char (&code)[5])
{
    return g && p && ItemsFindUnitItemByCode(g, p, QuestsItemCode(code)) != nullptr;
}
bool sInAct3(Unit* p) { return QuestsGetUnitAct(p) == kActIndex; }

// The cast from void* is unchecked, so T must be the type that sAllocate stored in this same
// record. Null comes back both for a missing record and for a failed allocation, and callers have
// to test for it.
template <typename T>
T* sData(GameQuestRecord* r)
{
    return r ? static_cast<T*>(r->privateData) : nullptr;
}
template <typename T>
T* sDataOf(SGAMEDATA* game, std::int32_t questId)
{
    return sData<T>(QuestsGetQuestRecord(game, questId));
}
// The record keeps its data as void*, which cannot be deleted correctly without its type. Each
// instantiation of this function carries that type for the freePrivate pointer.
template <typename T>
void sFree(void* data)
{
    delete static_cast<T*>(data);
}
// T{} zeroes every flag and counter, so a set-up function has to write only the fields that start
// at something else. When memory runs out null is stored; freePrivate is still valid then, because
// deleting null does nothing.
template <typename T>
T* sAllocate(GameQuestRecord* r)
{
    T* data = new (std::nothrow) T{};
    r->privateData = data;
    r->freePrivate = sFree<T>;
    return data;
}

// Valid in talk events only. The meaning of extra1 depends on the event: here it holds a TextList
// pointer, in message events the NPC's class, in level changes the level being left.
TextList* sTexts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
// An event without a unit yields -1, which equals none of the NPC classes compared below, so
// handlers need no separate null test.
std::int32_t sNpcClass(QuestEventArgs* a) { return a->unit ? static_cast<std::int32_t>(a->unit->classId) : -1; }

// ------------------------------------------------------------------------------------------
// Quest 14: the greeting of NPC 253 where a new arrival stands, then at its place in town.
constexpr std::int32_t kQ14 = 14, kQ14Index = 16;
constexpr std::uint32_t kGreeter = 253;

// The two flags record which of the two spots has already produced the greeter. npcUnitId is
// shared by both and holds the latest one spawned, with 0 meaning none yet.
struct ArrivalData
{
    std::uint8_t arrivalNpcSpawned, townNpcSpawned;
    std::uint32_t npcUnitId;
};

// The set number given to QuestsAddNpcMessages is a position in this table, so reordering rows
// changes what is said. The number after the inner braces is the count of filled entries in that
// set.
const NpcMessageSet kArrivalSets[3] = {{{{kGreeter, 465, 1}}, 1}, {{{kGreeter, 466, 1}}, 1}, {{}, 0}};

// Player class 1 gets set 1 (message 466) and the other classes set 0 (message 465). sArrivalHeard
// has to accept both numbers for the greeting to count as heard.
void sArrivalTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a) != static_cast<std::int32_t>(kGreeter) || sFlag(a->game, a->player, kQ14Index, QFLAG_DONE))
        return;
    QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(kGreeter), a->player->classId == 1 ? 1 : 0);
}

// Two flags with different reach are set: the player's own flag ends the greeting for that player,
// while game flag 13 stops the arrival spot and opens the town spot for the whole game.
void sArrivalHeard(GameQuestRecord*, QuestEventArgs* a)
{
    if (a->extra1 != kGreeter || (a->extra2 != 465 && a->extra2 != 466))
        return;
    QuestsSetPlayerFlag(a->game, a->player, kQ14Index, QFLAG_DONE);
    QuestsSetGameFlag(a->game, kQ14Index, 13);
}

// Carries an earlier result into a new game: if the first player has already heard the greeting,
// flag 13 is set at once and the greeter appears in town instead of at the arrival.
void sArrivalFirstPlayer(GameQuestRecord*, QuestEventArgs* a)
{
    if (sFlag(a->game, a->player, kQ14Index, QFLAG_DONE))
        QuestsSetGameFlag(a->game, kQ14Index, 13);
}

// Writes 0 and also returns 0, whereas the status functions of the other quests here return 1
// along with their code.
std::uint8_t sNoStatus(GameQuestRecord*, Unit*, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    if (out)
        *out = 0;
    return 0;
}

std::uint8_t sArrivalSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    return npcClass == static_cast<std::int32_t>(kGreeter) && !sFlag(r->game, player, kQ14Index, QFLAG_DONE) ? 1
                                                                                                             : 0;
}

// An id alone is not enough, since the unit found under it must still be of the greeter's class.
// An id of 0 skips the lookup.
bool sGreeterAlive(SGAMEDATA* game, const ArrivalData* d)
{
    Unit* m = d->npcUnitId ? SUnitFindUnit(game, UNIT_MONSTER, d->npcUnitId) : nullptr;
    return m && m->classId == kGreeter;
}

Unit* sSpawnGreeter(const ObjectInitParams& p)
{
    Unit* m = MonsterSpawn(p.game, p.room, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                           static_cast<std::int32_t>(kGreeter), 1, -1, 0);
    if (m)
        QuestsTrace("spawn %u %u level %d", m->unitType, m->classId, QuestsGetUnitLevel(m));
    // Null on a failed spawn. Both callers then leave their spawned flag unset, so a later run of
    // the object's init can try again.
    return m;
}

// Object init 49: where the greeter waits while nobody of the game has heard it.
void sInitArrivalSpot(const ObjectInitParams& p)
{
    ArrivalData* d = sDataOf<ArrivalData>(p.game, kQ14);
    // The spawned flag alone does not block this spot: if the greeter it produced can no longer be
    // found, another is spawned. Once flag 13 is set nothing more appears here.
    if (!d || QuestsTestGameFlag(p.game, kQ14Index, 13) || (d->arrivalNpcSpawned && sGreeterAlive(p.game, d)))
        return;
    if (Unit* m = sSpawnGreeter(p))
    {
        d->npcUnitId = m->unitId;
        d->arrivalNpcSpawned = 1;
    }
}

// Object init 50: its place in town once it has greeted someone (unless it still stands at the
// arrival).
void sInitTownSpot(const ObjectInitParams& p)
{
    ArrivalData* d = sDataOf<ArrivalData>(p.game, kQ14);
    // Unlike the arrival spot, this one spawns at most once per game. While the arrival's greeter
    // still exists it returns without setting townNpcSpawned, so two greeters do not stand at once
    // and a later init can still fill the place.
    if (!d || !QuestsTestGameFlag(p.game, kQ14Index, 13) || d->townNpcSpawned ||
        (d->arrivalNpcSpawned && sGreeterAlive(p.game, d)))
        return;
    if (Unit* m = sSpawnGreeter(p))
    {
        d->npcUnitId = m->unitId;
        d->townNpcSpawned = 1;
        m->flags |= QUEST_MARK_BITS;
    }
}

void sSetUpArrival(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sArrivalTalk;
    r->events[QEVENT_NPC_MESSAGE] = sArrivalHeard;
    r->events[QEVENT_FIRST_PLAYER] = sArrivalFirstPlayer;
    r->npcMessages = kArrivalSets;
    r->attachedEventsEnabled = 1;
    r->state = 0;
    r->flagIndex = kQ14Index;
    r->statusFn = sNoStatus;
    r->npcSignalFn = sArrivalSignal;
    r->startUpFn = nullptr;
    r->nextQuestId = 0;
    // The result needs no check here, because both spot inits return when the data is null.
    sAllocate<ArrivalData>(r);
}

// ------------------------------------------------------------------------------------------
// Quest 15: NPC 254 asks for the scholar's tome "bbb " from the lectern; its hand-in completes
// every player in the act at that moment (5 unspent attribute points each).
constexpr std::int32_t kQ15 = 15, kQ15Index = 17, kQ19 = 19;
constexpr std::uint32_t kScholar = 254;
constexpr std::uint16_t kSoundHandIn = 67;
constexpr std::int32_t kBookPoints = 5;

// Shared state of the tome for the whole game, not for one player. The lectern, the item events
// and the status function all read or change it, so a new way of creating a tome must keep
// bookTaken and booksInGame in step.
struct BookData
{
    // rewardOpen is 1 from set-up until the first completion and makes the reward a single event
    // per game. partyHasBook is scratch space that sBookStatusFn resets before each party scan.
    std::uint8_t rewardOpen, bookTaken, partyHasBook, bookLost;
    // Raised by the lectern, by a first player who brings a tome and by each carrier who enters;
    // lowered in sBookLeaves, which holds it at 0 or above.
    std::int32_t booksInGame;
    std::uint8_t soundPending;
    std::uint32_t soundPlayerId;
    // The mode sInitLectern gives the lectern: 0 while the tome is still on it, 2 once it is gone.
    std::uint32_t bookObjectMode;
};

// Sets 0 to 2 belong to quest states 1 to 3, set 3 to a player carrying the tome, and set 4 to one
// who has just finished. Message 564, which triggers the hand-in, appears in set 3 alone.
constexpr NpcMessageSet kBookSets[6] = {
    {{{254, 549, 1}}, 1},
    {{{254, 550, 2}, {255, 551, 2}, {264, 552, 2}, {252, 553, 2}, {253, 554, 2}, {245, 555, 2}, {297, 556, 2}}, 7},
    {{{254, 557, 2}, {255, 558, 2}, {264, 559, 2}, {252, 560, 2}, {253, 561, 2}, {245, 562, 2}, {297, 563, 2}}, 7},
    {{{254, 564, 1}, {255, 565, 2}, {264, 566, 2}, {252, 567, 2}, {253, 568, 2}, {245, 569, 2}, {297, 570, 2}}, 7},
    {{{245, 569, 2}, {297, 570, 2}}, 2},
    {{}, 0},
};

bool sBook(SGAMEDATA* g, Unit* p) { return sCarries(g, p, "bbb "); }

int sBookNotify(SGAMEDATA* game, Unit* p, void*)
{
    // Skips a player whose quest is done but who has neither QFLAG_TOOK_PART nor
    // QFLAG_DONE_WITHOUT. Those two flags are given in sBookCompletion, so someone who saw it
    // happen is still told.
    const bool done = sFlag(game, p, kQ15Index, QFLAG_DONE) || sFlag(game, p, kQ15Index, QFLAG_DONE_EARLIER);
    if (!done || sFlag(game, p, kQ15Index, QFLAG_TOOK_PART) || sFlag(game, p, kQ15Index, QFLAG_DONE_WITHOUT))
        QuestsSendStatus(game, p, kQ15);
    return 0;
}

void sBookStatus(GameQuestRecord* r, std::uint8_t status, int broadcast)
{
    r->statusDetail = 0;
    QuestsSetStatus(r, status, nullptr, sBookNotify, broadcast);
}

// Flag 2 (handed out) for every player not yet done nor waiting.
void sBookHandedOutToAll(GameQuestRecord* r)
{
    // Flag 2 outlives the state of the record: sBookFirstPlayer reads it to resume at state 2 when
    // the player opens another game without the tome.
    QuestsForEachPlayer(
        r->game,
        [](SGAMEDATA* g, Unit* p, void*) -> int
        {
        if (!sFlag(g, p, kQ15Index, QFLAG_DONE) && !sFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING))
            QuestsSetPlayerFlag(g, p, kQ15Index, 2);
        return 0;
        },
        nullptr);
}

// The order of the three passes matters. Payment looks for QFLAG_REWARD_WAITING, which the first
// pass sets, and the last pass relies on QFLAG_DONE to leave participants alone. With three
// players, two of them in act 3 and none done or waiting before, two get 5 points each and the
// third gets QFLAG_DONE_WITHOUT.
void sBookCompletion(SGAMEDATA* game)
{
    // Those in the act take part; the reward goes to every player waiting for it; the rest
    // had no part.
    QuestsForEachPlayer(
        game,
        [](SGAMEDATA* g, Unit* p, void*) -> int
        {
        if (sInAct3(p) && !sFlag(g, p, kQ15Index, QFLAG_DONE) && !sFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING))
        {
            QuestsSetPlayerFlag(g, p, kQ15Index, QFLAG_TOOK_PART);
            QuestsSetPlayerFlag(g, p, kQ15Index, QFLAG_DONE);
            QuestsSetPlayerFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING);
            QuestsSendQuestFlags(g, p);
        }
        return 0;
        },
        nullptr);
    QuestsForEachPlayer(
        game,
        [](SGAMEDATA* g, Unit* p, void*) -> int
        {
        if (sFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING))
        {
            StatsAddUnitStat(p, kStatStatPoints, kBookPoints, 0);
            QuestsSendStatusDetail2(p, kQ15);
            // Clearing the waiting flag right after paying is what keeps the same player from
            // being paid a second time.
            QuestsClearPlayerFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING);
        }
        return 0;
        },
        nullptr);
    QuestsForEachPlayer(
        game,
        [](SGAMEDATA* g, Unit* p, void*) -> int
        {
        if (!sFlag(g, p, kQ15Index, QFLAG_DONE) && !sFlag(g, p, kQ15Index, QFLAG_REWARD_WAITING))
            QuestsSetPlayerFlag(g, p, kQ15Index, QFLAG_DONE_WITHOUT);
        return 0;
        },
        nullptr);
}

// Installed by sBookHeard at the hand-in, so the sound comes when the talk ends and not in the
// middle of message 564. Player classes 5 and 6 hear nothing, though the pending mark is cleared
// for them as well.
void sBookTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    BookData* d = sData<BookData>(r);
    if (!d || sNpcClass(a) != static_cast<std::int32_t>(kScholar) || !d->soundPending)
        return;
    if (a->player && a->player->unitId == d->soundPlayerId && a->player->classId != 5 && a->player->classId != 6)
        SUnitQueueSound(a->player, kSoundHandIn, a->player);
    d->soundPending = 0;
}

// Carrying the tome outranks both the done flag and the state, so the hand-in text is offered even
// if the state never reached 3. Without the tome, state 2 gives set 1, for instance message 550
// from NPC 254, and states 4 and 5 give nothing to a player who is not done.
void sBookTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    const std::int32_t npc = sNpcClass(a);
    const bool done = sFlag(g, p, kQ15Index, QFLAG_DONE);
    if (done && !sFlag(g, p, kQ15Index, QFLAG_TOOK_PART))
        return;
    if (sBook(g, p))
        QuestsAddNpcMessages(r, sTexts(a), npc, 3);
    else if (done)
    {
        // sBookHeard puts a player on this list at the hand-in, and QuestsRemoveEventPlayer is
        // called when that player leaves town, so the closing texts belong to the same visit.
        if (QuestsRecordHasPlayer(r, p->unitId))
            QuestsAddNpcMessages(r, sTexts(a), npc, 4);
    }
    else if (r->active && r->state >= 1 && r->state <= 3)
        QuestsAddNpcMessages(r, sTexts(a), npc, r->state - 1);
}

// Two messages of NPC 254 drive the quest: 549 hands it out and moves it to state 2, 564 ends it.
// Other messages and players already done change nothing.
void sBookHeard(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    BookData* d = sData<BookData>(r);
    if (!d || a->extra1 != kScholar || sFlag(g, p, kQ15Index, QFLAG_DONE))
        return;
    if (a->extra2 == 549)
    {
        QuestsSetState(r, 2);
        sBookStatus(r, 1, 1);
        sBookHandedOutToAll(r);
        QuestsSendNpcMessages(g, p, a->unit);
        return;
    }
    if (a->extra2 != 564)
        return;
    QuestsSendNpcMessages(g, p, a->unit);
    if (sFlag(g, p, kQ15Index, QFLAG_DONE))
        return;
    if (sBook(g, p))
    {
        // The tome is taken first and the talk-end handler is installed only in this case, so the
        // sound is tied to a tome that was really handed over.
        QuestsRemovePlayerItem(g, p, QuestsItemCode("bbb "));
        d->soundPending = 1;
        d->soundPlayerId = p->unitId;
        r->events[QEVENT_NPC_TALK_END] = sBookTalkEnd;
    }
    // Closing the gate after the completion means that a second hand-in in the same game pays
    // nobody again.
    if (d->rewardOpen)
    {
        sBookCompletion(g);
        d->rewardOpen = 0;
    }
    sBookStatus(r, QSTATUS_FINISHED_HERE, 0);
    QuestsPlayerListAdd(&r->players, p->unitId);
    // QFLAG_TOOK_PART may have been set a moment ago by sBookCompletion, so this test has to come
    // after it.
    if (sFlag(g, p, kQ15Index, QFLAG_TOOK_PART) && r->active)
    {
        QuestsSetGameFlag(g, kQ15Index, 13);
        if (r->state != 5)
        {
            // State 5 must be set before startUpFn runs: while the quest is active in another
            // state, sBookStartUp returns at once and quest 19 is not started.
            QuestsSetState(r, 5);
            if (r->startUpFn)
                r->startUpFn(r);
        }
    }
}

void sBookLevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    const auto oldLevel = static_cast<std::int32_t>(a->extra1), newLevel = static_cast<std::int32_t>(a->extra2);
    // Entering level 79 opens the quest even if no NPC has spoken of it. State 1 is what makes set
    // 0 and the scholar's signal available.
    if (newLevel == 79 && r->active && r->state == 0)
        QuestsSetState(r, 1);
    if (oldLevel != kTownLevel)
        return;
    QuestsRemoveEventPlayer(r, a);
    // Leaving town after message 549 moves state 2 to 3, so the townspeople switch from set 1 to
    // set 2: NPC 254 says 557 where it said 550 before.
    if (r->state == 2 && !sFlag(a->game, a->player, kQ15Index, QFLAG_DONE))
    {
        if (r->status != 1)
            sBookStatus(r, 1, 1);
        QuestsSetState(r, 3);
        sBookHandedOutToAll(r);
    }
}

// State 4 lies outside the range 1 to 3 that sBookTalk turns into sets, so while the tome is held
// its carrier is offered set 3 and others not yet done hear nothing about it.
void sBookAcquired(GameQuestRecord* r, QuestEventArgs*)
{
    if (!r->active)
        return;
    sBookStatus(r, 2, 1);
    QuestsSetState(r, 4);
}

// Undoes sBookAcquired: back in state 3, the townspeople offer set 2 again and the status returns
// to 1.
void sBookDropped(GameQuestRecord* r, QuestEventArgs*)
{
    if (!r->active)
        return;
    QuestsSetState(r, 3);
    sBookStatus(r, 1, 1);
}

void sBookLeaves(GameQuestRecord* r, QuestEventArgs*)
{
    BookData* d = sData<BookData>(r);
    if (!d)
        return;
    // The clamp keeps a surplus event from driving the count negative, which would make the next
    // entering carrier miss the test for 0 in sBookPlayerEnters.
    if (--d->booksInGame <= 0)
    {
        d->booksInGame = 0;
        if (r->active && d->bookTaken && r->state <= 3)
        {
            d->bookLost = 1;
            sBookStatus(r, 8, 1);
        }
    }
}

void sBookPlayerEnters(GameQuestRecord* r, QuestEventArgs* a)
{
    BookData* d = sData<BookData>(r);
    if (!d || !sBook(a->game, a->player))
        return;
    // The old count is tested and then raised, so just the first tome to come back undoes the lost
    // status. From 0, one carrier makes it 1 and restores status 2; a second makes it 2 and
    // changes nothing else.
    if (d->booksInGame++ == 0 && r->active && d->bookLost)
    {
        d->bookLost = 0;
        sBookStatus(r, 2, 1);
    }
}

// Rebuilds the record from what the first player brings, with done ranking above a carried tome
// and the tome above flag 2. Status and state are assigned directly, without the setters that the
// running quest uses.
void sBookFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    BookData* d = sData<BookData>(r);
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (!d)
        return;
    if (sFlag(g, p, kQ15Index, QFLAG_DONE))
        QuestsSetGameFlag(g, kQ15Index, 13);
    else if (sBook(g, p))
    {
        r->status = 2;
        r->state = 4;
        ++d->booksInGame;
        // With a tome already in a player's hands the lectern must look emptied, and since it then
        // does not stand in mode 0, sOperateLectern refuses it.
        d->bookObjectMode = 2;
        d->bookTaken = 1;
    }
    else if (sFlag(g, p, kQ15Index, 2))
    {
        r->status = 1;
        r->state = 2;
    }
}

// The party callback captures nothing, so the quest data reaches it through the void* argument
// wrapped in this struct.
struct PartyBookScan
{
    BookData* data;
};

// Works out a code for one player instead of repeating the record's status, so two players in the
// same game can see different ones. The first matching case wins: the passage into the act, then
// done, then a tome carried, then a tome in the party.
std::uint8_t sBookStatusFn(GameQuestRecord* r, Unit* p, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    SGAMEDATA* g = r->game;
    BookData* d = sData<BookData>(r);
    std::uint8_t code = 0;
    if (!sFlag(g, p, kArrivalIndex, QFLAG_DONE))
        code = 0;
    else if (sFlag(g, p, kQ15Index, QFLAG_DONE))
        code = sFlag(g, p, kQ15Index, QFLAG_TOOK_PART) ? 13 : 11;
    else if (sBook(g, p))
        code = 2;
    else
    {
        bool partyBook = false;
        if (d && SUnitGetPartyId(p) != PARTY_NONE)
        {
            // Must be cleared before the scan, since the callback only ever sets it and an old 1
            // would show the tome as still in the party.
            d->partyHasBook = 0;
            PartyBookScan scan{d};
            PartyForEachMember(
                g, SUnitGetPartyId(p),
                [](SGAMEDATA* game, Unit* member, void* arg)
                {
                if (sBook(game, member))
                    static_cast<PartyBookScan*>(arg)->data->partyHasBook = 1;
                },
                &scan);
            partyBook = d->partyHasBook != 0;
        }
        // Below a party tome the record decides. In state 4 a player in act 3 sees 1 while a tome
        // is in the game, and others see 12. In state 3 or lower, a tome taken with none left
        // gives 8 in a single-player game and 9 in others.
        if (partyBook)
            code = 2;
        else if (!r->active)
            code = 0;
        else if (r->state > 3)
            code = sInAct3(p) && d && d->booksInGame != 0 ? 1 : 12;
        else if (d && d->bookTaken && d->booksInGame == 0)
            code = g->gameType == kGameTypeSingle ? 8 : 9;
        else
            code = 1;
    }
    if (out)
        *out = code;
    return 1;
}

// A carried tome signals in any state. Without it the scholar signals in state 1 alone, that is,
// after level 79 was reached and before message 549 moved the quest to state 2.
std::uint8_t sBookSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* p, QuestRecord*, Unit*)
{
    if (npcClass != static_cast<std::int32_t>(kScholar))
        return 0;
    SGAMEDATA* g = r->game;
    if (sBook(g, p))
        return 1;
    return r->state == 1 && !sFlag(g, p, kQ15Index, QFLAG_DONE) && !sFlag(g, p, kQ15Index, QFLAG_DONE_EARLIER) ? 1
                                                                                                               : 0;
}

// One link in a chain of quests: while active and unfinished it answers 1 and stops there, and
// otherwise it passes the call to quest 19 and returns that answer, or 0 if there is none to call.
std::uint8_t sBookStartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
        return 1;
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, kQ19);
    return next && next->startUpFn ? static_cast<std::uint8_t>(next->startUpFn(next) & 0xFF) : 0;
}

// Object operate 28: the lectern gives up its tome once.
std::uint32_t sOperateLectern(const ObjectOperateParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, kQ15);
    BookData* d = sData<BookData>(r);
    // Mode 0 is the untouched lectern. Setting mode 2 below is what turns away a second attempt.
    if (!d || !r->active || p.object->mode != 0 || !p.operator_ || p.operator_->unitType != UNIT_PLAYER)
        return 0;
    if (sFlag(p.game, p.operator_, kQ15Index, QFLAG_DONE))
    {
        SUnitQueueSound(p.operator_, kSoundRefused, p.operator_);
        return 0;
    }
    // The drop call is given the object and no item code, so the code has to be put on the object
    // beforehand.
    p.object->dropItemCode = QuestsItemCode("bbb ");
    Unit* book = ItemsCreateDropByCode(p.game, p.object, 2, nullptr, nullptr, -1, 0);
    // Nothing has been recorded yet at this point, so a failed drop leaves the lectern in mode 0
    // and it can be operated again.
    if (!book)
        return 0;
    // The tome tells its quest when it is picked up or put down.
    QuestsAttachUnit(p.game, book, kQ15);
    UnitsSetAnimMode(p.object, 2);
    d->bookTaken = 1;
    ++d->booksInGame;
    d->bookObjectMode = 2;
    // Also lifts state 0, 1 or 2 to 3, so a party that finds the tome without having talked to the
    // scholar continues at the right step.
    if (r->state != 3)
        QuestsSetState(r, 3);
    if (r->status != 1)
        sBookStatus(r, 1, 0);
    return 1;
}

// Object init 23: the lectern stands emptied once its tome was taken (or the quest is over).
void sInitLectern(const ObjectInitParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, kQ15);
    BookData* d = sData<BookData>(r);
    if (!r)
    {
        QuestsFault(p.game, "the lectern without the book's quest");
        return;
    }
    // The room can be set up after the tome was taken, so the mode comes from the quest data. An
    // inactive quest, or one without data, shows the emptied lectern.
    UnitsSetAnimMode(p.object, r->active && d ? d->bookObjectMode : 2);
}

void sSetUpBook(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sBookTalk;
    r->events[QEVENT_LEVEL_CHANGED] = sBookLevelChanged;
    r->events[QEVENT_ITEM_ACQUIRED] = sBookAcquired;
    r->events[QEVENT_ITEM_DROPPED] = sBookDropped;
    r->events[QEVENT_ITEM_LEAVES] = sBookLeaves;
    r->events[QEVENT_PLAYER_LEAVES] = QuestsRemoveDonePlayer;
    r->events[QEVENT_NPC_MESSAGE] = sBookHeard;
    r->events[QEVENT_FIRST_PLAYER] = sBookFirstPlayer;
    r->events[QEVENT_PLAYER_ENTERS] = sBookPlayerEnters;
    r->npcMessages = kBookSets;
    r->attachedEventsEnabled = 1;
    r->state = 0;
    r->finalState = 4;
    r->nextQuestId = kQ19;
    r->flagIndex = kQ15Index;
    r->statusFn = sBookStatusFn;
    r->npcSignalFn = sBookSignal;
    r->startUpFn = sBookStartUp;
    // The other fields start at zero, but the reward gate has to start open or sBookCompletion
    // would not run. QEVENT_NPC_TALK_END is left out above because sBookHeard installs it at a
    // hand-in.
    if (BookData* d = sAllocate<BookData>(r))
        d->rewardOpen = 1;
}
// ------------------------------------------------------------------------------------------
// Quest 18: a champion or unique of the act is claimed and drops the jade figurine "j34 ";
// NPC 264 trades it for the golden bird "g34 ", NPC 254 takes that and later gives "xyz ".
constexpr std::int32_t kQ18 = 18, kQ18Index = 20, kQ16 = 16, kQ17 = 17;
constexpr std::uint32_t kHealer = 245, kOracle = 252, kBoatman = 264, kPeddler = 255, kHermit = 297;
constexpr std::uint16_t kSoundFigurine = 72;

// Three flags steer the figurine's drop. dropArmed means none has dropped yet, claimArmed that a
// monster may be claimed, and claimDropPending that one is claimed and awaited. Claiming needs the
// first two; the kill needs dropArmed and claimDropPending.
struct ExchangeData
{
    std::uint8_t npcActionPending, claimArmed, claimDropPending;
    std::uint32_t claimedMonsterId;
    // Each of these holds back a status change until the talk with the named NPC ends.
    // sExchangeHeard sets them, and sExchangeTalkEnd sends the status and clears them.
    std::uint8_t notifyAt254, notifyAt245Item, notifyAt245Exchanged, notifyAt264;
    std::uint8_t dropArmed;
    // Counts figurines and birds together, so a successful trade with NPC 264 lowers it by one and
    // raises it by one.
    std::int32_t itemCount;
    std::uint8_t itemDropped, itemLost;
    // Must be written before each call of sExchangePartyPass, which hands this flag to the party.
    // The values used are 2, 4 and QFLAG_REWARD_WAITING.
    std::uint32_t partyFlag;
};

// Sets 0 and 7 carry the same messages, 527 and 528, and differ in the third number for NPC 245;
// sets 2 and 3 do the same for 531. sExchangeTalk picks between them by whether the player has
// already heard the message.
constexpr NpcMessageSet kExchangeSets[9] = {
    {{{kHealer, 527, 1}, {kOracle, 528, 2}}, 2},
    {{{kBoatman, 529, 1}}, 1},
    {{{kHealer, 531, 2}, {kScholar, 534, 1}, {kHermit, 530, 2}, {kGreeter, 532, 2}, {kOracle, 533, 2}}, 5},
    {{{kHealer, 531, 1}, {kGreeter, 532, 2}, {kOracle, 533, 2}}, 3},
    {{{kScholar, 534, 2}, {kPeddler, 535, 2}, {kGreeter, 536, 2}, {kHermit, 537, 2}}, 4},
    {{{kScholar, 538, 1}, {kBoatman, 539, 2}, {kHealer, 540, 2}, {kPeddler, 541, 2}}, 4},
    {{{kScholar, 538, 2}, {kBoatman, 539, 2}, {kHealer, 540, 2}, {kPeddler, 541, 2}, {kHermit, 542, 2}}, 5},
    {{{kHealer, 527, 2}, {kOracle, 528, 2}}, 2},
    {{}, 0},
};

bool sFigurine(SGAMEDATA* g, Unit* p) { return sCarries(g, p, "j34 "); }
bool sBird(SGAMEDATA* g, Unit* p) { return sCarries(g, p, "g34 "); }
bool sExchangeClosed(SGAMEDATA* g, Unit* p)
{
    return sFlag(g, p, kQ18Index, QFLAG_DONE) || sFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING);
}

int sExchangeNotify(SGAMEDATA* game, Unit* p, void*)
{
    // The same filter as in sBookNotify: players who finished without a part in this game's run
    // are left out.
    const bool done = sFlag(game, p, kQ18Index, QFLAG_DONE) || sFlag(game, p, kQ18Index, QFLAG_DONE_EARLIER);
    if (!done || sFlag(game, p, kQ18Index, QFLAG_TOOK_PART) || sFlag(game, p, kQ18Index, QFLAG_DONE_WITHOUT))
        QuestsSendStatus(game, p, kQ18);
    return 0;
}

void sExchangeStatus(GameQuestRecord* r, std::uint8_t status, int broadcast)
{
    r->statusDetail = 0;
    QuestsSetStatus(r, status, nullptr, sExchangeNotify, broadcast);
}

struct PartyPass
{
    std::uint32_t flag;
};

// Progress reaches the party members who are neither done nor waiting for the reward.
void sExchangePartyPass(SGAMEDATA* g, Unit* p, ExchangeData* d)
{
    if (SUnitGetPartyId(p) == PARTY_NONE)
        return;
    PartyPass pass{d->partyFlag};
    PartyForEachMember(
        g, SUnitGetPartyId(p),
        [](SGAMEDATA* game, Unit* member, void* arg)
        {
        if (!sExchangeClosed(game, member))
            QuestsSetPlayerFlag(game, member, kQ18Index, static_cast<PartyPass*>(arg)->flag);
        },
        &pass);
}

// Installed as the kill handler only while a monster is claimed, and it removes itself once the
// figurine has dropped. At most one figurine per game comes from here, because dropArmed is not
// set again.
void sExchangeKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d || !r->active || !d->claimDropPending || !d->dropArmed || !a->unit)
        return;
    if (a->player && sFlag(a->game, a->player, kQ18Index, QFLAG_DONE))
        return; // the claim stays for someone who still needs the figurine
    a->unit->dropItemCode = QuestsItemCode("j34 ");
    if (Unit* item = ItemsCreateDropByCode(a->game, a->unit, 2, nullptr, nullptr, -1, 0))
    {
        QuestsAttachUnit(a->game, item, kQ18);
        r->events[QEVENT_MONSTER_KILLED] = nullptr;
        d->dropArmed = 0;
        d->itemDropped = 1;
        ++d->itemCount;
        if (r->state == 0)
            QuestsSetState(r, 1);
        if (r->status == 0)
            sExchangeStatus(r, 1, 1);
    }
    else
        d->claimArmed = 1;
    // Either outcome ends this claim. After a drop, dropArmed is 0 and blocks further claims;
    // after a failed drop, claimArmed is 1 again with dropArmed still set, so the next suitable
    // monster can be claimed.
    d->claimDropPending = 0;
}

void sExchangeAcquired(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (!p || !a->unit || sExchangeClosed(g, p))
        return;
    const std::uint32_t code = ItemsGetCode(a->unit);
    if (code == QuestsItemCode("j34 "))
    {
        sExchangeStatus(r, 1, 1);
        QuestsSetState(r, 1);
        // Flag 6 remembers that the sound was played, so dropping the figurine and picking it up
        // again stays silent.
        if (!sFlag(g, p, kQ18Index, 6))
        {
            QuestsSetPlayerFlag(g, p, kQ18Index, 6);
            SUnitQueueSound(p, kSoundFigurine, p);
        }
    }
    else if (code == QuestsItemCode("g34 "))
    {
        QuestsSetState(r, 3);
        sExchangeStatus(r, 3, 1);
    }
}

// Tests run from the furthest stage back: done, waiting for the reward, the bird, then the
// figurine. A player holding both items is therefore treated as having the bird.
void sExchangeTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    ExchangeData* d = sData<ExchangeData>(r);
    const std::int32_t npc = sNpcClass(a);
    if (!d)
        return;
    if (sFlag(g, p, kQ18Index, QFLAG_DONE))
    {
        if (QuestsRecordHasPlayer(r, p->unitId))
            QuestsAddNpcMessages(r, sTexts(a), npc, 6);
        return;
    }
    // The scholar's bow after taking the bird is not played by the town AI: the talk that
    // follows stands in for its end.
    if (npc == static_cast<std::int32_t>(kScholar))
        d->npcActionPending = 0;
    // Reward waiting comes before the items because a party member can be waiting without having
    // held either. Set 5 is where NPC 254 offers message 538.
    if (sFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING))
        QuestsAddNpcMessages(r, sTexts(a), npc, 5);
    else if (sBird(g, p))
        QuestsAddNpcMessages(r, sTexts(a), npc,
                             npc == static_cast<std::int32_t>(kHealer) && !sFlag(g, p, kQ18Index, 4) ? 3 : 2);
    else if (sFigurine(g, p))
    {
        // These two NPCs comment on the figurine, with flag 2 telling whether NPC 245 has done so
        // before. The others get set 1, which has an entry for NPC 264 alone, the trade message
        // 529.
        if (npc == static_cast<std::int32_t>(kHealer) || npc == static_cast<std::int32_t>(kOracle))
            QuestsAddNpcMessages(r, sTexts(a), npc, sFlag(g, p, kQ18Index, 2) ? 7 : 0);
        else
            QuestsAddNpcMessages(r, sTexts(a), npc, 1);
    }
}

// The handler stays installed after use, but each mark is cleared as its status is sent, so later
// talks repeat nothing. If both marks of NPC 245 are set, status 2 goes out first and 4 is the one
// that remains.
void sExchangeTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d)
        return;
    switch (sNpcClass(a))
    {
    case static_cast<std::int32_t>(kHealer):
        if (d->notifyAt245Item)
            sExchangeStatus(r, 2, 1), d->notifyAt245Item = 0;
        if (d->notifyAt245Exchanged)
            sExchangeStatus(r, 4, 1), d->notifyAt245Exchanged = 0;
        break;
    case static_cast<std::int32_t>(kBoatman):
        if (d->notifyAt264)
            sExchangeStatus(r, 3, 1), d->notifyAt264 = 0;
        break;
    case static_cast<std::int32_t>(kScholar):
        if (d->notifyAt254)
        {
            sExchangeStatus(r, 5, 1);
            d->notifyAt254 = 0;
            d->npcActionPending = 1;
        }
        break;
    default:
        break;
    }
}

void sExchangeHeard(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d || sFlag(g, p, kQ18Index, QFLAG_DONE))
        return;
    const std::uint32_t npc = static_cast<std::uint32_t>(a->extra1), message = a->extra2;
    // The message number does not prove that the player still has the figurine, so it is looked up
    // again before anything is exchanged.
    if (npc == kBoatman && message == 529 && sFigurine(g, p))
    {
        r->events[QEVENT_NPC_TALK_END] = sExchangeTalkEnd;
        QuestsRemovePlayerItem(g, p, QuestsItemCode("j34 "));
        --d->itemCount;
        if (Unit* bird = QuestsGivePlayerItem(g, p, QuestsItemCode("g34 "), 0, 2, 1))
        {
            // Attached like the figurine before it, so that picking the bird up or losing it is
            // reported to this quest.
            QuestsAttachUnit(g, bird, kQ18);
            ++d->itemCount;
            QuestsSetState(r, 3);
            d->notifyAt264 = 1;
        }
    }
    else if (npc == kScholar && message == 534 && sBird(g, p) && !sExchangeClosed(g, p))
    {
        QuestsRemovePlayerItem(g, p, QuestsItemCode("g34 "));
        --d->itemCount;
        if (r->active && r->state != 4)
            QuestsSetState(r, 4);
        QuestsSetPlayerFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING);
        d->notifyAt254 = 1;
        r->events[QEVENT_NPC_TALK_END] = sExchangeTalkEnd;
        d->partyFlag = QFLAG_REWARD_WAITING;
        // Party members not yet done become waiting too. Each of them can then hear message 538
        // and receive "xyz " without having carried the figurine or the bird.
        sExchangePartyPass(g, p, d);
    }
    else if (npc == kScholar && message == 538)
    {
        if (sFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING))
        {
            QuestsClearPlayerFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING);
            QuestsSetPlayerFlag(g, p, kQ18Index, QFLAG_DONE);
            QuestsSetPlayerFlag(g, p, kQ18Index, QFLAG_TOOK_PART);
            for (unsigned f = 2; f <= 11; ++f)
                QuestsClearPlayerFlag(g, p, kQ18Index, f);
            // Has to follow the loop, which clears flags 2 to 11 and would wipe flag 5 as well.
            QuestsSetPlayerFlag(g, p, kQ18Index, 5);
            // As with the book, state 5 has to be in place before startUpFn is called below, or
            // sExchangeStartUp returns early and quests 16 and 17 are not started.
            if (r->active)
                QuestsSetState(r, 5);
            QuestsGivePlayerItem(g, p, QuestsItemCode("xyz "), 0, 2, 1);
            QuestsSendQuestFlags(g, p);
            QuestsPlayerListAdd(&r->players, p->unitId);
        }
        if (sFlag(g, p, kQ18Index, QFLAG_TOOK_PART))
        {
            QuestsSetGameFlag(g, kQ18Index, 13);
            if (r->startUpFn)
                r->startUpFn(r);
        }
    }
    else if (npc == kHealer && message == 527)
    {
        QuestsSetPlayerFlag(g, p, kQ18Index, 2);
        // Only state 1 moves on to 2, so hearing message 527 late cannot pull the quest back from
        // the bird's stage.
        if (r->state == 1)
        {
            QuestsSetState(r, 2);
            d->notifyAt245Item = 1;
            r->events[QEVENT_NPC_TALK_END] = sExchangeTalkEnd;
        }
        QuestsSendNpcMessages(g, p, a->unit);
        d->partyFlag = 2;
        sExchangePartyPass(g, p, d);
    }
    else if (npc == kHealer && message == 531)
    {
        QuestsSetPlayerFlag(g, p, kQ18Index, 4);
        d->notifyAt245Exchanged = 1;
        r->events[QEVENT_NPC_TALK_END] = sExchangeTalkEnd;
        QuestsSendNpcMessages(g, p, a->unit);
        d->partyFlag = 4;
        sExchangePartyPass(g, p, d);
    }
}

void sExchangeLevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    // Leaving town ends the visit in which a finished player is still offered the closing texts of
    // set 6.
    if (static_cast<std::int32_t>(a->extra1) == kTownLevel)
        QuestsRemoveEventPlayer(r, a);
}

void sExchangeFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    ExchangeData* d = sData<ExchangeData>(r);
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (!d)
        return;
    // A first player who is done or waiting switches the quest off for the game, and with both
    // flags at 0 no monster is claimed for a figurine.
    if (sExchangeClosed(g, p))
        r->active = 0, d->claimArmed = 0, d->dropArmed = 0;
    else if (sBird(g, p))
    {
        // One of the two items already exists, so another figurine must not drop. The flags the
        // player has kept decide how far the talks had come: a bird with flag 4 resumes at status
        // 4, without it at 3.
        d->claimArmed = d->dropArmed = 0;
        r->state = 3;
        r->status = sFlag(g, p, kQ18Index, 4) ? 4 : 3;
    }
    else if (sFigurine(g, p))
    {
        d->claimArmed = d->dropArmed = 0;
        const bool told = sFlag(g, p, kQ18Index, 2);
        r->status = told ? 2 : 1;
        r->state = told ? 2 : 1;
    }
}

void sExchangePlayerEnters(GameQuestRecord* r, QuestEventArgs* a)
{
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d)
        return;
    const bool bird = sBird(a->game, a->player);
    d->itemCount += (sFigurine(a->game, a->player) ? 1 : 0) + (bird ? 1 : 0);
    // The count was just raised, so 1 means this player brought back the single item. Coming in
    // with the bird restores status 3, with the figurine status 1.
    if (d->itemCount == 1 && r->active && d->itemLost)
    {
        d->itemLost = 0;
        sExchangeStatus(r, bird ? 3 : 1, 1);
    }
}

void sExchangeLeaves(GameQuestRecord* r, QuestEventArgs*)
{
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d)
        return;
    if (--d->itemCount <= 0)
    {
        d->itemCount = 0;
        // itemDropped limits the lost status to games where the figurine dropped from a monster.
        // The itemLost mark lets sExchangePlayerEnters take the status back.
        if (r->active && d->itemDropped && r->state <= 3)
        {
            d->itemLost = 1;
            sExchangeStatus(r, 6, 1);
        }
    }
}

// What the player has or has done decides first; the record's own status is the fallback for
// someone empty-handed. A recorded status of 6 or more is shown as 6 in a single-player game and
// as 7 in others.
std::uint8_t sExchangeStatusFn(GameQuestRecord* r, Unit* p, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    SGAMEDATA* g = r->game;
    std::uint8_t code = 0;
    if (!sFlag(g, p, kArrivalIndex, QFLAG_DONE))
        code = 0;
    else if (sFlag(g, p, kQ18Index, QFLAG_REWARD_WAITING))
        code = 5;
    else if (sFlag(g, p, kQ18Index, QFLAG_DONE))
        code = sFlag(g, p, kQ18Index, QFLAG_TOOK_PART) ? 13 : 11;
    else if (sBird(g, p))
        code = sFlag(g, p, kQ18Index, 4) ? 4 : 3;
    else if (sFigurine(g, p))
        code = sFlag(g, p, kQ18Index, 2) ? 2 : 1;
    else if (!r->active)
        code = 0;
    else if (r->status >= 6)
        code = g->gameType == kGameTypeSingle ? 6 : 7;
    else
        code = r->status;
    if (out)
        *out = code;
    return 1;
}

// NPC 245 signals once for each item, until flag 2 or flag 4 shows that its comment was heard. The
// two NPCs who take an item signal as long as the player carries it.
std::uint8_t sExchangeSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* p, QuestRecord*, Unit*)
{
    SGAMEDATA* g = r->game;
    if (sExchangeClosed(g, p))
        return 0;
    switch (npcClass)
    {
    case static_cast<std::int32_t>(kHealer):
        return (sFigurine(g, p) && !sFlag(g, p, kQ18Index, 2)) || (sBird(g, p) && !sFlag(g, p, kQ18Index, 4)) ? 1
                                                                                                              : 0;
    case static_cast<std::int32_t>(kBoatman):
        return sFigurine(g, p) ? 1 : 0;
    case static_cast<std::int32_t>(kScholar):
        return sBird(g, p) ? 1 : 0;
    default:
        return 0;
    }
}

// Finishing this quest opens two others. Both are called even if the first answers 1, and their
// answers are combined with a bitwise or.
std::uint8_t sExchangeStartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
        return 1;
    std::uint8_t result = 0;
    for (std::int32_t id : {kQ16, kQ17})
        if (GameQuestRecord* q = QuestsGetQuestRecord(r->game, id); q && q->startUpFn)
            result |= static_cast<std::uint8_t>(q->startUpFn(q) & 0xFF);
    return result;
}

// The two-rewards quest tells whether its unique is being called up: none is claimed meanwhile.
bool (*sBossSpawning)(SGAMEDATA* game) = nullptr;

int sClaimMonster(GameQuestRecord* r, Unit* monster)
{
    ExchangeData* d = sData<ExchangeData>(r);
    if (!d || !r->active || !d->dropArmed || !d->claimArmed || (sBossSpawning && sBossSpawning(r->game)))
        return 0;
    // Attaching comes before any flag changes, so if it fails claimArmed is still set and the next
    // monster can be tried.
    if (!QuestsAttachUnit(r->game, monster, kQ18))
        return 0;
    r->events[QEVENT_MONSTER_KILLED] = sExchangeKilled;
    d->claimArmed = 0;
    d->claimDropPending = 1;
    d->claimedMonsterId = monster->unitId;
    QuestsTrace("claim quest %d monster %u class %u", kQ18, monster->unitId, monster->classId);
    return 1;
}

// The spawner's champions and uniques of the act, but for the two-rewards quest's own unique
// and the flying ones.
void sOnUniquePlaced(SGAMEDATA* game, Unit* monster)
{
    // Runs for monsters of any act and stops at the first mismatch. A class without a table row is
    // refused too, since its flying flag cannot be read.
    if (!game || !monster || QuestsGetUnitAct(monster) != kActIndex || monster->classId == 407)
        return;
    GameQuestRecord* r = QuestsGetQuestRecord(game, kQ18);
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(monster->classId));
    if (!r || !r->active || !row || (row->dwFlags & MONSTATS_FLAG_FLYING))
        return;
    sClaimMonster(r, monster);
}

// A claimed monster stored away with its room frees the claim for another.
void sOnMonsterStored(SGAMEDATA* game, Unit* monster)
{
    // The flag index must match before the private data is read, because sData would cast another
    // quest's block to ExchangeData without complaint.
    QuestAttachment* first = monster ? monster->questData : nullptr;
    if (!first || !first->record || first->record->flagIndex != kQ18Index ||
        !first->record->attachedEventsEnabled || QuestsGetUnitAct(monster) != kActIndex)
        return;
    ExchangeData* d = sData<ExchangeData>(first->record);
    // claimedMonsterId is not cleared when a claim ends, so the id counts only while
    // claimDropPending is set.
    if (d && d->claimDropPending && d->claimedMonsterId == monster->unitId)
    {
        d->claimArmed = 1;
        d->claimDropPending = 0;
    }
    (void)game;
}

void sSetUpExchange(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sExchangeTalk;
    r->events[QEVENT_LEVEL_CHANGED] = sExchangeLevelChanged;
    r->events[QEVENT_ITEM_ACQUIRED] = sExchangeAcquired;
    r->events[QEVENT_ITEM_LEAVES] = sExchangeLeaves;
    r->events[QEVENT_PLAYER_LEAVES] = QuestsRemoveDonePlayer;
    r->events[QEVENT_NPC_MESSAGE] = sExchangeHeard;
    r->events[QEVENT_FIRST_PLAYER] = sExchangeFirstPlayer;
    r->events[QEVENT_PLAYER_ENTERS] = sExchangePlayerEnters;
    r->npcMessages = kExchangeSets;
    r->attachedEventsEnabled = 1;
    r->state = 0;
    r->finalState = 0;
    r->nextQuestId = kQ16;
    r->flagIndex = kQ18Index;
    QuestsPlayerListClear(&r->players);
    r->statusFn = sExchangeStatusFn;
    r->npcSignalFn = sExchangeSignal;
    r->startUpFn = sExchangeStartUp;
    // Both flags start at 1 so that the first suitable champion or unique is claimed. The kill
    // handler is not registered here; sClaimMonster sets it together with the claim.
    if (ExchangeData* d = sAllocate<ExchangeData>(r))
        d->claimArmed = d->dropArmed = 1;
}
// ------------------------------------------------------------------------------------------
// Quest 16: the four parts ("qey ", "qbr ", "qhr " from their chests, "qf1 " from the boss
// group) that NPC 245 explains, combined in the cube into "qf2 ".
constexpr std::int32_t kQ16Index = 18;

// Sets 6 to 11 repeat the messages of sets 0 to 5 in the same order with a different third number,
// so set n + 6 is the repeat of set n: 545 is in sets 1 and 7. Keep both halves aligned when
// adding a row.
constexpr NpcMessageSet kPartsSets[13] = {
    {{{kHealer, 543, 1}}, 1},
    {{{kHealer, 545, 1}}, 1},
    {{{kHealer, 544, 1}}, 1},
    {{{kHealer, 546, 1}}, 1},
    {{{kHealer, 547, 1}}, 1},
    {{{kHealer, 548, 1}}, 1},
    {{{kHealer, 543, 2}}, 1},
    {{{kHealer, 545, 2}}, 1},
    {{{kHealer, 544, 2}}, 1},
    {{{kHealer, 546, 2}}, 1},
    {{{kHealer, 547, 2}}, 1},
    {{{kHealer, 548, 2}}, 1},
    {{}, 0},
};

struct PartsData
{
    std::uint8_t linkedObjectKnown, talkNotifyPending;
    std::uint32_t linkedObjectId, linkedObjectMode;
};

struct PartsCarried
{
    bool eye, brain, heart, flail, whole;
};
PartsCarried sParts(SGAMEDATA* g, Unit* p)
{
    // Filled by position, and all five fields are bool, so a swapped pair here or in PartsCarried
    // would compile without a warning and mix up the parts.
    return {sCarries(g, p, "qey "), sCarries(g, p, "qbr "), sCarries(g, p, "qhr "), sCarries(g, p, "qf1 "),
            sCarries(g, p, "qf2 ")};
}

// The boss-group quest's target stands until struck with the whole flail; not built yet, so
// it always stands.
bool sTargetDestroyed(SGAMEDATA*) { return false; }

int sPartsNotify(SGAMEDATA* game, Unit* p, void*)
{
    if (!sFlag(game, p, kQ16Index, QFLAG_DONE) && !sFlag(game, p, kQ16Index, QFLAG_DONE_EARLIER))
        QuestsSendStatus(game, p, kQ16);
    return 0;
}

// Explanations not yet heard come first, one per talk: the quest itself, the whole flail, then the
// single parts. Each stops being offered once sPartsHeard has set its flag, so a player with
// several new parts talks several times.
void sPartsTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (sNpcClass(a) != static_cast<std::int32_t>(kHealer))
        return;
    const auto add = [&](int set) { QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(kHealer), set); };
    const PartsCarried c = sParts(g, p);
    if (r->state != 0 && !sFlag(g, p, kQ16Index, 2))
        return add(0);
    if (c.whole && !sFlag(g, p, kQ16Index, 7) && !sTargetDestroyed(g))
        return add(5);
    if (c.flail && !sFlag(g, p, kQ16Index, 5))
        return add(4);
    if (c.eye && !sFlag(g, p, kQ16Index, 3))
        return add(1);
    if (c.heart && !sFlag(g, p, kQ16Index, 6))
        return add(2);
    if (c.brain && !sFlag(g, p, kQ16Index, 4))
        return add(3);
    if (!c.flail && !c.eye && !c.heart && !c.brain)
    {
        if (c.whole)
            add(11);
        else if (sFlag(g, p, kQ16Index, 2))
            add(6);
        return;
    }
    // Everything carried has been explained, so one repeat is chosen by a fixed rank: flail,
    // heart, eye, brain. A player with the eye and the brain gets set 7, message 545.
    add(c.flail ? 10 : c.heart ? 8 : c.eye ? 7 : 9);
}

void sPartsTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    PartsData* d = sData<PartsData>(r);
    if (!d || sNpcClass(a) != static_cast<std::int32_t>(kHealer) || !d->talkNotifyPending)
        return;
    d->talkNotifyPending = 0;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sPartsNotify, 1);
    // The handler removes itself; sPartsHeard installs it again the next time message 543 is
    // heard.
    r->events[QEVENT_NPC_TALK_END] = nullptr;
}

// Turns each message into the flag that sPartsTalk and sPartsSignal test. The numbers do not run
// in parallel: 544 sets flag 6, 545 flag 3, 546 flag 4, 547 flag 5 and 548 flag 7.
void sPartsHeard(GameQuestRecord* r, QuestEventArgs* a)
{
    PartsData* d = sData<PartsData>(r);
    if (!d || a->extra1 != kHealer)
        return;
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    switch (a->extra2)
    {
    case 543:
        QuestsSetState(r, 2);
        QuestsSetPlayerFlag(g, p, kQ16Index, 2);
        d->talkNotifyPending = 1;
        r->events[QEVENT_NPC_TALK_END] = sPartsTalkEnd;
        break;
    case 544:
        QuestsSetPlayerFlag(g, p, kQ16Index, 6);
        break;
    case 545:
        QuestsSetPlayerFlag(g, p, kQ16Index, 3);
        break;
    case 546:
        QuestsSetPlayerFlag(g, p, kQ16Index, 4);
        break;
    case 547:
        QuestsSetPlayerFlag(g, p, kQ16Index, 5);
        break;
    case 548:
        QuestsSetPlayerFlag(g, p, kQ16Index, 7);
        break;
    default:
        break;
    }
}

void sPartsLevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    // A state other than 0 is what lets NPC 245 offer message 543 to players without flag 2, so
    // entering level 77 opens the quest even if no other quest has led to it.
    if (static_cast<std::int32_t>(a->extra2) == 77 && r->active && r->state <= 2)
        QuestsSetState(r, 1);
}

// The code a part's pickup shows its carrier alone, by the part and the parts now carried.
std::uint8_t sPickupCode(std::uint32_t code, const PartsCarried& c, bool toldOfFlail)
{
    // Codes 1 to 4 name a part still missing: 1 the eye, 2 the brain, 3 the flail, 4 the heart.
    // The order of the tests depends on the part picked up: the eye alone reports 2, the brain
    // alone 4, and the eye with just the brain 3.
    if (code == QuestsItemCode("qey "))
        return !c.brain ? 2 : !c.flail ? 3 : c.heart ? 7 : 4;
    if (code == QuestsItemCode("qbr "))
        return !c.heart ? 4 : !c.flail ? 3 : !c.eye ? 1 : 7;
    if (code == QuestsItemCode("qhr "))
        return !c.brain ? 2 : !c.flail ? 3 : !c.eye ? 1 : 7;
    if (code == QuestsItemCode("qf1 "))
        return !c.eye ? 1 : !c.brain ? 2 : !c.heart ? 4 : toldOfFlail ? 7 : 5;
    return 0;
}

void sPartsAcquired(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    if (!p || !a->unit || !sFlag(g, p, kArrivalIndex, QFLAG_DONE) || sFlag(g, p, kQ16Index, QFLAG_DONE))
        return;
    const std::uint8_t code = sPickupCode(ItemsGetCode(a->unit), sParts(g, p), sFlag(g, p, kQ16Index, 5));
    // Items other than the four parts, the whole flail among them, give 0 and send no message.
    if (!code)
        return;
    QuestsSendStateMessage(p, kQ16, r->statusDetail, code);
    QuestsTrace("quest %d told player %u code %u", kQ16, p->unitId, code);
}

void sPartsFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* g = a->game;
    Unit* p = a->player;
    // Flag 2 or 7 shows that NPC 245 explained the quest in an earlier game, so this one resumes
    // at state 2 without the explanation.
    if (!sFlag(g, p, kQ16Index, QFLAG_DONE) && (sFlag(g, p, kQ16Index, 7) || sFlag(g, p, kQ16Index, 2)))
    {
        r->status = 7;
        r->state = 2;
    }
}

std::uint8_t sPartsStatusFn(GameQuestRecord* r, Unit* p, QuestRecord*, QuestRecord*, std::uint8_t* out)
{
    SGAMEDATA* g = r->game;
    std::uint8_t code = 0;
    if (sFlag(g, p, kArrivalIndex, QFLAG_DONE))
    {
        // A starting value for a player with nothing in hand; the carried parts below replace it.
        // With some but not all parts, the code names the first one missing in the order eye,
        // brain, heart, flail, so the eye and the flail give 2.
        code = sFlag(g, p, kQ16Index, 2) || (r->active && r->state >= 2) ? 1 : 0;
        const PartsCarried c = sParts(g, p);
        if (c.whole)
            code = sTargetDestroyed(g) ? 12 : 6;
        else if (c.eye && c.brain && c.heart && c.flail)
            code = sFlag(g, p, kQ16Index, 5) ? 5 : 7;
        else if (c.eye || c.brain || c.heart || c.flail)
            code = !c.eye ? 1 : !c.brain ? 2 : !c.heart ? 4 : 3;
    }
    if (out)
        *out = code;
    return 1;
}

// Repeats the conditions under which sPartsTalk has something new to say. The two have to change
// together, or the NPC would signal with nothing new to tell or stay silent when it has.
std::uint8_t sPartsSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* p, QuestRecord*, Unit*)
{
    if (npcClass != static_cast<std::int32_t>(kHealer))
        return 0;
    SGAMEDATA* g = r->game;
    const PartsCarried c = sParts(g, p);
    const bool quest = r->state != 0 && !sFlag(g, p, kQ16Index, 2);
    const bool part = (c.flail && !sFlag(g, p, kQ16Index, 5)) || (c.eye && !sFlag(g, p, kQ16Index, 3)) ||
                      (c.heart && !sFlag(g, p, kQ16Index, 6)) || (c.brain && !sFlag(g, p, kQ16Index, 4));
    const bool whole = c.whole && !sFlag(g, p, kQ16Index, 7) && !sTargetDestroyed(g);
    return quest || part || whole ? 1 : 0;
}

// Reached from sExchangeStartUp, among others: state 0 becomes 1, which opens the quest without a
// visit to level 77. Once inactive or in state 5, it passes the call on to quest 15.
std::uint8_t sPartsStartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
    {
        if (r->state == 0)
            r->state = 1;
        return 1;
    }
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, kQ15);
    return next && next->startUpFn ? static_cast<std::uint8_t>(next->startUpFn(next) & 0xFF) : 0;
}

// Carries the wanted code into the per-player callback and the count back out, as the callback
// captures nothing.
struct NeedCount
{
    std::uint32_t code;
    int count;
};

// Operate 57-59: a chest of one part opens, spills 5-9 piles of gold, one part for each player
// of the game who carries neither it nor the whole flail, then its ordinary items.
std::uint32_t sOperatePartChest(const ObjectOperateParams& p, const char (&part)[5])
{
    // A chest that does not open gives nothing at all, so this test has to come before the gold
    // and the parts.
    if (!QuestsOpenObject(p.game, p.object))
        return 0;
    // The remainder is 0 to 4, so the sum is 5 to 9. Low bits of 13, for example, leave 3 and make
    // 8 piles.
    const std::uint32_t piles = 5 + (SeedStep(QuestsGetSeed(p.game)) & 0xFFFF) % 5;
    for (std::uint32_t i = 0; i < piles; ++i)
        ObjModeCreateItemNearUnit(p.game, p.object, "gld ", 2);
    // With four players, one already holding this part and another the whole flail, the count ends
    // at 2. It may also be 0, and then the chest gives just gold and its ordinary items.
    NeedCount need{QuestsItemCode(part), 0};
    QuestsForEachPlayer(
        p.game,
        [](SGAMEDATA* g, Unit* player, void* arg) -> int
        {
        auto* n = static_cast<NeedCount*>(arg);
        if (!ItemsFindUnitItemByCode(g, player, n->code) && !sCarries(g, player, "qf2 "))
            ++n->count;
        return 0;
        },
        &need);
    p.object->dropItemCode = need.code;
    // Each part dropped is attached to the quest, so its pickup reaches sPartsAcquired, which
    // tells the carrier what is still missing.
    for (int i = 0; i < need.count; ++i)
        if (Unit* item = ItemsCreateDropByCode(p.game, p.object, 2, nullptr, nullptr, -1, 0))
            QuestsAttachUnit(p.game, item, kQ16);
    ObjModeDropObjectItems(p, 4);
    return 1;
}
std::uint32_t sOperateHeartChest(const ObjectOperateParams& p) { return sOperatePartChest(p, "qhr "); }
std::uint32_t sOperateEyeChest(const ObjectOperateParams& p) { return sOperatePartChest(p, "qey "); }
std::uint32_t sOperateBrainChest(const ObjectOperateParams& p) { return sOperatePartChest(p, "qbr "); }

// Object init 42: an object that stands open once the quest is over for the game.
void sInitPartsObject(const ObjectInitParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, kQ16);
    if (r && !r->active)
        UnitsSetAnimMode(p.object, 2);
}

void sSetUpParts(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sPartsTalk;
    r->events[QEVENT_LEVEL_CHANGED] = sPartsLevelChanged;
    r->events[QEVENT_ITEM_ACQUIRED] = sPartsAcquired;
    // Does nothing when a player leaves, as this quest keeps no one on its record's player list;
    // the two quests that do use QuestsRemoveDonePlayer here.
    r->events[QEVENT_PLAYER_LEAVES] = [](GameQuestRecord*, QuestEventArgs*) {};
    r->events[QEVENT_NPC_MESSAGE] = sPartsHeard;
    r->events[QEVENT_FIRST_PLAYER] = sPartsFirstPlayer;
    r->npcMessages = kPartsSets;
    r->attachedEventsEnabled = 1;
    r->status = 1;
    r->state = 0;
    r->finalState = 0;
    r->nextQuestId = kQ15;
    r->flagIndex = kQ16Index;
    r->statusFn = sPartsStatusFn;
    r->npcSignalFn = sPartsSignal;
    r->startUpFn = sPartsStartUp;
    sAllocate<PartsData>(r);
}
} // namespace

// False means the id is not set up here. That includes 17 and 19, which appear above only as
// quests to be started next.
bool QuestsSetUpAct3(GameQuestRecord* record)
{
    switch (record->questId)
    {
    case kQ14:
        sSetUpArrival(record);
        return true;
    case kQ15:
        sSetUpBook(record);
        return true;
    case kQ16:
        sSetUpParts(record);
        return true;
    case kQ18:
        sSetUpExchange(record);
        return true;
    default:
        return false;
    }
}

// The objects' rows stay with the quests' entries after an uninstall: without a quest record
// each of them does nothing.
void QuestsAct3Handlers(QuestActHandlers&)
{
    // Init rows and operate rows are numbered separately, so a number in one table says nothing
    // about the other. The lectern uses init row 23 and operate row 28.
    ObjectsSetInitRow(23, sInitLectern);
    ObjectsSetInitRow(49, sInitArrivalSpot);
    ObjectsSetInitRow(50, sInitTownSpot);
    ObjModeSetOperateRow(28, sOperateLectern);
    ObjectsSetInitRow(42, sInitPartsObject);
    ObjModeSetOperateRow(57, sOperateHeartChest);
    ObjModeSetOperateRow(58, sOperateEyeChest);
    ObjModeSetOperateRow(59, sOperateBrainChest);
    // The present hooks are fetched first and two of them replaced, so the others in the struct
    // keep their values when it is written back.
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.uniquePlaced = sOnUniquePlaced;
    monsters.monsterStored = sOnMonsterStored;
    MonstersSetQuestHooks(&monsters);
}
