#include "server/test_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/stat_list.h"
#include "model/unit.h"
#include "model/unit_position.h"
#include "server/players/player_modes.h"
#include "server/server_units.h"
#include "util/log_thread.h"

namespace
{
struct TestCommand
{
    std::string name;
    TestCommandFn fn;
};

struct TestCommandsState
{
    bool enabled = false;
    std::vector<TestCommand> commands;
};
TestCommandsState sTest;

// The speaker dies as a blow would kill it: its dying mode, then the corpse and the save.
int sDie(SGAMEDATA* game, Unit* player, const char*)
{
    if (!player || player->unitType != UNIT_PLAYER || SUnitIsDead(player))
        return 0;
    StatsSetUnitStat(player, PLRSTAT_LIFE, 0, 0);
    return PlrModesStartModeXY(game, player, nullptr, PLRMODE_DYING, UnitsGetX(player), UnitsGetY(player), 1) ? 1
                                                                                                              : 0;
}

void sAddBuiltIns()
{
    if (sTest.commands.empty())
        sTest.commands.push_back({"die", sDie});
}
} // namespace

void TestCommandsEnable(bool on)
{
    sTest.enabled = on;
    sAddBuiltIns();
}

bool TestCommandsEnabled() { return sTest.enabled; }

void TestCommandsAdd(const char* name, TestCommandFn fn)
{
    sAddBuiltIns();
    for (TestCommand& c : sTest.commands)
        if (c.name == name)
            return void(c.fn = fn);
    sTest.commands.push_back({name, fn});
}

int TestCommandsHandleLine(SGAMEDATA* game, Unit* player, const char* text, std::size_t length)
{
    if (!sTest.enabled || !text || length < 2 || text[0] != TEST_COMMAND_MARK)
        return 0;
    const std::string line(text + 1, length - 1);
    const std::size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string arguments = space == std::string::npos ? std::string() : line.substr(space + 1);
    for (const TestCommand& c : sTest.commands)
        if (c.name == name)
        {
            if (!c.fn(game, player, arguments.c_str()))
                LogMessage("Test command %s refused", name.c_str());
            return 1;
        }
    LogMessage("Test command %s is unknown", name.c_str());
    return 1;
}
