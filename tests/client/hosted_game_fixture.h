// A game the client plays as the program does, against the project's own server (in process
// or a host over 127.0.0.1): the sample tables, the client's wiring with the hooks the
// composition installs beside it, and a save folder of the test's own.
#pragma once

#include "client_fixture.h"

#include <filesystem>
#include <string>

#include "app/client_wiring.h"
#include "client/core/client_env.h"
#include "client/looks/unit_gfx_info.h"
#include "client/skills/client_skills.h"
#include "client/units/client_looks.h"
#include "client/units/unit_store.h"
#include "server/e2e/bot_fixture.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/tool_run.h"
#include "tables/data_tbls.h"
#include "world/world_rooms.h"

class HostedGameTest : public BotGameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        AppWireClient();
        // Missiles find their rooms, and the figure's weapon class follows the client's copy of
        // the items, as the program's composition installs them.
        LevelInstallRoomHooks();
        CItemsInstallUnitLooks();
        ASSERT_TRUE(ClientCharFilePath("Tester", save_, sizeof save_));
        std::filesystem::create_directories(std::filesystem::path(save_).parent_path());
    }
    void TearDown() override
    {
        Pump(nullptr);
        DispatchSetObserver(nullptr);
        ClientSkillsSetTrace(nullptr);
        CUnitSetSinks({});
        GfxSetUnitLooks(GfxUnitLooks{});
        ClientSetLaunchSettings(nullptr); // the record is this fixture's
        DataTblsFreeAllTables();
        BotGameTest::TearDown();
    }
    // The client's platform pump, called as its loop waits.
    static void Pump(void (*pump)())
    {
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = pump;
        ClientSetServices(services);
    }
    // A new character "Tester" of the class, and the settings that play it.
    void NewTester(const char* charClass, int gameType)
    {
        ASSERT_EQ(RunMxtool(dir_, std::string("char new Tester ") + charClass + " " + save_).status, 0);
        settings_ = LaunchSettings{};
        settings_.GAMETYPE = gameType;
        settings_.ExpansionInstalled = 1;
        std::strcpy(settings_.NAME, "Tester");
    }

    TempDir home_;
    ScopedDataHome data_{home_.path().string()};
    ProgramFolderScope folder_;
    LaunchSettings settings_{};
    char save_[1200] = {};
};
