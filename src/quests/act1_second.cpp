// The quests of act 1's scroll and stone circle, captive, boss of level 25 and last boss.
#include <cstdint>

#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/missiles/missile_data.h"
#include "model/units/monster_modes.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_spawn.h"
#include "model/units/unit_position.h"
#include "server/items/floor_items.h"
#include "server/objects/object_init.h"
#include "server/message_blocks.h"
#include "server/timed_events.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_modes.h"
#include "tables/items/items.h"
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"
#include "quests/quests.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/objects/object_operate.h"
#include "server/party_records.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "tables/text_list.h"
#include "skills/skills_missiles.h"
#include "skills/skills_portals.h"
#include "tables/seed.h"

namespace
{
// Leaving level 1 and entering level 40 are the two moves that the level-change handlers below use
// to push a quest forward or wind it up.
constexpr std::int32_t kTownLevel = 1, kAct2Town = 40;

bool sHas(SGAMEDATA* game, Unit* p, std::int32_t index, unsigned flag)
{
    return QuestsTestPlayerFlag(game, p, index, flag) != 0;
}

// The event's extra1 changes meaning with the event: a text list when a talk starts, an NPC class
// when a text has been heard, the level left when a player moves. This cast is therefore valid
// only in the talk-start handlers.
TextList* sTexts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
// An event without a unit gives -1, which matches none of the NPC classes compared below, so
// callers need no null test of their own.
std::int32_t sNpcClass(QuestEventArgs* a) { return a->unit ? static_cast<std::int32_t>(a->unit->classId) : -1; }

// The player's party members, each with the same argument.
void sForEachPartyMember(SGAMEDATA* game, Unit* player, PartyMemberFn fn, void* arg)
{
    // A player without a party reaches nobody, so callers must settle the player's own flags
    // themselves and not count on this walk to do it.
    const std::uint16_t party = PartyGetPartyId(game, player);
    if (party != PARTY_NONE)
        PartyForEachMember(game, party, fn, arg);
}

// The cast is unchecked. A quest's handlers must ask for the same type that its set-up passed to
// sGiveData, or they read foreign memory.
template <typename T>
T* sData(GameQuestRecord* r)
{
    return static_cast<T*>(r->privateData);
}

// The braces zero the whole block, so flags, counts and lists start empty, and a set-up function
// only writes the fields whose idle value is not zero. The deleter is stored beside the block
// because privateData has no type of its own and must be destroyed as T. Call it once per record:
// a second call would drop the first block without freeing it.
template <typename T>
void sGiveData(GameQuestRecord* r)
{
    r->privateData = new T{};
    r->freePrivate = [](void* d) { delete static_cast<T*>(d); };
}

// ---------------------------------------------------------------------------------------
// Quest 6: the boss at the bottom of the four-level dungeon.
constexpr std::int32_t kQ6 = 6, kQ6Index = 6;
// The four levels are taken as one run of numbers, 34 to 37. Entering one of them advances the
// quest, but only 37, the boss's level, counts for being present at the kill and for the closing
// portal.
constexpr std::int32_t kDeepFirst = 34, kDeepLast = 37;

// The three lists hold the players who have yet to hear the closing words of NPC 265, 148 and 150,
// one list for each because a player hears them one by one. openingHeard carries the fact that
// text 166 was heard over to the end of the talk, where the status is announced.
struct A1Q6Data
{
    QuestPlayerList hear265, hear148, hear150;
    std::uint32_t bossId;
    std::uint16_t closingCount;
    std::uint8_t openingHeard;
};

// clang-format off
constexpr NpcMessageSet kQ6Messages[6] = {
    {{{265, 166, 1}}, 1},
    {{{148, 168, 2}, {150, 172, 2}, {154, 169, 2}, {265, 167, 2}, {147, 170, 2}, {155, 171, 2}}, 6},
    {{{150, 178, 2}, {155, 177, 2}, {147, 175, 2}, {265, 173, 2}, {154, 176, 2}, {148, 174, 2}}, 6},
    {{{150, 181, 0}, {265, 184, 0}, {154, 180, 2}, {147, 182, 2}, {155, 183, 0}, {148, 179, 0}}, 6},
    {{{150, 181, 2}, {265, 184, 2}, {154, 180, 2}, {147, 182, 2}, {155, 183, 2}, {148, 179, 2}}, 6},
    {{}, 0},
};
// clang-format on

constexpr const char kGemsFirst[7][5] = {"gcv ", "gcr ", "gcb ", "gcy ", "gcg ", "gcw ", "skc "};
// Seven codes in each table, the same number as the modulus in sQ6BossKilled. Lengthening a table
// without changing that modulus would leave the new entries undrawn, and shortening it would let
// the draw read past the end.
constexpr const char kGemsSecond[7][5] = {"gsv ", "gsr ", "gsb ", "gsy ", "gsg ", "gsw ", "sku "};

std::uint32_t sCode(const char (&c)[5]) { return QuestsItemCode(c); }

// A player who finished the quest, but neither took part in this game nor was marked as done
// without, gets no status, since this game's progress does not concern him. The 0 returned lets
// the walk over the players serve as a plain loop.
int sQ6SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_DONE_EARLIER)) &&
        !sHas(game, p, kQ6Index, QFLAG_TOOK_PART) && !sHas(game, p, kQ6Index, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, kQ6);
    return 0;
}

// Writes the game's progress into the player's own flags, from which sQ6FirstPlayer rebuilds it.
// State 2 gives flag 2; state 3 gives flag 3 while the status is 1 and flag 4 otherwise. For
// example, entering level 37 sets status 2 in state 3, so flag 4 is stored. Finished or waiting
// players are left alone.
int sQ6MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, kQ6Index, 2);
    else if (r->state == 3)
        QuestsSetPlayerFlag(game, p, kQ6Index, r->status == 1 ? 3 : 4);
    return 0;
}

// The two flags belong together: taking part decides later whether the whole game's quest closes
// and whether the party is rewarded, and the waiting reward is what NPC 155 turns into done. The
// client's progress is raised here at the kill, not when the reward is claimed.
void sQ6GrantPassage(SGAMEDATA* game, Unit* p)
{
    QuestsSetPlayerFlag(game, p, kQ6Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, kQ6Index, QFLAG_REWARD_WAITING);
    if (GameClient* c = QuestsClientOf(p))
        ClientsRaiseProgress(c, 1, game->difficulty);
}

void sQ6JoinLists(GameQuestRecord* r, Unit* p)
{
    A1Q6Data* d = sData<A1Q6Data>(r);
    for (QuestPlayerList* l : {&d->hear265, &d->hear148, &d->hear150})
        QuestsPlayerListAdd(l, p->unitId);
}

// Rewards a player standing on level 37 at the kill. A waiting reward is deliberately no reason to
// skip him: the killer already received it in sQ6BossKilled, yet he still has to be put on the
// three lists here. Setting his flags a second time changes nothing.
int sQ6MarkPresent(SGAMEDATA* game, Unit* p, void* arg)
{
    if (sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_DONE_EARLIER) ||
        QuestsGetUnitLevel(p) != kDeepLast)
        return 0;
    sQ6JoinLists(static_cast<GameQuestRecord*>(arg), p);
    sQ6GrantPassage(game, p);
    return 0;
}

// Party members elsewhere in act 1 (act number 0) share the reward wherever they stand. Those who
// are done or already waiting are passed over, so meeting the same member through several party
// mates has no further effect.
void sQ6RewardMember(SGAMEDATA* game, Unit* m, void* arg)
{
    if (sHas(game, m, kQ6Index, QFLAG_DONE) || sHas(game, m, kQ6Index, QFLAG_REWARD_WAITING) ||
        QuestsGetUnitAct(m) != 0)
        return;
    sQ6JoinLists(static_cast<GameQuestRecord*>(arg), m);
    sQ6GrantPassage(game, m);
}

// Spreads the reward from those who took part to their parties, so it has to run after
// sQ6MarkPresent has set the flag it tests.
int sQ6RewardParty(SGAMEDATA* game, Unit* p, void* arg)
{
    if (sHas(game, p, kQ6Index, QFLAG_TOOK_PART))
        sForEachPartyMember(game, p, sQ6RewardMember, arg);
    return 0;
}

// The last of the three walks after the kill. Whoever is neither done nor waiting by now was not
// on level 37 and had no party mate who shared the reward, so he is marked as done without. Run
// earlier, it would also mark people about to be rewarded.
int sQ6MarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, kQ6Index, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, kQ6, 0);
    return 0;
}

int sQ6CompleteSound(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING) && sHas(game, p, kQ6Index, QFLAG_TOOK_PART))
        SUnitQueueSound(p, 33, p);
    return 0;
}

// Opens a portal to the town where the player stands, if he is on the boss's level. It returns 1
// after opening one, unlike the other callbacks handed to QuestsForEachPlayer here, which return
// 0.
int sQ6OpenTownPortal(SGAMEDATA* game, Unit* p, void*)
{
    if (QuestsGetUnitLevel(p) != kDeepLast)
        return 0;
    SkillsOpenPortal(game, p, UnitsGetRoom(p), UnitsGetX(p), UnitsGetY(p), kTownLevel, nullptr,
                     SKILLS_TOWN_PORTAL_CLASS, 0);
    return 1;
}

std::uint8_t sQ6Offer(SGAMEDATA*, GameQuestRecord* r)
{
    if (r->state == 0)
        QuestsSetState(r, 1);
    return 1;
}

// Offers the quest by a timer instead of at once. sQ6Offer tests the state again when it fires,
// because the players may have gone ahead in the meantime, and then it must not throw the quest
// back to state 1.
std::uint8_t sQ6StartUp(GameQuestRecord* r)
{
    if (r->state == 0 && r->active)
        QuestsAddTimer(r, sQ6Offer, 20);
    return 1;
}

// Picks the message set for this talk; the first rule that fits wins, so the order of the tests
// matters. Closing words come first, then a waiting reward, then a player already settled with,
// and only then the set that follows from the quest's state.
void sQ6TalkStart(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q6Data* d = sData<A1Q6Data>(r);
    const std::int32_t n = sNpcClass(a);
    TextList* texts = sTexts(a);
    if (!p || !texts)
        return;
    const std::uint32_t id = p->unitId;
    if ((n == 148 && QuestsPlayerListHas(&d->hear148, id)) || (n == 150 && QuestsPlayerListHas(&d->hear150, id)) ||
        (n == 265 && QuestsPlayerListHas(&d->hear265, id)))
        return QuestsAddNpcMessages(r, texts, n, 3);
    // With the reward waiting, NPCs 148, 150 and 265 have been heard already if this point is
    // reached, so they use set 4. The others use set 3, where NPC 155 has text 183, the one that
    // releases the reward. Both sets name the same texts and differ in the third value for 148,
    // 150, 155 and 265.
    if (sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
        return QuestsAddNpcMessages(r, texts, n, n == 148 || n == 150 || n == 265 ? 4 : 3);
    if (QuestsRecordHasPlayer(r, id))
        return QuestsAddNpcMessages(r, texts, n, 4);
    const bool done = sHas(game, p, kQ6Index, QFLAG_DONE), took = sHas(game, p, kQ6Index, QFLAG_TOOK_PART);
    if (r->state == 1 && n == 265 && !done)
        return QuestsAddNpcMessages(r, texts, n, 0);
    // Players with nothing to hear: no quest yet, finished earlier without taking part here, not
    // part of a kill that has happened, or fully done. What is left maps state to set one lower,
    // so state 3 gives set 2.
    if (r->state == 0 || (done && !took) || (!took && r->state > 3) || (done && took))
        return;
    if (r->state >= 1 && r->state <= 5)
        QuestsAddNpcMessages(r, texts, n, r->state - 1);
}

// Here extra1 is the NPC's class and extra2 the number of the text just heard. The numbers must
// stay in step with kQ6Messages: a text renumbered there but not here would still be shown but
// would no longer move the quest.
void sQ6Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q6Data* d = sData<A1Q6Data>(r);
    if (!p)
        return;
    const auto n = static_cast<std::int32_t>(a->extra1);
    const std::uint32_t s = a->extra2;
    if (n == 148 && s == 179)
        QuestsPlayerListRemove(&d->hear148, p->unitId);
    else if (n == 150 && s == 181)
        QuestsPlayerListRemove(&d->hear150, p->unitId);
    else if (n == 265 && s == 184)
        QuestsPlayerListRemove(&d->hear265, p->unitId);
    else if (n == 265 && s == 166)
    {
        // The state and the flags change as soon as the text is heard, but the status waits for
        // the end of the talk, which openingHeard tells sQ6TalkEnd about.
        QuestsSetState(r, 2);
        d->openingHeard = 1;
        QuestsForEachPlayer(game, sQ6MarkProgress, r);
        QuestsSendNpcMessages(game, p, a->unit);
    }
    else if (n == 155 && s == 183)
    {
        QuestsSendNpcMessages(game, p, a->unit);
        if (!sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
            return;
        // Only a player who took part closes the quest for the whole game. One who brought a
        // waiting reward without that flag still gets his own flags changed below, while the
        // game's state stays as it is.
        if (sHas(game, p, kQ6Index, QFLAG_TOOK_PART))
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, nullptr, 0);
            QuestsSetState(r, 5);
            QuestsSetGameFlag(game, kQ6Index, QFLAG_TOOK_PART);
        }
        // The waiting reward becomes done, and the player joins the record's list so that
        // sQ6TalkStart gives him the short set 4 until he leaves town or the game. The flags are
        // sent last, after both changes, so the client sees the final result.
        QuestsClearPlayerFlag(game, p, kQ6Index, QFLAG_REWARD_WAITING);
        QuestsSetPlayerFlag(game, p, kQ6Index, QFLAG_DONE);
        QuestsPlayerListAdd(&r->players, p->unitId);
        QuestsSendQuestFlags(game, p);
    }
}

// Announces status 1 once the opening talk is over, then takes itself out of the event table, as
// the opening happens once per game. Talks that end without text 166 having been heard leave the
// handler in place.
void sQ6TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A1Q6Data* d = sData<A1Q6Data>(r);
    if (sNpcClass(a) != 265 || !d->openingHeard)
        return;
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, a->player, sQ6SendStatus, 1);
    d->openingHeard = 0;
    r->events[QEVENT_NPC_TALK_END] = nullptr;
}

// Deeper levels only raise the quest. Entering level 35 in state 1 with status 0 gives state 3 and
// status 1; entering 37 then gives status 2. Players' flags are rewritten only when something
// changed, so walking between the levels costs nothing more.
void sQ6LevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    const auto from = static_cast<std::int32_t>(a->extra1);
    const auto to = static_cast<std::int32_t>(a->extra2);
    if (to >= kDeepFirst && to <= kDeepLast && r->active)
    {
        bool changed = false;
        if (r->state < 3)
            QuestsSetState(r, 3), changed = true;
        if (to == kDeepLast && r->status < 2)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 2, p, sQ6SendStatus, 1);
            changed = true;
        }
        else if (to != kDeepLast && r->status == 0)
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, 1, nullptr, nullptr, 0);
            changed = true;
        }
        if (changed)
            QuestsForEachPlayer(game, sQ6MarkProgress, r);
        return;
    }
    if (to == kAct2Town && r->state == 4)
        return QuestsSetState(r, 5);
    // Leaving the town ends the repeated words for a player already settled with. If he had heard
    // the opening and the quest still stands at 2, his setting out moves it to 3.
    if (from == kTownLevel)
    {
        QuestsRemoveEventPlayer(r, a);
        if (r->state == 2 && p && !sHas(game, p, kQ6Index, QFLAG_DONE) &&
            !sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
        {
            QuestsSetState(r, 3);
            QuestsForEachPlayer(game, sQ6MarkProgress, r);
        }
    }
}

void sQ6PlayerLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    QuestsRemoveDonePlayer(r, a);
    if (!a->player)
        return;
    A1Q6Data* d = sData<A1Q6Data>(r);
    for (QuestPlayerList* l : {&d->hear265, &d->hear148, &d->hear150})
        QuestsPlayerListRemove(l, a->player->unitId);
}

// Called again for as long as it returns 0. The count is read before it is raised and starts at 1,
// so the ninth call opens the way home and the eleventh sets status 3, unless a player has already
// brought the quest to its end, and stops the timer.
std::uint8_t sQ6Closing(SGAMEDATA* game, GameQuestRecord* r)
{
    A1Q6Data* d = sData<A1Q6Data>(r);
    const std::uint16_t tick = d->closingCount++;
    if (tick == 9)
        QuestsForEachPlayer(game, sQ6OpenTownPortal, nullptr);
    if (tick != 11)
        return 0;
    if (r->status != 3 && r->status != QSTATUS_FINISHED_HERE)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 3, nullptr, sQ6SendStatus, 1);
    }
    return 1;
}

// Runs once per game, as it clears its own event entry at the end. The order of the three walks is
// what makes the result right: present players first, then their parties, then everyone left over
// as having missed it.
void sQ6BossKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* boss = a->unit;
    Unit* killer = a->player;
    A1Q6Data* d = sData<A1Q6Data>(r);
    // With the boss dead the opening talk can no longer lead anywhere, so its pending status 1
    // must not be announced over the closing one.
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    if (r->active)
    {
        // The killer is granted the reward wherever he stands, even off level 37, and his kill
        // yields the gems only if he was neither done nor waiting. A boss that dies without a
        // player as killer drops none of them.
        if (killer && !sHas(game, killer, kQ6Index, QFLAG_DONE) &&
            !sHas(game, killer, kQ6Index, QFLAG_REWARD_WAITING))
        {
            sQ6GrantPassage(game, killer);
            // Two gems of the first table and one of the second, the game's quest seed choosing.
            for (int i = 0; boss && i < 3; ++i)
            {
                // The low 16 bits of one seed step, modulo 7, pick the row: a step ending in 10
                // gives 10 % 7 = 3, which is "gcy " in the first table. Using the game's quest
                // seed keeps the draw tied to the game.
                const std::uint32_t pick = (SeedStep(QuestsGetSeed(game)) & 0xFFFF) % 7;
                boss->dropItemCode = sCode(i < 2 ? kGemsFirst[pick] : kGemsSecond[pick]);
                ItemsCreateDropByCode(game, boss, 2, nullptr, nullptr, -1, 0);
            }
            // The drop reads its item code from the unit itself, so the code is taken away again
            // afterwards; otherwise it would remain on the boss for later drops.
            if (boss)
                boss->dropItemCode = 0;
        }
        QuestsForEachPlayer(game, sQ6MarkPresent, r);
        QuestsForEachPlayer(game, sQ6RewardParty, r);
        QuestsForEachPlayer(game, sQ6MarkMissed, r);
    }
    d->bossId = boss ? boss->unitId : 0xFFFFFFFFu;
    // sQ6Closing compares exact ticks, so its count has to be set before the timer is added.
    // Starting at another value would shift both the portals and the final status.
    d->closingCount = 1;
    if (r->active)
    {
        QuestsAddTimer(r, sQ6Closing, 1);
        QuestsForEachPlayer(game, sQ6CompleteSound, nullptr);
    }
    QuestsSetState(r, 4);
    // The handler for leaving players is attached only now, because the three lists it cleans are
    // filled nowhere but in the walks above.
    r->events[QEVENT_PLAYER_LEAVES] = sQ6PlayerLeaves;
    r->events[QEVENT_MONSTER_KILLED] = nullptr;
}

// Rebuilds the quest from the first player's flags, the reverse of sQ6MarkProgress. The tests go
// from the furthest step down because the flags pile up: a player with 2, 3 and 4 set must come
// back at status 2, not at the opening.
void sQ6FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    if (!p || sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_DONE_EARLIER))
        return;
    if (sHas(game, p, kQ6Index, 4))
        r->status = 2, r->state = 3;
    else if (sHas(game, p, kQ6Index, 3))
        r->status = 1, r->state = 3;
    else if (sHas(game, p, kQ6Index, 2))
        r->status = 1, r->state = 2;
}

// Answers 1 when NPC n still has something for this player: closing words for 148, 150 and 265,
// the waiting reward for 155, and the opening for 265 while the quest stands at 1. The conditions
// mirror those of sQ6TalkStart and have to change with them.
std::uint8_t sQ6Signal(GameQuestRecord* r, std::int32_t n, Unit* p, QuestRecord*, Unit*)
{
    SGAMEDATA* game = r->game;
    const A1Q6Data* d = sData<A1Q6Data>(r);
    if (!p || !d)
        return 0;
    const std::uint32_t id = p->unitId;
    switch (n)
    {
    case 148:
        return QuestsPlayerListHas(&d->hear148, id) ? 1 : 0;
    case 150:
        return QuestsPlayerListHas(&d->hear150, id) ? 1 : 0;
    case 155:
        return sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING) && !sHas(game, p, kQ6Index, QFLAG_DONE) ? 1 : 0;
    case 265:
        return QuestsPlayerListHas(&d->hear265, id) || (r->state == 1 && !sHas(game, p, kQ6Index, QFLAG_DONE) &&
                                                        !sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

void sSetUpQuest6(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sQ6TalkStart;
    r->events[QEVENT_NPC_TALK_END] = sQ6TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sQ6LevelChanged;
    r->events[QEVENT_MONSTER_KILLED] = sQ6BossKilled;
    r->events[QEVENT_NPC_MESSAGE] = sQ6Heard;
    r->events[QEVENT_FIRST_PLAYER] = sQ6FirstPlayer;
    r->npcMessages = kQ6Messages;
    r->npcSignalFn = sQ6Signal;
    r->startUpFn = sQ6StartUp;
    sGiveData<A1Q6Data>(r);
    sData<A1Q6Data>(r)->bossId = 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------------------
// Quest 5: the boss of level 25, reached through level 20.
constexpr std::int32_t kQ5 = 5, kQ5Index = 5;
// Level 20 is the way in and level 25 the goal. sQ5LevelChanged treats them separately, so
// reaching the first without the goal has a status of its own.
constexpr std::int32_t kVaultWay = 20, kVault = 25;
constexpr std::uint32_t kLauncherClass = 326, kLauncherMissile = 332;
constexpr int kQ5Listed = 12, kQ5Treasures = 8;
constexpr std::uint32_t kVaultTreasure = 371;

// present holds those who were on level 25 at the kill and have not been congratulated; the first
// congratulation moves a player to congratulated, where he stays until he leaves town or the game.
// The treasures are kept by unit id and looked up again at use, so an object that has gone is
// simply skipped. bossKilled and launcherSpawned together tell whether the missiles are still due.
struct A1Q5Data
{
    std::uint32_t congratulated[kQ5Listed];
    std::uint16_t congratulatedCount;
    std::uint32_t present[kQ5Listed];
    std::uint16_t presentCount;
    std::uint32_t treasures[kQ5Treasures];
    std::uint32_t treasureCount;
    std::int32_t deathX, deathY;
    std::uint8_t bossKilled, launcherSpawned, congratulationPending, objectRead;
};

// clang-format off
constexpr NpcMessageSet kQ5Messages[5] = {
    {{{265, 131, 2}, {154, 129, 2}, {148, 130, 2}, {155, 132, 2}, {150, 133, 2}, {147, 128, 2}}, 6},
    {{{150, 134, 2}, {155, 136, 2}, {154, 137, 2}, {148, 138, 2}, {265, 135, 2}, {147, 139, 2}}, 6},
    {{{150, 140, 0}, {155, 141, 0}, {265, 145, 0}, {154, 144, 0}, {148, 143, 0}, {147, 142, 0}}, 6},
    {{{150, 140, 2}, {155, 141, 2}, {265, 145, 2}, {154, 144, 2}, {148, 143, 2}, {147, 142, 2}}, 6},
    {{}, 0},
};
// clang-format on

// A short list of unit ids: 1 when the id is in it.
bool sListed(const std::uint32_t* ids, std::uint16_t count, std::uint32_t id)
{
    for (std::uint16_t i = 0; i < count; ++i)
        if (ids[i] == id)
            return true;
    return false;
}

// The last id fills the gap, so removal does not keep the order: taking 7 out of 7, 8, 9 leaves 9,
// 8 with a count of 2. The return value tells whether the id was there, and callers use it as a
// condition.
bool sUnlist(std::uint32_t* ids, std::uint16_t* count, std::uint32_t id)
{
    for (std::uint16_t i = 0; i < *count; ++i)
        if (ids[i] == id)
        {
            ids[i] = ids[--*count];
            return true;
        }
    return false;
}

int sQ5SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ5Index, QFLAG_DONE) && !sHas(game, p, kQ5Index, QFLAG_TOOK_PART) &&
        !sHas(game, p, kQ5Index, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, kQ5);
    return 0;
}

// In state 3 the flag is the status plus 2, so status 1 to 4 become flags 3 to 6; state 2 has flag
// 2 whatever the status. sQ5FirstPlayer reads these numbers back, so both must change together.
int sQ5MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sHas(game, p, kQ5Index, QFLAG_DONE) || sHas(game, p, kQ5Index, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, kQ5Index, 2);
    else if (r->state == 3 && r->status >= 1 && r->status <= 4)
        QuestsSetPlayerFlag(game, p, kQ5Index, 2u + r->status);
    return 0;
}

// There is no waiting reward in this quest: whoever is on level 25 at the kill is done at once.
// Those elsewhere are marked as done without for now, and the party walk that follows can still
// add the done flag for them.
int sQ5MarkPresent(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    A1Q5Data* d = sData<A1Q5Data>(r);
    if (sHas(game, p, kQ5Index, QFLAG_DONE))
        return 0;
    if (QuestsGetUnitLevel(p) != kVault)
    {
        QuestsSetPlayerFlag(game, p, kQ5Index, QFLAG_DONE_WITHOUT);
        return 0;
    }
    QuestsSetPlayerFlag(game, p, kQ5Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, kQ5Index, QFLAG_DONE);
    QuestsClearPlayerFlag(game, p, kQ5Index, QFLAG_REWARD_WAITING);
    SUnitQueueSound(p, 37, p);
    // A full list of 12 costs a further player only the congratulation; his flags have been set
    // already.
    if (d->presentCount < kQ5Listed)
        d->present[d->presentCount++] = p->unitId;
    return 0;
}

// Party members get the same two flags but are not put on the present list, so the NPCs do not
// congratulate them.
void sQ5RewardMember(SGAMEDATA* game, Unit* m, void*)
{
    if (sHas(game, m, kQ5Index, QFLAG_DONE) || QuestsGetUnitAct(m) != 0)
        return;
    QuestsSetPlayerFlag(game, m, kQ5Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, m, kQ5Index, QFLAG_DONE);
}

int sQ5RewardParty(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ5Index, QFLAG_TOOK_PART))
        sForEachPartyMember(game, p, sQ5RewardMember, nullptr);
    return 0;
}

int sQ5MarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ5Index, QFLAG_DONE))
        return 0;
    QuestsSetPlayerFlag(game, p, kQ5Index, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, kQ5, 0);
    return 0;
}

// Runs once after the kill and sends the final status. It is delayed by a timer, so it checks that
// the quest still stands at its end.
std::uint8_t sQ5Closing(SGAMEDATA*, GameQuestRecord* r)
{
    if (r->state == 5)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, sQ5SendStatus, 1);
    }
    return 1;
}

// The room or the near room that holds the point, or none.
DungeonRoom* sRoomAt(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room || QuestsRoomHoldsPoint(room, x, y))
        return room;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] && QuestsRoomHoldsPoint(room->nearRooms[i], x, y))
            return room->nearRooms[i];
    return nullptr;
}

// The launcher rises where the boss fell and sends one missile to each treasure of the level.
void sQ5TreasureStep(GameQuestRecord* r)
{
    SGAMEDATA* game = r->game;
    A1Q5Data* d = sData<A1Q5Data>(r);
    // Nothing happens until the boss is dead and at least one treasure has been set up, and
    // nothing happens a second time once a launcher has risen. That makes it harmless to call from
    // the set-up, the retry and the kill alike.
    if (!d->bossKilled || d->launcherSpawned || d->treasureCount == 0)
        return;
    Unit* launcher = nullptr;
    for (std::uint32_t i = 0; i < d->treasureCount; ++i)
    {
        Unit* treasure = SUnitFindUnit(game, UNIT_OBJECT, d->treasures[i]);
        DungeonRoom* room = treasure ? UnitsGetRoom(treasure) : nullptr;
        if (!room)
            continue;
        // One launcher serves the whole loop. It is tried first at the place of death, if that
        // point lies in this treasure's room or a neighbouring one, then 5 units beside the
        // treasure on both axes. When both fail the next treasure gets its turn.
        if (!launcher)
        {
            const std::int32_t tx = UnitsGetX(treasure), ty = UnitsGetY(treasure);
            if (DungeonRoom* at = sRoomAt(room, d->deathX, d->deathY))
                launcher = MonsterSpawn(game, at, d->deathX, d->deathY, kLauncherClass, MONMODE_DEAD, -1, 8);
            if (!launcher)
            {
                launcher = MonsterSpawn(game, sRoomAt(room, tx + 5, ty + 5), tx + 5, ty + 5, kLauncherClass,
                                        MONMODE_DEAD, -1, 8);
            }
            if (!launcher)
                continue;
            QuestsTrace("spawn %u %u level %d", launcher->unitType, launcher->classId,
                        QuestsGetUnitLevel(launcher));
        }
        // Set as soon as a launcher exists, before the missiles are fired, so a missile that
        // cannot be made does not bring up a second launcher later.
        d->launcherSpawned = 1;
        if (Unit* missile = SkillsFireMissileAt(game, launcher, 0, 1, kLauncherMissile, UnitsGetX(treasure),
                                                UnitsGetY(treasure)))
        {
            // The missile carries the unit id of its treasure, which is how it can be matched to
            // the object it was sent to.
            MissileSetValue40(missile, treasure->unitId); // the missile's first and second value words
            MissileSetValue44(missile, 0);
            if (DungeonRoom* mr = UnitsGetRoom(missile))
                DungeonSetRoomStatusFlag(mr, 0);
        }
    }
}

// The boss dead and no launcher yet: the treasure tries again in 10 frames.
void sQ5RetryLater(GameQuestRecord* r, Unit* treasure)
{
    // The event comes back through sQ4OperateObject to sQ5TreasureEvent, which tries the step and,
    // if it failed again, asks for another 10 frames. The chain ends by itself once
    // launcherSpawned is set.
    const A1Q5Data* d = sData<A1Q5Data>(r);
    if (d->bossKilled && !d->launcherSpawned)
        EventAddUnitEvent(r->game, treasure, 7, r->game->frameCount + 10, 0, 0);
}

// An object may be set up more than once, so its id is listed only if it is new; a repeated one
// would draw two missiles. A treasure that appears after the kill starts the step itself, since
// the kill handler has already run.
void sQ5SetupTreasure(const ObjectInitParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, kQ5);
    if (!r || !p.object)
        return;
    A1Q5Data* d = sData<A1Q5Data>(r);
    bool listed = false;
    for (std::uint32_t i = 0; i < d->treasureCount; ++i)
        listed = listed || d->treasures[i] == p.object->unitId;
    if (!listed && d->treasureCount < kQ5Treasures)
        d->treasures[d->treasureCount++] = p.object->unitId;
    sQ5TreasureStep(r);
    sQ5RetryLater(r, p.object);
}

void sQ5TreasureEvent(SGAMEDATA* game, Unit* treasure)
{
    GameQuestRecord* r = QuestsGetQuestRecord(game, kQ5);
    if (!r)
        return;
    sQ5TreasureStep(r);
    sQ5RetryLater(r, treasure);
}

// Handles two unrelated texts. 127 belongs to the stone of sQ5OperateStart and is dealt with
// before the NPC and player are looked at; 140 to 145 are the congratulations of the six town
// NPCs.
void sQ5Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q5Data* d = sData<A1Q5Data>(r);
    const std::uint32_t s = a->extra2;
    if (s == 127 && r->active)
    {
        bool changed = false;
        // The stone's status waits for this moment: operating it sets objectRead, and hearing its
        // words turns that into status 1 for the players.
        if (d->objectRead)
        {
            if (r->status == 0)
            {
                r->statusDetail = 0;
                QuestsSetStatus(r, 1, p, sQ5SendStatus, 1);
                changed = true;
            }
            if (r->status == 3)
            {
                r->statusDetail = 0;
                QuestsSetStatus(r, 2, p, sQ5SendStatus, 1);
                if (r->state < 3)
                    QuestsSetState(r, 3);
                changed = true;
            }
        }
        if (r->state < 2)
        {
            QuestsSetState(r, 2);
            QuestsForEachPlayer(game, sQ5MarkProgress, r);
        }
        else if (changed)
            QuestsForEachPlayer(game, sQ5MarkProgress, r);
        return;
    }
    const auto n = static_cast<std::int32_t>(a->extra1);
    const bool townNpc = n == 147 || n == 148 || n == 150 || n == 154 || n == 155 || n == 265;
    if (!p || !townNpc || s < 140 || s > 145)
        return;
    // The first congratulated player who took part calls the start-up function again. In state 5
    // sQ5StartUp no longer holds the turn but passes it to quest 3. congratulationPending makes
    // sure this happens once.
    if (sHas(game, p, kQ5Index, QFLAG_TOOK_PART) && d->congratulationPending)
    {
        d->congratulationPending = 0;
        QuestsSetState(r, 5);
        if (r->startUpFn)
            r->startUpFn(r);
    }
    // Taking the player off the present list comes first and happens even when the second list is
    // full. On his next talk he gets set 3, the same texts as set 2 with another third value.
    if (sUnlist(d->present, &d->presentCount, p->unitId) && d->congratulatedCount < kQ5Listed &&
        !sListed(d->congratulated, d->congratulatedCount, p->unitId))
        d->congratulated[d->congratulatedCount++] = p->unitId;
}

void sQ5TalkStart(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q5Data* d = sData<A1Q5Data>(r);
    TextList* texts = sTexts(a);
    if (!r->active || !p || !texts)
        return;
    const bool done = sHas(game, p, kQ5Index, QFLAG_DONE), took = sHas(game, p, kQ5Index, QFLAG_TOOK_PART);
    const bool present = sListed(d->present, d->presentCount, p->unitId),
               thanked = sListed(d->congratulated, d->congratulatedCount, p->unitId);
    if (done && !took)
        return;
    // After the kill only the players on one of the two lists hear anything about it. In states 2
    // and 3 the set is the state less 2, so the hint is set 0 and the search set 1.
    if (r->state > 3 && !present && !thanked)
        return;
    int set = -1;
    if (present)
        set = 2;
    else if (done && took)
        set = thanked ? 3 : -1;
    else if (r->state >= 2 && r->state <= 5)
        set = r->state - 2;
    if (set >= 0)
        QuestsAddNpcMessages(r, texts, sNpcClass(a), set);
}

// Entering level 25 sets status 2 whatever came before, unless it is set already or the boss is
// dead. Level 20 depends on the past: found with the quest still at 0 it gives state 2 and status
// 3, after the stone was read it gives status 4, and otherwise nothing changes.
void sQ5LevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q5Data* d = sData<A1Q5Data>(r);
    const auto from = static_cast<std::int32_t>(a->extra1);
    const auto to = static_cast<std::int32_t>(a->extra2);
    if (r->active && to == kVault)
    {
        if (r->state > 3 || r->status == 2)
            return;
        if (r->state != 3)
            QuestsSetState(r, 3);
        r->statusDetail = 0;
        QuestsSetStatus(r, 2, p, sQ5SendStatus, 1);
        QuestsForEachPlayer(game, sQ5MarkProgress, r);
        return;
    }
    if (r->active && to == kVaultWay)
    {
        std::uint8_t status = 0;
        if (r->state == 0)
        {
            QuestsSetState(r, 2);
            status = 3;
        }
        else if (r->state >= 1 && r->state <= 3 && r->status == 1)
            status = 4;
        else
            return;
        r->statusDetail = 0;
        QuestsSetStatus(r, status, p, sQ5SendStatus, 1);
        QuestsForEachPlayer(game, sQ5MarkProgress, r);
        return;
    }
    if (from != kTownLevel || !p)
        return;
    // On leaving town a congratulated player is taken off his list, and the counts are read after
    // that. When both lists are empty nobody is left to congratulate, so the attached events are
    // switched off.
    if (r->state == 2 && !sHas(game, p, kQ5Index, QFLAG_DONE))
        QuestsSetState(r, 3);
    else if (r->state == 5 && r->active && sUnlist(d->congratulated, &d->congratulatedCount, p->unitId) &&
             d->congratulatedCount == 0 && d->presentCount == 0)
        r->attachedEventsEnabled = 0;
}

// The place of death is stored first because the launcher may rise many frames later. With the
// quest inactive bossKilled stays 0, and the treasure step at the end does nothing.
void sQ5BossKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    A1Q5Data* d = sData<A1Q5Data>(r);
    if (a->unit)
        d->deathX = UnitsGetX(a->unit), d->deathY = UnitsGetY(a->unit);
    if (r->active)
    {
        QuestsSetState(r, 5);
        d->congratulationPending = 1;
        QuestsForEachPlayer(game, sQ5MarkPresent, r);
        QuestsSetGameFlag(game, kQ5Index, QFLAG_TOOK_PART);
        // With nobody on level 25 there will be no congratulation, so the attached events are
        // switched off now instead of waiting for a player to leave town.
        if (d->presentCount == 0)
            r->attachedEventsEnabled = 0;
        d->bossKilled = 1;
        r->events[QEVENT_MONSTER_KILLED] = nullptr;
        // The party walk relies on the flags sQ5MarkPresent set, and the walk for those who missed
        // it relies on the party walk's. Swapping them would mark rewarded party members as having
        // missed the quest.
        QuestsForEachPlayer(game, sQ5RewardParty, r);
        QuestsForEachPlayer(game, sQ5MarkMissed, r);
        QuestsAddTimer(r, sQ5Closing, 7);
    }
    sQ5TreasureStep(r);
    // A launcher that could not rise yet is tried again from each treasure's own event.
    for (std::uint32_t i = 0; i < d->treasureCount; ++i)
        if (Unit* treasure = SUnitFindUnit(game, UNIT_OBJECT, d->treasures[i]))
            sQ5RetryLater(r, treasure);
}

void sQ5PlayerLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    A1Q5Data* d = sData<A1Q5Data>(r);
    if (!a->player)
        return;
    sUnlist(d->present, &d->presentCount, a->player->unitId);
    sUnlist(d->congratulated, &d->congratulatedCount, a->player->unitId);
}

void sQ5FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    if (!p || sHas(game, p, kQ5Index, QFLAG_DONE) || sHas(game, p, kQ5Index, QFLAG_DONE_EARLIER))
        return;
    // The furthest step of the way down the player had made.
    constexpr struct
    {
        unsigned flag;
        std::uint8_t status, state;
    } kSteps[] = {{4, 1, 3}, {6, 4, 3}, {5, 3, 2}, {3, 1, 3}, {2, 1, 2}};
    // The first matching row wins, so the rows stand in order of priority and not of number. Flag
    // 4 restores status 1 in state 3: entering level 25 then announces status 2 anew, which
    // sQ5LevelChanged would refuse if it were set already.
    for (const auto& s : kSteps)
        if (sHas(game, p, kQ5Index, s.flag))
        {
            r->status = s.status, r->state = s.state;
            return;
        }
}

// Returns 1 while this quest still claims the turn. Once it is inactive or in state 5 the call
// goes on to quest 3, whose answer is handed back, or 0 if it has no start-up function.
std::uint8_t sQ5StartUp(GameQuestRecord* r)
{
    if (r->active && r->state != 5)
        return 1;
    GameQuestRecord* q3 = QuestsGetQuestRecord(r->game, 3);
    return q3 && q3->startUpFn ? q3->startUpFn(q3) : 0;
}

// Answers 1 to a player on the present list, except at NPCs 147 and 155, who have congratulations
// in the message sets but do not call attention to them.
std::uint8_t sQ5Signal(GameQuestRecord* r, std::int32_t n, Unit* p, QuestRecord*, Unit*)
{
    const A1Q5Data* d = sData<A1Q5Data>(r);
    return p && d && n != 147 && n != 155 && sListed(d->present, d->presentCount, p->unitId) ? 1 : 0;
}

// Operate function 6: the stone that tells of the vault, its words over itself.
std::uint32_t sQ5OperateStart(const ObjectOperateParams& p)
{
    SGAMEDATA* game = p.game;
    Unit* object = p.object;
    if (!object || object->mode == 0)
        QuestsOpenObject(game, object);
    GameQuestRecord* r = QuestsGetQuestRecord(game, kQ5);
    if (!r || !r->active || !p.operator_ || p.operator_->unitType != UNIT_PLAYER)
        return 0;
    QuestsSendOverheadText(p.operator_, object, 127);
    // The words appear at every reading by a player while the quest is active, but only the first
    // reading moves the quest. objectRead is set just when no status exists yet, so sQ5Heard knows
    // that it may announce one.
    if (r->state > 1)
        return 0;
    QuestsSetState(r, 2);
    if (r->status == 0)
        sData<A1Q5Data>(r)->objectRead = 1;
    return 0;
}

void sQ5SetupStart(const ObjectInitParams& p)
{
    GameQuestRecord* r = QuestsGetQuestRecord(p.game, kQ5);
    if (!r)
        return QuestsFault(p.game, "the vault's marker without its quest");
    // In a game without this quest the stone starts in mode 3, so operating it does not open it:
    // sQ5OperateStart does that from mode 0.
    if (!r->active)
        UnitsSetAnimMode(p.object, 3);
}

void sSetUpQuest5(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sQ5TalkStart;
    r->events[QEVENT_LEVEL_CHANGED] = sQ5LevelChanged;
    r->events[QEVENT_MONSTER_KILLED] = sQ5BossKilled;
    r->events[QEVENT_PLAYER_LEAVES] = sQ5PlayerLeaves;
    r->events[QEVENT_NPC_MESSAGE] = sQ5Heard;
    r->events[QEVENT_FIRST_PLAYER] = sQ5FirstPlayer;
    r->npcMessages = kQ5Messages;
    r->npcSignalFn = sQ5Signal;
    r->startUpFn = sQ5StartUp;
    sGiveData<A1Q5Data>(r);
}

// ---------------------------------------------------------------------------------------
// Quest 4: the oak's scroll, the stone circle and the captive of level 38.
constexpr std::int32_t kQ4 = 4, kQ4Index = 4;
constexpr std::int32_t kCaptiveLevel = 38;
constexpr std::uint32_t kTree = 30, kCage = 26, kFirstStone = 17, kLastStone = 21;
constexpr std::uint32_t kCaptive = 146;
const std::uint32_t kScroll = QuestsItemCode("bks "), kDeciphered = QuestsItemCode("bkd "),
                    kRing = QuestsItemCode("rin ");

// stoneOrder holds classes by turn, so stoneOrder[0] is the class to touch first, while
// touchedStones holds the unit ids actually touched. scrollsHeld counts both kinds of scroll over
// the players of the game, and its fall to 0 is what makes the tree yield again. treeMode and
// cageMode remember the objects' modes between set-ups. pending and thanked steer what NPC 265
// says.
struct A1Q4Data
{
    std::uint16_t stoneOrder[5];
    std::uint16_t stonesTouched;
    std::uint32_t touchedStones[5];
    std::uint8_t failedTouches;
    std::uint32_t treeId, cageId, cageOpener, anchorStoneId;
    std::uint8_t portalTimerArmed, portalReopened, treeKnown, cageKnown, orderChosen, reopenPortal, stonesSpent,
        decipheredAtStart, stonesCompleted, captiveMoved, townNpcPending, openingHeard;
    std::uint32_t cageMode, treeMode;
    std::uint8_t doneEarlier, decipherHeard, cagedTalked;
    std::int32_t scrollsHeld;
    QuestPlayerList pending, thanked;
};

// clang-format off
constexpr NpcMessageSet kQ4Messages[11] = {
    {{{148, 97, 1}}, 1},
    {{{148, 99, 2}, {150, 98, 2}, {154, 100, 2}, {147, 102, 2}, {155, 101, 2}}, 5},
    {{{150, 105, 2}, {155, 107, 2}, {154, 103, 2}, {148, 104, 2}, {147, 106, 2}}, 5},
    {{{150, 108, 2}, {155, 111, 2}, {154, 109, 2}, {148, 112, 0}, {147, 110, 2}}, 5},
    {{{150, 113, 2}, {155, 116, 2}, {154, 114, 2}, {148, 117, 2}, {147, 115, 2}}, 5},
    {{{150, 119, 2}, {155, 122, 2}, {154, 121, 2}, {265, 123, 1}, {148, 118, 1}, {147, 120, 2}}, 6},
    {{{265, 125, 1}}, 1},
    {{{265, 123, 2}, {148, 118, 2}, {147, 120, 2}}, 3},
    {{{265, 125, 2}}, 1},
    {{{146, 124, 1}}, 1},
    {{}, 0},
};
// clang-format on

bool sHolds(SGAMEDATA* game, Unit* p, std::uint32_t code)
{
    return p && ItemsFindUnitItemByCode(game, p, code) != nullptr;
}

GameQuestRecord* sQ4(SGAMEDATA* game) { return QuestsGetQuestRecord(game, kQ4); }

int sQ4SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_DONE_EARLIER)) &&
        !sHas(game, p, kQ4Index, QFLAG_TOOK_PART) && !sHas(game, p, kQ4Index, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, kQ4);
    return 0;
}

// States 3 to 5 share flag 3. The finer step, the stones completed, has flag 4, which is written
// by sQ4OperateStone and not here; whether a scroll is held is read from the inventory instead of
// from a flag.
int sQ4MarkProgress(SGAMEDATA* game, Unit* p, void* arg)
{
    auto* r = static_cast<GameQuestRecord*>(arg);
    if (sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
        return 0;
    if (r->state == 2)
        QuestsSetPlayerFlag(game, p, kQ4Index, 2);
    else if (r->state >= 3 && r->state <= 5)
        QuestsSetPlayerFlag(game, p, kQ4Index, 3);
    return 0;
}

// Gives flag 4 to party members in act 1, so a game they open later begins with the way to the
// captive already won.
void sQ4MarkStonesMember(SGAMEDATA* game, Unit* m, void*)
{
    if (!sHas(game, m, kQ4Index, QFLAG_DONE) && !sHas(game, m, kQ4Index, QFLAG_REWARD_WAITING) &&
        QuestsGetUnitAct(m) == 0)
        QuestsSetPlayerFlag(game, m, kQ4Index, 4);
}

void sQ4RewardMember(SGAMEDATA* game, Unit* m, void*)
{
    if (sHas(game, m, kQ4Index, QFLAG_DONE) || sHas(game, m, kQ4Index, QFLAG_REWARD_WAITING) ||
        QuestsGetUnitAct(m) != 0)
        return;
    QuestsSetPlayerFlag(game, m, kQ4Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, m, kQ4Index, QFLAG_REWARD_WAITING);
    QuestsSendQuestFlags(game, m);
}

// Rewards those on level 38 when the captive steps out, each with his party. The opener was
// rewarded when he opened the cage and is skipped by the test for a waiting reward.
int sQ4RewardAtCage(SGAMEDATA* game, Unit* p, void*)
{
    if (QuestsGetUnitLevel(p) != kCaptiveLevel || sHas(game, p, kQ4Index, QFLAG_DONE) ||
        sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, kQ4Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, p, kQ4Index, QFLAG_REWARD_WAITING);
    QuestsSendQuestFlags(game, p);
    sForEachPartyMember(game, p, sQ4RewardMember, nullptr);
    return 0;
}

int sQ4MarkMissed(SGAMEDATA* game, Unit* p, void*)
{
    if (sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, kQ4Index, QFLAG_DONE_WITHOUT);
    QuestsSendStatusDone(p, kQ4, 0);
    return 0;
}

// For players who went on to act 2 without freeing the captive. The pending list makes NPC 265
// tell them about it with text 125, which also takes them off the list.
int sQ4MarkMovedWithout(SGAMEDATA* game, Unit* p, void* arg)
{
    if (sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
        return 0;
    QuestsSetPlayerFlag(game, p, kQ4Index, QFLAG_DONE_WITHOUT);
    QuestsPlayerListAdd(&sData<A1Q4Data>(static_cast<GameQuestRecord*>(arg))->pending, p->unitId);
    return 0;
}

// The order of the five stones, drawn once a game: classes 17-21 put one by one at free
// positions the quest seed names.
void sQ4DrawOrder(GameQuestRecord* r)
{
    A1Q4Data* d = sData<A1Q4Data>(r);
    // Both reading the scroll and touching a stone come here, and whichever is first makes the
    // draw. Later calls must not draw again, or the order on a scroll already read would stop
    // matching the stones.
    if (d->orderChosen)
        return;
    bool taken[5] = {};
    for (std::uint32_t next = kFirstStone; next <= kLastStone;)
    {
        // A position already taken is simply drawn again, and the loop ends when class 21 is
        // placed. Draws of 3, 3 and 0 put class 17 at position 3, reject the second 3 and put
        // class 18 at position 0, so 18 is the first stone to touch.
        const std::uint32_t at = (SeedStep(QuestsGetSeed(r->game)) & 0xFFFF) % 5;
        if (taken[at])
            continue;
        taken[at] = true;
        d->stoneOrder[at] = static_cast<std::uint16_t>(next++);
    }
    d->orderChosen = 1;
}

void sQ4ReadScroll(SGAMEDATA* game, Unit* player, std::uint32_t)
{
    GameQuestRecord* r = sQ4(game);
    GameClient* c = QuestsClientOf(player);
    if (!r || !c)
        return;
    sQ4DrawOrder(r);
    // The message has 15 bytes. After the three leading ones the order fills bytes 3, 5, 7, 9 and
    // 11, and the bytes between stay 0, as the initialiser leaves them.
    std::uint8_t m[15] = {0x50, 4, 0};
    for (int i = 0; i < 5; ++i)
    {
        // The class becomes 0 to 4, so 19 is sent as 2. The subtraction is unsigned: a class below
        // 17 wraps to a huge number and is caught by the same test as one above 21.
        std::uint32_t v = sData<A1Q4Data>(r)->stoneOrder[i] - kFirstStone;
        if (v >= 5)
        {
            QuestsFault(game, "a stone of the circle outside its five");
            v = 0;
        }
        m[3 + 2 * i] = static_cast<std::uint8_t>(v);
    }
    QuestsTrace("scroll order %u %u %u %u %u", m[3], m[5], m[7], m[9], m[11]);
    SCmdQueueMessage(c, m, sizeof m);
}

// Puts the quest back to the search for the tree after the last scroll was lost. The tree needs
// mode 0, as sQ4OperateTree gives nothing in another mode, and treeMode is reset as well so that a
// later set-up does not close it again. The class is compared because the stored id might name
// another object.
void sQ4ResetTree(GameQuestRecord* r)
{
    SGAMEDATA* game = r->game;
    A1Q4Data* d = sData<A1Q4Data>(r);
    QuestsSetState(r, 3);
    if (Unit* tree = SUnitFindUnit(game, UNIT_OBJECT, d->treeId); tree && tree->classId == kTree)
        UnitsSetAnimMode(tree, 0);
    r->statusDetail = 0;
    QuestsSetStatus(r, 1, nullptr, sQ4SendStatus, 1);
    QuestsSetState(r, 3);
    d->treeMode = 0;
    QuestsForEachPlayer(game, sQ4MarkProgress, r);
}

// The object set-ups: without the quest's record each object just stands open.
void sOpenStanding(Unit* object)
{
    if (object->mode != 2)
        UnitsSetAnimMode(object, 2);
}

void sQ4SetupTree(const ObjectInitParams& p)
{
    GameQuestRecord* r = sQ4(p.game);
    if (!r)
        return sOpenStanding(p.object);
    A1Q4Data* d = sData<A1Q4Data>(r);
    d->treeKnown = 1;
    // Without an active quest, or once the captive was moved, the tree is shown as already used
    // and yields no scroll. Otherwise it takes the remembered mode, so an emptied tree stays empty
    // when it is set up again.
    if (!r->active || d->captiveMoved)
        d->treeMode = 1;
    UnitsSetAnimMode(p.object, d->treeMode);
}

// Declared ahead because the stone's set-up hands it to a timer, while its body needs the portal
// helper that follows.
std::uint8_t sQ4PortalTimer(SGAMEDATA* game, GameQuestRecord* r);

void sQ4SetupStone(const ObjectInitParams& p)
{
    GameQuestRecord* r = sQ4(p.game);
    if (!r)
        return sOpenStanding(p.object);
    A1Q4Data* d = sData<A1Q4Data>(r);
    // In a running quest the stones wait untouched, or stand in mode 2 if the circle is already
    // used up. The rest of the function serves a game in which the circle need not be solved any
    // more.
    if (r->active && !d->reopenPortal)
    {
        if (d->stonesSpent || d->captiveMoved)
            UnitsSetAnimMode(p.object, 2);
        return;
    }
    d->reopenPortal = 0;
    // The stone of class 17 is the anchor of the reopened portal. The two flags keep a repeated
    // set-up from arming a second timer or opening a second portal.
    if (!d->portalReopened && p.object->classId == kFirstStone)
    {
        d->anchorStoneId = p.object->unitId;
        if (!d->portalTimerArmed && QuestsAddTimer(r, sQ4PortalTimer, 1))
            d->portalTimerArmed = 1;
    }
    UnitsSetAnimMode(p.object, 2);
}

// A portal to the captive's level beside a stone, owned by nobody.
bool sQ4OpenPortalBeside(SGAMEDATA* game, Unit* stone, std::int32_t dx, std::int32_t dy, int exact)
{
    DungeonRoom* room = UnitsGetRoom(stone);
    return room && SkillsOpenPortal(game, nullptr, room, UnitsGetX(stone) + dx, UnitsGetY(stone) + dy,
                                    kCaptiveLevel, nullptr, SKILLS_FIXED_PORTAL_CLASS, exact);
}

// Returns 0 to be called again when the portal could not be opened, so it keeps trying. When the
// anchor stone has gone it disarms itself and stops, which lets a later set-up of that stone arm
// it anew.
std::uint8_t sQ4PortalTimer(SGAMEDATA* game, GameQuestRecord* r)
{
    A1Q4Data* d = sData<A1Q4Data>(r);
    Unit* stone = SUnitFindUnit(game, UNIT_OBJECT, d->anchorStoneId);
    if (!stone)
        return d->portalTimerArmed = 0, 1;
    if (!sQ4OpenPortalBeside(game, stone, 4, 4, 1))
        return 0;
    d->portalTimerArmed = 0;
    d->portalReopened = 1;
    return 1;
}

std::uint32_t sQ4OperateTree(const ObjectOperateParams& p)
{
    SGAMEDATA* game = p.game;
    Unit* tree = p.object;
    Unit* player = p.operator_;
    GameQuestRecord* r = sQ4(game);
    if (!r)
        return QuestsFault(game, "the oak without its quest"), 0;
    if (!tree || !player || player->unitType != UNIT_PLAYER)
        return 0;
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (!r->active)
        return UnitsSetAnimMode(tree, 1), 0;
    if (r->state >= 6 || tree->mode != 0 || sHas(game, player, kQ4Index, QFLAG_DONE) ||
        sHas(game, player, kQ4Index, QFLAG_REWARD_WAITING))
        return 0;
    // A player who already carries either form of the scroll gets a sound and no second scroll,
    // which keeps the tree free for someone who has none.
    if (sHolds(game, player, kDeciphered) || sHolds(game, player, kScroll))
        return SUnitQueueSound(player, 19, player), 0;
    SUnitQueueSound(player, 45, nullptr);
    // As with the boss's gems, the drop takes its code from the unit, so the code is set just
    // before and cleared right after. If no scroll is made the tree stays in mode 0 and can be
    // tried again.
    tree->dropItemCode = kScroll;
    QuestsSetState(r, 4);
    Unit* scroll = ItemsCreateDropByCode(game, tree, 2, nullptr, nullptr, -1, 0);
    tree->dropItemCode = 0;
    if (scroll)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 2, player, sQ4SendStatus, 1);
        d->treeMode = 1;
        // Counted at the drop, not at the pick-up, since sQ4ItemAcquired leaves the count alone.
        // sQ4ItemLeaves takes it down again.
        ++d->scrollsHeld;
        UnitsSetAnimMode(tree, 1);
    }
    d->treeKnown = 1;
    d->treeId = tree->unitId;
    return 1;
}

std::uint32_t sQ4OperateStone(const ObjectOperateParams& p)
{
    SGAMEDATA* game = p.game;
    Unit* stone = p.object;
    Unit* player = p.operator_;
    GameQuestRecord* r = sQ4(game);
    if (!r)
        return QuestsFault(game, "a stone of the circle without its quest"), 0;
    if (!stone || !player || player->unitType != UNIT_PLAYER)
        return 0;
    A1Q4Data* d = sData<A1Q4Data>(r);
    sQ4DrawOrder(r);
    if (sHas(game, player, kQ4Index, QFLAG_DONE) || sHas(game, player, kQ4Index, QFLAG_REWARD_WAITING))
        return SUnitQueueSound(player, 19, player), 0;
    // Without the deciphered scroll a touch has no effect but a sound, on the first touch and then
    // each 64th, and only for a player who lacks flags 3 and 4. The counter is one byte, and as
    // 256 is a multiple of 64 the rhythm survives its wrap.
    if (!sHolds(game, player, kDeciphered))
    {
        if (d->failedTouches % 64 == 0 && !sHas(game, player, kQ4Index, 3) && !sHas(game, player, kQ4Index, 4))
            SUnitQueueSound(player, 39, player);
        ++d->failedTouches;
        return 0;
    }
    if (!r->active || r->state > 5 || d->stonesCompleted)
        return 0;
    // Touching a stone with the scroll in hand brings the quest to state 5 from wherever it stood,
    // for instance when the scroll came from another player or an earlier game.
    if (r->state != 5)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        r->state = 5;
    }
    // A stone out of turn is ignored: the sequence stays where it was.
    if (stone->classId != d->stoneOrder[d->stonesTouched])
        return 0;
    // The id is kept because the portal is placed from this list once the circle is complete. The
    // raised count also selects the next class expected: with 2 touched, stoneOrder[2] is next.
    d->touchedStones[d->stonesTouched++] = stone->unitId;
    if (stone->mode != 0)
        return 0;
    UnitsSetAnimMode(stone, 1);
    if (d->stonesTouched < 5)
        return 1;
    d->stonesCompleted = 1;
    // The scroll is spent by the player who touches the last stone. Others who hold one lose it at
    // their next quest talk, in sQ4TalkStart.
    QuestsRemovePlayerItem(game, player, kDeciphered);
    --d->scrollsHeld;
    // The way to the captive opens beside the last stone of the list.
    Unit* last = nullptr;
    // Whatever the drawn order was, the portal stands beside the stone of class 21, offset by 6
    // and -3, and not beside the one touched last.
    for (std::uint32_t id : d->touchedStones)
        if (Unit* s = SUnitFindUnit(game, UNIT_OBJECT, id); s && s->classId == kLastStone)
            last = s;
    if (last)
        sQ4OpenPortalBeside(game, last, 6, -3, 0);
    // A status beyond 3 means this step was announced before, so neither the status nor the flags
    // are written again.
    if (r->status > 3)
        return QuestsSetEventNotify(game, 1), 1;
    r->statusDetail = 0;
    QuestsSetStatus(r, 4, player, sQ4SendStatus, 1);
    sForEachPartyMember(game, player, sQ4MarkStonesMember, nullptr);
    // With flag 4 stored, sQ4FirstPlayer starts a later game in state 5 with the stones spent and
    // the portal to be reopened.
    QuestsSetPlayerFlag(game, player, kQ4Index, 4);
    QuestsSetEventNotify(game, 1);
    return 1;
}

// The quest's record may be absent: the cage then still opens and rewards, and only the
// bookkeeping is left out. With a record, the quest must be active, not past state 5, and the
// captive not yet moved to the town.
std::uint32_t sQ4OperateCage(const ObjectOperateParams& p)
{
    SGAMEDATA* game = p.game;
    Unit* cage = p.object;
    Unit* player = p.operator_;
    GameQuestRecord* r = sQ4(game);
    A1Q4Data* d = r ? sData<A1Q4Data>(r) : nullptr;
    if (!cage || !player || player->unitType != UNIT_PLAYER)
        return 0;
    if (r && (!r->active || d->captiveMoved || r->state > 5))
        return 0;
    if (sHas(game, player, kQ4Index, QFLAG_DONE) || sHas(game, player, kQ4Index, QFLAG_REWARD_WAITING))
        return SUnitQueueSound(player, 19, player), 0;
    // An opened cage leaves mode 0, so it starts the captive's event and the rewards once.
    if (cage->mode != 0)
        return 0;
    QuestsOpenObject(game, cage);
    if (d)
    {
        d->cageMode = 3;
        d->cageOpener = player->unitId;
        d->cageKnown = 1;
        d->cageId = cage->unitId;
    }
    // The captive does not step out at once: this event reaches sQ4FreeCaptive 17 frames later
    // through sQ4OperateObject. The opener and his party have their reward by then, and others on
    // the level get it there.
    EventAddUnitEvent(game, cage, 7, game->frameCount + 17, 0, 0);
    if (DungeonRoom* room = UnitsGetRoom(cage))
        DungeonSetRoomStatusFlag(room, 0);
    QuestsSetPlayerFlag(game, player, kQ4Index, QFLAG_TOOK_PART);
    QuestsSetPlayerFlag(game, player, kQ4Index, QFLAG_REWARD_WAITING);
    QuestsSendQuestFlags(game, player);
    sForEachPartyMember(game, player, sQ4RewardMember, nullptr);
    return 0;
}

// The cage's event, 17 frames after it was opened: the captive steps out beside it.
void sQ4FreeCaptive(SGAMEDATA* game, Unit* cage)
{
    GameQuestRecord* r = sQ4(game);
    if (!r)
        return QuestsFault(game, "the cage without its quest");
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (!r->active || d->captiveMoved)
        return;
    d->cageMode = 3;
    UnitsSetAnimMode(cage, 3);
    DungeonRoom* room = UnitsGetRoom(cage);
    std::int32_t x = UnitsGetX(cage) + 3, y = UnitsGetY(cage) + 3;
    // The first try is 3 units from the cage on both axes. If that spot does not take him, a free
    // spot around it is searched for, which may change x, y and the room, and the spawn is tried
    // once more.
    Unit* captive = room ? MonsterSpawn(game, room, x, y, static_cast<std::int32_t>(kCaptive), 1, -1, 0) : nullptr;
    DungeonRoom* spot = nullptr;
    if (!captive && room && QuestsFindFreeSpot(room, &x, &y, 2, 0x100, &spot, 100))
        captive = MonsterSpawn(game, spot, x, y, static_cast<std::int32_t>(kCaptive), 1, -1, 0);
    if (captive)
    {
        captive->flags |= QUEST_MARK_BITS;
        if (Unit* opener = SUnitFindUnit(game, UNIT_PLAYER, d->cageOpener))
            SUnitQueueSound(opener, 48, nullptr);
        QuestsTrace("spawn %u %u level %d", captive->unitType, captive->classId, QuestsGetUnitLevel(captive));
    }
    // Its way to the town is the town's own freed captive, who stands there already.
    d->townNpcPending = 1;
    // This part runs even if no captive could be placed, so the reward does not depend on finding
    // room for him. Rewards come before the walk for those who missed it, which would otherwise
    // mark players still to be rewarded.
    QuestsForEachPlayer(game, sQ4RewardAtCage, nullptr);
    QuestsForEachPlayer(game, sQ4MarkMissed, nullptr);
    r->statusDetail = 0;
    QuestsSetStatus(r, 6, nullptr, sQ4SendStatus, 1);
}

// The object events the act's quests take: the cage's, the vault's treasures'.
void sQ4OperateObject(SGAMEDATA* game, Unit* object)
{
    // One entry serves both quests, told apart by the object's class: 26 is the cage, 371 a
    // treasure of level 25. A new object that needs a timed event must be given its branch here.
    if (object && object->classId == kCage)
        sQ4FreeCaptive(game, object);
    else if (object && object->classId == kVaultTreasure)
        sQ5TreasureEvent(game, object);
}

// The players go on to act 2 without freeing the captive: he goes to the town anyway.
void sQ4MoveCaptiveToTown(SGAMEDATA* game, Unit* player)
{
    GameQuestRecord* r = sQ4(game);
    if (!r || !player)
        return;
    A1Q4Data* d = sData<A1Q4Data>(r);
    // Does nothing for a player who freed the captive himself, and nothing a second time, as
    // captiveMoved is set below. That makes it fit to be called both by the level change and
    // through the act's handler table.
    if (sHas(game, player, kQ4Index, QFLAG_DONE) || sHas(game, player, kQ4Index, QFLAG_REWARD_WAITING) ||
        d->captiveMoved || r->state >= 6)
        return;
    if (Unit* cage = d->cageKnown ? SUnitFindUnit(game, UNIT_OBJECT, d->cageId) : nullptr;
        cage && cage->classId == kCage && cage->mode != 3)
        UnitsSetAnimMode(cage, 3);
    d->cageMode = 3;
    if (Unit* tree = d->treeKnown ? SUnitFindUnit(game, UNIT_OBJECT, d->treeId) : nullptr)
        UnitsSetAnimMode(tree, 1);
    // From here the cage refuses to open and the tree gives no scroll, so the captive cannot be
    // freed twice. State 7 marks this ending, as opposed to 6 for the claimed reward.
    d->townNpcPending = 1;
    d->captiveMoved = 1;
    QuestsSetState(r, 7);
    r->statusDetail = 0;
    QuestsSetStatus(r, 5, player, sQ4SendStatus, 1);
    QuestsSetGameFlag(game, kQ4Index, QFLAG_TOOK_PART);
    QuestsForEachPlayer(game, sQ4MarkMovedWithout, r);
}

void sQ4TalkStart(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q4Data* d = sData<A1Q4Data>(r);
    TextList* texts = sTexts(a);
    const std::int32_t n = sNpcClass(a);
    if (!p || !texts)
        return;
    const std::uint32_t id = p->unitId;
    // The captive's own words are added first and the function goes on, unlike the rules below,
    // which return after adding theirs.
    if (n == static_cast<std::int32_t>(kCaptive))
        QuestsAddNpcMessages(r, texts, n, 9);
    // A deciphered scroll has no use after the circle is complete, so it is taken from whoever
    // still carries one, and the count follows.
    if (d->stonesCompleted && sHolds(game, p, kDeciphered))
    {
        QuestsRemovePlayerItem(game, p, kDeciphered);
        --d->scrollsHeld;
    }
    const bool thanked = QuestsPlayerListHas(&d->thanked, id);
    // NPC 265 gives his thanks before anything else to a player who took part. Hearing text 123
    // puts the player on the thanked list, after which set 7 takes the place of set 5.
    if (n == 265 && !thanked && sHas(game, p, kQ4Index, QFLAG_TOOK_PART))
        return QuestsAddNpcMessages(r, texts, 265, 5);
    if (sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
        return QuestsAddNpcMessages(r, texts, n, n == 265 && thanked ? 7 : 5);
    if (QuestsPlayerListHas(&d->pending, id))
        return QuestsAddNpcMessages(r, texts, n, 6);
    if (QuestsRecordHasPlayer(r, id))
    {
        if (n == 265 && !thanked)
            return QuestsAddNpcMessages(r, texts, n, 5);
        if (sHas(game, p, kQ4Index, QFLAG_DONE_WITHOUT))
            return QuestsAddNpcMessages(r, texts, n, 8);
        if (sHas(game, p, kQ4Index, QFLAG_DONE))
            QuestsAddNpcMessages(r, texts, n, 7);
        return;
    }
    if (sHas(game, p, kQ4Index, QFLAG_DONE_WITHOUT) || r->state == 0 || sHas(game, p, kQ4Index, QFLAG_DONE) ||
        sHas(game, p, kQ4Index, QFLAG_DONE_EARLIER))
        return;
    // Holding the undeciphered scroll outranks the state, since set 3 contains text 112, with
    // which NPC 148 deciphers it. This test is the one place that selects set 3.
    if (sHolds(game, p, kScroll))
        return QuestsAddNpcMessages(r, texts, n, 3);
    // States 3 and 4 share set 2, state 5 has set 4, and -1 means that nothing is said. Set 3 is
    // missing because it depends on the scroll and not on the state.
    static constexpr int kSetOfState[8] = {-1, 0, 1, 2, 2, 4, -1, -1};
    if (r->state < 8 && kSetOfState[r->state] >= 0)
        QuestsAddNpcMessages(r, texts, n, kSetOfState[r->state]);
}

void sQ4Heard(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (!p)
        return;
    const auto n = static_cast<std::int32_t>(a->extra1);
    const std::uint32_t s = a->extra2;
    if (n == 265)
    {
        if (s == 123 || s == 126)
            QuestsPlayerListAdd(&d->thanked, p->unitId);
        else if (s == 125)
        {
            QuestsPlayerListAdd(&r->players, p->unitId);
            QuestsPlayerListRemove(&d->pending, p->unitId);
        }
        else
            return;
        return QuestsSendNpcMessages(game, p, a->unit);
    }
    if (n != 148)
        return;
    if (s == 97)
    {
        d->openingHeard = 1;
        QuestsSetState(r, 2);
        QuestsSendNpcMessages(game, p, a->unit);
    }
    else if (s == 112 && sHolds(game, p, kScroll))
    {
        // The scroll is taken before the deciphered one is given. One replaces the other, so
        // scrollsHeld stays the same, and only a failed gift lowers it. Status 3 is stored
        // silently here and sent to the players when the talk ends.
        QuestsRemovePlayerItem(game, p, kScroll);
        if (QuestsGivePlayerItem(game, p, kDeciphered, StatsGetUnitStat(p, 12, 0), 2, 1))
        {
            d->decipherHeard = 1;
            d->decipheredAtStart = 1;
            QuestsSetState(r, 5);
            r->statusDetail = 0;
            QuestsSetStatus(r, 3, nullptr, nullptr, 0);
        }
        else
            --d->scrollsHeld;
    }
    else if (s == 118 && sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
    {
        QuestsSetPlayerFlag(game, p, kQ4Index, QFLAG_DONE);
        QuestsClearPlayerFlag(game, p, kQ4Index, QFLAG_REWARD_WAITING);
        QuestsPlayerListAdd(&r->players, p->unitId);
        QuestsSendQuestFlags(game, p);
        // The ring's level and quality follow the difficulty alone.
        static constexpr std::int32_t kRingLevel[3] = {7, 30, 60}, kRingQuality[3] = {4, 6, 6};
        // A difficulty above 2 is treated as 2, which keeps the index inside the three entries.
        // Difficulty 1, for example, gives a ring of level 30 and quality 6.
        const std::uint32_t dif = game->difficulty < 3 ? game->difficulty : 2;
        QuestsGivePlayerItem(game, p, kRing, kRingLevel[dif], kRingQuality[dif], 1);
        QuestsSendStatusDetail2(p, kQ4);
        QuestsSendNpcMessages(game, p, a->unit);
        if (sHas(game, p, kQ4Index, QFLAG_TOOK_PART))
        {
            r->status = QSTATUS_FINISHED_HERE;
            if (r->state != 6)
                QuestsSetState(r, 6);
            // The game flag lets this happen once per game, however many players claim their ring.
            // With state 6 set just before, the start-up call passes the turn on to quest 3.
            if (!QuestsTestGameFlag(game, kQ4Index, QFLAG_TOOK_PART))
            {
                QuestsSetGameFlag(game, kQ4Index, QFLAG_TOOK_PART);
                if (r->startUpFn)
                    r->startUpFn(r);
            }
        }
        if (d->doneEarlier)
            QuestsSetGameFlag(game, kQ4Index, QFLAG_TOOK_PART);
    }
}

// Sends what sQ4Heard noted during the talk: status 1 after the opening, status 3 after the
// deciphering. Each flag is cleared so that the next talk does not send it again. A finished talk
// with the captive himself is remembered for sQ4HoldsCaptive.
void sQ4TalkEnd(GameQuestRecord* r, QuestEventArgs* a)
{
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (sNpcClass(a) == static_cast<std::int32_t>(kCaptive))
        d->cagedTalked = 1;
    if (sNpcClass(a) != 148)
        return;
    if (d->openingHeard)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 1, a->player, sQ4SendStatus, 1);
        d->openingHeard = 0;
        QuestsForEachPlayer(r->game, sQ4MarkProgress, r);
    }
    if (d->decipherHeard)
    {
        r->statusDetail = 0;
        QuestsSetStatus(r, 3, a->player, sQ4SendStatus, 1);
        QuestsForEachPlayer(r->game, sQ4MarkProgress, r);
        d->decipherHeard = 0;
    }
}

void sQ4ItemAcquired(GameQuestRecord* r, QuestEventArgs*)
{
    if (r->active)
        QuestsForEachPlayer(r->game, sQ4MarkProgress, r);
}

void sQ4ItemLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (!r->active || r->state == 6 || !a->unit)
        return;
    // Only the two scrolls count here, and an item without a base record is ignored. If two
    // scrolls are about, losing one leaves 1 and nothing happens; losing the other brings the
    // count to 0 and resets the tree, provided the stones were not completed.
    const ItemsRecord* row = ItemsGetBaseRecord(a->unit);
    if (!row || (row->dwCode != kScroll && row->dwCode != kDeciphered))
        return;
    // The last scroll gone before the stones were done: the oak yields another.
    if (--d->scrollsHeld == 0 && r->state < 6 && !d->stonesCompleted && d->treeKnown)
        sQ4ResetTree(r);
}

void sQ4PlayerLeaves(GameQuestRecord* r, QuestEventArgs* a)
{
    QuestsRemoveDonePlayer(r, a);
    if (!a->player)
        return;
    A1Q4Data* d = sData<A1Q4Data>(r);
    QuestsPlayerListRemove(&d->pending, a->player->unitId);
    QuestsPlayerListRemove(&d->thanked, a->player->unitId);
}

void sQ4LevelChanged(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q4Data* d = sData<A1Q4Data>(r);
    const auto from = static_cast<std::int32_t>(a->extra1);
    const auto to = static_cast<std::int32_t>(a->extra2);
    // The cage refuses to open past state 5. A player who enters level 38 while the captive was
    // not moved to town therefore brings a quest that already stood at its end back to 5, so that
    // he can be freed.
    if (to == kCaptiveLevel && !d->captiveMoved && r->state >= 6)
    {
        QuestsSetState(r, 5);
        r->statusDetail = 0;
        QuestsSetStatus(r, 4, nullptr, nullptr, 0);
        QuestsForEachPlayer(game, sQ4MarkProgress, r);
    }
    if (from == kTownLevel)
    {
        // Repeated words and the pending message of NPC 265 last only while the player stays in
        // town. His first departure after the opening moves the quest from 2 to 3.
        QuestsRemoveEventPlayer(r, a);
        if (p)
            QuestsPlayerListRemove(&d->pending, p->unitId);
        if (!p || sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING))
            return;
        if (r->state == 2)
            QuestsSetState(r, 3);
    }
    if (to == kAct2Town)
    {
        sQ4MoveCaptiveToTown(game, p);
        d->treeMode = 1;
    }
}

void sQ4CountScrolls(GameQuestRecord* r, Unit* p)
{
    A1Q4Data* d = sData<A1Q4Data>(r);
    // Each test adds 0 or 1, so a player with both kinds of scroll counts for 2.
    d->scrollsHeld += sHolds(r->game, p, kDeciphered) + sHolds(r->game, p, kScroll);
}

// The first player's flags decide where the quest begins, tested from the finished quest down to
// the opening. The scrolls he carries are looked at last and overrule the flags.
void sQ4FirstPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* p = a->player;
    A1Q4Data* d = sData<A1Q4Data>(r);
    if (!p)
        return;
    if (sHas(game, p, kQ4Index, QFLAG_DONE) || sHas(game, p, kQ4Index, QFLAG_DONE_EARLIER))
    {
        d->townNpcPending = 1;
        if (sHas(game, p, kQ4Index, QFLAG_DONE))
            QuestsSetGameFlag(game, kQ4Index, QFLAG_TOOK_PART);
        else
            d->doneEarlier = 1;
        d->cageMode = 3;
        // The quest is over for this player, yet the way to the captive's level is to stand open:
        // the stones count as spent and the portal is reopened when they are set up.
        d->reopenPortal = d->stonesSpent = 1;
    }
    else if (sHas(game, p, kQ4Index, 4))
    {
        r->status = 4, r->state = 5;
        d->reopenPortal = d->stonesSpent = d->decipheredAtStart = 1;
        d->treeMode = 1;
    }
    else if (sHas(game, p, kQ4Index, 3))
        r->status = 1, r->state = 3;
    else if (sHas(game, p, kQ4Index, 2))
        r->status = 1, r->state = 2;
    sQ4CountScrolls(r, p);
    // Example: flag 3 alone gives state 3 and status 1, but with the deciphered scroll in the
    // inventory the quest starts in state 5 with status 3, and the tree counts as used.
    if (sHolds(game, p, kDeciphered))
        r->state = 5, r->status = 3, d->decipheredAtStart = 1, d->treeMode = 1;
    else if (sHolds(game, p, kScroll))
        r->state = 4, r->status = 2, d->treeMode = 1;
}

// Later players do not change the quest's state, but their scrolls have to be counted, or the tree
// would be reset while one of them still holds one.
void sQ4LaterPlayer(GameQuestRecord* r, QuestEventArgs* a)
{
    if (a->player)
        sQ4CountScrolls(r, a->player);
}

// Returns 1 while this quest holds the turn, opening it from state 0 if need be. In state 6 or
// when inactive it hands the call to quest 3, as quest 5 does.
std::uint8_t sQ4StartUp(GameQuestRecord* r)
{
    if (r->state != 6 && r->active)
    {
        if (r->state == 0)
            QuestsSetState(r, 1);
        return 1;
    }
    GameQuestRecord* q3 = QuestsGetQuestRecord(r->game, 3);
    return q3 && q3->startUpFn ? q3->startUpFn(q3) : 0;
}

std::uint8_t sQ4Signal(GameQuestRecord* r, std::int32_t n, Unit* p, QuestRecord*, Unit*)
{
    SGAMEDATA* game = r->game;
    const A1Q4Data* d = sData<A1Q4Data>(r);
    if (!p || !d)
        return 0;
    const bool done = sHas(game, p, kQ4Index, QFLAG_DONE), waiting = sHas(game, p, kQ4Index, QFLAG_REWARD_WAITING);
    // NPC 265 calls for those still to be told that the captive came by himself and for those he
    // has yet to thank. The rest concerns NPC 148: the scroll to decipher, the opening, and the
    // waiting reward.
    if (n == 265)
        return QuestsPlayerListHas(&d->pending, p->unitId) ||
               (!QuestsPlayerListHas(&d->thanked, p->unitId) && sHas(game, p, kQ4Index, QFLAG_TOOK_PART));
    if (n != 148)
        return 0;
    if (r->state == 4 && !done && !waiting && sHolds(game, p, kScroll))
        return 1;
    if (r->state == 1 && !done && !waiting)
        return 1;
    return waiting || (r->state == 6 && sHas(game, p, kQ4Index, QFLAG_TOOK_PART) && !done);
}

// Once the captive has spoken, no new talk with him starts while the quest holds him.
int sQ4HoldsCaptive(SGAMEDATA* game)
{
    GameQuestRecord* r = sQ4(game);
    return r ? sData<A1Q4Data>(r)->cagedTalked : 0;
}

void sSetUpQuest4(GameQuestRecord* r)
{
    r->events[QEVENT_NPC_TALK] = sQ4TalkStart;
    r->events[QEVENT_NPC_TALK_END] = sQ4TalkEnd;
    r->events[QEVENT_LEVEL_CHANGED] = sQ4LevelChanged;
    r->events[QEVENT_ITEM_ACQUIRED] = sQ4ItemAcquired;
    r->events[QEVENT_ITEM_LEAVES] = sQ4ItemLeaves;
    r->events[QEVENT_PLAYER_LEAVES] = sQ4PlayerLeaves;
    r->events[QEVENT_NPC_MESSAGE] = sQ4Heard;
    r->events[QEVENT_FIRST_PLAYER] = sQ4FirstPlayer;
    r->events[QEVENT_PLAYER_ENTERS] = sQ4LaterPlayer;
    r->npcMessages = kQ4Messages;
    r->npcSignalFn = sQ4Signal;
    r->startUpFn = sQ4StartUp;
    sGiveData<A1Q4Data>(r);
    A1Q4Data* d = sData<A1Q4Data>(r);
    // The block starts zeroed, but 0 could be a unit's id, so the untouched places get a value
    // meant to match no unit.
    for (std::uint32_t& id : d->touchedStones)
        id = 0xFFFFFFFFu;
}
} // namespace

// Sets up the record if its quest id is one of the three here. False tells the caller that the id
// belongs to none of them and that the record was not changed.
bool QuestsSetUpAct1Second(GameQuestRecord* r)
{
    switch (r->questId)
    {
    case kQ4:
        sSetUpQuest4(r);
        return true;
    case kQ5:
        sSetUpQuest5(r);
        return true;
    case kQ6:
        sSetUpQuest6(r);
        return true;
    default:
        return false;
    }
}

void QuestsAct1SecondHandlers(QuestActHandlers& handlers)
{
    handlers.a1q4Start = sQ4MoveCaptiveToTown;
    handlers.a1q4ReadScroll = sQ4ReadScroll;
    handlers.operateObject = sQ4OperateObject;
    // The numbers are rows of the object tables and must agree with the rows the objects use. The
    // operate and set-up tables are numbered separately: row 6 is the stone of quest 5 in the
    // first and the circle's stones in the second.
    ObjModeSetOperateRow(6, sQ5OperateStart);
    ObjModeSetOperateRow(9, sQ4OperateStone);
    ObjModeSetOperateRow(10, sQ4OperateCage);
    ObjModeSetOperateRow(12, sQ4OperateTree);
    ObjectsSetInitRow(6, sQ4SetupStone);
    ObjectsSetInitRow(9, sQ4SetupTree);
    ObjectsSetInitRow(4, sQ5SetupStart);
    ObjectsSetInitRow(47, sQ5SetupTreasure);
    // The present hooks are read, one is replaced and the set is written back. Writing a fresh
    // structure would wipe out the hooks that others have installed.
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.holdsCagedNpc = sQ4HoldsCaptive;
    MonstersSetQuestHooks(&monsters);
}
