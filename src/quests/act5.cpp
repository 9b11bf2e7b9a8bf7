// The quests of act 5: the hunt (31), the captives (32), the captive town NPC (33), the second
// hunt (34), the altar guardians (35) and the final boss (36). Every per-player routine answers 0, so each walk covers every player.
#include "quests/act5.h"

#include <new>

#include "levels/dungeon.h"
#include "levels/drlg/drlg_types.h"
#include "model/stats/stat_list.h"
#include "model/units/monster_modes.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"
#include "quests/quests.h"
#include "server/clients.h"
#include "server/combat/class_stats.h"
#include "server/game/server_frame.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/gold.h"
#include "server/party_records.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_warps.h"
#include "server/objects/object_init.h"
#include "server/objects/object_operate.h"
#include "server/objects/object_travel.h"
#include "skills/skills_portals.h"
#include "tables/waypoint.h"
#include "model/players/player_data.h"
#include "server/social/party.h"
#include "server/town/npc_intro.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/text_list.h"

namespace
{
// Runs six chained quests on one event-driven pattern: a set-up routine fills a record's event
// table, start-up and signal callbacks and private data, and the quest code then calls those as
// players talk, change level, join, leave or kill. Record state chooses the NPC text and the step,
// status is what players are shown, and per-player flags carry credit and progress between games.
// A kill credits players near it, then their parties, then marks the rest as having missed it, in
// that order. Finishing a quest runs the next one's start-up. Object and monster hooks at the end
// feed the same records.
constexpr std::int32_t kTown = 109;
constexpr std::int32_t kAltarLevel = 120;
constexpr std::int32_t kBossLevel = 132;
constexpr std::int32_t kStatLevel = 12;
constexpr std::int32_t kStatExperience = 13;
constexpr std::int32_t kStatNextExperience = 30;
constexpr std::int32_t kStatLevelAtNext = 29;

// ---- what every act 5 quest shares ----

GameQuestRecord* sOf(void* arg) { return static_cast<GameQuestRecord*>(arg); }
// These three wrappers use the record's flagIndex, which is a different number from its questId;
// quest 33, for instance, is looked up by 33 while its flags are read at index 37.
int sF(GameQuestRecord* r, Unit* p, unsigned f) { return QuestsTestPlayerFlag(r->game, p, r->flagIndex, f); }
void sSet(GameQuestRecord* r, Unit* p, unsigned f) { QuestsSetPlayerFlag(r->game, p, r->flagIndex, f); }
void sClear(GameQuestRecord* r, Unit* p, unsigned f) { QuestsClearPlayerFlag(r->game, p, r->flagIndex, f); }
std::int32_t sPlayerLevel(Unit* p) { return StatsGetUnitBaseStat(p, kStatLevel, 0); }

template <typename T>
T* sData(GameQuestRecord* r)
{
    // The cast is unchecked, so T must be the type that the record's own set-up routine passed to
    // sGiveData. A null record gives null, which lets callers test just the data pointer.
    return r ? static_cast<T*>(r->privateData) : nullptr;
}
template <typename T>
void sFree(void* p)
{
    delete static_cast<T*>(p);
}
template <typename T>
void sGiveData(GameQuestRecord* r)
{
    // The braces zero the whole block, and handlers rely on that: id 0 means an empty slot and
    // flags start clear. The matching sFree<T> is stored beside it so the record can be released
    // without knowing T. An earlier block is not freed here, so this belongs in a record's
    // one-time set-up.
    r->privateData = new T{};
    r->freePrivate = sFree<T>;
}

int sSendStatus(SGAMEDATA* game, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // A player who finished in an earlier visit is skipped, unless this game gave him a part in it
    // or marked it as done without him.
    if ((sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER)) && !sF(r, p, QFLAG_TOOK_PART) &&
        !sF(r, p, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, static_cast<std::int32_t>(r->questId));
    return 0;
}

void sAnnounce(GameQuestRecord* r, std::uint8_t status, std::uint8_t detail = 0)
{
    // The detail is stored before the status is set, because the status messages sent to players
    // are built from the record's current fields. Leaving out the argument resets the detail to 0.
    r->statusDetail = detail;
    QuestsSetStatus(r, status, r, sSendStatus, 1);
}

void sEach(GameQuestRecord* r, QuestPlayerFn fn) { QuestsForEachPlayer(r->game, fn, r); }

// Quest 35 asks a level of 20, 40 or 60 by difficulty.
int sLevelEnough(SGAMEDATA* g, Unit* p) { return sPlayerLevel(p) >= 20 * g->difficulty + 20; }

int sMarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Progress is not written over a finished or rewarded quest. The flags 2 and 3 mirror states 2
    // and 3, and the first-player handlers read them back to resume a later game.
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_REWARD_WAITING))
        return 0;
    if (r->questId == 35 && !sLevelEnough(game, p))
        return 0;
    if (r->questId == 36 && QuestsGetUnitAct(p) != 4)
        return 0;
    if (r->state == 2)
        sSet(r, p, 2);
    else if (r->state == 3)
        sSet(r, p, r->questId == 31 && r->status == 2 ? 4 : 3);
    return 0;
}

struct A5Q2Data;
// Declared ahead because sRewardMember needs both, while their bodies sit with the quests 32 and
// 35 that own the numbers.
std::uint32_t sCountFlag(const A5Q2Data* d);
void sGrantExperience(SGAMEDATA* game, Unit* p);

void sRewardMember(SGAMEDATA* game, Unit* m, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // A member must be in act 5 (the index counts from 0) and not have finished. Distance from the
    // kill is not tested for party members.
    if (QuestsGetUnitAct(m) != 4 || sF(r, m, QFLAG_DONE))
        return;
    switch (r->questId)
    {
    case 32:
        if (!sF(r, m, QFLAG_REWARD_WAITING))
        {
            sSet(r, m, QFLAG_TOOK_PART), sSet(r, m, QFLAG_REWARD_WAITING);
            // The count flag fixes the size of the rune reward at this moment, from the number
            // freed; sA5Q2Heard reads it when the member collects.
            sSet(r, m, sCountFlag(sData<A5Q2Data>(r)));
        }
        break;
    case 33:
        if (!sF(r, m, QFLAG_REWARD_WAITING))
            sSet(r, m, QFLAG_TOOK_PART), sSet(r, m, QFLAG_REWARD_WAITING);
        break;
    case 35:
        if (sLevelEnough(game, m))
        {
            // Quest 35 pays at once, so the member is marked done without a reward-waiting step.
            // The done flag is set before the experience, and the test at the top keeps a second
            // walk from paying again.
            sSet(r, m, QFLAG_DONE), sSet(r, m, QFLAG_TOOK_PART);
            sGrantExperience(game, m);
        }
        break;
    case 36:
        if (!sF(r, m, QFLAG_REWARD_WAITING))
        {
            sSet(r, m, QFLAG_DONE), sSet(r, m, QFLAG_TOOK_PART);
            if (GameClient* client = QuestsClientOf(m))
                ClientsRaiseProgress(client, 5, game->difficulty);
        }
        break;
    default:
        if (!sF(r, m, QFLAG_REWARD_WAITING) && !sF(r, m, QFLAG_TOOK_PART))
            sSet(r, m, QFLAG_REWARD_WAITING), sSet(r, m, QFLAG_TOOK_PART);
    }
}

int sRewardParty(SGAMEDATA* game, Unit* p, void* arg)
{
    const std::uint16_t party = SUnitGetPartyId(p);
    // Needs the direct credits to be in place, since it spreads out from players who already took
    // part. Members credited on the way take part too, so a party may be walked several times; the
    // flag tests in sRewardMember make the repeats harmless.
    if (sF(sOf(arg), p, QFLAG_TOOK_PART) && party != PARTY_NONE)
        PartyForEachMember(game, party, sRewardMember, arg);
    return 0;
}

int sMarkMissed(SGAMEDATA*, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Must run after the credit walks, or those who earned the quest would be marked as well.
    // Quest 36 exempts just those with the done flag; quest 35 also spares those who took part but
    // pays at once, so a waiting reward does not count there.
    if (sF(r, p, QFLAG_DONE))
        return 0;
    if (r->questId != 36 && sF(r, p, QFLAG_TOOK_PART))
        return 0;
    if (r->questId != 35 && r->questId != 36 && sF(r, p, QFLAG_REWARD_WAITING))
        return 0;
    sSet(r, p, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, static_cast<std::int32_t>(r->questId), 0);
    return 0;
}

int sCompleteSound(SGAMEDATA*, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Quests 31 and 32 have sounds of their own and others using this routine get 83. Quests 34
    // and 36 play theirs through separate walks.
    const std::uint16_t sound = r->questId == 31 ? 80 : r->questId == 32 ? 81 : 83;
    if (sF(r, p, QFLAG_TOOK_PART))
        SUnitQueueSound(p, sound, p);
    return 0;
}

// 1 when the room is the kill room or holds it among its near rooms.
int sNearRoom(DungeonRoom* room, DungeonRoom* kill)
{
    if (!room || !kill)
        return 0;
    if (room == kill)
        return 1;
    // The kill room itself is tested above, so the answer does not depend on whether a room
    // appears in its own near list.
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] == kill)
            return 1;
    return 0;
}

std::uint8_t sNextStartUp(GameQuestRecord* r)
{
    GameQuestRecord* next = QuestsGetQuestRecord(r->game, static_cast<std::int32_t>(r->nextQuestId));
    // A quest without a successor or whose successor has no start-up routine ends the chain with
    // 0. Since most start-up routines call this again when their own quest is over, one call can
    // pass through several finished quests.
    return next && next->startUpFn ? next->startUpFn(next) : 0;
}

// A quest taken and not finished holds the chain: it opens at state 1; else the next one starts.
std::uint8_t sOpenOrHandOn(GameQuestRecord* r)
{
    // State 5 means finished here. An inactive record is also passed over, so a game whose players
    // are past this quest can open a later one.
    if (r->active && r->state != 5)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        return 1;
    }
    return sNextStartUp(r);
}

// Answers -1 for an event without a unit, which matches no NPC class in the tests and tables.
std::int32_t sNpc(QuestEventArgs* a) { return a->unit ? static_cast<std::int32_t>(a->unit->classId) : -1; }
// The meaning of extra1 depends on the event. In a talk event it holds the text list to fill; in a
// message event it is the NPC's class and extra2 the string; in a level change they are the level
// left and the level entered.
TextList* sTexts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
void sSay(GameQuestRecord* r, QuestEventArgs* a, int set) { QuestsAddNpcMessages(r, sTexts(a), sNpc(a), set); }

// ---- quest 31: the hunt for a named monster ----

struct A5Q1Data
{
    // The room is stored by sA5Q1Killed just before the player walk that compares against it, so
    // the walk must stay in the same handler.
    DungeonRoom* killRoom;
    std::uint8_t talkPending;
    std::uint8_t rewardTalkPending;
};

// Entries pair an NPC class with a string, and the closing number counts the entries in use. The
// talk handler picks index state - 1, so state 2 uses the second set. The last two hold the same
// strings but differ in the third value for NPC 511. Strings 20077 and 20090 are also tested in
// sA5Q1Heard and must change together with it.
constexpr NpcMessageSet kA5Q1Sets[5] = {
    {{{511, 20077, 0}}, 1},
    {{{511, 20078, 2}, {520, 20079, 2}, {512, 20080, 2}, {513, 20081, 2}, {514, 20082, 2}, {515, 20083, 2}}, 6},
    {{{511, 20084, 2}, {520, 20085, 2}, {512, 20086, 2}, {513, 20087, 2}, {514, 20088, 2}, {515, 20089, 2}}, 6},
    {{{511, 20090, 0}, {520, 20091, 2}, {512, 20092, 2}, {513, 20093, 2}, {514, 20094, 2}, {515, 20095, 2}}, 6},
    {{{511, 20090, 2}, {520, 20091, 2}, {512, 20092, 2}, {513, 20093, 2}, {514, 20094, 2}, {515, 20095, 2}}, 6},
};

void sA5Q1Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    Unit* p = a->player;
    // A waiting reward goes before the state tests, so the player is offered set 3 whatever the
    // record's state. Flag 5 records that the line was heard and ends the offer.
    if (sF(r, p, QFLAG_REWARD_WAITING))
    {
        if (!sF(r, p, 5))
            sSay(r, a, 3);
        return;
    }
    // State 0 must be turned away here, since the index below would become -1. From state 4 on, a
    // player without a part in the quest hears nothing.
    if (sF(r, p, QFLAG_DONE) || (r->state >= 4 && !sF(r, p, QFLAG_TOOK_PART)) || !r->active || r->state == 0)
        return;
    if (r->state <= 5)
        sSay(r, a, r->state - 1);
}

void sA5Q1TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q1Data* d = sData<A5Q1Data>(r);
    if (sNpc(a) != 511 || !d)
        return;
    // The status changes when the conversation closes, not when the line is heard. The pending
    // marks set by sA5Q1Heard carry the change over and are cleared so that it happens once.
    if (d->talkPending)
        sAnnounce(r, 1), d->talkPending = 0;
    if (d->rewardTalkPending)
        sAnnounce(r, 4), d->rewardTalkPending = 0;
}

void sA5Q1Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q1Data* d = sData<A5Q1Data>(r);
    Unit* p = a->player;
    if (a->extra1 != 511 || !d || !p)
        return;
    if (a->extra2 == 20077)
    {
        d->talkPending = 1;
        // The state must become 2 before the walk, because sMarkProgress chooses the flag from it.
        QuestsSetState(r, 2);
        sEach(r, sMarkProgress);
        QuestsSendNpcMessages(r->game, p, a->unit);
    }
    else if (a->extra2 == 20090 && sF(r, p, QFLAG_REWARD_WAITING))
    {
        d->rewardTalkPending = 1;
        // The step flags 2 to 11 are wiped before flag 5 is set, since 5 lies in that range and
        // would be lost in the other order.
        if (QuestRecord* q = QuestsGetPlayerFlags(r->game, p))
            for (unsigned f = 2; f <= 11; ++f)
                QuestRecordClearFlag(q, static_cast<unsigned>(r->flagIndex), f);
        sSet(r, p, 5);
        if (sF(r, p, QFLAG_TOOK_PART) && r->state != 5)
        {
            // State 5 comes before the start-up call: with it sA5Q1StartUp hands on to the next
            // quest, while in an earlier state it would keep the chain at this one.
            QuestsSetState(r, 5);
            if (r->startUpFn)
                r->startUpFn(r);
            sAnnounce(r, QSTATUS_FINISHED_HERE);
        }
        // Listed players have had their reward talk in this stay. They are taken off again when
        // they leave the town or the game.
        QuestsPlayerListAdd(&r->players, p->unitId);
    }
}

void sA5Q1Level(GameQuestRecord* r, QuestEventArgs* a)
{
    const auto to = static_cast<std::int32_t>(a->extra2), from = static_cast<std::int32_t>(a->extra1);
    Unit* p = a->player;
    // Reaching one of these levels moves the quest to state 3 even if the NPC was not asked first.
    // The handler then returns, so the handling for leaving town below does not run for the same
    // move.
    if (to == 110 || to == 111 || to == 112)
    {
        if (r->active && (r->state == 1 || r->state == 2))
        {
            QuestsSetState(r, 3);
            sEach(r, sMarkProgress);
        }
        return;
    }
    if (from != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING))
    {
        QuestsSetState(r, 3);
        // Covers a player who took the quest and left before the end of the talk could raise
        // status 1.
        if (r->status == 0)
            sAnnounce(r, 1);
        sEach(r, sMarkProgress);
    }
}

int sA5Q1MarkNearKill(SGAMEDATA*, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    A5Q1Data* d = sData<A5Q1Data>(r);
    // A player nearby earns credit whether or not he struck the blow. Players in the kill room or
    // in a room that lists it as near qualify.
    if (d && sNearRoom(UnitsGetRoom(p), d->killRoom) && !sF(r, p, QFLAG_DONE))
        sSet(r, p, QFLAG_REWARD_WAITING), sSet(r, p, QFLAG_TOOK_PART);
    return 0;
}

void sA5Q1Killed(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q1Data* d = sData<A5Q1Data>(r);
    DungeonRoom* room = a->unit ? UnitsGetRoom(a->unit) : nullptr;
    if (!r->active || !room || !d)
        return;
    // The steps below build on each other: the room decides who is near, those players bring in
    // their parties, the rest are marked as missed, and the sound goes to those with a part.
    d->killRoom = room;
    sEach(r, sA5Q1MarkNearKill);
    sEach(r, sRewardParty);
    sEach(r, sMarkMissed);
    sEach(r, sCompleteSound);
    QuestsSetGameFlag(r->game, r->flagIndex, QFLAG_TOOK_PART);
    QuestsSetEventNotify(r->game, 15);
    // A status above 2 is kept, so the announcement does not move the quest log backwards.
    if (r->status <= 2)
        sAnnounce(r, 3);
}

void sRemoveFromList(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->player)
        QuestsPlayerListRemove(&r->players, a->player->unitId);
}

void sA5Q1First(GameQuestRecord* r, QuestEventArgs* a)
{
    // Rebuilds the record from the first player's saved flags, tested from the furthest step back
    // to the earliest. Fields are written directly, so nothing is announced to a player who is
    // still joining.
    Unit* p = a->player;
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER) || sF(r, p, QFLAG_REWARD_WAITING))
        r->status = 5;
    else if (sF(r, p, 4))
        r->status = 2, r->state = 3;
    else if (sF(r, p, 3))
        r->status = 1, r->state = 3;
    else if (sF(r, p, 2))
        r->status = 1, r->state = 2;
    else if (PlrIntroIsIntroduced(p, r->game, 513) && r->state == 0 && r->active)
        r->state = 1;
}

std::uint8_t sA5Q1Status(GameQuestRecord* r, Unit*, QuestRecord*, QuestRecord* pf, std::uint8_t* out)
{
    const auto f = [&](unsigned n)
    { return pf && QuestRecordTestFlag(pf, static_cast<unsigned>(r->flagIndex), n); };
    // Works out the status for one player, whose flags can be ahead of the record. With a part in
    // the kill he sees 3 until flag 5 says the reward line was heard, then 4. A null flag record
    // makes the tests false.
    if (f(QFLAG_REWARD_WAITING) || f(QFLAG_TOOK_PART))
        *out = f(5) ? 4 : 3;
    else if (!r->active || f(QFLAG_DONE))
        *out = 0;
    else if (f(QFLAG_DONE_WITHOUT))
        *out = QSTATUS_FINISHED;
    else
        *out = r->state > 4 ? 0 : r->status;
    return 1;
}

std::uint8_t sA5Q1Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    if (npc != 511)
        return 0;
    // Two cases answer 1: a reward line not yet heard, and the quest still waiting to be given in
    // state 1.
    if (sF(r, p, QFLAG_REWARD_WAITING) && !sF(r, p, 5))
        return 1;
    return r->active && r->state == 1 && !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING) ? 1 : 0;
}

std::uint8_t sA5Q1StartUp(GameQuestRecord* r) { return r->active && r->state != 5 ? 1 : sNextStartUp(r); }

void sSetUpA5Q1(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q1Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q1TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q1Level;
    r->events[QEVENT_MONSTER_KILLED] = sA5Q1Killed;
    r->events[QEVENT_PLAYER_LEAVES] = sRemoveFromList;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q1Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q1First;
    r->npcMessages = kA5Q1Sets;
    r->statusFn = sA5Q1Status;
    r->npcSignalFn = sA5Q1Signal;
    r->startUpFn = sA5Q1StartUp;
    sGiveData<A5Q1Data>(r);
}
} // namespace

void A5Q1OnBossThink(SGAMEDATA* game, Unit* monster)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 31);
    // The status test makes repeated think calls cheap and announces the sighting once. The named
    // index is compared, so ordinary monsters of the same class do not count.
    if (r && r->active && r->status < 2 && monster &&
        MonsterGetNamedIndex(monster) == DataTblsGetHardcodedSuperUnique(42))
        sAnnounce(r, 2);
}

void A5Q1ClaimReward(SGAMEDATA* game, Unit* player)
{
    // The 35 here is a flag index, not quest 35. Done is set before the waiting mark is removed,
    // so the quest does not pass through a moment with neither flag.
    QuestsSetPlayerFlag(game, player, 35, QFLAG_DONE);
    QuestsClearPlayerFlag(game, player, 35, QFLAG_REWARD_WAITING);
}

namespace
{
// ---- quest 32: the captives ----

constexpr std::uint32_t kCaptive = 534, kGuard = 434, kExit = 189;

struct A5Q2Data
{
    // Arrays of three are indexed by captive group, in the order the groups appear. A group holds
    // up to five captives, which makes 15 in total. exitPlaced says that an exit was attempted,
    // exitExists that one was really created.
    std::uint8_t talkPending;
    std::uint8_t groupSpawned[3];
    std::int32_t sourceX[3], sourceY[3];
    std::int32_t spawned, killed, freed;
    std::uint32_t captiveIds[3][5];
    std::uint32_t exitId[3];
    std::uint8_t exitExists[3];
    std::int32_t exitTicks[3];
    std::uint8_t groupDone[3];
    std::uint8_t exitClosing[3];
    std::uint8_t exitPlaced[3];
    std::int32_t gone[3];
    // A captive is appended once for every guard that dies near it; past 15 the id is not
    // kept but still counted, so the totals follow every freeing.
    std::uint32_t freedIds[15];
    std::int32_t freedCount;
};

std::uint32_t sCountFlag(const A5Q2Data* d)
{
    // Fifteen freed gives flag 5, fourteen gives 6 and other counts give 7. sA5Q2Heard turns these
    // into three, two and one runes; without data the smallest reward is chosen.
    if (!d)
        return 7;
    return d->freed == 14 ? 6 : d->freed == 15 ? 5 : 7;
}

// The first five sets follow state - 1. Set 3 doubles as the reward talk and set 4 as the talk for
// a player already paid, while the sixth is what NPC 515 says to a player who has freed a group
// during state 3.
constexpr NpcMessageSet kA5Q2Sets[6] = {
    {{{515, 20096, 0}}, 1},
    {{{511, 20100, 2}, {520, 20098, 2}, {512, 20099, 2}, {513, 20101, 2}, {514, 20102, 2}, {515, 20097, 2}}, 6},
    {{{511, 20107, 2}, {520, 20105, 2}, {512, 20106, 2}, {513, 20108, 2}, {514, 20109, 2}, {515, 20103, 2}}, 6},
    {{{511, 20113, 2}, {520, 20111, 2}, {512, 20112, 2}, {513, 20114, 2}, {514, 20115, 2}, {515, 20110, 0}}, 6},
    {{{511, 20113, 2}, {520, 20111, 2}, {512, 20112, 2}, {513, 20114, 2}, {514, 20115, 2}, {515, 20110, 2}}, 6},
    {{{515, 20104, 2}}, 1},
};

int sGroupOf(const A5Q2Data* d, std::uint32_t id)
{
    // Zero ids are skipped because unused slots are zero, so a unit id of 0 does not match an
    // empty place. The answer -1 covers both null data and a unit outside the groups.
    for (int g = 0; d && g < 3; ++g)
        for (std::uint32_t c : d->captiveIds[g])
            if (c && c == id)
                return g;
    return -1;
}

void sGroupGone(A5Q2Data* d, int g)
{
    // Guards and other units arrive here with group -1 and are ignored. The fifth loss in a group
    // marks it done.
    if (g >= 0 && ++d->gone[g] >= 5)
        d->groupDone[g] = 1;
}

int sIsFreed(const A5Q2Data* d, std::uint32_t id)
{
    // Both bounds matter: freedCount says how much is filled, 15 is the size of the array.
    for (std::int32_t i = 0; i < d->freedCount && i < 15; ++i)
        if (d->freedIds[i] == id)
            return 1;
    return 0;
}

std::uint32_t sBaseClass(Unit* m)
{
    const MonStatsRecord* row = m ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(m->classId)) : nullptr;
    // Variants of a monster share a base class, so quest tests compare that and not the variant's
    // own id. Without a row or with a negative base the unit's own class is used; a null unit
    // gives 0.
    return row && row->nBaseId >= 0 ? static_cast<std::uint32_t>(row->nBaseId) : (m ? m->classId : 0);
}

// The monsters of the class in the room and its near rooms, each handed to fn until it answers 1.
template <typename Fn>
void sEachMonsterNear(DungeonRoom* room, std::uint32_t cls, Fn fn)
{
    if (!room)
        return;
    auto visit = [&](DungeonRoom* r)
    {
        // The next link is read after fn has run, so fn must not take the unit out of the room.
        for (Unit* u = r ? r->units : nullptr; u; u = u->nextInRoom)
            if (u->unitType == UNIT_MONSTER && sBaseClass(u) == cls && fn(u))
                return true;
        return false;
    };
    if (visit(room))
        return;
    // The centre room has been visited already and is skipped if it appears in its own near list;
    // otherwise its monsters would be handed over twice.
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] != room && visit(room->nearRooms[i]))
            return;
}

int sA5Q2MarkMissedIfLive(SGAMEDATA* g, Unit* p, void* arg) { return sMarkMissed(g, p, arg); }

void sA5Q2Killed(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q2Data* d = sData<A5Q2Data>(r);
    Unit* dead = a->unit;
    if (!r->active || !d || !dead)
        return;
    // The group is looked up before the counts change and used at the end. A guard gives -1, so
    // its death does not fill a group.
    const int g = sGroupOf(d, dead->unitId);
    if (sBaseClass(dead) == kGuard)
    {
        DungeonRoom* room = UnitsGetRoom(dead);
        if (room)
            DungeonSetRoomStatusFlag(room, 0);
        sEachMonsterNear(room, kCaptive,
                         [&](Unit* c)
                         {
            // A captive is freed when a guard dies within 15 of it. Captives already dying or dead
            // are passed over, so they are not counted as freed as well as killed.
            if (c->mode != MONMODE_DEATH && c->mode != MONMODE_DEAD && UnitsGetEdgeDistance(c, dead) < 15)
            {
                if (d->freedCount < 15)
                    d->freedIds[d->freedCount++] = c->unitId;
                ++d->freed;
            }
            return false;
        });
    }
    else if (!sIsFreed(d, dead->unitId))
        ++d->killed;
    // The fifth lost captive ends the quest, since at most 10 of 15 could then be freed and
    // A5Q2FreeGroup asks for 12. The status test keeps later deaths from announcing it again.
    if (d->killed >= 5 && r->status != QSTATUS_FINISHED)
    {
        sAnnounce(r, QSTATUS_FINISHED);
        d->talkPending = 0;
        sEach(r, sA5Q2MarkMissedIfLive);
    }
    sGroupGone(d, g);
    r->progressValue = A5Q2Remaining(r);
}

void sA5Q2Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    Unit* p = a->player;
    // The order of the tests is the order of preference: a reward to collect, then a reward
    // already collected, then the text for the current state.
    if (sF(r, p, QFLAG_REWARD_WAITING))
        return sSay(r, a, 3);
    if (QuestsRecordHasPlayer(r, p->unitId))
        return sSay(r, a, 4);
    if (sF(r, p, QFLAG_DONE) || (r->state >= 4 && !sF(r, p, QFLAG_TOOK_PART)) || !r->active)
        return;
    // Flag 4 is set by A5Q2FreeGroup for the player who frees a group while others remain. It is
    // cleared when a player enters, so this talk belongs to the current visit.
    if (r->state == 3 && sNpc(a) == 515 && sF(r, p, 4))
        return sSay(r, a, 5);
    if (r->state >= 1 && r->state <= 5)
        sSay(r, a, r->state - 1);
}

void sA5Q2TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q2Data* d = sData<A5Q2Data>(r);
    if (sNpc(a) == 515 && d && d->talkPending && d->killed < 5)
    {
        sAnnounce(r, 1);
        d->talkPending = 0;
        // The handler takes itself out of the table once status 1 is out, as it has no further
        // work. The level handler does the same when it announces first.
        r->events[QEVENT_NPC_TALK_END] = nullptr;
    }
}

void sA5Q2Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q2Data* d = sData<A5Q2Data>(r);
    Unit* p = a->player;
    if (a->extra1 != 515 || !d || !p)
        return;
    if (a->extra2 == 20096)
    {
        d->talkPending = 1;
        QuestsSetState(r, 2);
        sEach(r, sMarkProgress);
        QuestsSendNpcMessages(r->game, p, a->unit);
        return;
    }
    if (a->extra2 != 20110 || !sF(r, p, QFLAG_REWARD_WAITING))
        return;
    if (sF(r, p, QFLAG_TOOK_PART))
    {
        // The record is finished just when the listener took part in this game. A player with a
        // reward from an earlier game collects it without closing the quest for the others.
        QuestsFinishHere(r);
        r->events[QEVENT_NPC_TALK_END] = nullptr;
    }
    // Flag 6 stands for 14 freed and pays two runes, flag 7 pays one, and neither means the full
    // three. With count 2 the loop hands out r07 and r08.
    const int count = sF(r, p, 6) ? 2 : sF(r, p, 7) ? 1 : 3;
    constexpr std::uint32_t kRunes[3] = {QuestsItemCode("r07 "), QuestsItemCode("r08 "), QuestsItemCode("r09 ")};
    int made = 0;
    for (int i = 0; i < count; ++i)
        made += QuestsGivePlayerItem(r->game, p, kRunes[i], 0, 2, 1) != nullptr;
    // The reward counts as paid once a rune was created. With none, the waiting flag and the count
    // flag stay as they were.
    if (made)
    {
        sSet(r, p, QFLAG_DONE);
        sClear(r, p, QFLAG_REWARD_WAITING);
        for (unsigned f = 2; f <= 11; ++f)
            sClear(r, p, f);
        QuestsPlayerListAdd(&r->players, p->unitId);
        // The detail is changed for a single player's message and then restored, so the other
        // players' view of the record is not touched.
        const std::uint8_t saved = r->statusDetail;
        r->statusDetail = 2;
        QuestsSendStatus(r->game, p, static_cast<std::int32_t>(r->questId));
        r->statusDetail = saved;
    }
    QuestsSendNpcMessages(r->game, p, a->unit);
}

void sA5Q2Level(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q2Data* d = sData<A5Q2Data>(r);
    const auto to = static_cast<std::int32_t>(a->extra2), from = static_cast<std::int32_t>(a->extra1);
    Unit* p = a->player;
    if (!d)
        return;
    // Entering these levels starts the search without the NPC, as long as fewer than five captives
    // have been lost.
    if ((to == 111 || to == 112) && r->active && d->killed <= 4)
    {
        const bool changed = r->state == 1 || r->state == 2;
        if (changed)
            QuestsSetState(r, 3);
        if (r->status == 0)
        {
            // Status 1 is announced here, so the end-of-talk handler that would send it again is
            // removed.
            sAnnounce(r, 1);
            r->events[QEVENT_NPC_TALK_END] = nullptr;
            sEach(r, sMarkProgress);
        }
        else if (changed)
            sEach(r, sMarkProgress);
        return;
    }
    if (from != kTown)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING))
    {
        QuestsSetState(r, 3);
        sEach(r, sMarkProgress);
        if (r->status == 0 && r->active && d->killed <= 4)
        {
            sAnnounce(r, 1);
            r->events[QEVENT_NPC_TALK_END] = nullptr;
        }
    }
}

void sA5Q2First(GameQuestRecord* r, QuestEventArgs* a)
{
    Unit* p = a->player;
    // Flag 4 is cleared before the saved steps are read, because it belongs to a single visit. A
    // record with flag 3 resumes at state 3, one with flag 2 at state 2.
    sClear(r, p, 4);
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER) || sF(r, p, QFLAG_REWARD_WAITING))
        return;
    if (sF(r, p, 3))
        r->status = 1, r->state = 3;
    else if (sF(r, p, 2))
        r->status = 1, r->state = 2;
}

void sA5Q2Enters(GameQuestRecord* r, QuestEventArgs* a) { sClear(r, a->player, 4); }

std::uint8_t sA5Q2Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    const bool open = !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING);
    // Captives answer 1 to a player for whom the quest is still open; the state is not looked at
    // for them.
    if (npc == static_cast<std::int32_t>(kCaptive))
        return open ? 1 : 0;
    if (npc != 515)
        return 0;
    // NPC 515 has the quest to give in state 1. In other states what counts is a reward waiting to
    // be collected.
    return (r->state == 1 ? open : sF(r, p, QFLAG_REWARD_WAITING) != 0) ? 1 : 0;
}

void sSetUpA5Q2(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q2Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q2TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q2Level;
    r->events[QEVENT_MONSTER_KILLED] = sA5Q2Killed;
    r->events[QEVENT_PLAYER_LEAVES] = sRemoveFromList;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q2Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q2First;
    r->events[QEVENT_PLAYER_ENTERS] = sA5Q2Enters;
    r->npcMessages = kA5Q2Sets;
    r->npcSignalFn = sA5Q2Signal;
    r->startUpFn = sOpenOrHandOn;
    sGiveData<A5Q2Data>(r);
    // Three groups of five, none spawned yet: the same 15 that A5Q2Remaining works out from zeroed
    // data.
    r->progressValue = 15;
}

} // namespace

void A5Q2InitCaptiveGroup(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 32);
    A5Q2Data* d = sData<A5Q2Data>(r);
    if (!d || !r->active)
        return;
    // The groups appear when their level is built, so a player who skipped the NPC still moves the
    // quest to state 2.
    if (r->state <= 1)
        QuestsSetState(r, 2);
    if (r->status == 0 && d->killed <= 4)
        sAnnounce(r, 1);
    int g = 0;
    // Takes the first unused group slot. Slots are filled from 0 upward, so slots below g hold
    // valid source positions for the comparison that follows.
    while (g < 3 && d->groupSpawned[g])
        ++g;
    if (g == 3)
        return;
    // The same init spot can be reached again; matching coordinates mean its captives have already
    // been placed.
    for (int e = 0; e < g; ++e)
        if (d->sourceX[e] == x && d->sourceY[e] == y)
            return;
    d->sourceX[g] = x, d->sourceY[g] = y;
    int made = 0;
    // Up to 25 tries for five captives, as a single spawn may fail in a crowded spot. Whatever was
    // made is counted in spawned, and the completion test works with that number.
    for (int tries = 0; tries < 25 && made < 5; ++tries)
        if (Unit* m = MonsterSpawn(game, room, x, y, static_cast<std::int32_t>(kCaptive), 1, 5, 0))
        {
            m->flags |= QUEST_MARK_BITS;
            d->captiveIds[g][made++] = m->unitId;
            QuestsAttachUnit(game, m, 32);
        }
    d->spawned += made;
    d->groupSpawned[g] = 1;
    // Lets A5Q2FreeGroup try once to place an exit for this group.
    d->exitPlaced[g] = 0;
    r->progressValue = A5Q2Remaining(r);
}

int A5Q2HasDeadGuardNear(SGAMEDATA* game, Unit* player, Unit* captive)
{
    Unit* from = player ? player : captive;
    if (!game || !from)
        return 0;
    int found = 0;
    // The lambda stores its test and answers it, so the walk stops at the first dead guard and
    // found holds the result. Without one, the last guard visited leaves it 0.
    sEachMonsterNear(UnitsGetRoom(from), kGuard, [&](Unit* u) { return (found = u->mode == MONMODE_DEAD) != 0; });
    return found;
}

void A5Q2FreeGroup(SGAMEDATA* game, Unit* player, Unit* captive)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 32);
    A5Q2Data* d = sData<A5Q2Data>(r);
    const int g = captive ? sGroupOf(d, captive->unitId) : -1;
    // Stops for a unit outside the groups and for a group whose exit was already attempted, so a
    // second captive of the same group does not repeat the work.
    if (g < 0 || d->exitPlaced[g] || !player || !UnitsGetRoom(player))
        return;
    Unit* guard = nullptr;
    sEachMonsterNear(UnitsGetRoom(player), kGuard,
                     [&](Unit* u)
                     {
        // The walk is not stopped, so the last dead guard within 15 of the captive is the one
        // used.
        if (u->mode == MONMODE_DEAD && UnitsGetEdgeDistance(u, captive) < 15)
            guard = u;
        return false;
    });
    if (!guard)
        return;
    // Marked before the object is created, so a failed placement is not tried again for this
    // group.
    d->exitPlaced[g] = 1;
    std::int32_t x = UnitsGetX(guard) + 2, y = UnitsGetY(guard);
    DungeonRoom* home = UnitsGetRoom(guard);
    Unit* exit = nullptr;
    // Three tries at the exit. With a guard at x 100 they use 102, then 100, then a free spot
    // searched for around 100. The loop ends as soon as an object exists.
    for (int attempt = 0; attempt < 3 && !exit; ++attempt)
    {
        if (attempt == 1)
            x -= 2;
        DungeonRoom* room = QuestsRoomHolding(home, x, y);
        if (attempt == 2)
        {
            if (!room)
                break;
            DungeonRoom* found = nullptr;
            std::int32_t fx = x, fy = y;
            QuestsFindFreeSpot(room, &fx, &fy, 2, 0x8000, &found, 100);
            if (found)
                room = found, x = fx, y = fy;
        }
        if (room)
            exit = SUnitCreateUnit(UNIT_OBJECT, kExit, x, y, game, room, 1, 1, 0);
    }
    if (exit)
    {
        d->exitExists[g] = 1;
        d->exitId[g] = exit->unitId;
        if (DungeonRoom* room = UnitsGetRoom(exit))
            DungeonSetRoomStatusFlag(room, 0);
    }
    // The rescue is judged when spawned captives are all accounted for and the three groups have
    // appeared; before that, an early group could look like the whole quest.
    if (d->spawned == d->killed + d->freed && d->groupSpawned[0] && d->groupSpawned[1] && d->groupSpawned[2])
    {
        // With fewer than 12 freed nobody earns the quest, and players are just marked as having
        // missed it.
        if (d->freed < 12)
            return sEach(r, sMarkMissed);
        sAnnounce(r, 3);
        if (!sF(r, player, QFLAG_DONE) && !sF(r, player, QFLAG_REWARD_WAITING))
        {
            // The player who frees the last group is credited directly, with the count flag,
            // before the party walk starts from him.
            sSet(r, player, QFLAG_TOOK_PART), sSet(r, player, QFLAG_REWARD_WAITING);
            sSet(r, player, sCountFlag(d));
        }
        sEach(r, sRewardParty);
        sEach(r, sMarkMissed);
        sEach(r, sCompleteSound);
        return;
    }
    // Reached while captives remain. The flag changes what NPC 515 says, and the pending talk
    // status is dropped because the quest has moved past status 1.
    sSet(r, player, 4);
    if (d->killed <= 4)
        sAnnounce(r, 2, 0x20);
    d->talkPending = 0;
}

std::int16_t A5Q2Remaining(GameQuestRecord* record)
{
    const A5Q2Data* d = sData<A5Q2Data>(record);
    if (!d)
        return 0;
    // Groups that have not appeared count as five each. With one group of five spawned, two freed
    // and one killed, that is 5 - 2 - 1 = 2, plus 10 for the others: 12. A negative result is
    // shown as 0.
    std::int32_t n = d->spawned - d->freed - d->killed;
    for (std::uint8_t s : d->groupSpawned)
        n += s ? 0 : 5;
    return static_cast<std::int16_t>(n < 0 ? 0 : n);
}

A5Q2Counts A5Q2GetCounts(SGAMEDATA* game)
{
    const A5Q2Data* d = sData<A5Q2Data>(QuestsGetQuestRecord(game, 32));
    // Without quest data the three counts come back as 0.
    return d ? A5Q2Counts{d->spawned, d->killed, d->freed} : A5Q2Counts{};
}

namespace
{
// ---- quest 33: the captive town NPC and the prison ----

constexpr std::uint32_t kIce = QuestsItemCode("ice "), kScroll = QuestsItemCode("tr2 ");
constexpr std::uint32_t kPrisoner = 527, kReturned = 512;

struct A5Q3Data
{
    // The phase is 1 once the prisoner's ice has been opened and 2 when the NPC belongs back in
    // town. At phase 2 A5Q3InitAnchor brings the NPC in as soon as the town spot is known.
    std::uint32_t phase;
    std::uint32_t deputyGone;
    std::uint32_t prisonStep;
    std::uint8_t captiveOut;
    std::uint8_t returnedSpawned;
    std::uint32_t returnedId, captiveId;
    std::uint8_t talkPending;
    // Counts the ice items held by players in the game. It goes up when one is given or carried in
    // and down when one is used or carried out; NPC 513 gives one just at zero.
    std::int32_t iceCount;
    std::uint8_t anchorKnown;
    std::uint32_t anchorId;
    std::int32_t anchorX, anchorY;
    std::int32_t prisonX, prisonY;
    std::uint32_t prisonId;
    std::uint8_t prisonTimerRunning;
    std::uint8_t iceGiven;
    std::uint8_t scrollReplaced;
};

// States 1 to 6 map to sets 0 to 5. Set 3 is also the offer of the item, set 5 the reward talk,
// and set 6 the talk for players on the record's list.
constexpr NpcMessageSet kA5Q3Sets[7] = {
    {{{513, 20116, 0}}, 1},
    {{{511, 20119, 2}, {520, 20118, 2}, {513, 20117, 2}, {514, 20120, 2}, {515, 20121, 2}}, 5},
    {{{511, 20124, 2}, {520, 20123, 2}, {513, 20122, 2}, {514, 20125, 2}, {515, 20126, 2}}, 5},
    {{{511, 20129, 2}, {520, 20128, 2}, {515, 20130, 2}, {527, 20131, 0}, {513, 20127, 0}}, 5},
    {{{511, 20129, 2}, {520, 20128, 2}, {515, 20130, 2}}, 3},
    {{{511, 20134, 2}, {520, 20133, 2}, {515, 20135, 2}, {512, 20136, 0}, {513, 20132, 0}}, 5},
    {{{511, 20134, 2}, {520, 20133, 2}, {515, 20135, 2}, {512, 20136, 2}, {513, 20132, 2}}, 5},
};

// The class item rows: one table per difficulty step, one row per player class id.
constexpr const char* kClassItems[3][7][7] = {
    {{"am1 ", "am2 ", "am3 ", "am4 ", "am5 "},
     {"ob1 ", "ob2 ", "ob3 ", "ob4 ", "ob5 "},
     {"ne1 ", "ne2 ", "ne3 ", "ne4 ", "ne5 "},
     {"pa1 ", "pa2 ", "pa3 ", "pa4 ", "pa5 "},
     {"ba1 ", "ba2 ", "ba3 ", "ba4 ", "ba5 "},
     {"dr1 ", "dr2 ", "dr3 ", "dr4 ", "dr5 "},
     {"ktr ", "wrb ", "axf ", "ces ", "clw ", "btl ", "skr "}},
    {{"am6 ", "am7 ", "am8 ", "am9 ", "ama "},
     {"ob6 ", "ob7 ", "ob8 ", "ob9 ", "oba "},
     {"ne6 ", "ne7 ", "ne8 ", "ne9 ", "nea "},
     {"pa6 ", "pa7 ", "pa8 ", "pa9 ", "paa "},
     {"ba6 ", "ba7 ", "ba8 ", "ba9 ", "baa "},
     {"dr6 ", "dr7 ", "dr8 ", "dr9 ", "dra "},
     {"9ar ", "9wb ", "9xf ", "9cs ", "9lw ", "9tw ", "9qr "}},
    {{"amb ", "amc ", "amd ", "ame ", "amf "},
     {"obb ", "obc ", "obd ", "obe ", "obf "},
     {"neb ", "nec ", "ned ", "nee ", "nef "},
     {"pab ", "pac ", "pad ", "pae ", "paf "},
     {"bab ", "bac ", "bad ", "bae ", "baf "},
     {"drb ", "drc ", "drd ", "dre ", "drf "},
     {"7ar ", "7wb ", "7xf ", "7cs ", "7lw ", "7tw ", "7qr "}},
};

std::uint32_t sCode(const char* c)
{
    // Packs the first character into the lowest byte: "am1 " becomes 0x20316D61. The casts to an
    // unsigned byte stop a character above 127 from spreading its sign into the upper bytes.
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[3])) << 24;
}

int sCarries(SGAMEDATA* g, Unit* p, std::uint32_t code)
{
    return p && ItemsFindUnitItemByCode(g, p, code) ? 1 : 0;
}

void sA5Q3QuestState(GameQuestRecord* r, Unit* p, std::uint8_t detail)
{
    // Sends one player a message with its own detail and status 0, then restores both fields. The
    // record, and so the other players' view, stays the same.
    const std::uint8_t saved = r->statusDetail, status = r->status;
    r->statusDetail = detail, r->status = 0;
    QuestsSendStatus(r->game, p, static_cast<std::int32_t>(r->questId));
    r->statusDetail = saved, r->status = status;
}

// A unit that leaves the world as the dead do: out of its room, its collision gone.
void sTakeAway(SGAMEDATA* game, Unit* m)
{
    if (!m || !UnitsGetRoom(m))
        return;
    // The dead mode is set while the unit is still in its room, and the removal comes last. The
    // test above makes a second call for the same unit do nothing.
    if (m->unitType == UNIT_MONSTER)
        MonsterSetMode(game, m, MONMODE_DEAD, nullptr);
    UnitsClearCollision(m);
    UnitsRemoveFromRoom(m);
}

void sA5Q3ReturnNpc(GameQuestRecord* r)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    // The NPC can be asked for before the town spot exists. Nothing is marked as spawned until a
    // monster was really made, so a later call can succeed.
    if (!d || !d->anchorKnown || d->returnedSpawned)
        return;
    Unit* anchor = SUnitFindUnit(r->game, UNIT_OBJECT, d->anchorId);
    if (!anchor)
        return;
    Unit* m = QuestsSpawnMonsterNear(r->game, d->anchorX, d->anchorY, UnitsGetRoom(anchor), 1,
                                     static_cast<std::int32_t>(kReturned));
    if (!m)
        return;
    m->flags |= QUEST_MARK_BITS;
    d->returnedId = m->unitId;
    d->returnedSpawned = 1;
    // Runs the start-up now that the NPC stands in town: if this quest is past state 4, the next
    // quest can open.
    if (r->startUpFn)
        r->startUpFn(r);
}

void sA5Q3DeputyLeaves(GameQuestRecord* r)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d)
        return;
    // Takes out a town NPC placed earlier, unless phase 2 says it has come back for good.
    if (d->returnedSpawned && d->phase != 2)
    {
        sTakeAway(r->game, SUnitFindUnit(r->game, UNIT_MONSTER, d->returnedId));
        d->returnedSpawned = 0;
    }
    d->deputyGone = 1;
}

void sA5Q3Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    Unit* p = a->player;
    const std::int32_t npc = sNpc(a);
    if (!d || !p)
        return;
    if (npc == 513 && r->state == 4)
    {
        // A replacement is offered just when the player has no ice and no other player in the game
        // is counted as holding one.
        if (!sCarries(r->game, p, kIce) && d->iceCount == 0)
            sSay(r, a, 3);
        return;
    }
    // A player who finished earlier, was given the scroll (flag 8), has not got flag 7 and no
    // longer carries it is offered the talk that replaces it. This works once per game.
    if (npc == 513 && (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER)) && !d->scrollReplaced &&
        sF(r, p, 8) && !sF(r, p, 7) && !sCarries(r->game, p, kScroll))
        sSay(r, a, 5);
    if (npc == static_cast<std::int32_t>(kPrisoner))
    {
        if (r->state == 6 && a->unit)
            MonsterSetMode(r->game, a->unit, MONMODE_DEAD, nullptr);
        return;
    }
    if (sF(r, p, QFLAG_REWARD_WAITING))
    {
        // The two rewards come from different NPCs: flag 9 says that 512 has given the class item,
        // flag 8 that 513 has given the scroll. Each falls silent after its own part.
        if ((npc == 512 && sF(r, p, 9)) || (npc == 513 && sF(r, p, 8)))
            return;
        return sSay(r, a, 5);
    }
    if (QuestsRecordHasPlayer(r, p->unitId))
        return sSay(r, a, 6);
    if (sF(r, p, QFLAG_DONE) || (r->state >= 5 && !sF(r, p, QFLAG_TOOK_PART)) || !r->active || r->state == 0)
        return;
    if (r->state <= 6)
        sSay(r, a, r->state - 1);
}

void sA5Q3TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (sNpc(a) != 513 || !d)
        return;
    if (d->talkPending)
        sAnnounce(r, 1), d->talkPending = 0;
    // The ice status waits for the end of the conversation. It is not sent if the quest already
    // shows 4 or more.
    if (r->active && d->iceGiven && r->status < 4)
        sAnnounce(r, 4), d->iceGiven = 0;
}

void sA5Q3GiveClassItem(GameQuestRecord* r, Unit* p)
{
    SGAMEDATA* g = r->game;
    // Flag 10 is the lasting guard against a second item; it is set at the end, after the item was
    // made.
    if (sF(r, p, 10))
        return;
    const std::int32_t level = sPlayerLevel(p);
    int table = 0;
    if (g->difficulty == 2 && (level > 65 || g->gameType == 3))
        table = 2;
    else if (g->difficulty == 1 && (level > 45 || g->gameType == 3))
        table = 1;
    // A class id outside the table falls back to row 0, which keeps the index in range.
    const std::uint32_t cls = p->classId < 7 ? p->classId : 0;
    int count = 0;
    // Unused places in a row are null, so this finds the row's length: five for most classes and
    // seven for the last. The random pick then lands on a real code.
    while (count < 7 && kClassItems[table][cls][count])
        ++count;
    const std::int32_t pick = SeedRandom(QuestsGetSeed(g), count);
    // If the item cannot be given, the routine leaves before touching a flag, and the reward is
    // still owed.
    if (!QuestsGivePlayerItem(g, p, sCode(kClassItems[table][cls][pick]), 0, 6, 1))
        return;
    sA5Q3QuestState(r, p, 16);
    sSet(r, p, 9);
    // The quest is done when both halves are in. Whichever NPC is visited second finds the other's
    // flag set and closes it.
    if (sF(r, p, 8))
        sClear(r, p, QFLAG_REWARD_WAITING), sSet(r, p, QFLAG_DONE);
    sSet(r, p, 10);
}

void sA5Q3RemoveCaptive(GameQuestRecord* r)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    sTakeAway(r->game, SUnitFindUnit(r->game, UNIT_MONSTER, d->captiveId));
    // Phase 2 stays even if the captive could not be found, so the town NPC can still appear.
    d->phase = 2;
}

void sA5Q3Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    Unit* p = a->player;
    const auto npc = static_cast<std::int32_t>(a->extra1);
    if (!d || !p)
        return;
    // Both rewards ask for a reward that is waiting and not yet closed, so hearing the line again
    // after completion gives nothing through this path.
    const bool owed = sF(r, p, QFLAG_REWARD_WAITING) && !sF(r, p, QFLAG_DONE);
    if (npc == 512 && a->extra2 == 20136 && owed)
        return sA5Q3GiveClassItem(r, p);
    if (npc == 513 && a->extra2 == 20132)
    {
        if (owed)
        {
            // The scroll is created before flag 8 is set; a failure leaves the player able to
            // collect it later.
            if (!QuestsGivePlayerItem(r->game, p, kScroll, 0, 2, 1))
                return;
            sSet(r, p, 8);
            sA5Q3QuestState(r, p, 2);
            if (sF(r, p, 9))
                sClear(r, p, QFLAG_REWARD_WAITING), sSet(r, p, QFLAG_DONE);
            else if (r->active && r->status <= 5)
                sAnnounce(r, 6);
            // The prisoner is still out, so the swap happens here: the captive is taken away and
            // the NPC appears in town. At phase 2 that has been done already.
            if (d->phase == 1)
            {
                sA5Q3RemoveCaptive(r);
                sA5Q3ReturnNpc(r);
            }
            QuestsSendQuestFlags(r->game, p);
        }
        else if ((sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER)) && !d->scrollReplaced && sF(r, p, 8) &&
                 !sF(r, p, 7) && !sCarries(r->game, p, kScroll))
        {
            if (QuestsGivePlayerItem(r->game, p, kScroll, 0, 2, 1))
                d->scrollReplaced = 1;
        }
        return;
    }
    if (npc == 513 && a->extra2 == 20127)
    {
        // The conditions are tested again on hearing, since another player may have been given the
        // ice after the talk was offered. The count goes up just when the item was made.
        if (!sCarries(r->game, p, kIce) && d->iceCount == 0 && QuestsGivePlayerItem(r->game, p, kIce, 0, 2, 1))
        {
            ++d->iceCount;
            sA5Q3QuestState(r, p, 1);
            d->iceGiven = 1;
        }
        return;
    }
    if (npc == 513 && a->extra2 == 20116)
    {
        d->talkPending = 1;
        QuestsSetState(r, 2);
        sEach(r, sMarkProgress);
        QuestsSendNpcMessages(r->game, p, a->unit);
        return;
    }
    if (a->extra2 == 20131 && r->active)
    {
        if (r->state <= 3)
        {
            QuestsSetState(r, 4);
            // Learning about the prisoner moves the quest to state 4, and an NPC placed in town is
            // taken out again.
            sA5Q3DeputyLeaves(r);
        }
        if (r->status <= 2)
            sAnnounce(r, 3);
    }
}

void sA5Q3Level(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    const auto to = static_cast<std::int32_t>(a->extra2), from = static_cast<std::int32_t>(a->extra1);
    Unit* p = a->player;
    if (!d)
        return;
    // Opens the quest by arrival, writing the state directly instead of through QuestsSetState.
    if (to == 112 && r->active && r->state == 0)
    {
        r->state = 1;
        sA5Q3DeputyLeaves(r);
    }
    if ((to == 113 || to == 114) && r->active)
    {
        const bool changed = r->state <= 2;
        if (changed)
            QuestsSetState(r, 3);
        if (r->status == 0)
        {
            sAnnounce(r, 1);
            sEach(r, sMarkProgress);
        }
        else if (changed)
            sEach(r, sMarkProgress);
        sA5Q3DeputyLeaves(r);
    }
    if (from == kTown)
    {
        QuestsRemoveEventPlayer(r, a);
        if (r->state == 2 && !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING))
        {
            QuestsSetState(r, 3);
            if (r->status == 0)
                sAnnounce(r, 1);
            sEach(r, sMarkProgress);
        }
    }
    // Going past the quest to levels 121 to 124 closes it: players are marked as having missed it,
    // and state 6 with phase 2 lets the NPC be placed in town. The walk runs before the state
    // changes.
    if (to >= 121 && to <= 124 && r->active && r->state <= 4)
    {
        sEach(r, sMarkMissed);
        r->state = 6;
        d->phase = 2;
        d->deputyGone = 1;
    }
}

void sA5Q3Leaves(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    sRemoveFromList(r, a);
    // The ice leaves the game with its holder, so the count drops and NPC 513 can give a new one.
    if (d && sCarries(r->game, a->player, kIce))
        --d->iceCount;
}

void sA5Q3First(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    Unit* p = a->player;
    // Set to 1 and not added to, as this is the first player. Flags for a finished quest go
    // straight to phase 2, so the NPC is in town from the start.
    if (sCarries(r->game, p, kIce))
        d->iceCount = 1;
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER))
    {
        d->phase = 2, d->deputyGone = 1;
        return;
    }
    if (!r->active)
        return;
    if (sF(r, p, 3))
        r->status = 1, r->state = 3;
    else if (sF(r, p, 2))
        r->status = 1, r->state = 2;
    // Ice in hand overrides the step read from the flags: the quest resumes at status 4.
    if (d->iceCount)
        r->status = 4, r->state = 3;
}

void sA5Q3Enters(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    Unit* p = a->player;
    if (sCarries(r->game, p, kIce))
        ++d->iceCount;
    if ((!r->active || r->state >= 5) && QuestsIsQuestActive(r->game, 34) && !sF(r, p, QFLAG_REWARD_WAITING) &&
        !sF(r, p, 6) && !sF(r, p, QFLAG_DONE))
        QuestsSetPlayerFlag(r->game, p, 38, QFLAG_DONE_WITHOUT);
}

std::uint8_t sA5Q3Status(GameQuestRecord* r, Unit* p, QuestRecord*, QuestRecord* pf, std::uint8_t* out)
{
    const auto f = [&](unsigned n)
    { return pf && QuestRecordTestFlag(pf, static_cast<unsigned>(r->flagIndex), n); };
    if (f(QFLAG_DONE))
        *out = 0;
    else if (f(QFLAG_REWARD_WAITING) || f(QFLAG_TOOK_PART))
        *out = f(8) && !f(9) ? 6 : f(8) ? QSTATUS_FINISHED_HERE : 5;
    else if (!r->active)
        *out = 0;
    else if (sCarries(r->game, p, kIce))
        *out = 4;
    else
    {
        // The ice helps the whole party, so a member's copy shows the same status 4. The lambda
        // captures nothing, as it is passed as a plain callback, and reports through the pointer
        // to partyHasIce.
        bool partyHasIce = false;
        const std::uint16_t party = p ? SUnitGetPartyId(p) : PARTY_NONE;
        if (party != PARTY_NONE)
            PartyForEachMember(
                r->game, party,
                [](SGAMEDATA* g, Unit* m, void* arg) { *static_cast<bool*>(arg) |= sCarries(g, m, kIce) != 0; },
                &partyHasIce);
        if (partyHasIce)
            *out = 4;
        else if (f(QFLAG_DONE_WITHOUT))
            *out = QSTATUS_FINISHED;
        else
            *out = r->state > 4 ? 0 : r->status;
    }
    return 1;
}

std::uint8_t sA5Q3Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (npc == 512)
        return sF(r, p, QFLAG_REWARD_WAITING) && !sF(r, p, 9) ? 1 : 0;
    if (npc == static_cast<std::int32_t>(kPrisoner))
        return r->active && r->state < 5 && !sCarries(r->game, p, kIce) ? 1 : 0;
    if (npc != 513)
        return 0;
    if (sF(r, p, QFLAG_REWARD_WAITING) && !sF(r, p, 8))
        return 1;
    // NPC 513 answers 1 to give the quest in state 1, or to give the ice in state 4 while nobody
    // holds one.
    return !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING) &&
                   (r->state == 1 || (r->state == 4 && d && d->iceCount == 0))
               ? 1
               : 0;
}

std::uint8_t sA5Q3StartUp(GameQuestRecord* r)
{
    // Holds the chain through state 4. Opening the prison sets state 5, and from then on the next
    // quest is started from here.
    if (r->active && r->state < 5)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        return 1;
    }
    return sNextStartUp(r);
}

std::uint8_t sA5Q3PrisonTimer(SGAMEDATA* game, GameQuestRecord* r)
{
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d || d->captiveOut)
        return 0;
    Unit* prison = SUnitFindUnit(game, UNIT_OBJECT, d->prisonId);
    // Works in two calls. The first switches the prison to mode 2 and clears its collision; the
    // next spawns the prisoner at the stored position, when the way is free.
    if (d->prisonStep == 0)
    {
        if (prison)
        {
            SUnitSetMode(game, prison, 2);
            UnitsClearCollision(prison);
        }
        d->prisonStep = 1;
        return 0;
    }
    if (d->prisonStep != 1)
        return 0;
    d->prisonStep = 2;
    if (!prison)
        return 0;
    Unit* m = QuestsSpawnMonsterNear(game, d->prisonX, d->prisonY, UnitsGetRoom(prison), 1,
                                     static_cast<std::int32_t>(kPrisoner));
    if (!m)
        return 0;
    m->flags |= QUEST_MARK_BITS;
    // The prison goes out of its room after the spawn, since the spawn takes its room from it.
    UnitsRemoveFromRoom(prison);
    d->captiveId = m->unitId;
    d->captiveOut = 1;
    if (r->startUpFn)
        r->startUpFn(r);
    d->prisonTimerRunning = 0;
    return 1;
}

void sSetUpA5Q3(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q3Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q3TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q3Level;
    r->events[QEVENT_PLAYER_LEAVES] = sA5Q3Leaves;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q3Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q3First;
    r->events[QEVENT_PLAYER_ENTERS] = sA5Q3Enters;
    r->npcMessages = kA5Q3Sets;
    r->statusFn = sA5Q3Status;
    r->npcSignalFn = sA5Q3Signal;
    r->startUpFn = sA5Q3StartUp;
    sGiveData<A5Q3Data>(r);
}
} // namespace

void A5Q3InitPrison(SGAMEDATA* game, Unit* prison)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 33);
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d || !prison)
        return;
    // The id is renewed whenever the object is set up again, so the timer finds the current unit.
    // Status 2 is announced just while the quest shows less.
    d->prisonId = prison->unitId;
    if (r->active && r->status < 2)
        sAnnounce(r, 2);
}

int A5Q3OperatePrison(SGAMEDATA* game, Unit* prison, Unit* player)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 33);
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d || !prison || !player)
        return 0;
    if (!d->prisonId)
        d->prisonId = prison->unitId;
    // Without the ice the player gets the prisoner's plea as overhead text. It can raise the
    // status, but the prison stays shut.
    if (!sCarries(game, player, kIce))
    {
        QuestsSendOverheadText(player, prison, 20131);
        if (r->status == 1)
            sAnnounce(r, 3);
        return 0;
    }
    // A player who has already earned the quest cannot open the prison again and keeps the ice.
    if (sF(r, player, QFLAG_DONE) || sF(r, player, QFLAG_REWARD_WAITING))
        return 0;
    --d->iceCount;
    QuestsRemovePlayerItem(game, player, kIce);
    QuestsSetState(r, 5);
    d->phase = 1;
    // The opener is credited first, then the party walk starts from him, and those left over are
    // marked as missed.
    sSet(r, player, QFLAG_TOOK_PART), sSet(r, player, QFLAG_REWARD_WAITING);
    sAnnounce(r, 5);
    QuestsSetEventNotify(game, 16);
    sEach(r, sRewardParty);
    sEach(r, sMarkMissed);
    if (!d->prisonTimerRunning)
    {
        d->prisonTimerRunning = 1;
        // The position is stored before the timer is added, because the prisoner is spawned from
        // these fields. The running mark prevents a second timer.
        d->prisonX = UnitsGetX(prison), d->prisonY = UnitsGetY(prison);
        QuestsAddTimer(r, sA5Q3PrisonTimer, 1);
        if (DungeonRoom* room = UnitsGetRoom(prison))
            DungeonSetRoomStatusFlag(room, 0);
    }
    return 1;
}

void A5Q3InitAnchor(SGAMEDATA* game, Unit* anchor)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 33);
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d || !anchor)
        return;
    // The spot must be complete before sA5Q3ReturnNpc is called below, as that routine reads the
    // id and the position.
    d->anchorId = anchor->unitId;
    d->anchorKnown = 1;
    d->anchorX = UnitsGetX(anchor), d->anchorY = UnitsGetY(anchor);
    if (d->phase == 2)
    {
        if (r->startUpFn)
            r->startUpFn(r);
        sA5Q3ReturnNpc(r);
    }
}

void A5Q3CaptiveLeft(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 33);
    A5Q3Data* d = sData<A5Q3Data>(r);
    if (!d)
        return;
    // Sets the phase even when the town spot is not known yet; A5Q3InitAnchor then finishes the
    // job.
    d->phase = 2;
    sA5Q3ReturnNpc(r);
}

std::uint32_t A5Q3ReturnedNpcId(SGAMEDATA* game)
{
    const A5Q3Data* d = sData<A5Q3Data>(QuestsGetQuestRecord(game, 33));
    return d && d->returnedSpawned ? d->returnedId : 0;
}

namespace
{
// ---- quest 34: the second hunt and the portal from town ----

constexpr std::int32_t kHuntLevel = 121;

struct A5Q4Data
{
    // timerArmed and portalOpened guard against doing a thing twice, while the wanted marks carry
    // a wish from one event to a later one. killRoom serves the credit walk that follows the kill.
    std::uint8_t timerArmed;
    std::uint8_t talkPending;
    std::uint8_t portalWanted;
    std::uint8_t portalOpened;
    std::uint8_t latePortalWanted;
    DungeonRoom* killRoom;
};

constexpr NpcMessageSet kA5Q4Sets[5] = {
    {{{512, 20137, 0}}, 1},
    {{{511, 20141, 2}, {520, 20139, 2}, {513, 20140, 2}, {515, 20142, 2}}, 4},
    {{{511, 20145, 2}, {520, 20144, 2}, {512, 20143, 2}, {513, 20146, 2}, {515, 20147, 2}}, 5},
    {{{511, 20150, 2}, {520, 20149, 2}, {513, 20151, 2}, {515, 20152, 2}, {512, 20148, 0}}, 5},
    {{{511, 20150, 2}, {520, 20149, 2}, {513, 20151, 2}, {515, 20152, 2}, {512, 20148, 2}}, 5},
};

// Only players who freed the town's captive take part.
int sA5Q3Done(SGAMEDATA* g, Unit* p)
{
    // Index 37 holds the flags of quest 33; flag 0 or 1 there, finished or with its reward
    // waiting, is enough.
    return QuestsTestPlayerFlag(g, p, 37, 0) || QuestsTestPlayerFlag(g, p, 37, 1);
}

int sA5Q4OpenPortal(GameQuestRecord* r, Unit* at)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    // One portal per game. It stands 10 and 5 off the unit, and the marks change just when it
    // really opened, so a failed try can be repeated at the next talk.
    if (!d || d->portalOpened || !at)
        return 0;
    if (!SkillsOpenPortal(r->game, nullptr, UnitsGetRoom(at), UnitsGetX(at) + 10, UnitsGetY(at) + 5, kHuntLevel,
                          nullptr, 60, 1))
        return 0;
    d->portalWanted = 0;
    d->portalOpened = 1;
    return 1;
}

int sA5Q4MarkProgress(SGAMEDATA* g, Unit* p, void* arg) { return sA5Q3Done(g, p) ? sMarkProgress(g, p, arg) : 0; }

int sA5Q4MarkNearKill(SGAMEDATA* g, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    A5Q4Data* d = sData<A5Q4Data>(r);
    // A player marked as having missed the quest stays without credit even if he stands beside the
    // kill. The near test comes last, after the cheaper flag tests.
    if (!d || !UnitsGetRoom(p) || sF(r, p, QFLAG_DONE_WITHOUT) || sF(r, p, QFLAG_DONE) ||
        sF(r, p, QFLAG_REWARD_WAITING) || !sA5Q3Done(g, p) || !sNearRoom(UnitsGetRoom(p), d->killRoom))
        return 0;
    sSet(r, p, QFLAG_REWARD_WAITING), sSet(r, p, QFLAG_TOOK_PART);
    return 0;
}

void sA5Q4Member(SGAMEDATA* g, Unit* m, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Stricter than the shared sRewardMember: the member must also have done quest 33 and must not
    // have been marked as having missed this one.
    if (QuestsGetUnitAct(m) != 4 || !sA5Q3Done(g, m) || sF(r, m, QFLAG_DONE) || sF(r, m, QFLAG_REWARD_WAITING) ||
        sF(r, m, QFLAG_DONE_WITHOUT) || sF(r, m, QFLAG_TOOK_PART))
        return;
    sSet(r, m, QFLAG_REWARD_WAITING), sSet(r, m, QFLAG_TOOK_PART);
}

int sA5Q4RewardParty(SGAMEDATA* g, Unit* p, void* arg)
{
    const std::uint16_t party = SUnitGetPartyId(p);
    if (sF(sOf(arg), p, QFLAG_TOOK_PART) && party != PARTY_NONE)
        PartyForEachMember(g, party, sA5Q4Member, arg);
    return 0;
}

int sA5Q4CompleteSound(SGAMEDATA*, Unit* p, void* arg)
{
    if (sF(sOf(arg), p, QFLAG_TOOK_PART))
        SUnitQueueSound(p, 82, p);
    return 0;
}

void sA5Q4Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    Unit* p = a->player;
    const std::int32_t npc = sNpc(a);
    if (!sA5Q3Done(r->game, p))
        return;
    // The offer in state 1 belongs to NPC 512 and is settled first, so the general tests below do
    // not apply to it.
    if (npc == 512 && r->state == 1)
    {
        if (!sF(r, p, QFLAG_REWARD_WAITING) && !sF(r, p, QFLAG_DONE))
            sSay(r, a, 0);
        return;
    }
    if (sF(r, p, QFLAG_REWARD_WAITING))
        return sSay(r, a, sF(r, p, 4) ? 4 : 3);
    if (QuestsRecordHasPlayer(r, p->unitId))
        return sSay(r, a, 4);
    if (sF(r, p, QFLAG_DONE) || (r->state >= 4 && !sF(r, p, QFLAG_TOOK_PART)) || !r->active || r->state == 0)
        return;
    if (r->state <= 5)
        sSay(r, a, r->state - 1);
}

void sA5Q4TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    if (sNpc(a) != 512 || !d)
        return;
    if (d->talkPending)
        sAnnounce(r, 1), d->talkPending = 0;
    // The portal opens beside the NPC as the conversation closes. The wish stays set if it fails.
    if (d->portalWanted && !d->portalOpened)
        sA5Q4OpenPortal(r, a->unit);
}

void sA5Q4Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    Unit* p = a->player;
    if (a->extra1 != 512 || !d || !p)
        return;
    if (a->extra2 == 20137 && r->active)
    {
        QuestsSetState(r, 2);
        d->talkPending = 1;
        // A wish, not an order: sA5Q4TalkEnd opens the portal when the conversation closes.
        d->portalWanted = 1;
        sEach(r, sA5Q4MarkProgress);
    }
    else if (a->extra2 == 20148)
    {
        // The status is sent again unchanged, which also sets the detail back to 0.
        sAnnounce(r, r->status);
        sSet(r, p, 4);
        if (sF(r, p, QFLAG_TOOK_PART) || (!r->active && sF(r, p, QFLAG_REWARD_WAITING)))
        {
            // State 5 is set before the start-up call, so that sA5Q4StartUp goes on to the next
            // quest.
            QuestsSetState(r, 5);
            if (r->startUpFn)
                r->startUpFn(r);
        }
    }
}

void sA5Q4Level(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    if (!d)
        return;
    if (static_cast<std::int32_t>(a->extra1) == kTown && r->state == 2)
    {
        // Leaving the town for any level moves the accepted quest on to state 3; status 2 waits
        // for the hunt level itself.
        QuestsSetState(r, 3);
        sEach(r, sA5Q4MarkProgress);
    }
    if (static_cast<std::int32_t>(a->extra2) == kHuntLevel && r->status == 1)
    {
        sAnnounce(r, 2);
        d->talkPending = 0;
    }
}

std::uint8_t sA5Q4StatusTimer(SGAMEDATA*, GameQuestRecord* r)
{
    // Delays status 4 after the kill. The armed mark is cleared so that a later kill could arm the
    // timer again.
    if (r->status != 4)
        sAnnounce(r, 4);
    if (A5Q4Data* d = sData<A5Q4Data>(r))
        d->timerArmed = 0;
    return 1;
}

void sA5Q4Killed(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    DungeonRoom* room = a->unit ? UnitsGetRoom(a->unit) : nullptr;
    if (!r->active || !room || !d)
        return;
    // Stored first, as sA5Q4MarkNearKill compares against it. Near players, parties, missed
    // players and the sound then follow in that order.
    d->killRoom = room;
    sEach(r, sA5Q4MarkNearKill);
    sEach(r, sA5Q4RewardParty);
    sEach(r, sMarkMissed);
    sEach(r, sA5Q4CompleteSound);
    QuestsSetGameFlag(r->game, r->flagIndex, QFLAG_TOOK_PART);
    QuestsSetEventNotify(r->game, 17);
    QuestsSetState(r, 4);
    // One timer at a time: a second matching death during the wait does not add another.
    if (!d->timerArmed)
    {
        d->timerArmed = 1;
        QuestsAddTimer(r, sA5Q4StatusTimer, 8);
    }
}

void sA5Q4First(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q4Data* d = sData<A5Q4Data>(r);
    Unit* p = a->player;
    if (r->active)
    {
        if (sF(r, p, QFLAG_REWARD_WAITING))
            return;
        // A resumed quest wants its portal again, because portalOpened starts at 0 in a new game.
        // Flag 3 is tested before flag 2, as the later step wins.
        if (sF(r, p, 3))
            d->portalWanted = 1, sAnnounce(r, 2), QuestsSetState(r, 3);
        else if (sF(r, p, 2))
            d->portalWanted = 1, sAnnounce(r, 1), QuestsSetState(r, 2);
        return;
    }
    r->state = 5;
    std::uint16_t waypoint = 0;
    PlayerData* data = UnitsGetTypeData(p);
    // The difficulty is checked against the array's size before it is used as an index; without
    // data the pointer is null and the test below fails.
    const WaypointRecord* record =
        data && r->game->difficulty < PLAYER_DIFFICULTIES ? data->waypoints[r->game->difficulty] : nullptr;
    // When the hunt is over but this player has no waypoint for level 123, a portal is still
    // wanted, and A5Q4OpenLatePortal takes up this mark.
    if (WaypointGetIndexOfLevel(123, &waypoint) && record && !WaypointTestFlag(record, waypoint))
        d->latePortalWanted = 1;
}

std::uint8_t sA5Q4Status(GameQuestRecord* r, Unit*, QuestRecord*, QuestRecord* pf, std::uint8_t* out)
{
    const auto f = [&](unsigned n)
    { return pf && QuestRecordTestFlag(pf, static_cast<unsigned>(r->flagIndex), n); };
    if (f(QFLAG_DONE))
        *out = 0;
    else if (f(QFLAG_REWARD_WAITING) || f(QFLAG_TOOK_PART))
        *out = f(4) ? 5 : 4;
    else if (!r->active)
        *out = 0;
    else if (f(QFLAG_DONE_WITHOUT))
        *out = QSTATUS_FINISHED;
    else
        *out = r->state > 3 ? 0 : r->status;
    return 1;
}

std::uint8_t sA5Q4Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    if (npc != 512)
        return 0;
    if (r->state == 1)
        return sA5Q3Done(r->game, p) && !sF(r, p, QFLAG_DONE) && !sF(r, p, QFLAG_REWARD_WAITING) ? 1 : 0;
    return sF(r, p, QFLAG_TOOK_PART) && !sF(r, p, 4) ? 1 : 0;
}

std::uint8_t sA5Q4StartUp(GameQuestRecord* r)
{
    // The kill sets state 4, so the next quest may start before the reward has been collected.
    if (r->active && r->state < 4)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        return 1;
    }
    return sNextStartUp(r);
}

void sSetUpA5Q4(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q4Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q4TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q4Level;
    r->events[QEVENT_MONSTER_KILLED] = sA5Q4Killed;
    r->events[QEVENT_PLAYER_LEAVES] = sRemoveFromList;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q4Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q4First;
    r->npcMessages = kA5Q4Sets;
    r->statusFn = sA5Q4Status;
    r->npcSignalFn = sA5Q4Signal;
    r->startUpFn = sA5Q4StartUp;
    sGiveData<A5Q4Data>(r);
}
} // namespace

void A5Q4ClaimReward(SGAMEDATA* game, Unit* player)
{
    // 38 is this quest's flag index. The done flag is written before the waiting one is removed.
    QuestsSetPlayerFlag(game, player, 38, QFLAG_DONE);
    QuestsClearPlayerFlag(game, player, 38, QFLAG_REWARD_WAITING);
}

void A5Q4OnMonsterAi(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 34);
    // Can be called from monster thinking over and over; the status test lets it announce once.
    if (r && r->active && r->status < 3)
        sAnnounce(r, 3);
}

void A5Q4OpenLatePortal(SGAMEDATA* game, Unit* npc)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 34);
    A5Q4Data* d = sData<A5Q4Data>(r);
    // Needs an NPC in act 5, since the portal is placed relative to it. The wish is dropped just
    // after a successful opening.
    if (!d || !d->latePortalWanted || QuestsGetUnitAct(npc) != 4)
        return;
    if (SkillsOpenPortal(game, nullptr, UnitsGetRoom(npc), UnitsGetX(npc) + 10, UnitsGetY(npc) + 5, kHuntLevel,
                         nullptr, 60, 1))
        d->latePortalWanted = 0;
}

namespace
{
// ---- quest 35: the altar guardians ----

constexpr std::int32_t kGuardianHcIdx[3] = {43, 45, 44};
// Parallel to kGuardianHcIdx: a slot's guardian is spawned from one table and recognised at death
// from the other, so the two must be kept in the same slot order.
constexpr std::uint32_t kGuardianClass[3] = {541, 542, 540};
constexpr std::uint32_t kAltarEvent = 7;

struct A5Q5Data
{
    // altarId, altarMode and guardianKilled are indexed by altar slot, but guardianId and
    // guardianOut by the order of spawning. Do not use a slot from one group in the other.
    std::uint8_t done;
    std::uint8_t talkPending;
    std::uint8_t altarTimerArmed;
    std::int32_t openPortals;
    std::uint8_t fightArmed, fightEngaged;
    std::uint32_t altarId[3];
    std::uint32_t guardianId[3];
    std::uint8_t guardianOut[3];
    std::uint32_t altarMode[3];
    std::uint8_t guardianKilled[3];
    std::int32_t spawned, alive;
    std::uint8_t guardiansReleased;
    std::uint8_t doneAtStart;
};

// Four sets follow states 1 to 4. Set 4 is the challenge text of the three statues, and set 5 the
// first talk after the quest; set 3 serves for later talks.
constexpr NpcMessageSet kA5Q5Sets[6] = {
    {{{515, 20153, 0}}, 1},
    {{{511, 20157, 2}, {520, 20155, 2}, {513, 20158, 2}, {515, 20154, 2}, {512, 20156, 2}}, 5},
    {{{511, 20162, 2}, {520, 20160, 2}, {512, 20161, 2}, {513, 20163, 2}, {515, 20159, 2}}, 5},
    {{{511, 20167, 2}, {520, 20165, 2}, {512, 20166, 2}, {513, 20168, 2}, {515, 20164, 2}}, 5},
    {{{537, 20002, 0}, {538, 20002, 0}, {539, 20002, 0}}, 3},
    {{{511, 20167, 0}, {520, 20165, 0}, {512, 20166, 0}, {513, 20168, 0}, {515, 20164, 0}}, 5},
};

// The flag a town NPC's after-quest talk sets (511: 5, 512: 7, 513: 8, 515: 9, 520: 6).
int sA5Q5NpcFlag(std::int32_t npc)
{
    switch (npc)
    {
    case 511:
        return 5;
    case 512:
        return 7;
    case 513:
        return 8;
    case 515:
        return 9;
    case 520:
        return 6;
    default:
        return -1;
    }
}

void sA5Q5Reset(GameQuestRecord* r)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    for (int i = 0; d && i < 3; ++i)
    {
        if (!d->guardianOut[i])
            continue;
        // A guardian that is still in a room is set to dead mode and taken out. This is a removal
        // without a kill, so no credit is handed out here.
        if (Unit* m = SUnitFindUnit(r->game, UNIT_MONSTER, d->guardianId[i]))
            if (UnitsGetRoom(m))
            {
                MonsterSetMode(r->game, m, MONMODE_DEAD, nullptr);
                UnitsClearCollision(m);
                UnitsRemoveFromRoom(m);
            }
        --d->spawned, --d->alive;
        d->guardianOut[i] = 0;
    }
    for (int s = 0; d && s < 3; ++s)
    {
        if (Unit* altar = SUnitFindUnit(r->game, UNIT_OBJECT, d->altarId[s]))
            SUnitSetMode(r->game, altar, 0);
        // The stored mode is cleared even when the altar is not loaded; A5Q5InitAltar applies it
        // when the object comes back.
        d->altarMode[s] = 0;
        d->guardianKilled[s] = 0;
    }
    if (d)
        d->spawned = d->alive = 0, d->guardiansReleased = 0;
}

void sA5Q5Challenge(GameQuestRecord* r)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    if (r->active && r->state <= 3 && r->status != 3)
        sAnnounce(r, 3);
    // A nonzero altar mode means that the fight has begun, so a second player using the statues
    // does not start another.
    if (d->openPortals || d->altarMode[0] || d->altarMode[1] || d->altarMode[2])
        return;
    Unit* altars[3] = {};
    // The three altars are looked up before one is changed. If one cannot be found, nothing has
    // been started and the challenge can be repeated.
    for (int s = 0; s < 3; ++s)
    {
        altars[s] = SUnitFindUnit(r->game, UNIT_OBJECT, d->altarId[s]);
        if (!altars[s])
            return;
        if (DungeonRoom* room = UnitsGetRoom(altars[s]))
            DungeonSetRoomStatusFlag(room, 0);
    }
    for (int s = 0; s < 3; ++s)
    {
        SUnitSetMode(r->game, altars[s], 3);
        UnitsClearCollision(altars[s]);
        // The guardians do not come at once: the event is due 20 frames later and leads to
        // A5Q5OnAltarEvent for that altar.
        EventAddUnitEvent(r->game, altars[s], kAltarEvent, r->game->frameCount + 20, 0, 0);
        d->altarMode[s] = 3;
    }
    d->spawned = d->alive = 0;
    d->fightArmed = d->fightEngaged = 1;
}

void sGrantExperience(SGAMEDATA* game, Unit* p)
{
    QuestsSendQuestFlags(game, p);
    const std::int32_t cls = static_cast<std::int32_t>(p->classId);
    const std::int32_t level = sPlayerLevel(p);
    const auto max = static_cast<std::int32_t>(DataTblsGetMaxLevel(cls));
    // The highest level has no next step to pay for, and the lookup of level + 1 below would go
    // past it.
    if (level >= max)
        return;
    const std::int64_t caps[3] = {1400000, 20000000, 40000000};
    // The grant is the width of the player's current level, limited by difficulty. On the first
    // difficulty a level 2000000 wide pays 1400000. The sums are done in 64 bits.
    std::int64_t amount = static_cast<std::int64_t>(DataTblsGetLevelExperience(cls, level + 1)) -
                          static_cast<std::int64_t>(DataTblsGetLevelExperience(cls, level));
    amount = amount > caps[game->difficulty % 3] ? caps[game->difficulty % 3] : amount;
    while (amount > 0)
    {
        // Paid out one level at a time. With 1000 to give and 300 needed, the player is raised to
        // the threshold, levelled up, and the loop goes on with 700.
        const std::int64_t need = static_cast<std::int64_t>(StatsGetUnitBaseStat(p, kStatNextExperience, 0)) -
                                  StatsGetUnitBaseStat(p, kStatExperience, 0);
        if (amount < need)
        {
            StatsSetUnitStat(p, kStatExperience,
                             static_cast<std::int32_t>(StatsGetUnitBaseStat(p, kStatExperience, 0) + amount), 0);
            return;
        }
        StatsSetUnitStat(p, kStatExperience, StatsGetUnitBaseStat(p, kStatNextExperience, 0), 0);
        StatsSetUnitStat(p, kStatLevelAtNext, static_cast<std::int32_t>(need), 0);
        // The experience is put at the threshold before this call, and the next round reads the
        // new threshold from the stats again.
        PlayerUpdateLevel(game, p);
        amount -= need;
        // A need of zero or less would not shrink the amount, so the loop must stop there, as it
        // must at the highest level.
        if (need <= 0 || sPlayerLevel(p) >= max)
            return;
    }
}

int sA5Q5RewardNear(SGAMEDATA* game, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Credit asks for presence in the altar level and the level for the difficulty. The done flag
    // keeps a player already paid, such as the killer, from being paid again.
    if (QuestsGetUnitLevel(p) != kAltarLevel || !sLevelEnough(game, p) || sF(r, p, QFLAG_DONE))
        return 0;
    sSet(r, p, QFLAG_TOOK_PART), sSet(r, p, QFLAG_DONE);
    sGrantExperience(game, p);
    const std::uint16_t party = SUnitGetPartyId(p);
    if (party != PARTY_NONE)
        PartyForEachMember(game, party, sRewardMember, arg);
    return 0;
}

void sA5Q5Killed(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    Unit* dead = a->unit;
    // Deaths count just during a fight that was started at the altars and has not been called off
    // by a portal.
    if (!d || !dead || !d->fightEngaged || !d->fightArmed || d->openPortals)
        return;
    if (!d->altarTimerArmed)
    {
        // Altars of fallen guardians change mode a little later through this timer. One timer
        // serves several deaths, as it handles the slots marked by the time it runs.
        d->altarTimerArmed = 1;
        QuestsAddTimer(
            r,
            [](SGAMEDATA* game, GameQuestRecord* rec) -> std::uint8_t
            {
            A5Q5Data* q = sData<A5Q5Data>(rec);
            if (q->openPortals || !q->fightEngaged)
                return q->altarTimerArmed = 0, 1;
            bool missing = false;
            for (int s = 0; s < 3; ++s)
                if (q->guardianKilled[s])
                {
                    if (Unit* altar = SUnitFindUnit(game, UNIT_OBJECT, q->altarId[s]))
                    {
                        SUnitSetMode(game, altar, 1);
                        q->guardianKilled[s] = 0;
                        q->altarMode[s] = 2;
                    }
                    else
                        missing = true;
                }
            // An altar that cannot be found keeps its mark, and the answer 0 leaves the armed flag
            // set for another run.
            if (missing)
                return 0;
            return q->altarTimerArmed = 0, 1;
            },
            2);
    }
    int slot = -1;
    for (int s = 0; s < 3; ++s)
        if (dead->classId == kGuardianClass[s])
            slot = s;
    if (slot < 0)
        return;
    d->guardianKilled[slot] = 1;
    QuestsSetEventNotify(r->game, 18);
    // The other guardians still live, so the death is just recorded. With three alive the count
    // goes 2, 1, 0 and the third goes on.
    if (--d->alive > 0)
        return;
    // Set before the test for an active record, so the altars stay as they are when a portal opens
    // later, even in a game where the quest pays nothing.
    d->done = 1;
    if (!r->active)
        return;
    Unit* killer = a->player;
    if (killer && !sF(r, killer, QFLAG_DONE) && sLevelEnough(r->game, killer))
    {
        // The killer is paid first and on his own, wherever he stands; the walk then skips him by
        // his done flag.
        sSet(r, killer, QFLAG_DONE), sSet(r, killer, QFLAG_TOOK_PART);
        sGrantExperience(r->game, killer);
    }
    sEach(r, sA5Q5RewardNear);
    sEach(r, sMarkMissed);
    // State 5 comes before the chain is handed on. The object 561 appears where the last guardian
    // fell.
    QuestsSetState(r, 5);
    if (DungeonRoom* room = UnitsGetRoom(dead))
        SUnitCreateUnit(UNIT_OBJECT, 561, UnitsGetX(dead), UnitsGetY(dead), r->game, room, 1, 0, 0);
    sNextStartUp(r);
    if (r->status != QSTATUS_FINISHED_HERE)
        sAnnounce(r, QSTATUS_FINISHED_HERE);
}

void sA5Q5Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    Unit* p = a->player;
    const std::int32_t npc = sNpc(a);
    if (!r->active || !d)
        return;
    // After the quest the five town NPCs each have one first talk, remembered by a flag of their
    // own. Later talks use set 3 and are for those who took part.
    if (sF(r, p, QFLAG_DONE))
    {
        const int f = sA5Q5NpcFlag(npc);
        if (f < 0)
            return;
        if (!sF(r, p, static_cast<unsigned>(f)))
            sSay(r, a, 5);
        else if (sF(r, p, QFLAG_TOOK_PART))
            sSay(r, a, 3);
        return;
    }
    if (npc >= 537 && npc <= 539 && !d->fightArmed)
        sSay(r, a, 4);
    if (r->state >= 1 && r->state <= 5)
        sSay(r, a, r->state - 1);
}

void sA5Q5TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    if (sNpc(a) == 515 && d && d->talkPending)
        sAnnounce(r, 1), d->talkPending = 0;
}

void sA5Q5Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    Unit* p = a->player;
    if (!d || !p)
        return;
    const auto npc = static_cast<std::int32_t>(a->extra1);
    switch (a->extra2)
    {
    case 20002:
        // The statues' line starts the fight, whichever of them was heard.
        sA5Q5Challenge(r);
        return;
    case 20153:
        if (npc == 515 && r->active && r->state == 1)
        {
            QuestsSetState(r, 2);
            if (r->status != 1)
                sAnnounce(r, 1);
            sEach(r, sMarkProgress);
            d->talkPending = 1;
        }
        return;
    case 20169:
        sSet(r, p, 4);
        return;
    case 20167:
    case 20166:
    case 20168:
    case 20164:
    case 20165:
    {
        const int f = sA5Q5NpcFlag(npc);
        static constexpr struct
        {
            std::int32_t npc;
            std::uint32_t string;
        } kPairs[] = {{511, 20167}, {512, 20166}, {513, 20168}, {515, 20164}, {520, 20165}};
        // The flag is set just when the string belongs to the NPC that spoke it, so a string
        // cannot mark another NPC's talk as heard.
        for (const auto& pair : kPairs)
            if (f >= 0 && pair.npc == npc && pair.string == a->extra2)
                sSet(r, p, static_cast<unsigned>(f));
        return;
    }
    default:
        return;
    }
}

void sA5Q5Level(GameQuestRecord* r, QuestEventArgs* a)
{
    const auto to = static_cast<std::int32_t>(a->extra2), from = static_cast<std::int32_t>(a->extra1);
    Unit* p = a->player;
    if (from == kTown)
    {
        QuestsRemoveEventPlayer(r, a);
        if (!r->active || (r->state == 2 && sF(r, p, QFLAG_DONE)))
            return;
        if (r->state == 2)
        {
            QuestsSetState(r, 3);
            if (r->status != 1)
                sAnnounce(r, 1);
            sEach(r, sMarkProgress);
        }
    }
    if (to != kAltarLevel)
        return;
    bool announced = false;
    // Status 2 needs state 3 already reached. A player arriving from an earlier state moves the
    // state first and gets the progress walk from the other branch.
    if (r->status < 2 && r->state >= 3)
        sAnnounce(r, 2), announced = true;
    if (r->state < 3)
    {
        QuestsSetState(r, 3);
        sEach(r, sMarkProgress);
    }
    else if (announced)
        sEach(r, sMarkProgress);
}

void sA5Q5First(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q5Data* d = sData<A5Q5Data>(r);
    Unit* p = a->player;
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER))
    {
        // For a player who finished earlier, the record is left without restored progress.
        d->doneAtStart = 1;
        return;
    }
    if (sF(r, p, 3))
        r->status = 1, r->state = 3;
    else if (sF(r, p, 2))
        r->status = 1, r->state = 2;
}

std::uint8_t sA5Q5Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    // The talk after the quest is not signalled here; just the offer in state 1 counts.
    return npc == 515 && r->state == 1 && !sF(r, p, QFLAG_DONE) ? 1 : 0;
}

void sSetUpA5Q5(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q5Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q5TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q5Level;
    r->events[QEVENT_MONSTER_KILLED] = sA5Q5Killed;
    r->events[QEVENT_PLAYER_LEAVES] = sRemoveFromList;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q5Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q5First;
    r->npcMessages = kA5Q5Sets;
    r->npcSignalFn = sA5Q5Signal;
    r->startUpFn = sOpenOrHandOn;
    sGiveData<A5Q5Data>(r);
}
} // namespace

void A5Q5InitAltar(SGAMEDATA* game, Unit* altar, int slot)
{
    A5Q5Data* d = sData<A5Q5Data>(QuestsGetQuestRecord(game, 35));
    if (!d || !altar || slot < 0 || slot > 2)
        return;
    d->altarId[slot] = altar->unitId;
    // An altar can be set up again when its room comes back. The stored mode puts it in the stage
    // the fight had reached instead of back at the start.
    SUnitSetMode(game, altar, d->altarMode[slot]);
}

void A5Q5OnAltarEvent(SGAMEDATA* game, Unit* altar)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 35);
    A5Q5Data* d = sData<A5Q5Data>(r);
    // Mode 4 means this altar has released its guardian. Together with the limit of three it makes
    // a late or repeated event harmless.
    if (!d || !altar || altar->mode == 4 || d->spawned >= 3)
        return;
    int slot = -1;
    for (int s = 0; s < 3; ++s)
        if (d->altarId[s] == altar->unitId)
            slot = s;
    if (slot < 0)
        return;
    // A portal called the fight off between the challenge and this event, so the altars go back
    // instead of releasing.
    if (d->openPortals)
    {
        d->fightArmed = d->fightEngaged = 0;
        return sA5Q5Reset(r);
    }
    Unit* g = QuestsSpawnRoomMonster(game, altar, UnitsGetX(altar), UnitsGetY(altar), 2,
                                     DataTblsGetHardcodedSuperUnique(kGuardianHcIdx[slot]));
    if (!g)
    {
        // The spawn may fail for lack of room; the altar keeps its mode and tries again 10 frames
        // later.
        EventAddUnitEvent(game, altar, kAltarEvent, game->frameCount + 10, 0, 0);
        return;
    }
    SUnitSetMode(game, altar, 4);
    d->altarMode[slot] = 4;
    // Uses the spawn count as index and then raises it, so the arrays fill in order of arrival;
    // the bound at the top keeps the index at 0 to 2.
    d->guardianId[d->spawned] = g->unitId;
    d->guardianOut[d->spawned] = 1;
    ++d->spawned, ++d->alive;
    d->guardiansReleased = 1;
    QuestsAttachUnit(game, g, 35);
}

void A5Q5OnPortalOpened(SGAMEDATA* game, Unit* user)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 35);
    A5Q5Data* d = sData<A5Q5Data>(r);
    // Once the guardians have been beaten a portal changes nothing. Before that it takes them away
    // and resets the altars.
    if (!d || d->done || QuestsGetUnitLevel(user) != kAltarLevel)
        return;
    ++d->openPortals;
    d->fightArmed = d->fightEngaged = 0;
    sA5Q5Reset(r);
}

int A5Q5GuardiansDead(SGAMEDATA* game)
{
    const A5Q5Data* d = sData<A5Q5Data>(QuestsGetQuestRecord(game, 35));
    // guardiansReleased tells a finished fight from one not yet fought, since alive is 0 in both.
    // A reset clears it.
    return d && d->guardiansReleased && d->alive <= 0 ? 1 : 0;
}

int A5Q5IsFightEngaged(SGAMEDATA* game)
{
    const A5Q5Data* d = sData<A5Q5Data>(QuestsGetQuestRecord(game, 35));
    return d && d->fightEngaged ? 1 : 0;
}

void A5Q5GrantExperience(SGAMEDATA* game, Unit* player)
{
    if (game && player)
        sGrantExperience(game, player);
}

namespace
{
// ---- quest 36: the final boss ----

struct A5Q6Data
{
    std::uint8_t bossSeen;
    // Counts the players credited by the walk after the boss's death, and so the number of gold
    // piles.
    std::int32_t credited;
    DungeonRoom* killRoom;
    std::uint8_t openedByChain;
    std::uint8_t exitMade;
};

// Sets 0 to 2 belong to states 3 to 5. Sets 4 and 5 are for NPC 520 alone, who has a talk of her
// own before and after it was heard.
constexpr NpcMessageSet kA5Q6Sets[6] = {
    {{{511, 20171, 2}, {520, 20170, 2}, {513, 20172, 2}, {515, 20174, 2}, {512, 20173, 2}}, 5},
    {{{511, 20178, 0}, {520, 20177, 0}, {513, 20179, 0}, {521, 20175, 0}, {515, 20180, 0}, {512, 20176, 0}}, 6},
    {{{511, 20178, 0}, {513, 20179, 0}, {521, 20175, 0}, {515, 20180, 0}, {512, 20176, 0}}, 5},
    {{{511, 20178, 2}, {513, 20179, 2}, {521, 20175, 2}, {515, 20180, 2}, {512, 20176, 2}}, 5},
    {{{520, 20177, 0}}, 1},
    {{{520, 20177, 2}}, 1},
};

void sRaiseProgress(SGAMEDATA* game, Unit* p)
{
    if (GameClient* client = QuestsClientOf(p))
        ClientsRaiseProgress(client, 5, game->difficulty);
}

int sA5Q6Credit(SGAMEDATA* game, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    // Needs the player to be in the boss's level. Those already done are not counted, so they add
    // no gold.
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_REWARD_WAITING) || QuestsGetUnitLevel(p) != kBossLevel)
        return 0;
    sSet(r, p, QFLAG_TOOK_PART), sSet(r, p, QFLAG_DONE);
    sRaiseProgress(game, p);
    ++sData<A5Q6Data>(r)->credited;
    return 0;
}

int sA5Q6CompleteSound(SGAMEDATA* game, Unit* p, void* arg)
{
    GameQuestRecord* r = sOf(arg);
    if (!sF(r, p, QFLAG_TOOK_PART))
        return 0;
    // Sends the finished message to those who took part, with fields borrowed for the one call and
    // then restored.
    const std::uint8_t saved = r->statusDetail, status = r->status;
    r->statusDetail = 2, r->status = 0;
    QuestsSendStatus(game, p, static_cast<std::int32_t>(r->questId));
    r->statusDetail = saved, r->status = status;
    SUnitQueueSound(p, 83, p);
    return 0;
}

void sA5Q6Killed(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    Unit* boss = a->unit;
    QuestsSetEventNotify(r->game, 19);
    if (!d || !boss || !r->active)
        return;
    d->killRoom = UnitsGetRoom(boss);
    if (!d->killRoom)
        return;
    r->status = 4;
    QuestsSetStatus(r, 4, r, sSendStatus, 1);
    Unit* killer = a->player;
    // Taken before the walks, because sA5Q6Credit may set the killer's done flag and the answer
    // would then be no.
    const bool counts = killer && !sF(r, killer, QFLAG_DONE);
    if (killer)
    {
        // The count starts fresh for this kill and is raised by the first walk; party members
        // added later do not raise it.
        d->credited = 0;
        sEach(r, sA5Q6Credit);
        sEach(r, sRewardParty);
        sEach(r, sMarkMissed);
        sEach(r, sA5Q6CompleteSound);
    }
    if (counts)
    {
        const std::int64_t dl = r->game->difficulty;
        // The piles range from (4d + 1) to (4d + 2) times 1500: from 1500 up to 3000 on difficulty
        // 0, from 7500 up to 9000 on difficulty 1. One pile falls per player credited.
        const std::int64_t low = (4 * dl + 1) * 1500;
        std::int64_t high = (4 * dl + 2) * 1500;
        high = high > 65535 ? 65535 : high;
        for (std::int32_t i = 0; i < d->credited; ++i)
        {
            std::int64_t amount = low;
            if (high > low)
                amount += SeedRandom(QuestsGetSeed(r->game), static_cast<std::int32_t>(high - low));
            ItemsDropGoldAtUnit(r->game, boss, amount);
        }
    }
    // The games are saved after the flags and the gold are settled.
    if (killer)
        GameSaveAllPlayers(r->game);
    r->state = 5;
    QuestsTrace("quest %u state %u status %u detail %u", r->questId, r->state, r->status, r->statusDetail);
}

int sA5Q6NpcFlag(std::int32_t npc)
{
    switch (npc)
    {
    case 511:
        return 4;
    case 512:
        return 9;
    case 513:
        return 6;
    case 515:
        return 8;
    case 520:
        return 5;
    case 521:
        return 7;
    default:
        return -1;
    }
}

void sA5Q6Talk(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    Unit* p = a->player;
    const std::int32_t npc = sNpc(a);
    if (!d)
        return;
    if (npc >= 537 && npc <= 539)
        return; // set 3 holds no statue's entry: nothing to add
    if (sF(r, p, QFLAG_DONE))
    {
        const bool took = sF(r, p, QFLAG_TOOK_PART) != 0;
        if (npc == 520)
        {
            // Flag 10 marks a player who came in with the quest already done, or who has seen the
            // closing movie. For him NPC 520 has no more to say.
            if (sF(r, p, 10))
                return;
            if (!sF(r, p, 5))
                sSay(r, a, 4);
            else if (took)
                sSay(r, a, 5);
        }
        else if (npc == 521)
        {
            if (took)
                sSay(r, a, 2);
        }
        else if (const int f = sA5Q6NpcFlag(npc); f >= 0)
        {
            if (!sF(r, p, static_cast<unsigned>(f)))
                sSay(r, a, 2);
            else if (took)
                sSay(r, a, 3);
        }
        return;
    }
    // States below 3 have no text here; subtracting 3 turns states 3 to 5 into sets 0 to 2.
    if (r->state >= 3 && r->state <= 5)
        sSay(r, a, r->state - 3);
}

// The first player in the boss's level gets the way out beside it.
int sA5Q6MakeExit(SGAMEDATA* game, Unit* p, void* arg)
{
    if (QuestsGetUnitLevel(p) != kBossLevel)
        return 0;
    std::int32_t x = UnitsGetX(p) + 5, y = UnitsGetY(p);
    DungeonRoom* room = nullptr;
    // Looks for a free spot near a point 5 to the side of the player. The room comes back null if
    // there is none, and no exit is created.
    QuestsFindFreeSpot(UnitsGetRoom(p), &x, &y, 5, 0x400, &room, 100);
    if (room)
        SUnitCreateUnit(UNIT_OBJECT, 565, x, y, game, room, 1, 1, 0);
    (void)arg;
    // The answer 1 ends the walk after the first player found in the level, so one exit is made
    // for the whole game.
    return 1;
}

void sA5Q6TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    if (sNpc(a) != 521 || !d || d->exitMade)
        return;
    QuestsForEachPlayer(r->game, sA5Q6MakeExit, r);
    // Set after the walk whether or not a spot was found, so the exit is tried once.
    d->exitMade = 1;
}

void sA5Q6Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    // Strings paired with the flags of the NPCs that speak them. The flags must agree with
    // sA5Q6NpcFlag, which the talk and signal routines use to tell whether a line was heard.
    static constexpr struct
    {
        std::uint32_t string;
        unsigned flag;
    } kFlags[] = {{20175, 7}, {20176, 9}, {20177, 5}, {20178, 4}, {20179, 6}, {20180, 8}};
    for (const auto& f : kFlags)
        if (a->player && f.string == a->extra2)
            sSet(r, a->player, f.flag);
}

void sA5Q6Level(GameQuestRecord* r, QuestEventArgs* a)
{
    const auto to = static_cast<std::int32_t>(a->extra2), from = static_cast<std::int32_t>(a->extra1);
    Unit* p = a->player;
    if (from == kTown)
    {
        QuestsRemoveEventPlayer(r, a);
        if (r->state == 2)
        {
            // A player who is already done does not move the quest on, and the handler ends here
            // even if the level entered is 131 or above.
            if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_REWARD_WAITING))
                return;
            QuestsSetState(r, 3);
            if (r->status != 1)
                sAnnounce(r, 1);
            sEach(r, sMarkProgress);
        }
    }
    if (to >= 131)
    {
        if (r->active && r->status < 2)
            sAnnounce(r, 2);
        sEach(r, sMarkProgress);
    }
}

void sA5Q6First(GameQuestRecord* r, QuestEventArgs* a)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    Unit* p = a->player;
    if (sF(r, p, QFLAG_DONE) || sF(r, p, QFLAG_DONE_EARLIER))
    {
        // A finished player gets flag 10 on joining, and his client's progress is raised again for
        // this difficulty.
        sSet(r, p, 10);
        sRaiseProgress(r->game, p);
        return;
    }
    if (sF(r, p, QFLAG_REWARD_WAITING))
        return;
    if (sF(r, p, 3))
        r->status = 1, r->state = 3;
    else if (sF(r, p, 2))
        d->openedByChain = 1, r->status = 1, r->state = 3;
}

void sA5Q6Enters(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sF(r, a->player, QFLAG_DONE))
        sSet(r, a->player, 10);
}

std::uint8_t sA5Q6Signal(GameQuestRecord* r, std::int32_t npc, Unit* p, QuestRecord*, Unit*)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    // The statues answer 1 while the guardians are dead and this quest stands at state 1 without
    // having been opened by the chain.
    if (npc >= 537 && npc <= 539)
        return A5Q5GuardiansDead(r->game) && r->state == 1 && d && !d->openedByChain ? 1 : 0;
    const int f = sA5Q6NpcFlag(npc);
    if (!sF(r, p, QFLAG_DONE) || f < 0 || (npc == 520 && sF(r, p, 10)))
        return 0;
    return sF(r, p, static_cast<unsigned>(f)) ? 0 : 1;
}

std::uint8_t sA5Q6StartUp(GameQuestRecord* r)
{
    A5Q6Data* d = sData<A5Q6Data>(r);
    // This is the last link, so it answers 1 in either case. The state test makes repeated calls
    // from the quest before it harmless.
    if (!r->active || r->state != 0 || !d)
        return 1;
    d->openedByChain = 1;
    // The chain opens this quest straight at state 2, as no NPC gives it. The state must stand
    // before the walk, which stores flag 2 from it.
    r->state = 2;
    sAnnounce(r, 1);
    sEach(r, sMarkProgress);
    return 1;
}

void sSetUpA5Q6(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sA5Q6Talk;
    r->events[QEVENT_NPC_TALK_END] = sA5Q6TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sA5Q6Level;
    r->events[QEVENT_MONSTER_KILLED] = sA5Q6Killed;
    r->events[QEVENT_PLAYER_LEAVES] = sRemoveFromList;
    r->events[QEVENT_NPC_MESSAGE] = sA5Q6Heard;
    r->events[QEVENT_FIRST_PLAYER] = sA5Q6First;
    r->events[QEVENT_PLAYER_ENTERS] = sA5Q6Enters;
    r->npcMessages = kA5Q6Sets;
    r->npcSignalFn = sA5Q6Signal;
    r->startUpFn = sA5Q6StartUp;
    sGiveData<A5Q6Data>(r);
}

// ---- the act's hooks ----

// The objects' init rows: the captive groups (62), the altars (63-65), the town spot of the
// returned NPC (66) and the prison (74).
void sInitCaptiveGroup(const ObjectInitParams& p)
{
    // The unsigned room position is turned into the signed one that the group remembers to
    // recognise the same spot again.
    A5Q2InitCaptiveGroup(p.game, p.room, static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
}
void sInitAltar0(const ObjectInitParams& p) { A5Q5InitAltar(p.game, p.object, 0); }
void sInitAltar1(const ObjectInitParams& p) { A5Q5InitAltar(p.game, p.object, 1); }
void sInitAltar2(const ObjectInitParams& p) { A5Q5InitAltar(p.game, p.object, 2); }
void sInitAnchor(const ObjectInitParams& p) { A5Q3InitAnchor(p.game, p.object); }
void sInitPrison(const ObjectInitParams& p) { A5Q3InitPrison(p.game, p.object); }

// The objects' operate rows of the prison (67) and the last boss's gates (70).
std::uint32_t sOperatePrison(const ObjectOperateParams& p)
{
    if (p.operator_ && p.operator_->unitType == UNIT_PLAYER)
        A5Q3OperatePrison(p.game, p.object, p.operator_);
    return 0;
}

// The end of the game's quests: one who took part goes back to the town with the closing movie.
std::uint32_t sOperateEnd(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, 36);
    if (!player || player->unitType != UNIT_PLAYER || !r)
        return 0;
    // A player without a part in the kill hears a refusal and stays where he is.
    if (!sF(r, player, QFLAG_TOOK_PART))
    {
        SUnitQueueSound(player, 19, player);
        return 0;
    }
    LevelWarpPlayerToLevel(p.game, player, kTown, 0);
    GameSaveAllPlayers(p.game);
    // The movie and flag 10 need a client that is connected and not busy; the warp and the save
    // have already happened without that test.
    if (QuestsClientOf(player) && !PlayerIsBusy(player))
    {
        SUnitClearOperateRequest(player);
        QuestsSendPlayMovie(player, 7);
        sSet(r, player, 10);
    }
    return 0;
}

std::uint32_t sOperateBossGate(const ObjectOperateParams& p)
{
    Unit* player = p.operator_;
    if (!player || player->unitType != UNIT_PLAYER || !QuestsGetQuestRecord(p.game, 36))
        return 0;
    // The gate works both ways: from another level it leads to 131, and from 131 on to the boss's
    // level once the boss level is unblocked.
    if (QuestsGetUnitLevel(player) != 131)
        LevelWarpPlayerToLevel(p.game, player, 131, 0);
    else if (!A5Q6BlocksWarp(p.game))
        LevelWarpPlayerToLevel(p.game, player, kBossLevel, 11);
    return 0;
}

// Holds the handlers of the earlier acts. The routines below deal with act 5 and pass everything
// else on to these, so a null entry there must be tested.
QuestActHandlers sBelow{};

int sLevelWarp(SGAMEDATA* game, Unit* player, std::int32_t from, std::int32_t to)
{
    // A nonzero answer refuses the warp. Leaving the altar level for 118 or 128 is refused while
    // the quest is active and the guardians have not been beaten.
    if (from == kAltarLevel && (to == 118 || to == 128))
    {
        GameQuestRecord* r = QuestsGetQuestRecord(game, 35);
        return r && r->active && !A5Q5GuardiansDead(game) ? 1 : 0;
    }
    if (to == kBossLevel)
        return A5Q6BlocksWarp(game);
    return sBelow.levelWarp ? sBelow.levelWarp(game, player, from, to) : 0;
}

// Object event 7: the altars release their guardians.
void sObjectEvent(SGAMEDATA* game, Unit* object)
{
    // The three altar classes are taken here, and other objects go to the earlier handler.
    if (object->classId >= 474 && object->classId <= 476)
        A5Q5OnAltarEvent(game, object);
    else if (sBelow.operateObject)
        sBelow.operateObject(game, object);
}

void sAttachMonster(SGAMEDATA* game, Unit* monster)
{
    // Act 5 quests exist just in expansion games. The earlier handler is called in both cases, so
    // a monster can be attached by either.
    if (game && game->expansion)
        if (const std::int32_t q = A5QuestOfMonster(monster); q >= 0)
            QuestsAttachUnit(game, monster, q);
    if (sBelow.attachMonster)
        sBelow.attachMonster(game, monster);
}
} // namespace

void A5Q6OnBossSeen(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, 36);
    A5Q6Data* d = sData<A5Q6Data>(r);
    if (!d)
        return;
    // The mark is set even when the quest is not active, because A5Q6BlocksWarp reads it for the
    // way into the boss's level.
    d->bossSeen = 1;
    if (r->active && r->status < 3)
        sAnnounce(r, 3);
}

int A5Q6BlocksWarp(SGAMEDATA* game)
{
    const A5Q6Data* d = sData<A5Q6Data>(QuestsGetQuestRecord(game, 36));
    // Without quest data the way stays blocked, the same answer as for a boss not yet seen.
    return !d || !d->bossSeen ? 1 : 0;
}

std::int32_t A5QuestOfMonster(Unit* monster)
{
    if (!monster || monster->unitType != UNIT_MONSTER)
        return -1;
    const std::int32_t named = MonsterGetNamedIndex(monster);
    const auto is = [named](std::int32_t hcIdx)
    { return named >= 0 && named == DataTblsGetHardcodedSuperUnique(hcIdx); };
    if (is(42))
        return 31;
    if (is(43) || is(44) || is(45))
        return 35;
    const std::uint32_t base = sBaseClass(monster);
    if (base == kGuard)
        return 32;
    if (is(60) || base == 526)
        return 34;
    // Class 709 shares the base 544 but belongs to the trio in the death events, so its death must
    // not finish this quest.
    if (base == 544 && monster->classId != 709)
        return 36;
    return -1;
}

bool QuestsSetUpAct5(GameQuestRecord* record)
{
    switch (record->questId)
    {
    case 31:
        sSetUpA5Q1(record);
        return true;
    case 32:
        sSetUpA5Q2(record);
        return true;
    case 33:
        sSetUpA5Q3(record);
        return true;
    case 34:
        sSetUpA5Q4(record);
        return true;
    case 35:
        sSetUpA5Q5(record);
        return true;
    case 36:
        sSetUpA5Q6(record);
        return true;
    default:
        // Tells the caller that the record belongs to another act and was left untouched.
        return false;
    }
}

void QuestsAct5Handlers(QuestActHandlers& handlers)
{
    ObjectsSetInitRow(62, sInitCaptiveGroup);
    // The row numbers do not follow the slots: row 65 is slot 0, 63 is slot 1 and 64 is slot 2.
    // The slot decides which guardian comes out.
    ObjectsSetInitRow(63, sInitAltar1);
    ObjectsSetInitRow(64, sInitAltar2);
    ObjectsSetInitRow(65, sInitAltar0);
    ObjectsSetInitRow(66, sInitAnchor);
    ObjectsSetInitRow(74, sInitPrison);
    ObjModeSetOperateRow(67, sOperatePrison);
    ObjModeSetOperateRow(70, sOperateBossGate);
    ObjModeSetOperateRow(72, sOperateEnd);
    // The old table is copied before its entries are replaced. Running this twice on the same
    // table would store the new routines in sBelow, and passing on would then call itself without
    // end.
    sBelow = handlers;
    handlers.levelWarp = sLevelWarp;
    handlers.attachMonster = sAttachMonster;
    handlers.operateObject = sObjectEvent;
}
