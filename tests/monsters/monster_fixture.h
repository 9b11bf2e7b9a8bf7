// The command fixture with the monster library installed: monsters of the sample classes
// placed in the hand-made rooms, a way to give a room a level, and the event frames a
// monster has queued.
#pragma once

#include <memory>

#include "levels/drlg/drlg_types.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_combat.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_modes.h"
#include "monsters/monsters_install.h"
#include "server/combat/damage.h"
#include "server/players/commands_fixture.h"
#include "tables/monsters/monsters.h"

class MonsterTest : public CommandTest
{
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        MonstersInstall();
    }
    void TearDown() override
    {
        CommandTest::TearDown();
        MonstersSetEventHandler(MONSTER_EVENT_AI, nullptr);
        MonstersSetSkillHooks(nullptr);
        MonstersUninstall();
    }

    // The loaded row of a class, to shape a case (the tables are loaded afresh per test).
    static MonStatsRecord* Row(std::int32_t cls)
    {
        return const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(cls));
    }

    // A monster of the class at (x, y) in its spawn mode.
    Unit* Spawn(std::uint32_t cls, int x = 10, int y = 10, std::uint32_t mode = MONMODE_NEUTRAL)
    {
        Unit* m = SUnitCreateUnit(UNIT_MONSTER, cls, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, mode, 0);
        if (m)
            MonsterStartSpawnMode(Game(), m, x, y);
        return m;
    }

    // A player on the players' side (the fixture's players are made without the player code).
    Unit* Player(int x, int y)
    {
        Unit* p = MakePlayer(x, y);
        SUnitSetAlignment(p, 2, 0);
        return p;
    }

    // Gives room i the level (a record of the generator's kind, held by the fixture).
    void SetRoomLevel(int i, std::int32_t levelId)
    {
        auto level = std::make_unique<DrlgLevel>();
        level->levelId = levelId;
        auto record = std::make_unique<DrlgRoomRecord>();
        record->level = level.get();
        rooms_[i]->drlgRoom = record.get();
        levels_.push_back(std::move(level));
        records_.push_back(std::move(record));
    }

    std::uint32_t Now() { return Game()->frameCount; }
    // Frames from now to the monster's earliest queued event of the type; -1 for none.
    std::int32_t FramesTo(Unit* m, std::uint32_t type)
    {
        const std::uint32_t due = EventGetUnitEventFrame(Game(), m, type);
        return due == 0 ? -1 : static_cast<std::int32_t>(due - Now());
    }
    int CountEvents(Unit* m, std::uint32_t type)
    {
        int n = 0;
        for (auto* e = static_cast<EventNode*>(m->events); e; e = e->nextOfUnit)
            n += e->type == type;
        return n;
    }
    MonsterServerData* Data(Unit* m) { return MonsterGetData(m); }

    std::vector<std::unique_ptr<DrlgLevel>> levels_;
    std::vector<std::unique_ptr<DrlgRoomRecord>> records_;
};
