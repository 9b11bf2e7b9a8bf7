// The program's composition root. A lower library that needs a service of a higher one
// declares a hook; the program installs each here, in this order, so a reader finds every
// installed hook in one file. Hooks a library installs inside itself while it runs (the
// graphics front's error box, gamma and frame sources, the log thread's transport sink, the
// shell's pump in the platform) are listed in docs/architecture.md beside this one.
#include "app/composition.h"

#include "app/client_play.h"
#include "app/client_wiring.h"
#include "app/gamesound_wiring.h"
#include "app/gameui_wiring.h"
#include "app/media_hosts.h"
#include "app/online_wiring.h"
#include "app/shell_wiring.h"
#include <cstdio>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "client/units/client_looks.h"
#include "client/core/client_env.h"
#include "client/core/message_loop.h"
#include "client/core/client_layers.h"
#include "gameui/automap/automap_install.h"
#include "gameui/cursor_art.h"
#include "gameui/inventory/item_panels.h"
#include "gameui/menus/menu_panels.h"
#include "gameui/panels/town_panels.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "gameui/quests/quest_log_install.h"
#include "base/log.h"
#include "util/log_thread.h"
#include "gfx/gfx_startup.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "lobby/lobby_module.h"
#include "net/huffman.h"
#include "online/realm_client.h"
#include "platform/win32/message_box.h"
#include "server/players/char_save.h"
#include "platform/play_notes.h"
#include "server/act_rooms.h"
#include "platform/win32/window_paint.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/online_screens.h"
#include "shell/module_loop.h"
#include "shell/shell.h"
#include "sound/sound_device.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "ui/ui_archive.h"
#include "ui/ui_fault.h"
#include "ui/ui_font.h"
#include "ui/ui_screenshot.h"
#include "util/async_data.h"
#include "util/error_manager.h"
#include "util/folders.h"
#include "util/library.h"

namespace
{
void sStartLibraries(LaunchSettings* settings)
{
    UtilLibraryInit(settings->DIRECT, 0);
    AsyncDataInit(1); // background loads with event slots; the error manager's exit ends them
    HuffmanInit();
}

void sStopLibraries(LaunchSettings*)
{
    AsyncDataShutdown();
    McpShutdown();
}

HZARCHIVE sGameData()
{
    const ArchiveRecord* record = VrWinArchiveGetSlot(ARCHIVE_GAME_DATA);
    return record ? record->handle : nullptr;
}

// The player is told which archive of the sets is missing or damaged, and why. A set that
// failed closes what it had opened, so each closed one is tried again on its own.
void sReportMissingArchive()
{
    std::vector<int> required = {ARCHIVE_GAME_DATA, ARCHIVE_SOUNDS, ARCHIVE_SPEECH};
    if (IsExpansionInstalled())
        required.push_back(ARCHIVE_EXPANSION_DATA);
    required.insert(required.end(), {ARCHIVE_GRAPHICS, ARCHIVE_MUSIC});
    for (int slot : required)
    {
        const char* name = VrWinArchiveSlotName(slot);
        HZARCHIVE probe = nullptr;
        if (VrWinArchiveGetSlot(slot) || ZFileOpenArchive(name, 0, 0, &probe))
        {
            if (probe)
                ZFileCloseArchive(probe);
            continue;
        }
        char path[ZFILE_PATH_SIZE] = {};
        char reason[128] = {};
        ZFileArchiveOpenFailure(path, sizeof path, reason, sizeof reason);
        std::fprintf(stderr, "morvex2: %s \"%s\" %s\n",
                     slot == ARCHIVE_GAME_DATA ? "the game data archive" : "the archive", path[0] ? path : name,
                     reason[0] ? reason : "does not open");
        return;
    }
    std::fprintf(stderr, "morvex2: the game's archives do not open together\n");
}

// The game data and media sets must open and the game data's string and data tables must load;
// the player is told which file is wrong and how.
bool sOpenArchives(LaunchSettings*)
{
    const bool data = VrWinArchiveOpenGameData() != 0;
    if (!data || !VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr))
    {
        sReportMissingArchive();
        VrWinArchiveCloseGameData();
        return false;
    }
    char archivePath[ZFILE_PATH_SIZE] = {};
    ZFileArchiveHostPath(sGameData(), archivePath, sizeof archivePath);
    bool ok = true;
    if (!StringTableLoad(0, nullptr, IsExpansionInstalled()))
    {
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" does not load: string table %s\n", archivePath,
                     StringTableLastError());
        return false;
    }
    if (!DataTblsLoadAll(sGameData(), 0, 0))
    {
        std::fprintf(stderr, "morvex2: the game data archive \"%s\" does not load: %s\n", archivePath,
                     DataTblsGetLastError());
        ok = false;
    }
    else
        LogMessage("Loaded the data tables");
    DataTblsFreeAllTables();
    StringTableUnload();
    return ok;
}

void sCloseArchives() { VrWinArchiveCloseGameData(); }

bool sOpenDisplay(HMODULE instance, LaunchSettings* settings)
{
    // The client's procedure hands every message to the handlers the panels register.
    return VrGfxStartMainWindow(instance, ClientWindowProc, settings->WINDOW);
}

void sStartSound(LaunchSettings* settings) { VrSoundInit(settings->ExpansionInstalled, settings->SOUNDBKG); }

// The client loads the tables of the game data the loop opened, once a run.
void sClientTables(bool hosting)
{
    if (sGameData() && !DataTblsLoadAll(sGameData(), 0, hosting ? 1 : 0))
        std::fprintf(stderr, "morvex2: the data tables do not load: %s\n", DataTblsGetLastError());
}

void sAlert(const char* text) { MacMessageBox(text, SHELL_PRODUCT_NAME, MB_OK | MB_ICONHAND); }

void sPushEvent(const SDL_Event* event)
{
    SDL_Event copy = *event;
    SDL_PushEvent(&copy);
}

void sQuit() { ShellQuitProgram(); }

void sSettingsLines(void (*line)(const char* text, void* context), void* context)
{
    LaunchSettingsDescribe(*ShellGetLaunchSettings(), line, context);
}
bool sShot(const char* path, std::string* reason)
{
    UiFrame frame;
    if (!VrWinReadFrame(&frame))
    {
        if (reason)
            *reason = "the frame cannot be read back";
        return false;
    }
    return VrWinWritePng(path, frame, reason);
}

} // namespace

void AppInstallHooks()
{
    // 1. Crash reports name the game's language; the error manager sits below the strings.
    ErrorManagerSetLanguageSource(LanguageGetId);
    // 2. Movies and banners: the sound library's players draw through the renderer.
    AppInstallMediaHosts();
    // 3. The client's game server (in process and hosting) and its save image checks; its
    //    tables, strings, event pump, run notes and play verbs; the overlay's font.
    AppWireClient();
    AppWireClientModule();
    // Client missiles find their rooms through the model's room hooks, in joined games too.
    LevelInstallRoomHooks();
    // The figures' weapons, hands, shields and armour follow the client's copy of the items.
    CItemsInstallUnitLooks();
    // What the client's layers announce to each other: the units' sounds and skills, a game's end.
    ClientInstallLayerHooks();
    ClientServices services = ClientGetServices();
    services.loadTables = sClientTables;
    services.freeTables = DataTblsFreeAllTables;
    services.pollRealm = [] { McpPollMessages(); };
    ClientSetServices(services);
    AppInstallDebugTextDrawer();
    // 4. The shell's modules: the client (states 1 and 5), the lobby (state 3) and the launcher (state 4).
    ShellClearModules();
    ShellSetModule(MODULE_STATE_CLIENT, AppClientModuleRow());
    ShellSetModule(MODULE_STATE_EXPAND, AppClientModuleRow());
    ShellSetModule(MODULE_STATE_LAUNCHER, LauncherModuleRow());
    AppInstallOnlineHooks();
    ShellSetModule(MODULE_STATE_MULTIPLAYER, LobbyModuleRow());
    // 5. The loop's library steps.
    ModuleLoopSteps steps{};
    steps.startLibraries = sStartLibraries;
    steps.stopLibraries = sStopLibraries;
    steps.openArchives = sOpenArchives;
    steps.closeArchives = sCloseArchives;
    steps.openDisplay = sOpenDisplay;
    steps.closeDisplay = VrGfxStopMainWindow;
    steps.startSound = sStartSound;
    steps.stopSound = VrSoundShutdown;
    steps.alert = sAlert;
    ShellSetModuleLoopSteps(steps);
    // 6. Every line the UI library draws is told to a scripted run (nothing happens outside one).
    VrWinFontSetTextSink(PlayNoteText);
    // 7. The graphics start-up reports its failures in the UI library's fault box.
    VrHellInstallErrorBox();
    // 8. The client sound library's view of the client.
    AppInstallGameSound();
    // 9. The in-game UI: the client's UI entry points, the panels' play notes and verbs.
    AppInstallGameUi();
    MenuPanelsInstall();
    CursorArtInstall();
    AutomapInstall();
    ItemPanelsInstall();
    TownPanelsInstall();
    SpellSelInstall();
    SkillTreeInstall();
    QuestLogInstall();
    // 10. Typed text follows the UI's edit boxes; a display switch reaches the client and the UI.
    AppInstallShellSeams();
}

int AppRunShell(const char* commandLine)
{
    AppInstallHooks();
    const int status = ShellMain(commandLine);
    // A game alone whose last save failed has lost its progress since the last good one.
    if (const std::string& why = CharSaveLastFailure(); !why.empty())
    {
        const std::string text = "Morvex II could not save your game: " + why;
        MacMessageBox(text.c_str(), "Morvex II", MB_OK | MB_ICONHAND);
        return status ? status : 1;
    }
    return status;
}

PlayServices AppPlayServices()
{
    AppRegisterGameSoundVerbs();
    AppRegisterClientPlayVerbs();
    AppRegisterGameUiVerbs();
    AutomapRegisterPlayVerbs();
    OnlineRegisterPlayVerbs();
    LobbyInstallPlayVerbs();
    PlayServices services;
    services.pushEvent = sPushEvent;
    services.quit = sQuit;
    services.settingsLines = sSettingsLines;
    // The same read-back the screenshot key saves, written losslessly.
    services.shot = sShot;
    return services;
}
