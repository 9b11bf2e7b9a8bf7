// The quests of act 2: the arrival greeting (7), the lair and its healer (8), the darkness
// that falls from the dunes (10), the boss met in its own tomb (12), and the two hint NPCs of
// the town (26, 27).
#include <initializer_list>
#include <new>

#include "levels/dungeon.h"
#include "levels/environment.h"
#include "monsters/monster_hooks.h"
#include "quests/quest_handlers.h"
#include "quests/quests.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/items/floor_items.h"
#include "server/party_records.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "tables/levels.h"
#include "tables/text_list.h"

namespace
{
constexpr std::int32_t kTownLevel = 40, kLairLevel = 49;
// All ones stands for an event without a unit. None of the NPC classes used below has this value,
// so a handler that compares classes simply finds no match and needs no null check of its own.
constexpr std::uint32_t kNoClass = 0xFFFFFFFFu;
constexpr std::uint16_t kNoParty = 65535;

std::uint32_t sNpcClass(const QuestEventArgs* a) { return a->unit ? a->unit->classId : kNoClass; }
// The meaning of extra1 depends on the event. For a talk it carries the address of the text list
// to fill, for an NPC message the NPC's class, and for a level change the level being left. Call
// this from talk handlers only, since in the others the cast would turn a small number into a
// pointer.
TextList* sTexts(const QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
bool sHas(SGAMEDATA* game, Unit* player, std::int32_t index, unsigned flag)
{
    return QuestsTestPlayerFlag(game, player, index, flag) != 0;
}

// The cast is unchecked, so T must be the type that the same quest's set-up passed to sGiveData.
// The result can be null, which is why the handlers test it before use.
template <typename T>
T* sData(GameQuestRecord* r)
{
    return static_cast<T*>(r->privateData);
}
template <typename T>
void sFree(void* p)
{
    delete static_cast<T*>(p);
}
// T{} zeroes every field, so each quest starts with its flags down and its room pointers null. The
// allocation does not throw: on failure privateData is null and the handlers that need it do
// nothing. The free function is bound to the same T here, so the delete matches the new.
template <typename T>
void sGiveData(GameQuestRecord* r)
{
    r->privateData = new (std::nothrow) T{};
    r->freePrivate = sFree<T>;
}

std::uint8_t sNoStatus(GameQuestRecord*, Unit*, QuestRecord*, QuestRecord*, std::uint8_t*) { return 0; }

// Clears every slot first, so that an event the quest does not handle stays null instead of
// keeping whatever the record held before. The set-up functions must call this before they fill in
// their own handlers.
void sClearEvents(GameQuestRecord* r)
{
    for (QuestEventFn& fn : r->events)
        fn = nullptr;
}

// ---- quest 7: the greeting of the act's town ----
constexpr std::int32_t kArrivalIndex = 8, kAct1MessageIndex = 4;
constexpr std::uint32_t kGreeter = 201, kMessenger = 244;
constexpr std::uint16_t kGreeting = 253, kAct1Message = 125;

struct ArrivalData
{
    // Unit ids of the players who have already heard the messenger's line. sArrivalMessage adds to
    // it, sArrivalTalk reads it to avoid offering the line twice, and sArrivalLeaves takes the id
    // out again.
    QuestPlayerList toldPlayers;
};

// The talk handler picks a set by its position here: 0 for the greeter, 1 for the messenger. The
// number after each list is its count of filled entries and must change with the list.
const NpcMessageSet kArrivalSets[3] = {
    {{{kGreeter, kGreeting, 0}}, 1},
    {{{kMessenger, kAct1Message, 0}}, 1},
    {{}, 0},
};

// The messenger speaks only to a player who carries the done-without flag of index 4 and is not
// yet in toldPlayers. The greeter speaks until the player's own done flag is set. Offering a line
// changes neither condition: that waits for sArrivalMessage, so a line that was offered but not
// reported stays available.
void sArrivalTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    auto* d = sData<ArrivalData>(r);
    const std::uint32_t npc = sNpcClass(a);
    if (npc == kMessenger && d && sHas(a->game, a->player, kAct1MessageIndex, QFLAG_DONE_WITHOUT) &&
        !QuestsPlayerListHas(&d->toldPlayers, a->player->unitId))
    {
        QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(npc), 1);
        // The handler is optional, so its pointer is tested before the call.
        if (const QuestActHandlers& h = QuestsGetActHandlers(); h.a1q4ForgetPendingPlayer)
            h.a1q4ForgetPendingPlayer(a->game, a->player);
    }
    else if (npc == kGreeter && !sHas(a->game, a->player, kArrivalIndex, QFLAG_DONE))
        QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(npc), 0);
}

// Here extra1 is the NPC's class and extra2 the text number, and both must match before anything
// is recorded. The greeter's line sets the player's done flag, which also ends the signal in
// sArrivalSignal, and marks the quest for the whole game.
void sArrivalMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    const auto npc = static_cast<std::uint16_t>(a->extra1);
    const auto text = static_cast<std::uint16_t>(a->extra2);
    if (npc == kMessenger && text == kAct1Message)
    {
        if (auto* d = sData<ArrivalData>(r))
            QuestsPlayerListAdd(&d->toldPlayers, a->player->unitId);
    }
    else if (npc == kGreeter && text == kGreeting)
    {
        QuestsSetPlayerFlag(a->game, a->player, kArrivalIndex, QFLAG_DONE);
        QuestsSetGameFlag(a->game, kArrivalIndex, QFLAG_TOOK_PART);
    }
}

void sArrivalLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    if (auto* d = sData<ArrivalData>(r); d && a->player)
        QuestsPlayerListRemove(&d->toldPlayers, a->player->unitId);
}

// The game flag is otherwise set only when the greeting is heard. A first player who arrives with
// the greeting already done would not trigger that again, so the flag is set from the player's own
// here.
void sArrivalFirstPlayer(GameQuestRecord*, QuestEventArgs* a)
{
    if (sHas(a->game, a->player, kArrivalIndex, QFLAG_DONE))
        QuestsSetGameFlag(a->game, kArrivalIndex, QFLAG_TOOK_PART);
}

std::uint8_t sArrivalSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    return npcClass == static_cast<std::int32_t>(kGreeter) && !sHas(r->game, player, kArrivalIndex, QFLAG_DONE)
               ? 1
               : 0;
}

void sSetUpArrival(GameQuestRecord* r)
{
    sClearEvents(r);
    r->events[QEVENT_NPC_TALK] = sArrivalTalk;
    r->events[QEVENT_PLAYER_LEAVES] = sArrivalLeaves;
    r->events[QEVENT_NPC_MESSAGE] = sArrivalMessage;
    r->events[QEVENT_FIRST_PLAYER] = sArrivalFirstPlayer;
    r->npcMessages = kArrivalSets;
    r->attachedEventsEnabled = 1;
    r->state = r->status = 0;
    // Flag indexes and quest ids are separate number ranges that overlap. This is quest 7 with
    // flag index 8, while quest 8 is the lair, whose flags are at index 9. Passing a quest id
    // where an index is expected would touch another quest's flags.
    r->flagIndex = kArrivalIndex;
    r->statusFn = sNoStatus;
    r->npcSignalFn = sArrivalSignal;
    r->startUpFn = nullptr;
    r->nextQuestId = 0;
    sGiveData<ArrivalData>(r);
}

// ---- quest 8: the lair of level 49 and its healer ----
constexpr std::int32_t kLairQuest = 8, kLairIndex = 9, kBossQuest = 13;
constexpr std::uint32_t kLairGiver = 176, kLairBoss = 229;
constexpr std::uint16_t kLairOpening = 304, kLairReward = 334, kRewardSound = 50;
// Numbers of this quest's own flags in the player's record. The first three store how far the
// quest has come, written by sLairMarkProgress and read back by sLairFirstPlayer. kOwed marks a
// player who is due the reward item.
constexpr unsigned kHandedOut = 2, kUnderWay = 3, kLairReached = 4, kOwed = 5;
const std::uint32_t kRewardItem = QuestsItemCode("ass ");

// State that lasts as long as the quest record. talkPending links the opening speech to the end of
// that talk, bossRoom is filled at the kill just before players are credited, and timerArmed keeps
// a second timer from being added while one is waiting.
struct LairData
{
    std::uint8_t bossKilled;
    DungeonRoom* bossRoom;
    std::uint8_t talkPending;
    std::uint8_t lairSeen;
    std::uint8_t timerArmed;
    std::uint32_t rewardItemsOwed;
    // Set when the first player comes in with the quest closed earlier but the reward still
    // waiting. sLairMessage then starts the next quest directly, because this player has no part
    // in the current run of the record.
    std::uint8_t rewardPendingAtStart;
};

// clang-format off
const NpcMessageSet kLairSets[9] = {
    {{{176, 304, 0}}, 1},
    {{{176, 310, 2}, {175, 307, 2}, {198, 305, 2}, {199, 306, 2}, {177, 312, 2}, {202, 313, 2}, {244, 314, 2},
      {210, 311, 2}, {200, 308, 2}, {178, 309, 2}}, 10},
    {{{176, 317, 2}, {175, 315, 2}, {198, 318, 2}, {199, 320, 2}, {177, 322, 2}, {202, 321, 2}, {244, 324, 2},
      {210, 316, 2}, {200, 319, 2}, {178, 323, 2}}, 10},
    {{{176, 334, 1}, {198, 325, 2}, {199, 330, 2}, {177, 326, 2}, {202, 327, 2}, {244, 333, 2}, {210, 328, 2},
      {200, 329, 2}, {178, 332, 2}}, 9},
    {{{175, 331, 2}, {176, 334, 2}, {198, 325, 2}, {199, 330, 2}, {177, 326, 2}, {244, 333, 2}, {210, 328, 2},
      {200, 329, 2}, {178, 332, 2}}, 9},
    {{}, 0}, {{}, 0}, {{}, 0}, {{}, 0},
};
// clang-format on

GameQuestRecord* sLair(SGAMEDATA* game) { return QuestsGetQuestRecord(game, kLairQuest); }
// True once a player has been credited, whether or not the reward was collected. The progress,
// credit and missed steps all test it, so a finished player is neither credited twice nor marked
// as having missed the kill.
bool sDoneOrWaiting(SGAMEDATA* game, Unit* p)
{
    return sHas(game, p, kLairIndex, QFLAG_DONE) || sHas(game, p, kLairIndex, QFLAG_REWARD_WAITING);
}

// Skips a player whose quest was closed before and who had no share in this one. With only the
// done flag set nothing is sent; with done and took-part both set, or with neither closing flag,
// the status goes out.
int sLairSendStatus(SGAMEDATA* game, Unit* p, void*)
{
    const bool closed = sHas(game, p, kLairIndex, QFLAG_DONE) || sHas(game, p, kLairIndex, QFLAG_DONE_EARLIER);
    const bool here = sHas(game, p, kLairIndex, QFLAG_TOOK_PART) || sHas(game, p, kLairIndex, QFLAG_DONE_WITHOUT);
    if (!closed || here)
        QuestsSendStatus(game, p, kLairQuest);
    return 0;
}

// Writes the record's state into the player's flags. State 2 gives flag 2; state 3 gives flag 3
// while the status is 1 and flag 4 for any other status. Callers must therefore change state and
// status first and walk the players afterwards.
int sLairMarkProgress(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sLair(game);
    if (!r || sDoneOrWaiting(game, p))
        return 0;
    if (r->state == 3)
        QuestsSetPlayerFlag(game, p, kLairIndex, r->status != 1 ? kLairReached : kUnderWay);
    else if (r->state == 2)
        QuestsSetPlayerFlag(game, p, kLairIndex, kHandedOut);
    return 0;
}

void sLairCredit(SGAMEDATA* game, Unit* p)
{
    QuestsSetPlayerFlag(game, p, kLairIndex, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, kLairIndex, QFLAG_REWARD_WAITING);
    QuestsSetPlayerFlag(game, p, kLairIndex, kOwed);
    QuestsSendQuestFlags(game, p);
}

// Party members get the credit wherever they are in the act, without the room test that
// sLairCreditKill makes. Acts count from 0, so 1 is the second act.
void sLairRewardMember(SGAMEDATA* game, Unit* member, void*)
{
    if (!member || sDoneOrWaiting(game, member) || QuestsGetUnitAct(member) != 1)
        return;
    sLairCredit(game, member);
}

// True for the boss's own room and for the rooms its neighbour list names, one step and no
// further. A player without a room or a boss room not yet recorded counts as not near.
bool sNearBossRoom(DungeonRoom* room, DungeonRoom* bossRoom)
{
    if (!room || !bossRoom)
        return false;
    if (room == bossRoom)
        return true;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] == bossRoom)
            return true;
    return false;
}

// A player near the boss room is credited first, then the rest of that player's party. A member
// credited this way is already waiting for the reward when the walk reaches them, so they drop out
// at the test above.
int sLairCreditKill(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sLair(game);
    auto* d = r ? sData<LairData>(r) : nullptr;
    if (!d || !sNearBossRoom(UnitsGetRoom(p), d->bossRoom) || sDoneOrWaiting(game, p))
        return 0;
    sLairCredit(game, p);
    if (const std::uint16_t party = SUnitGetPartyId(p); party != kNoParty)
        PartyForEachMember(game, party, sLairRewardMember, nullptr);
    return 0;
}

// Must run after the credit walk. It takes everyone who is neither done nor waiting as having
// missed the kill, so run first it would mark the very players who are about to be credited.
int sLairMarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sDoneOrWaiting(game, p))
        return 0;
    QuestsSetPlayerFlag(game, p, kLairIndex, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, kLairQuest, 0);
    return 0;
}

// Adds one for each player who has the owed flag and does not carry the item. With three such
// players, one of them already holding it, the count is 2. It adds to the field, so the caller has
// to set that to zero first.
int sLairCountRewardItems(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sLair(game);
    auto* d = r ? sData<LairData>(r) : nullptr;
    if (!d)
        return 0;
    if (sHas(game, p, kLairIndex, kOwed) && !ItemsFindUnitItemByCode(game, p, kRewardItem))
        ++d->rewardItemsOwed;
    if (sHas(game, p, kLairIndex, QFLAG_TOOK_PART))
        SUnitQueueSound(p, kRewardSound, p);
    return 0;
}

std::uint8_t sBossQuestStartUp(SGAMEDATA* game)
{
    GameQuestRecord* boss = QuestsGetQuestRecord(game, kBossQuest);
    return boss && boss->startUpFn ? static_cast<std::uint8_t>(boss->startUpFn(boss) & 0xFF) : 0;
}

// Answers 1 while this quest is still being played and otherwise passes the call on to quest 13.
// Setting state 5 is what opens the way, so sLairMessage does that before it calls this.
std::uint8_t sLairStartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
        return 1;
    return sBossQuestStartUp(r->game);
}

// The order of the tests matters. A waiting reward comes first. Players in the record's list come
// next, because they carry the done flag too and would otherwise get no line at all. For the rest
// the state picks the set: state 2 gives set 1.
void sLairTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    int set = -1;
    if (sHas(game, a->player, kLairIndex, QFLAG_REWARD_WAITING))
        set = 3;
    else if (QuestsRecordHasPlayer(r, a->player->unitId))
        set = 4;
    else if (sHas(game, a->player, kLairIndex, QFLAG_DONE) || r->state == 0)
        return;
    else if (r->state >= 4 && !sHas(game, a->player, kLairIndex, QFLAG_TOOK_PART))
        return;
    else
        set = r->state - 1;
    if (set >= 0 && set <= 4)
        QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(sNpcClass(a)), set);
}

void sLairMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    auto* d = sData<LairData>(r);
    if (!d || static_cast<std::uint16_t>(a->extra1) != kLairGiver)
        return;
    const auto text = static_cast<std::uint16_t>(a->extra2);
    if (text == kLairOpening)
    {
        // The opening speech moves the state at once, but the quest's status waits until the talk
        // ends. This flag tells sLairTalkEnd that the speech was really heard and that it was not
        // some other talk with the same NPC.
        d->talkPending = 1;
        QuestsSetState(r, 2);
        SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sLairMarkProgress);
        QuestsSendNpcMessages(game, a->player, a->unit);
    }
    else if (text == kLairReward)
    {
        if (!sHas(game, a->player, kLairIndex, QFLAG_REWARD_WAITING))
            return;
        if (sHas(game, a->player, kLairIndex, QFLAG_TOOK_PART))
        {
            // Only the first participant to collect closes the record. Later ones find state 5 and
            // skip to their own flags, so the status change and the start of the next quest happen
            // once.
            if (r->state != 5)
            {
                r->statusDetail = 0;
                QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, sLairSendStatus, 1);
                r->events[QEVENT_NPC_TALK_END] = nullptr;
                QuestsSetState(r, 5);
                sLairStartUp(r);
            }
            if (!r->active)
                QuestsSetGameFlag(game, kLairIndex, QFLAG_TOOK_PART);
        }
        else if (d->rewardPendingAtStart)
            sBossQuestStartUp(game);
        // Done is set before waiting is cleared, so sDoneOrWaiting stays true throughout. Joining
        // the list makes sLairTalk use set 4 for this player from now on.
        QuestsSetPlayerFlag(game, a->player, kLairIndex, QFLAG_DONE);
        QuestsClearPlayerFlag(game, a->player, kLairIndex, QFLAG_REWARD_WAITING);
        QuestsPlayerListAdd(&r->players, a->player->unitId);
        QuestsSendNpcMessages(game, a->player, a->unit);
    }
}

// Works once. After the giver's opening speech it raises the status to 1, lowers talkPending and
// unhooks itself, so later talks do not reach it.
void sLairTalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    auto* d = sData<LairData>(r);
    if (!d || sNpcClass(a) != kLairGiver || !d->talkPending)
        return;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sLairSendStatus, 1);
    d->talkPending = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
}

// extra1 is the level being left, so this acts only on players going out of the town. The first
// one who still has the quest open moves it from state 2 to 3, and the new state is then written
// to the players' flags.
void sLairLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    if (static_cast<std::int32_t>(a->extra1) != kTownLevel)
        return;
    QuestsRemoveEventPlayer(r, a);
    if (r->state == 2 && !sDoneOrWaiting(a->game, a->player))
    {
        QuestsSetState(r, 3);
        SUnitFindPlayerOrMonster(a->game, UNIT_PLAYER, nullptr, sLairMarkProgress);
    }
}

std::uint8_t sLairTimer(SGAMEDATA* game, GameQuestRecord* r)
{
    // The reward may be collected before the timer runs. The state is then 5, and the finished
    // status must not be put back to 3.
    if (r->state == 4)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 3, nullptr, sLairSendStatus, 1);
    }
    if (auto* d = sData<LairData>(r))
        d->timerArmed = 0;
    (void)game;
    return 1;
}

// The steps build on each other. The room is stored before the credit walk compares against it,
// credit comes before the missed mark, and the owed items are counted last because crediting is
// what sets the owed flag.
void sLairKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    auto* d = sData<LairData>(r);
    Unit* boss = a->unit;
    // Every monster of the lair's level is attached to the quest: only the healer counts.
    if (!r->active || !d || !boss || boss->unitType != UNIT_MONSTER || boss->classId != kLairBoss)
        return;
    QuestsSetState(r, 4);
    QuestsSetGameFlag(game, kLairIndex, QFLAG_TOOK_PART);
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    d->bossKilled = 1;
    d->bossRoom = UnitsGetRoom(boss);
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, boss, sLairCreditKill);
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, boss, sLairMarkMissed);
    // The count only ever adds up, so a value left from before would drop too many items.
    d->rewardItemsOwed = 0;
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sLairCountRewardItems);
    if (!d->timerArmed)
    {
        d->timerArmed = 1;
        QuestsAddTimer(r, sLairTimer, 12);
    }
    if (d->rewardItemsOwed > 0)
    {
        // The boss's own treasure is not made of the reward: its code goes back afterwards.
        const std::uint32_t own = boss->dropItemCode;
        boss->dropItemCode = kRewardItem;
        for (std::uint32_t i = 0; i < d->rewardItemsOwed; ++i)
            ItemsCreateDropByCode(game, boss, ITEM_QUALITY_NORMAL, nullptr, nullptr, -1, 0);
        boss->dropItemCode = own;
    }
}

// Rebuilds the record from the first player's flags. The tests run from the furthest progress to
// the least because earlier flags are not cleared on the way: a player with flags 2, 3 and 4 gets
// state 3 with status 2, not state 2. With none of these flags the record keeps its starting state
// 1.
void sLairFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    auto* d = sData<LairData>(r);
    if (sHas(game, p, kLairIndex, QFLAG_DONE))
    {
        // Finished, but the reward item was lost unused: the quest may be played again.
        if (sHas(game, p, kLairIndex, kOwed) && !ItemsFindUnitItemByCode(game, p, kRewardItem))
            for (unsigned f :
                 {unsigned{QFLAG_DONE}, unsigned{QFLAG_REWARD_WAITING}, unsigned{QFLAG_DONE_EARLIER}, kOwed})
                QuestsClearPlayerFlag(game, p, kLairIndex, f);
        // Runs for every finished player, including one whose flags were just cleared. The quest
        // is switched off for this game either way.
        QuestsSetGameFlag(game, kLairIndex, QFLAG_TOOK_PART);
        r->active = 0;
        QuestsSetState(r, 0);
    }
    else if (sHas(game, p, kLairIndex, QFLAG_DONE_EARLIER))
    {
        if (d && sHas(game, p, kLairIndex, QFLAG_REWARD_WAITING))
            d->rewardPendingAtStart = 1;
        QuestsSetState(r, 0);
        r->active = 0;
    }
    else if (sHas(game, p, kLairIndex, kLairReached))
    {
        r->status = 2;
        QuestsSetState(r, 3);
    }
    else if (sHas(game, p, kLairIndex, kUnderWay))
    {
        r->status = 1;
        QuestsSetState(r, 3);
    }
    else if (sHas(game, p, kLairIndex, kHandedOut))
    {
        r->status = 1;
        QuestsSetState(r, 2);
    }
}

// Answers 1 for the giver in two cases: the quest is still in its first state and the player did
// not close it earlier, or a reward is waiting. A done player gets 0 before either is looked at.
std::uint8_t sLairSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    if (npcClass != static_cast<std::int32_t>(kLairGiver))
        return 0;
    SGAMEDATA* game = r->game;
    if (sHas(game, player, kLairIndex, QFLAG_DONE))
        return 0;
    if (r->active && r->state == 1 && !sHas(game, player, kLairIndex, QFLAG_DONE_EARLIER))
        return 1;
    return sHas(game, player, kLairIndex, QFLAG_REWARD_WAITING) ? 1 : 0;
}

// May be called on every think of the boss, so it leaves at once when state 3 and a status above 1
// are reached. Meeting the boss counts even if nobody spoke to the giver: the state can go
// straight from 1 to 3. The end-of-talk handler is removed so that it cannot set the status back
// to 1.
void sLairBossThink(SGAMEDATA* game, Unit* boss)
{
    GameQuestRecord* r = sLair(game);
    auto* d = r ? sData<LairData>(r) : nullptr;
    if (!d || !r->active || (r->state >= 3 && r->status > 1))
        return;
    if (QuestsGetUnitLevel(boss) != kLairLevel)
        return;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    const bool stateChanged = r->state < 3;
    if (stateChanged)
        QuestsSetState(r, 3);
    if (r->status < 2)
    {
        r->statusDetail = 0;
        const bool first = !d->lairSeen;
        d->lairSeen = 1;
        QuestsSetStatus(r, 2, nullptr, sLairSendStatus, first ? 1 : 0);
    }
    else if (!stateChanged)
        return;
    // State is 3 and status 2 by now, so the walk gives open players flag 4, from which
    // sLairFirstPlayer restores the same pair.
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sLairMarkProgress);
}

// Unlike the darkness and the tomb boss, this quest starts in state 1, so the giver has an opening
// line and a signal from the beginning. The end-of-talk handler is hooked here only; once a later
// step removes it, it stays off.
void sSetUpLair(GameQuestRecord* r)
{
    sClearEvents(r);
    r->events[QEVENT_NPC_TALK] = sLairTalk;
    r->events[QEVENT_NPC_TALK_END] = sLairTalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sLairLevelChange;
    r->events[QEVENT_MONSTER_KILLED] = sLairKilled;
    r->events[QEVENT_PLAYER_LEAVES] = QuestsRemoveDonePlayer;
    r->events[QEVENT_NPC_MESSAGE] = sLairMessage;
    r->events[QEVENT_FIRST_PLAYER] = sLairFirstPlayer;
    r->npcMessages = kLairSets;
    r->attachedEventsEnabled = 1;
    r->state = 1;
    r->finalState = 4;
    r->nextQuestId = kBossQuest;
    r->flagIndex = kLairIndex;
    r->statusFn = nullptr;
    r->npcSignalFn = sLairSignal;
    r->startUpFn = sLairStartUp;
    sGiveData<LairData>(r);
}

// ---- quest 10: the darkness over the act, started from the dunes ----
constexpr std::int32_t kDarknessIndexOwn = 11, kDarknessQuestId = 10, kTombQuest = 11;
constexpr std::int32_t kDuneLevel = 44, kGateLevel = 45;
constexpr std::uint32_t kDarknessWitness = 177;
// The reward range takes in the texts of both set 3 and set 4 below, 369 included, which occurs
// only in set 4. A repeated line thus reaches the reward branch as well, and the waiting flag
// decides whether anything is granted.
constexpr std::uint16_t kWitnessSpeech = 348, kDarknessRewardFirst = 362, kDarknessRewardLast = 372;
constexpr unsigned kDarkBegun = 2, kDarkState2 = 3, kDarkState3 = 4;
constexpr std::uint8_t kEnvTime = 0x53, kDarkDetail = 16;
constexpr std::uint32_t kAlternatePeriod = 5;

struct DarknessData
{
    std::uint8_t timerArmed;
    std::uint8_t darknessOn;
    // Raised when the darkness was due but the game had no record of the act to apply it to.
    // sDarknessLevelChange tries again when a player enters the town.
    std::uint8_t darknessPending;
    std::uint8_t altarUsed;
    std::uint32_t altarMode;
    DungeonRoom* altarRoom;
    std::int32_t altarLevel;
    std::uint32_t neededCount;
};

// clang-format off
const NpcMessageSet kDarknessSets[6] = {
    {{{176, 344, 2}, {175, 343, 2}, {198, 341, 2}, {199, 342, 2}, {177, 348, 1}, {202, 347, 2}, {244, 350, 2},
      {210, 349, 2}, {200, 345, 2}, {201, 340, 2}, {178, 346, 2}}, 11},
    {{{176, 344, 2}, {175, 343, 2}, {198, 341, 2}, {199, 342, 2}, {177, 348, 2}, {202, 347, 2}, {244, 350, 2},
      {210, 349, 2}, {200, 345, 2}, {201, 340, 2}, {178, 346, 2}}, 11},
    {{{176, 361, 2}, {175, 353, 2}, {198, 352, 2}, {199, 359, 2}, {177, 358, 2}, {202, 357, 2}, {244, 360, 2},
      {210, 355, 2}, {201, 351, 2}, {200, 354, 2}, {178, 356, 2}}, 11},
    {{{176, 368, 1}, {175, 366, 1}, {198, 363, 1}, {199, 364, 1}, {177, 371, 1}, {202, 370, 1}, {244, 372, 1},
      {210, 367, 1}, {200, 365, 1}, {201, 362, 1}}, 10},
    {{{176, 368, 2}, {175, 366, 2}, {198, 363, 2}, {201, 362, 2}, {199, 364, 2}, {177, 371, 2}, {202, 370, 2},
      {210, 367, 2}, {200, 365, 2}, {178, 369, 2}}, 10},
    {{}, 0},
};
// clang-format on

GameQuestRecord* sDarkness(SGAMEDATA* game) { return QuestsGetQuestRecord(game, kDarknessQuestId); }

// Builds a packet of 10 bytes: the code at 0, the period at 1 to 4, zero at 5 to 8 and the
// alternate flag at 9. Both numbers are written low byte first whatever the host's order. Players
// without a client or outside the second act get nothing.
void sSendEnvTime(SGAMEDATA* game, Unit* p, std::uint32_t period, std::uint8_t alternate)
{
    GameClient* client = SUnitGetPlayerClient(game, p);
    if (!client || ClientsGetAct(client) != 1)
        return;
    std::uint8_t m[10] = {kEnvTime};
    WriteLe32(&m[1], period);
    WriteLe32(&m[5], 0);
    m[9] = alternate;
    SCmdSendPreparedPacket(client, m, sizeof m);
    if (alternate)
        QuestsSendStateMessage(p, kDarknessQuestId, kDarkDetail, 0);
}

int sSendDarkness(SGAMEDATA* game, Unit* p, void*)
{
    sSendEnvTime(game, p, kAlternatePeriod, 1);
    return 0;
}

int sDarknessSendStatus(SGAMEDATA* game, Unit* p, void*)
{
    const bool closed =
        sHas(game, p, kDarknessIndexOwn, QFLAG_DONE) || sHas(game, p, kDarknessIndexOwn, QFLAG_DONE_EARLIER);
    const bool here =
        sHas(game, p, kDarknessIndexOwn, QFLAG_TOOK_PART) || sHas(game, p, kDarknessIndexOwn, QFLAG_DONE_WITHOUT);
    if (!closed || here)
        QuestsSendStatus(game, p, kDarknessQuestId);
    return 0;
}

// Flag 2 is set in every state but 0, and flag 3 or 4 is added for state 2 or 3. The flags pile
// up, so whoever reads them has to test the highest first.
int sDarknessMarkProgress(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sDarkness(game);
    if (!r || r->state == 0 || sHas(game, p, kDarknessIndexOwn, QFLAG_DONE) ||
        sHas(game, p, kDarknessIndexOwn, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, kDarknessIndexOwn, kDarkBegun);
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, kDarknessIndexOwn, kDarkState2);
    else if (r->state == 3)
        QuestsSetPlayerFlag(game, p, kDarknessIndexOwn, kDarkState3);
    return 0;
}

// 1 when the act's record took the darkness; 0 leaves it pending.
std::uint8_t sStartDarkness(GameQuestRecord* r)
{
    SGAMEDATA* game = r->game;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sDarknessSendStatus, 1);
    // Only state 0 is raised. A later retry can find the quest at state 2 or 3, which must not
    // fall back to 1.
    if (r->state == 0)
        QuestsSetState(r, 1);
    // The act's slot can still be empty. Status and state have changed by then, so the timer path,
    // which needs state 0, is closed, and the pending flag is the only way to a retry.
    DungeonAct* act = game->acts[1];
    if (!act)
    {
        if (auto* d = sData<DarknessData>(r))
            d->darknessPending = 1;
        return 0;
    }
    EnvSetAlternateDay(act);
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sSendDarkness);
    return 1;
}

// timerArmed is lowered before the attempt. If the darkness is already on, the timer ends without
// doing anything more. The progress flags are written only on success; on failure
// sDarknessLevelChange writes them after its retry.
std::uint8_t sDarknessTimer(SGAMEDATA* game, GameQuestRecord* r)
{
    auto* d = sData<DarknessData>(r);
    if (!d)
        return 1;
    d->timerArmed = 0;
    if (!d->darknessOn)
    {
        if (sStartDarkness(r))
        {
            d->darknessOn = 1;
            SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sDarknessMarkProgress);
        }
        else
            d->darknessPending = 1;
    }
    return 1;
}

void sDarknessLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    auto* d = sData<DarknessData>(r);
    if (!d)
        return;
    const auto from = static_cast<std::int32_t>(a->extra1), to = static_cast<std::int32_t>(a->extra2);
    // Entering either level starts the countdown, once, while the quest is untouched. The low bit
    // of the game's seed step varies the delay: a step of 10 gives 15, a step of 7 gives 16.
    if ((to == kDuneLevel || to == kGateLevel) && r->state == 0 && r->active && !d->timerArmed)
    {
        const std::uint32_t low = SeedStep(QuestsGetSeed(a->game));
        QuestsAddTimer(r, sDarknessTimer, 15 + (low & 1));
        d->timerArmed = 1;
    }
    else if (to == kTownLevel && d->darknessPending && sStartDarkness(r))
    {
        d->darknessOn = 1;
        SUnitFindPlayerOrMonster(a->game, UNIT_PLAYER, nullptr, sDarknessMarkProgress);
        d->darknessPending = 0;
    }
    // Tested apart from the arrival above, because one move has both a level left and a level
    // entered. Going out of the town after the witness has spoken takes state 2 to 3.
    if (from == kTownLevel)
    {
        QuestsRemoveEventPlayer(r, a);
        if (r->state == 2)
            QuestsSetState(r, 3);
    }
}

std::uint8_t sTombQuestStartUp(SGAMEDATA* game)
{
    GameQuestRecord* tomb = QuestsGetQuestRecord(game, kTombQuest);
    return tomb && tomb->startUpFn ? static_cast<std::uint8_t>(tomb->startUpFn(tomb) & 0xFF) : 0;
}

std::uint8_t sDarknessStartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
        return 1;
    return sTombQuestStartUp(r->game);
}

// A waiting reward is tested first, then players who missed the quest get no line, then those who
// have collected get set 4. Past the last test the state is 1, 2 or 3, so the set is 0, 1 or 2 and
// needs no range check.
void sDarknessTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    int set = -1;
    if (sHas(game, a->player, kDarknessIndexOwn, QFLAG_REWARD_WAITING))
        set = 3;
    else if (sHas(game, a->player, kDarknessIndexOwn, QFLAG_DONE_WITHOUT))
        return;
    else if (QuestsRecordHasPlayer(r, a->player->unitId))
        set = 4;
    else if (r->state == 0 || r->state > 3 || !r->active || sHas(game, a->player, kDarknessIndexOwn, QFLAG_DONE))
        return;
    else
        set = r->state - 1;
    QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(sNpcClass(a)), set);
}

void sDarknessMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    const auto npc = static_cast<std::uint16_t>(a->extra1);
    const auto text = static_cast<std::uint16_t>(a->extra2);
    if (text >= kDarknessRewardFirst && text <= kDarknessRewardLast)
    {
        if (r->state != 5 && r->active && sHas(game, a->player, kDarknessIndexOwn, QFLAG_TOOK_PART))
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, nullptr, 0);
            // State 5 has to be set before the call below. In any other state an active record
            // makes sDarknessStartUp answer 1 without starting quest 11.
            QuestsSetState(r, 5);
            sDarknessStartUp(r);
        }
        QuestsSendNpcMessages(game, a->player, a->unit);
        if (sHas(game, a->player, kDarknessIndexOwn, QFLAG_REWARD_WAITING))
        {
            QuestsSetPlayerFlag(game, a->player, kDarknessIndexOwn, QFLAG_DONE);
            QuestsClearPlayerFlag(game, a->player, kDarknessIndexOwn, QFLAG_REWARD_WAITING);
            QuestsPlayerListAdd(&r->players, a->player->unitId);
            if (!r->active)
                QuestsSetGameFlag(game, kDarknessIndexOwn, QFLAG_TOOK_PART);
        }
    }
    else if (text == kWitnessSpeech && npc == kDarknessWitness && r->active)
    {
        // Status and state are each raised only from 1. The speech can be heard again in a later
        // state, and without these tests a repeat would pull the quest back to 2.
        if (r->status == 1)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 2, nullptr, nullptr, 0);
        }
        if (r->state == 1)
        {
            QuestsSetState(r, 2);
            SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sDarknessMarkProgress);
        }
    }
}

// Restores the quest for a first player who had it under way. Flag 4 gives state 3, flag 3 gives
// state 2, both with status 2; flag 2 alone gives state 1 with status 1.
void sDarknessFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    auto* d = sData<DarknessData>(r);
    if (sHas(game, p, kDarknessIndexOwn, QFLAG_DONE) || sHas(game, p, kDarknessIndexOwn, QFLAG_REWARD_WAITING))
    {
        QuestsSetGameFlag(game, kDarknessIndexOwn, QFLAG_TOOK_PART);
        return;
    }
    if (!d || !sHas(game, p, kDarknessIndexOwn, kDarkBegun))
        return;
    if (sStartDarkness(r))
        d->darknessOn = 1;
    else
    {
        d->darknessPending = 1;
        QuestsSendStateMessage(p, kDarknessQuestId, 1, 0);
    }
    const bool third = sHas(game, p, kDarknessIndexOwn, kDarkState3),
               second = sHas(game, p, kDarknessIndexOwn, kDarkState2);
    // Must follow sStartDarkness, which sets the status to 1 and would overwrite the restored
    // value.
    r->status = third ? 2 : second ? 2 : 1;
    QuestsSetState(r, third ? 3 : second ? 2 : 1);
}

std::uint8_t sDarknessSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    SGAMEDATA* game = r->game;
    if (sHas(game, player, kDarknessIndexOwn, QFLAG_DONE))
        return 0;
    if (sHas(game, player, kDarknessIndexOwn, QFLAG_REWARD_WAITING))
        for (std::int32_t c : {175, 176, 177, 198, 199, 200, 201, 202, 210, 244})
            if (c == npcClass)
                return 1;
    return npcClass == static_cast<std::int32_t>(kDarknessWitness) && r->state == 1 ? 1 : 0;
}

// Starts in state 0, where no NPC has a line for it. The level-change handler and its timer bring
// it to state 1.
void sSetUpDarkness(GameQuestRecord* r)
{
    sClearEvents(r);
    r->events[QEVENT_NPC_TALK] = sDarknessTalk;
    r->events[QEVENT_LEVEL_CHANGED] = sDarknessLevelChange;
    r->events[QEVENT_PLAYER_LEAVES] = QuestsRemoveDonePlayer;
    r->events[QEVENT_NPC_MESSAGE] = sDarknessMessage;
    r->events[QEVENT_FIRST_PLAYER] = sDarknessFirstPlayer;
    r->npcMessages = kDarknessSets;
    r->attachedEventsEnabled = 1;
    r->state = 0;
    r->finalState = 4;
    r->nextQuestId = kTombQuest;
    r->flagIndex = kDarknessIndexOwn;
    r->statusFn = nullptr;
    r->npcSignalFn = sDarknessSignal;
    r->startUpFn = sDarknessStartUp;
    sGiveData<DarknessData>(r);
}

// ---- quest 12: the boss that starts its quest when first met ----
constexpr std::int32_t kTyrantQuest = 12, kTyrantIndex = 13, kTyrantLevel = 74;
constexpr std::uint16_t kTyrantRewardFirst = 419, kTyrantRewardLast = 429, kTyrantSound = 51;
constexpr std::uint8_t kTyrantNotify = 7;
constexpr unsigned kTyrantReached = 2;

// bossRoom is written at the kill and read by the credit walk that follows. timerPhase lets one
// timer do two jobs in turn, the sound first and the status change on the next run.
struct TyrantData
{
    DungeonRoom* bossRoom;
    std::uint8_t timerArmed;
    std::uint8_t timerPhase;
};

// clang-format off
const NpcMessageSet kTyrantSets[4] = {
    {{{176, 414, 2}, {175, 413, 2}, {198, 408, 2}, {199, 417, 2}, {177, 410, 2}, {202, 411, 2}, {244, 418, 2},
      {210, 412, 2}, {201, 409, 2}, {200, 415, 2}, {178, 416, 2}}, 11},
    {{{176, 427, 1}, {175, 424, 1}, {198, 419, 1}, {199, 423, 1}, {177, 422, 1}, {202, 426, 1}, {244, 429, 1},
      {210, 425, 1}, {201, 421, 1}, {200, 420, 1}, {178, 428, 1}}, 11},
    {{{176, 427, 2}, {175, 424, 2}, {198, 419, 2}, {199, 423, 2}, {177, 422, 2}, {202, 426, 2}, {244, 429, 2},
      {210, 425, 2}, {201, 421, 2}, {200, 420, 2}, {178, 428, 2}}, 11},
    {{}, 0},
};
// clang-format on

GameQuestRecord* sTyrant(SGAMEDATA* game) { return QuestsGetQuestRecord(game, kTyrantQuest); }
bool sTyrantDoneOrWaiting(SGAMEDATA* game, Unit* p)
{
    return sHas(game, p, kTyrantIndex, QFLAG_DONE) || sHas(game, p, kTyrantIndex, QFLAG_REWARD_WAITING);
}

int sTyrantSendStatus(SGAMEDATA* game, Unit* p, void*)
{
    const bool closed = sHas(game, p, kTyrantIndex, QFLAG_DONE) || sHas(game, p, kTyrantIndex, QFLAG_DONE_EARLIER);
    const bool here =
        sHas(game, p, kTyrantIndex, QFLAG_TOOK_PART) || sHas(game, p, kTyrantIndex, QFLAG_DONE_WITHOUT);
    if (!closed || here)
        QuestsSendStatus(game, p, kTyrantQuest);
    return 0;
}

// Writes the flag only while the state is exactly 1, so sTyrantFirstThink has to raise the state
// before it walks the players.
int sTyrantMarkStarted(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sTyrant(game);
    if (r && r->state == 1 && !sTyrantDoneOrWaiting(game, p))
        QuestsSetPlayerFlag(game, p, kTyrantIndex, kTyrantReached);
    return 0;
}

void sTyrantCredit(SGAMEDATA* game, Unit* p)
{
    QuestsSetPlayerFlag(game, p, kTyrantIndex, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, kTyrantIndex, QFLAG_REWARD_WAITING);
}

int sTyrantCreditKill(SGAMEDATA* game, Unit* p, void*)
{
    GameQuestRecord* r = sTyrant(game);
    auto* d = r ? sData<TyrantData>(r) : nullptr;
    if (d && sNearBossRoom(UnitsGetRoom(p), d->bossRoom) && !sTyrantDoneOrWaiting(game, p))
        sTyrantCredit(game, p);
    return 0;
}

void sTyrantRewardMember(SGAMEDATA* game, Unit* member, void*)
{
    if (member && !sTyrantDoneOrWaiting(game, member) && QuestsGetUnitAct(member) == 1)
        sTyrantCredit(game, member);
}

// A second walk that extends credit from players who took part to their parties. It needs the
// took-part flags from sTyrantCreditKill, so it must come after it and before the missed mark.
int sTyrantRewardParty(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kTyrantIndex, QFLAG_TOOK_PART))
        if (const std::uint16_t party = SUnitGetPartyId(p); party != kNoParty)
            PartyForEachMember(game, party, sTyrantRewardMember, nullptr);
    return 0;
}

int sTyrantMarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (!sTyrantDoneOrWaiting(game, p))
    {
        QuestsSetPlayerFlag(game, p, kTyrantIndex, QFLAG_DONE_WITHOUT);
        QuestsSendStatusDone(p, kTyrantQuest, 0);
    }
    return 0;
}

int sTyrantKillSound(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kTyrantIndex, QFLAG_TOOK_PART) && QuestsGetUnitLevel(p) == kTyrantLevel)
        SUnitQueueSound(p, kTyrantSound, p);
    return 0;
}

// Safe to repeat: the state is raised only from 0 and the status only from below 2. The quest has
// no opening speech, so this meeting is what starts it.
void sTyrantFirstThink(SGAMEDATA* game)
{
    GameQuestRecord* r = sTyrant(game);
    if (!r || !r->active)
        return;
    if (r->state == 0)
        QuestsSetState(r, 1);
    if (r->status < 2)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 2, nullptr, sTyrantSendStatus, 1);
    }
    SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sTyrantMarkStarted);
}

// Runs twice for each kill. The first run plays the sound and returns 0 to be called again; the
// second sets the status to 4, lowers timerArmed and returns 1 to end.
std::uint8_t sTyrantTimer(SGAMEDATA* game, GameQuestRecord* r)
{
    auto* d = sData<TyrantData>(r);
    if (!d)
        return 1;
    if (!d->timerPhase)
    {
        d->timerPhase = 1;
        SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sTyrantKillSound);
        return 0;
    }
    r->statusDetail = 0;
    QuestsSetStatus(r, 4, nullptr, sTyrantSendStatus, 1);
    d->timerArmed = 0;
    return 1;
}

// The three walks must keep this order: players near the room, then their parties, then everyone
// left over as missed. The room is stored before the first of them because the distance test
// compares against it.
void sTyrantKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    auto* d = sData<TyrantData>(r);
    if (r->active && d && a->unit)
    {
        QuestsSetState(r, 2);
        if (!d->timerArmed)
        {
            d->timerArmed = 1;
            QuestsAddTimer(r, sTyrantTimer, 3);
        }
        d->timerPhase = 0;
        d->bossRoom = UnitsGetRoom(a->unit);
        SUnitFindPlayerOrMonster(game, UNIT_PLAYER, a->unit, sTyrantCreditKill);
        SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sTyrantRewardParty);
        SUnitFindPlayerOrMonster(game, UNIT_PLAYER, nullptr, sTyrantMarkMissed);
    }
    // Outside the test above, so the notice is set even when the quest is not active in this game.
    QuestsSetEventNotify(game, kTyrantNotify);
}

// Someone who finished without taking part here gets no line, and neither does a player who missed
// the kill once the state is 2 or more. A player from the record's list is caught before these
// tests and gets set 2.
void sTyrantTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    int set = -1;
    const bool tookPart = sHas(game, p, kTyrantIndex, QFLAG_TOOK_PART);
    if (sHas(game, p, kTyrantIndex, QFLAG_REWARD_WAITING))
        set = 1;
    else if (QuestsRecordHasPlayer(r, p->unitId))
        set = 2;
    else if (!r->active || r->state == 0 || (sHas(game, p, kTyrantIndex, QFLAG_DONE) && !tookPart) ||
             (r->state >= 2 && !tookPart))
        return;
    else
        set = r->state - 1;
    QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(sNpcClass(a)), set);
}

void sTyrantMessage(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    const auto text = static_cast<std::uint16_t>(a->extra2);
    if (text < kTyrantRewardFirst || text > kTyrantRewardLast)
        return;
    if (sHas(game, a->player, kTyrantIndex, QFLAG_REWARD_WAITING))
    {
        // Only a player who took part closes the record. One whose reward was waiting without that
        // flag still gets the done flag, but leaves the game's state alone.
        if (sHas(game, a->player, kTyrantIndex, QFLAG_TOOK_PART))
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, sTyrantSendStatus, 1);
            QuestsSetGameFlag(game, kTyrantIndex, QFLAG_TOOK_PART);
            QuestsSetState(r, 3);
        }
        QuestsPlayerListAdd(&r->players, a->player->unitId);
        QuestsSetPlayerFlag(game, a->player, kTyrantIndex, QFLAG_DONE);
        QuestsClearPlayerFlag(game, a->player, kTyrantIndex, QFLAG_REWARD_WAITING);
    }
    QuestsSendNpcMessages(game, a->player, a->unit);
}

// Acts only when the player leaves the town for a level numbered 40 or higher. Going to a lower
// level keeps the player in the record.
void sTyrantLevelChange(GameQuestRecord* r, QuestEventArgs* a)
{
    if (r->active && static_cast<std::int32_t>(a->extra2) >= kTownLevel &&
        static_cast<std::int32_t>(a->extra1) == kTownLevel)
        QuestsRemoveEventPlayer(r, a);
}

// Only one step of progress is stored, so flag 2 restores state 1 with status 2, the pair that the
// first meeting sets.
void sTyrantFirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    if (sHas(game, a->player, kTyrantIndex, QFLAG_DONE) || sHas(game, a->player, kTyrantIndex, QFLAG_DONE_EARLIER))
        return;
    if (sHas(game, a->player, kTyrantIndex, kTyrantReached))
    {
        r->status = 2;
        QuestsSetState(r, 1);
    }
}

std::uint8_t sTyrantSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    if (!sHas(r->game, player, kTyrantIndex, QFLAG_REWARD_WAITING))
        return 0;
    for (std::int32_t c : {175, 176, 177, 178, 199, 200, 201, 202, 210, 244})
        if (c == npcClass)
            return 1;
    return 0;
}

void sSetUpTyrant(GameQuestRecord* r)
{
    sClearEvents(r);
    r->events[QEVENT_NPC_TALK] = sTyrantTalk;
    r->events[QEVENT_LEVEL_CHANGED] = sTyrantLevelChange;
    r->events[QEVENT_MONSTER_KILLED] = sTyrantKilled;
    r->events[QEVENT_PLAYER_LEAVES] = QuestsRemoveDonePlayer;
    r->events[QEVENT_NPC_MESSAGE] = sTyrantMessage;
    r->events[QEVENT_FIRST_PLAYER] = sTyrantFirstPlayer;
    r->npcMessages = kTyrantSets;
    r->attachedEventsEnabled = 1;
    r->state = 0;
    r->finalState = 2;
    r->nextQuestId = 0;
    r->flagIndex = kTyrantIndex;
    r->statusFn = nullptr;
    r->npcSignalFn = sTyrantSignal;
    r->startUpFn = nullptr;
    sGiveData<TyrantData>(r);
}

// ---- quests 26 and 27: the town's two hint NPCs ----
constexpr std::int32_t kHintIndex = 30, kLateHintIndex = 31, kDarknessQuest = 10, kDarknessIndex = 11,
                       kBossIndex = 14;
constexpr std::uint32_t kHinter = 377, kLateHinter = 378;
constexpr std::uint16_t kLateHint = 303;

// Sets 0 and 1 are the early hints, texts 59 and 60, and sets 2 to 4 the later ones, 61 to 63.
// sHintTalk computes these positions, and sHintMessage tells the two groups apart by text number.
const NpcMessageSet kHintSets[6] = {
    {{{kHinter, 59, 1}}, 1}, {{{kHinter, 60, 1}}, 1}, {{{kHinter, 61, 1}}, 1},
    {{{kHinter, 62, 1}}, 1}, {{{kHinter, 63, 1}}, 1}, {{}, 0},
};
const NpcMessageSet kLateHintSets[2] = {{{{kLateHinter, kLateHint, 1}}, 1}, {{}, 0}};

// The boss quest has gone past its start (or is not played here).
bool sBossQuestPastStart(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, kBossQuest);
    return !r || !r->active || r->state >= 2;
}

// A record that does not exist or is not active counts as finished; an active one does so from
// state 4 on.
bool sDarknessFinished(SGAMEDATA* game)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, kDarknessQuest);
    return !(r && r->active && r->state < 4);
}

// Signals up to two times for each player: before any hint was heard, and again after an early
// hint once the player has taken part in the lair quest. A later hint sets the done flag and ends
// both.
std::uint8_t sHintSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    if (npcClass != static_cast<std::int32_t>(kHinter))
        return 0;
    SGAMEDATA* game = r->game;
    const bool heard = sHas(game, player, kHintIndex, QFLAG_DONE);
    if (!heard && !sHas(game, player, kHintIndex, QFLAG_TOOK_PART))
        return 1;
    return sHas(game, player, kLairIndex, QFLAG_TOOK_PART) && !heard ? 1 : 0;
}

// An early hint is given only while the lair quest is open for both game and player and no hint
// has been heard. Hearing one sets the took-part flag, so the next talk gives a later hint.
void sHintTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    if (sNpcClass(a) != kHinter)
        return;
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    GameQuestRecord* lair = sLair(game);
    const bool early = !sHas(game, p, kHintIndex, QFLAG_DONE) && !sDoneOrWaiting(game, p) &&
                       !sHas(game, p, kLairIndex, QFLAG_TOOK_PART) &&
                       !QuestsTestGameFlag(game, kLairIndex, QFLAG_TOOK_PART) && (!lair || lair->active) &&
                       !sHas(game, p, kHintIndex, QFLAG_TOOK_PART);
    // Each talk moves the player's seed on. With a step of 7 an early hint takes set 1, text 60,
    // and a later one takes set 2 + 1 = 3, text 62.
    const std::uint32_t low = SeedStep(&p->seed);
    const int set = early ? static_cast<int>(low & 1) : 2 + static_cast<int>(low % 3);
    QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(kHinter), set);
}

void sHintMessage(GameQuestRecord*, QuestEventArgs* a)
{
    if (static_cast<std::uint16_t>(a->extra1) != kHinter)
        return;
    const auto text = static_cast<std::uint16_t>(a->extra2);
    QuestsSetPlayerFlag(a->game, a->player, kHintIndex, text == 59 || text == 60 ? QFLAG_TOOK_PART : QFLAG_DONE);
}

// Signals while quest 13 is active and has not passed its start, the game flag of the darkness is
// set, and the player neither finished quest 13 nor has its reward waiting. sLateHintTalk makes
// the same tests but looks at the darkness record's state instead of the game flag.
std::uint8_t sLateHintSignal(GameQuestRecord* r, std::int32_t npcClass, Unit* player, QuestRecord*, Unit*)
{
    SGAMEDATA* game = r->game;
    if (npcClass != static_cast<std::int32_t>(kLateHinter) || sBossQuestPastStart(game) ||
        !QuestsTestGameFlag(game, kDarknessIndex, QFLAG_TOOK_PART) ||
        sHas(game, player, kBossIndex, QFLAG_REWARD_WAITING))
        return 0;
    return sHas(game, player, kBossIndex, QFLAG_DONE) ? 0 : 1;
}

void sLateHintTalk(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    if (sNpcClass(a) != kLateHinter || sBossQuestPastStart(game) || !sDarknessFinished(game) ||
        sHas(game, a->player, kBossIndex, QFLAG_REWARD_WAITING) || sHas(game, a->player, kBossIndex, QFLAG_DONE))
        return;
    QuestsAddNpcMessages(r, sTexts(a), static_cast<std::int32_t>(kLateHinter), 0);
}

void sLateHintMessage(GameQuestRecord*, QuestEventArgs* a)
{
    if (static_cast<std::uint16_t>(a->extra1) == kLateHinter && static_cast<std::uint16_t>(a->extra2) == kLateHint)
        QuestsSetPlayerFlag(a->game, a->player, kLateHintIndex, QFLAG_DONE);
}

// The hint quests keep everything in player flags and get no private data, so their handlers must
// not call sData. State and status stay 0 here.
void sSetUpHint(GameQuestRecord* r, std::int32_t index, const NpcMessageSet* sets, QuestEventFn talk,
                QuestEventFn message, QuestNpcSignalFn signal)
{
    sClearEvents(r);
    r->events[QEVENT_NPC_TALK] = talk;
    r->events[QEVENT_NPC_MESSAGE] = message;
    r->npcMessages = sets;
    r->attachedEventsEnabled = 1;
    r->state = r->status = 0;
    r->flagIndex = index;
    r->statusFn = sNoStatus;
    r->npcSignalFn = signal;
    r->startUpFn = nullptr;
}
} // namespace

// Picks the set-up by quest id, not by flag index. For an id not listed it returns false and
// leaves the record untouched. Quests 11 and 13 are among those, although quests 10 and 8 pass
// their start-up on to them.
bool QuestsSetUpAct2(GameQuestRecord* r)
{
    switch (r->questId)
    {
    case 7:
        sSetUpArrival(r);
        return true;
    case kLairQuest:
        sSetUpLair(r);
        return true;
    case kDarknessQuestId:
        sSetUpDarkness(r);
        return true;
    case kTyrantQuest:
        sSetUpTyrant(r);
        return true;
    case 26:
        sSetUpHint(r, kHintIndex, kHintSets, sHintTalk, sHintMessage, sHintSignal);
        return true;
    case 27:
        sSetUpHint(r, kLateHintIndex, kLateHintSets, sLateHintTalk, sLateHintMessage, sLateHintSignal);
        return true;
    default:
        return false;
    }
}

// Copies the current hooks, changes two of them and stores the whole set again. Starting from an
// empty set instead would drop hooks that were installed before this call.
void QuestsAct2Handlers(QuestActHandlers&)
{
    // The lair's healer and the tomb's boss report their thinks (QuestsUninstall clears them).
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.noteBossQuest8 = sLairBossThink;
    monsters.noteBossQuest12 = sTyrantFirstThink;
    MonstersSetQuestHooks(&monsters);
}
