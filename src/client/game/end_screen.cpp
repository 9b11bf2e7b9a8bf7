/*
 * Runs the screens that follow a finished game, driven by flags set during play and held with the
 * screen's own state in `sEnd`. `RunEndScreens` picks the movie and screens from those flags, and
 * `sRunScreen` hooks mouse and key messages around a message loop. Input sets `pressed` and
 * `done`; `DrawEndGameScreen`, called each frame, rebuilds the text until `done` is set and then
 * returns 1 to end the loop. The expansion's rule afterwards reads and rewrites the progress bits
 * in the launch settings' status word.
 */
#include "client/game/end_screen.h"

#include <cstdio>
#include <cstring>

#include "base/window_message.h"
#include "client/core/client_main.h"
#include "client/core/message_loop.h"
#include "client/act/ui_entries.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "gfx/gfx_front.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "platform/play_notes.h"
#include "platform/win32/win32_user.h"

namespace
{
struct EndScreenState
{
    bool completed = false, shown = false, outro = false;
    bool pressed = false, done = false;
    bool up = false;        // the screen runs its loop, waiting for its key
    bool expansion = false; // the screen now running
    std::uint32_t frames = 0;
    char text[1024] = {};
} sEnd;

constexpr std::uint16_t kProgressMask = 0x1F00; // bits 8 to 12
constexpr std::uint16_t kStatusHardcore = 4, kStatusExpansion = 32;
constexpr int kButtonHalfWidth = 48, kButtonTop = 112, kButtonBottom = 80;
constexpr int kCharWidth = 8; // the overlay font's average width

// The launch settings' size stands in until a renderer exists, so the layout and the button's area
// work without one.
int sWidth()
{
    int w = ClientGetScreen().screenWidth, h = ClientGetScreen().screenHeight;
    if (VrGfxHasRenderer())
        VrGfxGetScreenSize(&w, &h);
    return w;
}
int sHeight()
{
    int w = ClientGetScreen().screenWidth, h = ClientGetScreen().screenHeight;
    if (VrGfxHasRenderer())
        VrGfxGetScreenSize(&w, &h);
    return h;
}

void sHandler(ZMsgParams* p)
{
    // Each half of lParam is a signed 16-bit value, so a point left of or above the window stays
    // negative and misses the button.
    const int x = static_cast<std::int16_t>(p->lParam & 0xFFFF);
    const int y = static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF);
    if (p->message == WM_LBUTTONDOWN || p->message == WM_RBUTTONDOWN)
        EndScreenOnButtonDown(x, y);
    else if (p->message == WM_LBUTTONUP || p->message == WM_RBUTTONUP)
        EndScreenOnButtonUp(x, y);
    else if (p->message == WM_KEYDOWN)
        EndScreenOnKey(static_cast<std::uintptr_t>(p->lParam));
    p->handled = 1;
    p->result = 0;
}
constexpr UINT kMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_KEYDOWN};

// Text that no longer fits is cut off at the end of the buffer, which stays terminated. The frame
// function empties the buffer before its first line.
void sAppend(const char* line)
{
    const std::size_t used = std::strlen(sEnd.text);
    std::snprintf(sEnd.text + used, sizeof sEnd.text - used, "%s\n", line);
}

// The line is recorded even when there is no renderer to draw it. Its width is an estimate of 8
// pixels a byte: 10 bytes on an 800 wide screen start at x 360.
void sDrawCentred(int y, int shift, const char* line)
{
    sAppend(line);
    const int width = static_cast<int>(std::strlen(line)) * kCharWidth;
    if (VrGfxHasRenderer())
        VrGfxDrawDebugText((sWidth() - width) / 2 + shift, y, "%s", line);
}

// Gives an empty line when the table is not loaded or has no such text, so callers can use `out`
// without a check. `size` must be at least 1.
void sStringLine(int id, char* out, std::size_t size)
{
    out[0] = 0;
    const UChar* text = StringTableIsLoaded() ? StringTableGet(static_cast<std::uint16_t>(id)) : nullptr;
    if (text)
        UnicodeToUtf8(out, text, size);
}

void sRunScreen(bool expansion)
{
    sEnd.expansion = expansion;
    // Two screens can run one after the other: a `done` left from the first would end the second
    // before it drew anything.
    sEnd.pressed = sEnd.done = false;
    const HWND window = VrGfxGetWindow();
    if (window)
        for (UINT m : kMessages)
            ZMsgRegisterMessage(window, m, sHandler);
    // A scripted run sees the screen that waits for its key.
    PlayNoteScreen("endgame");
    sEnd.up = true;
    RunMessageLoop(DrawEndGameScreen);
    sEnd.up = false;
    // The handlers are hooked for the length of the loop alone, on the same window they were
    // registered for.
    if (window)
        for (UINT m : kMessages)
            ZMsgUnregisterMessage(window, m, sHandler);
}
} // namespace

// Sets the completed flag even without launch settings. Shifting by 10 puts 4 x (difficulty + 1)
// in the five progress bits: difficulty 0 gives 4, 1 gives 8 and 2 gives 12. The other bits are
// kept.
void StoreDifficultyProgress()
{
    sEnd.completed = true;
    LaunchSettings* settings = GetLaunchSettings();
    if (!settings)
        return;
    const std::uint16_t d = static_cast<std::uint16_t>(GetGameDifficulty() + 1);
    settings->StartStatusWord =
        static_cast<std::uint16_t>((settings->StartStatusWord & ~kProgressMask) | (d << 10));
}
bool IsGameCompleted() { return sEnd.completed; }
void SetGameCompleted(bool on) { sEnd.completed = on; }
void SetEndScreenShown(bool on) { sEnd.shown = on; }
bool IsEndScreenShown() { return sEnd.shown; }
void SetPlayExpansionOutro(bool on) { sEnd.outro = on; }
bool IsPlayExpansionOutro() { return sEnd.outro; }
// Resets the frame count, the last text and the button state too, while the end of `RunEndScreens`
// clears just the three game flags.
void EndScreenResetFlags() { sEnd = EndScreenState{}; }

bool EndScreenExpansionShown(std::uint32_t difficulty, std::uint16_t statusWord)
{
    // The progress bits as a number from 0 to 31: a word of 0x0C00 gives 12, which hides the
    // screen on difficulties 0 and 1 but not on 2.
    const int p = (statusWord >> 8) & 0x1F;
    if (difficulty == 2)
        return true;
    if (difficulty == 1)
        return p != 12;
    return p != 8 && p != 12;
}

std::uint16_t EndScreenExpansionProgress(std::uint32_t difficulty, std::uint16_t statusWord)
{
    // Difficulties 0, 1 and 2 leave 5, 9 and 13, none of them a value that
    // `EndScreenExpansionShown` refuses.
    const auto bits = static_cast<std::uint16_t>(((4 * difficulty + 5) << 8) & kProgressMask);
    return static_cast<std::uint16_t>((statusWord & ~kProgressMask) | bits);
}

// Ranks rise by 4 a difficulty, or by 5 with the expansion; a difficulty above 2 counts as 2.
int EndScreenTitleRank(std::uint32_t difficulty, bool expansion)
{
    if (difficulty >= 2)
        return expansion ? 15 : 12;
    if (difficulty == 1)
        return expansion ? 10 : 8;
    return expansion ? 5 : 4;
}

EndScreenLayout EndScreenGetLayout(bool expansion, int w, int h, bool pressed)
{
    EndScreenLayout l{};
    if (expansion)
    {
        constexpr int kRows[3] = {256, 512, 600};
        // Four columns 256 apart in three rows: picture 5 goes to x 256, y 512. These places are
        // fixed, whatever the screen's size.
        for (int i = 0; i < 12; ++i)
            l.pictures[i] = {i, (i % 4) * 256, kRows[i / 4]};
        l.pictureCount = 12;
        l.texts[l.textCount++] = {5098, 100};
        l.texts[l.textCount++] = {5100, 272};
        l.texts[l.textCount++] = {0, 187};
        l.texts[l.textCount++] = {-1, 357};
    }
    else
    {
        const EndScreenPicture p[8] = {{0, 0, 256},     {1, 256, 256},         {2, 0, h - 1}, {3, 256, h - 1},
                                       {4, w / 2, 256}, {5, w / 2 + 256, 256}, {6, w / 2, h}, {7, w / 2 + 256, h}};
        std::memcpy(l.pictures, p, sizeof p);
        l.pictureCount = 8;
        // At most five texts fit in the layout's array, and this branch uses all five; another
        // line needs a larger array.
        l.texts[l.textCount++] = {5098, 62};
        l.texts[l.textCount++] = {5099, 107};
        l.texts[l.textCount++] = {5100, 232};
        l.texts[l.textCount++] = {0, 187};
        l.texts[l.textCount++] = {-1, 277};
    }
    const int down = pressed ? 1 : 0;
    l.buttonX = w / 2 - kButtonHalfWidth;
    l.buttonY = h - kButtonBottom;
    // Two pixels lower while pressed: 512 becomes 514 on a 600 high screen.
    l.buttonTextY = h - 88 + 2 * down;
    return l;
}

// The edges count as inside: on 800 x 600 the area is x 352 to 448 and y 488 to 520. The release
// tests the same area, so change both together.
void EndScreenOnButtonDown(int x, int y)
{
    const int w = sWidth(), h = sHeight();
    if (x >= w / 2 - kButtonHalfWidth && x <= w / 2 + kButtonHalfWidth && y >= h - kButtonTop &&
        y <= h - kButtonBottom)
        sEnd.pressed = true;
}

void EndScreenOnButtonUp(int x, int y)
{
    const bool was = sEnd.pressed;
    // Cleared wherever the release falls, so letting go outside cancels the press, and a release
    // without a press inside does nothing.
    sEnd.pressed = false;
    const int w = sWidth(), h = sHeight();
    if (was && x >= w / 2 - kButtonHalfWidth && x <= w / 2 + kButtonHalfWidth && y >= h - kButtonTop &&
        y <= h - kButtonBottom)
        sEnd.done = true;
}

void EndScreenOnKey(std::uintptr_t lParam)
{
    // A key held down repeats with bit 30 set: only a fresh press ends the screen.
    if (!(lParam & (std::uintptr_t{1} << 30)))
        sEnd.done = true;
}

bool EndScreenIsPressed() { return sEnd.pressed; }
bool EndScreenIsDone() { return sEnd.done; }
bool EndScreenIsUp() { return sEnd.up; }
const char* EndScreenLastText() { return sEnd.text; }
std::uint32_t EndScreenFrames() { return sEnd.frames; }

std::uint32_t DrawEndGameScreen(std::uint32_t)
{
    // Tested before drawing, so the final call adds no frame and leaves the last frame's text
    // readable.
    if (sEnd.done)
    {
        SetQuitToDesktop(0);
        return 1;
    }
    ++sEnd.frames;
    sEnd.text[0] = 0;
    const LaunchSettings* settings = GetLaunchSettings();
    const std::uint16_t status = settings ? settings->StartStatusWord : 0;
    const char* name = settings ? settings->NAME : "";
    // Remembers whether the scene really began, so that it is ended only then.
    const bool scene = VrGfxHasRenderer() && VrGfxBeginScene(1);
    const EndScreenLayout l = EndScreenGetLayout(sEnd.expansion, sWidth(), sHeight(), sEnd.pressed);
    char line[512];
    for (int i = 0; i < l.textCount; ++i)
    {
        const EndScreenText& t = l.texts[i];
        if (t.stringId > 0)
            sStringLine(t.stringId, line, sizeof line);
        else if (t.stringId == 0)
            std::snprintf(line, sizeof line, "%s", name);
        else
        {
            const ClientUiEntries& ui = ClientGetUiEntries();
            // The rank follows the character's own expansion bit, not which of the two screens is
            // running.
            const int rank = EndScreenTitleRank(GetGameDifficulty(), (status & kStatusExpansion) != 0);
            const char* title = ui.characterTitle ? ui.characterTitle(settings ? settings->CharacterClass : 0,
                                                                      rank, (status & kStatusHardcore) ? 1 : 0,
                                                                      (status & kStatusExpansion) ? 1 : 0)
                                                  : nullptr;
            // The space is added only after a title that is not empty, so a character without one
            // gets just the name.
            std::snprintf(line, sizeof line, "%s%s%s", title ? title : "", title && *title ? " " : "", name);
        }
        sDrawCentred(t.y, 0, line);
    }
    sStringLine(5102, line, sizeof line);
    // The pressed text also moves 2 pixels left, matching the 2 down from the layout.
    sDrawCentred(l.buttonTextY, sEnd.pressed ? -2 : 0, line);
    if (scene)
        VrGfxEndScene();
    return 0;
}

void RunEndScreens()
{
    bool expansionRule = false;
    // A completed game goes first: the outro flag is then ignored, and the expansion's rule
    // applies only if the shown flag is set as well.
    if (sEnd.completed)
    {
        PlayMovie(5);
        SetScreenResolution(0);
        sRunScreen(false);
        expansionRule = sEnd.shown;
    }
    else if (sEnd.outro)
    {
        PlayMovie(7);
        sEnd.shown = true;
        expansionRule = true;
    }
    else if (sEnd.shown)
        expansionRule = true;
    LaunchSettings* settings = GetLaunchSettings();
    if (expansionRule && settings)
    {
        const std::uint32_t d = GetGameDifficulty();
        // Must be read before the next line rewrites the word: on difficulty 0, progress 8 hides
        // the screen, but the 5 written over it would show it. The new progress is stored either
        // way.
        const bool shown = EndScreenExpansionShown(d, settings->StartStatusWord);
        settings->StartStatusWord = EndScreenExpansionProgress(d, settings->StartStatusWord);
        if (shown)
        {
            // Set before the screen runs, as the layout takes its size anew each frame.
            SetScreenResolution(2);
            sRunScreen(true);
        }
    }
    // The next game starts with none of these set.
    sEnd.completed = sEnd.shown = sEnd.outro = false;
}
