// The quests' periodic work and event dispatch on a bare game: 41 records, 20 live timers that
// keep re-arming, a level change heard by every record, and a kill heard by three attachments.
#include <benchmark/benchmark.h>

#include "model/units/unit.h"
#include "quests/quests.h"
#include "server/game_table.h"

namespace
{
// Times the quest timers and two kinds of event dispatch, each on a Game of its own, so timers and
// handlers set by one case do not reach another. Handlers and attachments are put in place before
// the timed loop, which then holds just the run or send call.
struct Game
{
    SGAMEDATA game{};
    Game()
    {
        QuestsCreateGameQuests(&game);
        game.quests->setUp = 1;
    }
    ~Game() { QuestsFreeGameQuests(&game); }
};

// Volatile, so the compiler must keep the store made by each callback.
volatile std::uint32_t sSink = 0;
void sHeard(GameQuestRecord* r, QuestEventArgs*) { sSink = sSink + r->questId; }
} // namespace

static void BM_QuestPeriodicWork20Timers(benchmark::State& state)
{
    Game g;
    GameQuestRecord* r = QuestsGetQuestRecord(&g.game, 1);
    // The comma expression stores to the sink and then returns 0. Delays cycle through 0, 1 and 2,
    // giving 7, 7 and 6 timers, all on one record.
    for (int i = 0; i < 20; ++i)
        QuestsAddTimer(
            r, [](SGAMEDATA*, GameQuestRecord* rec) -> std::uint8_t { return sSink = sSink + rec->state, 0; },
            static_cast<std::uint32_t>(i % 3));
    for (auto _ : state)
        QuestsRunTimers(&g.game);
}
BENCHMARK(BM_QuestPeriodicWork20Timers);

static void BM_QuestLevelChangedToEveryRecord(benchmark::State& state)
{
    Game g;
    for (GameQuestRecord* r = g.game.quests->firstRecord; r; r = r->next)
        r->events[QEVENT_LEVEL_CHANGED] = sHeard;
    for (auto _ : state)
        QuestsSendLevelChanged(&g.game, 1, 2, nullptr);
}
BENCHMARK(BM_QuestLevelChangedToEveryRecord);

static void BM_QuestMonsterKillThreeAttachments(benchmark::State& state)
{
    Game g;
    Unit monster{};
    monster.unitType = UNIT_MONSTER;
    monster.classId = 1;
    for (std::int32_t q : {2, 5, 6})
    {
        QuestsGetQuestRecord(&g.game, q)->events[QEVENT_MONSTER_KILLED] = sHeard;
        QuestsAttachUnit(&g.game, &monster, q);
    }
    Unit killer{};
    killer.unitType = UNIT_PLAYER;
    for (auto _ : state)
        QuestsSendMonsterKilled(&g.game, &monster, &killer);
    // The monster is a plain local, so its attachments are released by hand before g is destroyed
    // along with the quests.
    QuestsFreeUnitAttachments(&g.game, monster.questData);
}
BENCHMARK(BM_QuestMonsterKillThreeAttachments);
