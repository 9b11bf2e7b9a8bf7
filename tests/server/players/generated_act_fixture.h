// The command fixture with act 0 generated from a fixed seed in place of the hand-made rooms.
#pragma once

#include "commands_fixture.h"
#include "server/game/idle_rooms.h"

class GeneratedActTest : public CommandTest
{
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        Game()->acts[0] = nullptr;
        Game()->initSeed = 0x2F1D; // one layout on every run
        ASSERT_TRUE(LevelEnsureAct(Game(), 0));
        act_ = Game()->acts[0];
    }
    void TearDown() override
    {
        SGAMEDATA* game = Game();
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
        {
            ClientsChangeRooms(game, c, nullptr);
            c->playerUnit = nullptr;
        }
        SUnitRemoveAllUnits(game);
        SUnitInactiveFreeAll(game);
        LevelFreeRoomUnitRefs(game);
        DungeonFreeAct(act_);
        game->acts[0] = world_.act.get();
        CommandTest::TearDown();
    }

    DungeonAct* act_ = nullptr;
};
