// The quests of act 1's scroll and stone circle, captive, boss of level 25 and last boss.
#include <cstdint>

#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"
#include "quests/quests.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/drop_items.h"
#include "server/party_records.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "tables/text_list.h"
#include "skills/skills_portals.h"
#include "tables/seed.h"

namespace
{
constexpr std::int32_t kTownLevel = 1, kAct2Town = 40;

bool sHas(SGAMEDATA* game, Unit* p, std::int32_t index, unsigned flag)
{
    return QuestsTestPlayerFlag(game, p, index, flag) != 0;
}

TextList* sTexts(QuestEventArgs* a) { return reinterpret_cast<TextList*>(a->extra1); }
std::int32_t sNpcClass(QuestEventArgs* a) { return a->unit ? static_cast<std::int32_t>(a->unit->classId) : -1; }

// The player's party members, each with the same argument.
void sForEachPartyMember(SGAMEDATA* game, Unit* player, PartyMemberFn fn, void* arg)
{
    const std::uint16_t party = PartyGetPartyId(game, player);
    if (party != PARTY_NONE)
        PartyForEachMember(game, party, fn, arg);
}

template <typename T>
T* sData(GameQuestRecord* r)
{
    return static_cast<T*>(r->privateData);
}

template <typename T>
void sGiveData(GameQuestRecord* r)
{
    r->privateData = new T{};
    r->freePrivate = [](void* d) { delete static_cast<T*>(d); };
}

// ---------------------------------------------------------------------------------------
// Quest 6: the boss at the bottom of the four-level dungeon.
constexpr std::int32_t kQ6 = 6, kQ6Index = 6;
constexpr std::int32_t kDeepFirst = 34, kDeepLast = 37;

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
constexpr const char kGemsSecond[7][5] = {"gsv ", "gsr ", "gsb ", "gsy ", "gsg ", "gsw ", "sku "};

std::uint32_t sCode(const char (&c)[5]) { return QuestsItemCode(c); }

int sQ6SendStatus(SGAMEDATA* game, Unit* p, void*)
{
    if ((sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_DONE_EARLIER)) &&
        !sHas(game, p, kQ6Index, QFLAG_TOOK_PART) && !sHas(game, p, kQ6Index, QFLAG_DONE_WITHOUT))
        return 0;
    QuestsSendStatus(game, p, kQ6);
    return 0;
}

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

int sQ6MarkPresent(SGAMEDATA* game, Unit* p, void* arg)
{
    if (sHas(game, p, kQ6Index, QFLAG_DONE) || sHas(game, p, kQ6Index, QFLAG_DONE_EARLIER) ||
        QuestsGetUnitLevel(p) != kDeepLast)
        return 0;
    sQ6JoinLists(static_cast<GameQuestRecord*>(arg), p);
    sQ6GrantPassage(game, p);
    return 0;
}

void sQ6RewardMember(SGAMEDATA* game, Unit* m, void* arg)
{
    if (sHas(game, m, kQ6Index, QFLAG_DONE) || sHas(game, m, kQ6Index, QFLAG_REWARD_WAITING) ||
        QuestsGetUnitAct(m) != 0)
        return;
    sQ6JoinLists(static_cast<GameQuestRecord*>(arg), m);
    sQ6GrantPassage(game, m);
}

int sQ6RewardParty(SGAMEDATA* game, Unit* p, void* arg)
{
    if (sHas(game, p, kQ6Index, QFLAG_TOOK_PART))
        sForEachPartyMember(game, p, sQ6RewardMember, arg);
    return 0;
}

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

std::uint8_t sQ6StartUp(GameQuestRecord* r)
{
    if (r->state == 0 && r->active)
        QuestsAddTimer(r, sQ6Offer, 20);
    return 1;
}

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
    if (sHas(game, p, kQ6Index, QFLAG_REWARD_WAITING))
        return QuestsAddNpcMessages(r, texts, n, n == 148 || n == 150 || n == 265 ? 4 : 3);
    if (QuestsRecordHasPlayer(r, id))
        return QuestsAddNpcMessages(r, texts, n, 4);
    const bool done = sHas(game, p, kQ6Index, QFLAG_DONE), took = sHas(game, p, kQ6Index, QFLAG_TOOK_PART);
    if (r->state == 1 && n == 265 && !done)
        return QuestsAddNpcMessages(r, texts, n, 0);
    if (r->state == 0 || (done && !took) || (!took && r->state > 3) || (done && took))
        return;
    if (r->state >= 1 && r->state <= 5)
        QuestsAddNpcMessages(r, texts, n, r->state - 1);
}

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
        if (sHas(game, p, kQ6Index, QFLAG_TOOK_PART))
        {
            r->statusDetail = 0;
            QuestsSetStatus(r, QSTATUS_FINISHED_HERE, nullptr, nullptr, 0);
            QuestsSetState(r, 5);
            QuestsSetGameFlag(game, kQ6Index, QFLAG_TOOK_PART);
        }
        QuestsClearPlayerFlag(game, p, kQ6Index, QFLAG_REWARD_WAITING);
        QuestsSetPlayerFlag(game, p, kQ6Index, QFLAG_DONE);
        QuestsPlayerListAdd(&r->players, p->unitId);
        QuestsSendQuestFlags(game, p);
    }
}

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

void sQ6BossKilled(GameQuestRecord* r, QuestEventArgs* a)
{
    SGAMEDATA* game = a->game;
    Unit* boss = a->unit;
    Unit* killer = a->player;
    A1Q6Data* d = sData<A1Q6Data>(r);
    r->events[QEVENT_NPC_TALK_END] = nullptr;
    if (r->active)
    {
        if (killer && !sHas(game, killer, kQ6Index, QFLAG_DONE) &&
            !sHas(game, killer, kQ6Index, QFLAG_REWARD_WAITING))
        {
            sQ6GrantPassage(game, killer);
            // Two gems of the first table and one of the second, the game's quest seed choosing.
            for (int i = 0; boss && i < 3; ++i)
            {
                const std::uint32_t pick = (SeedStep(QuestsGetSeed(game)) & 0xFFFF) % 7;
                boss->dropItemCode = sCode(i < 2 ? kGemsFirst[pick] : kGemsSecond[pick]);
                ItemsCreateDropByCode(game, boss, 2, nullptr, nullptr, -1, 0);
            }
            if (boss)
                boss->dropItemCode = 0;
        }
        QuestsForEachPlayer(game, sQ6MarkPresent, r);
        QuestsForEachPlayer(game, sQ6RewardParty, r);
        QuestsForEachPlayer(game, sQ6MarkMissed, r);
    }
    d->bossId = boss ? boss->unitId : 0xFFFFFFFFu;
    d->closingCount = 1;
    if (r->active)
    {
        QuestsAddTimer(r, sQ6Closing, 1);
        QuestsForEachPlayer(game, sQ6CompleteSound, nullptr);
    }
    QuestsSetState(r, 4);
    r->events[QEVENT_PLAYER_LEAVES] = sQ6PlayerLeaves;
    r->events[QEVENT_MONSTER_KILLED] = nullptr;
}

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
} // namespace

bool QuestsSetUpAct1Second(GameQuestRecord* r)
{
    switch (r->questId)
    {
    case kQ6:
        sSetUpQuest6(r);
        return true;
    default:
        return false;
    }
}

void QuestsAct1SecondHandlers(QuestActHandlers&) {}
