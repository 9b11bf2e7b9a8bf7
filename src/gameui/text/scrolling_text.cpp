// The scrolling text runs from the text display's draw: it waits until its speech is heard,
// then rises by the clock (not by frames, so a slow machine keeps step with the voice), and
// ends by itself, by a skip or when its speaker goes. Its input table is on the game window
// only while a text is open.
#include "gameui/text/scrolling_text.h"

#include <algorithm>

#include "base/registry.h"
#include "base/window_message.h"
#include "client/core/senders.h"
#include "client/game/game_mouse.h"
#include "client/game/select.h"
#include "client/units/text_speech.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gamesound/sound_instances.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "platform/win32/win32_user.h"
#include "proto/client_commands.h"
#include "sound/sound_options.h"
#include "tables/text_list.h"
#include "ui/ui_font.h"

namespace
{
constexpr const char* kPrefKey = "Morvex II";
constexpr const char* kPrefName = "Text Display Beta";
constexpr std::int32_t kModeDead = 12;
constexpr std::uint32_t kSpeechFlags = 5;
constexpr std::uint32_t kAutomapCommand = 7;
constexpr WPARAM kF4 = 115;
constexpr int kPanelTop = 12, kQuestLogTop = 261;
// Positions count 1/1024 pixel, so 96255 is 94 * 1024 - 1 and 114687, below, is 112 * 1024 - 1:
// the highest values that still pass the tests in sDrawLines.
constexpr std::uint32_t kRiseGone = 96255;   // a line risen 94 pixels or more is out of the box
constexpr std::uint32_t kLastShown = 114687; // the last line's lowest value that still shows
// The quest texts whose close the server waits for.
constexpr std::uint16_t kSendDoneIds[] = {127, 396, 20002, 20131, 20169};

// One text is open at a time, and this is its whole state. block and scrollOpen end at different
// moments: TextCloseScroll drops the block at once, while scrollOpen stays set until the next
// TextDrawScroll clears it, so code that asks whether a text is up must choose between the two.
struct ScrollState
{
    std::unique_ptr<TextBlock> block;
    TextDoneCallback done = nullptr;
    void* doneArgument = nullptr;
    TextList* dialogue = nullptr;
    bool skip = false, scrollOpen = false, forced = false, npcActive = false;
    bool sendDone = false, questLog = false, clicked = false, registered = false;
    bool hoverNpc = false;
    std::uint32_t npcId = 0, objectId = 0, hoverNpcId = 0;
    std::uint16_t textId = 0;
    std::uint32_t openTick = 0;
    // Zeroed once the speech is heard or given up, while speechSound stays, so that sStopSpeech
    // can still find the sound by its id and fade it.
    std::uint32_t speechInstance = 0;
    std::int32_t speechSound = 0;
    std::uint32_t showPref = 1;
    int panelX = 0, panelY = kPanelTop;
    TextScrollHooks hooks{};
} s;

void sSend(std::uint8_t id, std::uint32_t a, std::uint32_t b)
{
    if (s.hooks.send)
        s.hooks.send(id, a, b);
    else
        MsgSendIdTwoDwords(id, a, b);
}

void sNpcEnd(std::uint32_t id)
{
    if (s.hooks.npcEnd)
        s.hooks.npcEnd(id);
}

void sNpcStopSpeech(std::uint32_t id)
{
    if (s.hooks.npcStopSpeech)
        s.hooks.npcStopSpeech(id);
}

std::int32_t sSpeechOf(std::uint16_t id)
{
    return s.hooks.speechOfString ? s.hooks.speechOfString(id) : TextGetSpeechSound(id);
}

// Looked up by id on each call and not kept as a pointer, so a speaker that can no longer be found
// shows up as null.
CUnit* sNpc() { return s.npcActive ? FindUnit(s.npcId, CUNIT_MONSTER) : nullptr; }

void sSwallow(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

void sPlaceDefault()
{
    s.questLog = false;
    s.panelX = (UiGetScreenWidth() - TEXT_SCROLL_WIDTH) / 2;
    s.panelY = kPanelTop;
}

void sResetMouse()
{
    GameReleaseMouseButtons();
    SelectClearHoverUnit();
}

void sStopSpeech()
{
    if (s.speechSound)
        if (const std::uint32_t n = FindSoundInstanceById(s.speechSound))
            FadeSoundInstance(n, 0, 0, 0);
    s.speechSound = 0;
    s.speechInstance = 0;
}

// The hover ignores the cursor over the box.
void sBlockHover()
{
    // The bottom edge stops 53 pixels above the screen's end. At 640x480 a default box gives 12 +
    // 182 = 194, well inside, but a quest log text gives 261 + 182 = 443 and is cut to 427.
    const std::int32_t r[4] = {s.panelX - 10, s.panelY, s.panelX + TEXT_SCROLL_WIDTH + 10,
                               std::min(s.panelY + 182, UiGetScreenHeight() - 53)};
    SelectSetScreenRect(r);
    SelectClearHoverUnit();
}

void sOnSkipKey(ZMsgParams* p);
void sOnRightButtonUp(ZMsgParams* p) { sSwallow(p); }
void sOnMouseDown(ZMsgParams* p);
void sOnChar(ZMsgParams* p);
void sOnSysKey(ZMsgParams* p);

struct Row
{
    bool key;
    DWORD code;
    ZMsgHandler handler;
};
constexpr Row kRows[] = {
    {false, WM_RBUTTONUP, sOnRightButtonUp},
    {false, WM_RBUTTONDOWN, sOnMouseDown},
    {false, WM_LBUTTONDOWN, sOnMouseDown},
    {true, 0x1B, sOnSkipKey},
    {true, 0x20, sOnSkipKey},
    {false, WM_CHAR, sOnChar},
    {false, WM_SYSKEYDOWN, sOnSysKey},
};

// The registered flag makes a repeated call do nothing, so the paths that open and close a text
// may overlap without putting a row on the window twice. openTick is set only when the table goes
// on, and the key delay counts from it.
void sRegister(bool on)
{
    if (s.registered == on)
        return;
    const HWND w = PanelGetWindow();
    for (const Row& r : kRows)
    {
        if (r.key)
            on ? ZMsgRegisterKeyDown(w, r.code, r.handler) : ZMsgUnregisterKeyDown(w, r.code, r.handler);
        else
            on ? ZMsgRegisterMessage(w, r.code, r.handler) : ZMsgUnregisterMessage(w, r.code, r.handler);
    }
    s.registered = on;
    if (on)
        s.openTick = GetTickCount();
}

// Builds the block and starts its speech: true when a new text opened.
bool sOpen(std::uint16_t stringId, CUnit* speaker)
{
    // The id is taken even when a text is still open. That text keeps its block, and the false
    // return tells the caller that nothing new was started.
    s.textId = stringId;
    if (s.block)
        return false;
    // A done callback can open its follow-up from inside TextSkip, which has just set skip.
    // Without this reset the next draw would end the new text at once.
    s.skip = false;
    s.block = TextBuildBlock(UiString(stringId), 2);
    if (speaker)
        StopAllSpeech();
    if (const std::int32_t sound = sSpeechOf(stringId))
    {
        s.speechInstance = PlayGameSound(sound, GetPlayerUnit(), 0, kSpeechFlags, 0);
        s.speechSound = sound;
    }
    s.block->state = 0;
    s.scrollOpen = true;
    sRegister(true);
    return true;
}

// The speech has not been heard yet: the text waits for it. A speech that can no longer be
// heard (retired, or never given a voice) lets the text go by time.
bool sWaitsForSpeech()
{
    if (!s.speechInstance)
        return false;
    const SoundInstance* i = SoundFindInstance(s.speechInstance);
    // With the master volume at 0 the speech would not become audible, and the text would wait for
    // as long as the sound lasted.
    if (i && i->state != SOUND_FINISHED && VrSoundGetMasterVolumeOption() != 0 &&
        !IsSoundInstanceAudible(s.speechInstance))
        return true;
    // Forgetting the instance makes the wait happen once per text: a voice that falls silent later
    // does not halt the lines.
    s.speechInstance = 0;
    return false;
}

// The position comes from the time since the first step and is not summed up frame by frame: at
// speed 60, 1000 ms give 250 * 60 = 15000, about 14.6 pixels. The first call only sets the clock.
// As TextDrawScroll does not step while it waits for the speech, the rise counts from the end of
// that wait.
void sStep(TextBlock& b)
{
    const std::uint32_t t = GetTickCount();
    if (b.state == 0)
    {
        b.startTick = b.lastTick = t;
        b.state = 1;
        return;
    }
    // Several frames can fall within one clock value. The first such repeats are counted, and when
    // the clock moves, the time passed divided by that count becomes frameTime: 3 repeats before a
    // 15 ms jump give 5. Later repeats add frameTime, so the text also moves between clock
    // changes, until the next new value resets the extra.
    if (t == b.lastTick)
    {
        if (b.frameTime == 0)
            ++b.framesInTick;
        else
            b.accumulated += b.frameTime;
    }
    else
    {
        b.accumulated = 0;
        if (b.frameTime == 0 && b.framesInTick > 0)
            b.frameTime = (t - b.lastTick) / b.framesInTick;
        b.lastTick = t;
    }
    b.position = (b.accumulated + (t - b.startTick) / 4) * b.speed;
}

void sBand(const TextBlock& b, std::size_t line, int y, int firstRow, int rows)
{
    // A strip that has shrunk to nothing arrives with zero or negative rows and is dropped here,
    // so callers need no test of their own.
    if (rows > 0)
        VrWinFontDrawTextBand(b.lines[line].data(), s.panelX + 16, y, 0, std::max(firstRow, 0), rows);
}

void sDrawLines(const TextBlock& b)
{
    const std::size_t n = b.lines.size();
    if (n == 0)
        return;
    const int px = s.panelX + 16, py = s.panelY;
    std::size_t first = n, last = n;
    if (b.position != 0)
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::uint32_t r = b.position - TEXT_SCROLL_LINE_STEP * static_cast<std::uint32_t>(k);
            if (r > kRiseGone)
                continue;
            VrWinFontDrawText(b.lines[k].data(), px, py + 112 - static_cast<int>(r / 1024), 0, 0);
            if (first == n)
                first = k;
            last = k;
            // A line risen by less than one step is the lowest one moving. Going on to the next
            // would make the unsigned difference wrap round to a huge number.
            if (r < TEXT_SCROLL_LINE_STEP)
                break;
        }
    if (first == n)
    {
        // Reached when the last line has risen 94 pixels or more, or while the position is still
        // 0. The last line leaves as a shrinking strip: a rise of 100 gives risen 101 and 11 rows
        // at py + 11. At position 0 with several lines the subtraction wraps round, the test fails
        // and nothing is drawn.
        const std::uint32_t r = b.position - TEXT_SCROLL_LINE_STEP * static_cast<std::uint32_t>(n - 1) + 1024;
        if (r - 1024 <= kLastShown)
        {
            const int risen = static_cast<int>(r / 1024);
            sBand(b, n - 1, py + 112 - risen, 0, std::min(112 - risen, 18));
        }
        return;
    }
    const auto rise = [&](std::size_t k)
    { return static_cast<int>((b.position - TEXT_SCROLL_LINE_STEP * static_cast<std::uint32_t>(k)) / 1024); };
    if (first > 0)
    {
        // The first whole line has risen 76 to 93 pixels here, so the strip of the line above it
        // narrows from 18 rows to 1. With r0 = 80 it has 14 rows at py + 14.
        const int r0 = rise(first);
        sBand(b, first - 1, py + 94 - r0, 0, std::min(94 - r0, 18));
    }
    if (last + 1 < n)
    {
        // The loop stopped on this line, so r1 lies between 0 and 17. The strip below grows as r1
        // does: with a font height of 16, r1 = 5 gives row 12 and 4 rows, r1 = 12 gives row 5 and
        // 11 rows.
        const int r1 = rise(last), f = VrWinFontGetHeight(), row = 17 - r1;
        if (row < f)
            sBand(b, last + 1, py + 130 - r1, row, f - row);
    }
}

void sDraw(const TextBlock& b)
{
    // The caller steps the text before drawing it, so a text hidden by the preference still
    // advances, and still ends and runs its callback.
    if (!s.forced && !s.showPref)
        return;
    if (!VrGfxHasRenderer())
        return;
    const int previous = VrWinFontSetCurrent(FONT_FORMAL11);
    if (!s.questLog)
    {
        VrGfxFillRect(s.panelX, s.panelY - 5, s.panelX + TEXT_SCROLL_WIDTH, s.panelY - 5 + TEXT_SCROLL_BOX_HEIGHT,
                      0, 1);
        UiDrawBoxFrame({s.panelX - 1, s.panelY - 6, s.panelX + TEXT_SCROLL_WIDTH + 1, s.panelY + 117});
    }
    sDrawLines(b);
    VrWinFontSetCurrent(previous);
}

bool sAtEnd(const TextBlock& b)
{
    // The last line starts (n - 1) * 18 pixels after the first and needs 112 more to leave. Four
    // lines give 54 + 112 = 166, so the text ends once the position passes 166 whole pixels. At
    // speed 0 the position stays 0 and this end is not reached.
    const std::uint32_t n = static_cast<std::uint32_t>(b.lines.size());
    const std::uint32_t end = n <= 1 ? 130 : (n - 1) * 18 + 112;
    return b.position / 1024 > end;
}

// The text reached its end: true when the done callback opened a follow-up.
bool sEnd()
{
    s.skip = true;
    if (!s.npcActive)
    {
        s.block.reset();
        SelectSetScreenRect(nullptr);
    }
    // Closing must come before the callback. Done afterwards, it would destroy the block of a
    // follow-up the callback opened, stop its speech and take its handlers off the window.
    TextCloseScroll();
    int stays = 0;
    if (s.done)
        stays = s.done(s.doneArgument, 0, 0);
    else if (TextIsTimedOpen())
        TextFreeTimed();
    else if (s.npcActive)
        sNpcEnd(s.npcId);
    if (stays)
        return true;
    StartClickDelay();
    s.npcActive = false;
    SelectSetScreenRect(nullptr);
    sRegister(false);
    return false;
}

// The player or the speaker has gone: true when the text stops.
bool sSpeakerGone()
{
    CUnit* npc = sNpc();
    const bool npcGone = s.npcActive && (!npc || npc->mode == kModeDead);
    if (!IsPlayerGone() && !npcGone)
        return false;
    // With an NPC the block is not dropped here. The true result leaves kept false in
    // TextDrawScroll, which closes the text later in the same frame.
    if (s.npcActive)
    {
        sSend(CCMD_NPC_CANCEL, 1, s.npcId);
        sNpcStopSpeech(s.npcId);
        sNpcEnd(s.npcId);
    }
    else
        TextCloseScroll();
    StartClickDelay();
    s.npcActive = false;
    sRegister(false);
    return true;
}

void sOnSkipKey(ZMsgParams* p)
{
    s.forced = false;
    // An early key or click is swallowed without skipping. clicked is cleared as well, so that an
    // early click is not reported to the callback along with a later key.
    if (GetTickCount() - s.openTick <= TEXT_SCROLL_KEY_DELAY_MS)
    {
        s.clicked = false;
        return sSwallow(p);
    }
    if (TextSkip())
        sSwallow(p);
}

void sOnChar(ZMsgParams* p)
{
    // The character of the bound automap key is left unhandled, so it can go on to other handlers
    // and does not skip the text.
    if (CmdTblIsBound(kAutomapCommand, 1))
    {
        const std::uint16_t key = CmdTblGetBoundKey(kAutomapCommand, 1);
        if (key < 224 && p->wParam == key)
            return;
    }
    sOnSkipKey(p);
}

void sOnSysKey(ZMsgParams* p)
{
    if (p->wParam == kF4)
        return;
    sOnSkipKey(p);
}

void sOnMouseDown(ZMsgParams* p)
{
    s.clicked = true;
    // A click on the speaker itself is passed on unhandled. With no unit under the cursor but a
    // hover NPC set, the click is swallowed if that NPC is the speaker and passed on if it is
    // another. In the remaining cases the click skips the text.
    if (const CUnit* hovered = SelectGetHoverUnit())
    {
        if (s.npcActive && hovered->type == CUNIT_MONSTER && hovered->id == s.npcId)
            return;
    }
    else if (s.hoverNpc)
    {
        if (s.npcActive && s.hoverNpcId == s.npcId)
            return sSwallow(p);
        return;
    }
    sOnSkipKey(p);
}
} // namespace

void TextScrollSetHooks(const TextScrollHooks& hooks) { s.hooks = hooks; }

void TextShowScrollingText(CUnit* unit, std::uint16_t stringId)
{
    sPlaceDefault();
    s.sendDone = false;
    sResetMouse();
    sStopSpeech();
    if (unit)
    {
        // Tested against the old npcId before it is replaced below: when another NPC takes over,
        // the first one's talk is cancelled at the server. The same NPC speaking again sends
        // nothing.
        if (s.npcActive && s.npcId != unit->id && FindUnit(s.npcId, CUNIT_MONSTER))
        {
            sSend(CCMD_NPC_CANCEL, 1, s.npcId);
            sNpcStopSpeech(s.npcId);
        }
        s.npcActive = true;
        s.npcId = unit->id;
    }
    else
    {
        TextFreeTimed();
        s.npcActive = false;
        s.npcId = 0;
    }
    sBlockHover();
    sOpen(stringId, unit);
}

void TextShowScrollingTextAt(std::uint16_t stringId, int atQuestLog, int sendDone)
{
    if (atQuestLog)
    {
        s.questLog = true;
        s.panelX = UiGetOffsetX();
        s.panelY = kQuestLogTop - UiGetOffsetY();
    }
    else
        sPlaceDefault();
    sResetMouse();
    sStopSpeech();
    s.npcActive = false;
    sBlockHover();
    if (!sOpen(stringId, nullptr))
        return;
    // Set only after sOpen has succeeded, so a refused text leaves the forced and sendDone flags
    // of the open one as they were.
    s.forced = true;
    if (sendDone)
        for (std::uint16_t id : kSendDoneIds)
            if (id == stringId)
                s.sendDone = true;
}

void TextSetDoneCallback(TextDoneCallback function, void* argument)
{
    s.done = function;
    s.doneArgument = argument;
}

int TextSkip()
{
    s.skip = true;
    // The zero tells the input handlers that nothing was skipped, and they leave the message to
    // others.
    if (!s.npcActive && !s.scrollOpen)
        return 0;
    if (s.done)
    {
        TextCloseScroll();
        StartClickDelay();
        // On a non-zero result the follow-up already owns npcActive and the input table, so the
        // cleanup at the end must be passed over.
        if (s.done(s.doneArgument, 1, s.clicked ? 1 : 0))
        {
            s.clicked = false;
            return 1;
        }
        if (s.npcActive)
            sNpcEnd(s.npcId);
    }
    else
    {
        // For an NPC the block is not closed here: the next TextDrawScroll finds skip set and
        // closes it.
        if (s.npcActive)
            sNpcEnd(s.npcId);
        else
            TextCloseScroll();
        StartClickDelay();
    }
    s.npcActive = false;
    sRegister(false);
    s.clicked = false;
    return 1;
}

void TextSkipNow() { TextSkip(); }

void TextCloseScroll()
{
    SelectSetScreenRect(nullptr);
    s.block.reset();
    sStopSpeech();
    sRegister(false);
    // The flag is cleared after sending, so a second close of the same text does not report it to
    // the server again.
    if (s.sendDone)
        sSend(CCMD_QUEST_MESSAGE, 0xFFFFFFFFu, s.textId);
    s.sendDone = false;
}

void TextCancel()
{
    TextCloseScroll();
    s.forced = false;
    TextScrollFreeDialogue();
}

bool TextIsScrollOpen() { return s.block != nullptr; }

CUnit* TextGetSpeakerUnit()
{
    if (s.npcActive)
        return FindUnit(s.npcId, CUNIT_MONSTER);
    if (s.scrollOpen && s.objectId)
        return FindUnit(s.objectId, CUNIT_OBJECT);
    return nullptr;
}

const TextList* TextGetCurrentMessage() { return s.dialogue; }

void TextSetScrollPref(std::uint32_t value)
{
    s.showPref = value;
    ZRegSaveValue(kPrefKey, kPrefName, 0, value);
}

std::uint32_t TextGetScrollPref() { return s.showPref; }

void TextSetHoverNpc(const CUnit* unit)
{
    s.hoverNpc = unit != nullptr;
    s.hoverNpcId = unit ? unit->id : 0;
}

void TextClearHoverNpc() { TextSetHoverNpc(nullptr); }

void TextScrollInit()
{
    // The hooks are set from outside and must outlive the reset. The shutdown has to come before
    // the state is overwritten, or the dialogue list would leak and the registered rows would stay
    // on the window with the flag saying they are off.
    const TextScrollHooks hooks = s.hooks;
    TextScrollShutdown();
    s = ScrollState{};
    s.hooks = hooks;
    DWORD pref = 1;
    s.showPref = ZRegLoadValue(kPrefKey, kPrefName, 0, &pref) ? pref : 1;
    sPlaceDefault();
}

// Drops the block directly and not through TextCloseScroll, so no quest message is sent, and the
// speech is forgotten without a fade.
void TextScrollShutdown()
{
    TextScrollFreeDialogue();
    sRegister(false);
    s.block.reset();
    s.scrollOpen = s.npcActive = s.forced = s.sendDone = false;
    s.done = nullptr;
    SelectSetScreenRect(nullptr);
    s.speechInstance = 0;
    s.speechSound = 0;
}

// kept is true while the text waits, scrolls or has been replaced by a follow-up; otherwise the
// tail tears it down. sSpeakerGone and sEnd can destroy the block, so b must not be touched once
// either has ended the text.
void TextDrawScroll()
{
    bool kept = false;
    TextBlock* b = s.block.get();
    if (b && s.scrollOpen && b->state < 2)
    {
        if (s.skip)
            b->state = 2;
        else if (!sSpeakerGone())
        {
            kept = true;
            if (!sWaitsForSpeech())
            {
                sStep(*b);
                sDraw(*b);
                if (sAtEnd(*b))
                    kept = sEnd();
            }
        }
    }
    if (!kept && s.scrollOpen)
    {
        s.forced = false;
        s.npcActive = false;
        s.skip = true;
        s.scrollOpen = false;
        // A text left behind by an NPC's end is not shown again.
        if (s.block)
            TextCloseScroll();
        sRegister(false);
    }
    s.skip = false;
}

bool TextScrollPanelRect(std::int32_t rect[4])
{
    // Follows the same preference rule as sDraw, so no room is reserved for a box that is not
    // drawn.
    if (!s.block || !s.scrollOpen || (!s.forced && !s.showPref))
        return false;
    rect[0] = s.panelX;
    rect[1] = s.panelY;
    rect[2] = s.panelX + TEXT_SCROLL_WIDTH;
    rect[3] = s.panelY + 112;
    return true;
}

void TextScrollOnObjectText(std::uint32_t objectId, std::uint16_t stringId)
{
    s.objectId = objectId;
    TextShowScrollingTextAt(stringId, 0, 1);
}

void TextScrollOnDialogue(const std::uint8_t* packed)
{
    TextScrollFreeDialogue();
    s.dialogue = TextAllocList(0);
    // A refused image leaves an empty list: the NPC has nothing new to say.
    if (!TextUnpackList(s.dialogue, packed))
        TextClearList(s.dialogue);
    TextListNormalize(s.dialogue);
}

void TextScrollFreeDialogue()
{
    if (s.dialogue)
        TextFreeList(s.dialogue);
    s.dialogue = nullptr;
}

bool TextScrollEnd() { return s.block && sEnd(); }

const TextBlock* TextScrollBlock() { return s.block.get(); }
std::uint16_t TextScrollStringId() { return s.textId; }
void TextScrollPanelOrigin(int* x, int* y)
{
    *x = s.panelX;
    *y = s.panelY;
}
