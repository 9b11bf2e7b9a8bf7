// The cinematics list: the movies the player has reached, replayed one at a time.
#include <cinttypes>
#include <cstdio>

#include "base/registry.h"
#include "gfx/gfx_front.h"
#include "platform/play_notes.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/screen_kit.h"
#include "sound/sound_music.h"
#include "sound/sound_options.h"
#include "sound/sound_sample.h"
#include "ui/ui_archive.h"
#include "ui/ui_window.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
// One list entry: its place in kMovies is the index PlayCinematic takes, and level is the progress
// a player needs before its button is enabled.
struct Movie
{
    int level;
    const char* format;
    // The last two movies have a classic label of 0 because the classic list ends after the fifth.
    int classicLabel, expansionLabel;
};
// Each format takes three strings in the order BuildMoviePath passes them: data folder, language
// code, size suffix.
constexpr Movie kMovies[CINEMATICS_MOVIES] = {
    {1, "%s\\video\\%s\\vrintro%s.bik", 4137, 21797},    {2, "%s\\video\\%s\\Act02start%s.bik", 4138, 21798},
    {3, "%s\\video\\%s\\Act03start%s.bik", 4139, 21799}, {4, "%s\\video\\%s\\Act04start%s.bik", 4140, 21800},
    {5, "%s\\video\\%s\\Act04end%s.bik", 5113, 21801},   {6, "%s\\video\\%s\\Vrx_Intro_%s.bik", 0, 21802},
    {7, "%s\\video\\%s\\Vrx_Out_%s.bik", 0, 21803},
};
constexpr int kClassicFirst = 52, kExpansionFirst = 63;

// Tries the opening twice before it logs a failure; the caller carries on either way.
void sReopenMedia()
{
    VrWinArchiveCloseMedia();
    if (!VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr) &&
        !VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr))
        LogMessage("The media archives do not open again after a movie");
}

// The handler's parameters are not used to tell the movies apart, so each button gets its own
// instance with the index built in.
template <int Index>
int sMovieButton(ZMsgParams*)
{
    PlayCinematic(Index);
    return 1;
}
constexpr UiInputFn kMovieButtons[CINEMATICS_MOVIES] = {sMovieButton<0>, sMovieButton<1>, sMovieButton<2>,
                                                        sMovieButton<3>, sMovieButton<4>, sMovieButton<5>,
                                                        sMovieButton<6>};

int sBack(ZMsgParams*)
{
    // Playing one of the first five movies leaves the media archives closed, so they are opened
    // again before the main menu is built.
    sReopenMedia();
    if (VrSoundGetOptionsMusic())
        VrSoundMusicSetEnabled(1);
    ShowMainMenu();
    return 1;
}
} // namespace

// Turns the saved progress text into a level from 1 to 7. A null text, one with fewer than four
// numbers, or one with none of the listed flags gives 1.
int CinematicsProgressLevel(const char* value)
{
    if (!value)
        return 1;
    long parts[4] = {};
    // A fourth number the text does not give has none of the flags.
    if (std::sscanf(value, "%ld.%ld.%ld.%ld", &parts[0], &parts[1], &parts[2], &parts[3]) < 4)
        parts[3] = 0;
    const std::uint32_t flags = static_cast<std::uint32_t>(parts[3]);
    // Ordered from the highest level down, because the bits do not rise with the levels: flags 72
    // (64 + 8) match 8 first and give level 4, not the 3 that bit 64 stands for.
    constexpr struct
    {
        std::uint32_t bit;
        int level;
    } kLevels[] = {{1, 7}, {128, 6}, {16, 5}, {8, 4}, {64, 3}, {4, 2}};
    for (const auto& l : kLevels)
        if (flags & l.bit)
            return l.level;
    return 1;
}

// An index outside the table gives 99, above the highest level a player can have, so it counts as
// not reached.
int CinematicsMovieLevel(int index) { return index >= 0 && index < CINEMATICS_MOVIES ? kMovies[index].level : 99; }

void LauncherRowsCinematics(UiControlDescriptor* t)
{
    t[50] = RowImage(237, 555, 326, 341, CEL_CINEMATICS);
    t[51] = RowText(237, 254, 326, 35, kFontLarge, TEXT_CENTRE);
    constexpr int kClassicBottoms[5] = {316, 359, 402, 445, 488};
    // The buttons fill rows 52 to 56 here and 63 to 69 below. ShowCinematics adds them by the same
    // first row plus index, so both places must change together.
    for (int i = 0; i < 5; ++i)
        t[kClassicFirst + i] = RowButton(262, kClassicBottoms[i], 272, 35, CEL_WIDE_BUTTON,
                                         kMovies[i].classicLabel, 0, kMovieButtons[i], BUTTON_DISABLED_FRAMES);
    t[57] = RowButton(334, 538, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sBack);
    t[61] = RowImage(237, 505, 326, 427, CEL_CINEMATICS_EXP);
    t[62] = RowText(237, 118, 326, 35, kFontLarge, TEXT_CENTRE);
    constexpr int kExpansionBottoms[7] = {181, 224, 268, 310, 353, 396, 439};
    for (int i = 0; i < 7; ++i)
        t[kExpansionFirst + i] = RowButton(262, kExpansionBottoms[i], 272, 35, CEL_WIDE_BUTTON,
                                           kMovies[i].expansionLabel, 0, kMovieButtons[i], BUTTON_DISABLED_FRAMES);
    t[70] = RowButton(334, 488, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sBack);
}

void ShowCinematics()
{
    VrSoundFadeOut(180);
    VrSoundMusicStop();
    VrSoundSetMasterVolume(255);
    ShowCommonBackground();
    char value[101] = {};
    // A value that cannot be read is passed on as null, which leaves only the first movie enabled.
    const int level = CinematicsProgressLevel(
        ZRegLoadString(LAUNCHER_PREFS_KEY, LAUNCHER_PROGRESS_VALUE, 0, value, sizeof value) ? value : nullptr);
    const bool expansion = IsExpansionInstalled();
    int first = kClassicFirst, count = 5;
    if (expansion)
    {
        ClearScreen();
        ClearPopup();
        SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
        AddScreenControl(8);
        AddScreenControl(61);
        SetRowText(62, 5114, 0);
        AddScreenControl(62);
        first = kExpansionFirst, count = 7;
    }
    else
    {
        AddScreenControl(50);
        SetRowText(51, 5114, 0);
        AddScreenControl(51);
    }
    for (int i = 0; i < count; ++i)
    {
        UiControl* button = AddScreenControl(first + i);
        // At level 4 the first four buttons stay enabled and the later ones go on to be disabled.
        // A button that was not added is skipped.
        if (!button || kMovies[i].level <= level)
            continue;
        VrWinControlSetEnabled(button, 0);
        // The expansion's list shows a movie not reached yet without its name.
        if (expansion)
        {
            const UChar none[1] = {0};
            auto* b = reinterpret_cast<UiButton*>(button);
            VrWinButtonSetLabel(b, static_cast<int>(b->labelFont), none, static_cast<int>(b->labelColour));
        }
    }
    AddScreenControl(expansion ? 70 : 57);
    PlayNoteScreen("cinematics");
}

void PlayCinematic(int index)
{
    if (index < 0 || index >= CINEMATICS_MOVIES)
        return;
    // The first five movies play from the movie archive with media closed. The last two need the
    // media archives, which an earlier movie may have left closed.
    if (index < 5)
    {
        VrWinArchiveCloseMedia();
        if (!VrWinArchiveOpenMovies(nullptr, 0, 0))
        {
            LogMessage("The movie archive does not open: the list stays");
            // Nothing has been cleared yet, so restoring media and returning leaves the list as it
            // was.
            sReopenMedia();
            return;
        }
    }
    else
        sReopenMedia();
    ClearScreen();
    ClearPopup();
    FlushInputEvents();
    VrWinPrepareCutscene();
    char path[260];
    // On failure the path still holds the English name tried last, and the log line prints that
    // one.
    if (BuildMoviePath(path, sizeof path, kMovies[index].format, "640x292"))
    {
        PlayNoteScreen("movie");
        VrGfxPlayCutscene(path, 0, nullptr);
    }
    else
        LogMessage("The movie %s is not in the archives", path);
    VrWinRestoreAfterCutscene(1);
    FlushInputEvents();
    // The list was cleared before the movie, so it is built again whether or not a movie was
    // found.
    ShowCinematics();
}
