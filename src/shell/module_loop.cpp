// The module loop in its fixed order. Exactly one module exists at a time: its create runs just
// before its run and its destroy just after, and the settings record is shared by all of them.
#include "shell/module_loop.h"

#include "shell/display_switch.h"
#include "shell/shell.h"
#include "shell/shell_resources.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/stat.h>

#include "base/registry.h"
#include "gfx/render_options.h"
#include "lang/language.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/play_notes.h"
#include "util/folders.h"
#include "util/error_manager.h"
#include "util/library.h"

extern char** environ;

namespace
{
struct ModuleLoopState
{
    ModuleTableRow rows[MODULE_STATE_COUNT];
    ModuleLoopSteps steps;
    std::uint32_t state;
    const ModuleInterface* current;
};
ModuleLoopState sModuleLoop{};

// What the loop prints as each module comes up (the scripted runs read it).
const char* sModuleName(std::uint32_t state)
{
    switch (state)
    {
    case MODULE_STATE_CLIENT:
    case MODULE_STATE_EXPAND:
        return "client";
    case MODULE_STATE_MULTIPLAYER:
        return "multiplayer";
    case MODULE_STATE_LAUNCHER:
        return "launcher";
    default:
        return "none";
    }
}

void sSay(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

// The alert writes to the error output itself when there is no display to show it on.
void sRefuse(const char* text)
{
    if (sModuleLoop.steps.alert)
        sModuleLoop.steps.alert(text);
    else
        std::fprintf(stderr, "morvex2: %s\n", text);
}

// The video options of the settings and the preferences, once the display is open.
void sApplyVideoOptions(const LaunchSettings* settings)
{
    if (settings->QUALITY)
        VrGfxToggleLightQuality();
    if (settings->GAMMA != 0)
        VrGfxSetGamma(settings->GAMMA);
    if (settings->VSYNC)
        VrGfxSetStateWord4();
    DWORD fixed = 1;
    if (!ZRegLoadValue("Morvex II", "Fixed Aspect Ratio", 0, &fixed))
        fixed = 1;
    if (settings->ASPECT || fixed != 1)
        VrGfxClearStateWord13();
    // The classic edition has one resolution; a value left by the expansion would not fit it.
    if (!settings->ExpansionInstalled)
        ZRegSaveValue("Morvex II", "Resolution", 0, 0);
}
} // namespace

void ShellSetModule(std::uint32_t state, const ModuleTableRow& row)
{
    if (state < MODULE_STATE_COUNT)
        sModuleLoop.rows[state] = row;
}

void ShellClearModules()
{
    for (ModuleTableRow& row : sModuleLoop.rows)
        row = ModuleTableRow{};
}

void ShellSetModuleLoopSteps(const ModuleLoopSteps& steps) { sModuleLoop.steps = steps; }

int RunModuleLoop(HMODULE instance, LaunchSettings* settings, std::uint32_t startState)
{
    ModuleLoopState& s = sModuleLoop;
    const ModuleLoopSteps& steps = s.steps;
    if (settings->CRASHAPP == 1)
        UtilCrashNow();
    s.state = startState;
    if (steps.startLibraries)
        steps.startLibraries(settings);
    int status = SHELL_EXIT_OK;
    bool archivesOpen = false;
    if (s.state != MODULE_STATE_SERVER)
    {
        if (steps.openArchives && !steps.openArchives(settings))
        {
            const std::string text = ShellIndString(200, 13);
            sRefuse(text.empty() ? "the game data is missing or damaged: reinstall the game" : text.c_str());
            if (steps.closeArchives)
                steps.closeArchives();
            if (steps.stopLibraries)
                steps.stopLibraries(settings);
            return SHELL_EXIT_START_FAILED;
        }
        archivesOpen = true;
        settings->ExpansionInstalled = IsExpansionInstalled() ? 1 : 0;
        char support[260];
        if (GetAppSupportFolder(support, sizeof support))
        {
            std::uint32_t code = 0;
            LanguageGetCode(&code, LANGUAGE_CODE_LOCALE);
            ShellWriteSurveyLocaleFiles(support, code, settings->ExpansionInstalled != 0);
        }
        // The survey tool is optional and not part of this build: a launch that finds none says nothing.
        char survey[1024];
        if (GetSharedSupportPath(survey, sizeof survey) &&
            std::strlen(survey) + sizeof "/SystemSurvey" <= sizeof survey)
        {
            std::strcat(survey, "/SystemSurvey");
            struct stat st;
            if (stat(survey, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR))
                LaunchProgram(survey);
        }
    }
    LanguageGetId();
    bool displayOpen = false;
    bool displayFailed = false;
    if (s.state != MODULE_STATE_SERVER && steps.openDisplay)
    {
        if (!steps.openDisplay(instance, settings))
        {
            // The next start begins from the default video settings.
            std::fprintf(stderr, "morvex2: the display does not open\n");
            ResetVideoPrefs();
            sRefuse(VideoResetAlertText().c_str());
            status = SHELL_EXIT_START_FAILED;
            displayFailed = true;
            s.state = MODULE_STATE_END;
        }
        else
        {
            displayOpen = true;
            if (settings->PERSPECTIVE)
                VrGfxSetPerspectiveOption(1);
            sApplyVideoOptions(settings);
        }
    }
    EnableShellMenus();
    bool soundRuns = false;
    if (!displayFailed && !settings->NOSOUND && s.state != MODULE_STATE_SERVER && steps.startSound)
    {
        steps.startSound(settings);
        soundRuns = true;
    }
    while (s.state != MODULE_STATE_END)
    {
        if (s.state >= MODULE_STATE_COUNT)
            break;
        const ModuleTableRow& row = s.rows[s.state];
        if (s.state == MODULE_STATE_SERVER || !row.create)
        {
            // A plain refusal, not the fatal path: this program has no such module.
            char text[96];
            std::snprintf(text, sizeof text, "this program has no %s module",
                          s.state == MODULE_STATE_SERVER ? "server" : sModuleName(s.state));
            std::fprintf(stderr, "morvex2: %s\n", text);
            status = SHELL_EXIT_NO_MODULE;
            break;
        }
        char line[64];
        std::snprintf(line, sizeof line, "module %s", sModuleName(s.state));
        sSay(line);
        s.current = row.create(instance);
        const std::uint32_t next = s.current && s.current->run ? s.current->run(settings) : MODULE_STATE_END;
        if (row.destroy)
            row.destroy();
        s.current = nullptr;
        s.state = next;
    }
    sSay("module end");
    if (soundRuns && steps.stopSound)
        steps.stopSound();
    if (displayOpen && steps.closeDisplay)
        steps.closeDisplay();
    if (archivesOpen && steps.closeArchives)
        steps.closeArchives();
    if (steps.stopLibraries)
        steps.stopLibraries(settings);
    return status;
}

void ShellWriteSurveyLocaleFiles(const char* supportFolder, std::uint32_t localeCode, bool expansion)
{
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(localeCode >> 24), static_cast<std::uint8_t>(localeCode >> 16),
        static_cast<std::uint8_t>(localeCode >> 8), static_cast<std::uint8_t>(localeCode)};
    for (const char* product : {"VRCL", "VREX"})
    {
        if (std::strcmp(product, "VREX") == 0 && !expansion)
            break;
        char path[260];
        const int n =
            std::snprintf(path, sizeof path, "%sSystem Survey\\ProductData\\%s\\locale", supportFolder, product);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof path || !PathCreateDirectories(path))
            continue;
        if (FILE* f = FOpenWinPath(path, "w"))
        {
            std::fwrite(bytes, 1, sizeof bytes, f);
            std::fclose(f);
        }
    }
}

bool GetSharedSupportPath(char* buffer, std::size_t size)
{
    if (!buffer || size == 0 || EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, buffer, size) != 0)
        return false;
    std::size_t n = std::strlen(buffer);
    while (n > 1 && buffer[n - 1] == '/')
        buffer[--n] = '\0';
    return true;
}

bool LaunchProgram(const char* path)
{
    if (!path || !*path)
        return false;
    char* const argv[] = {const_cast<char*>(path), nullptr};
    pid_t child = 0;
    // The child is not waited for: it outlives us if it likes, and init reaps it.
    return posix_spawn(&child, path, nullptr, nullptr, argv, environ) == 0;
}
