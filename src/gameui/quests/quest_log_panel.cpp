// The quest log's states, tabs, selection, clicks and the server's quest messages.
#include "gameui/quests/quest_log_panel.h"

#include <cstring>

#include "client/core/client_main.h"
#include "client/core/senders.h"
#include "client/looks/unit_gfx_info.h"
#include "client/game/end_screen.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/panel_manager.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/skills/skill_player.h"
#include "gameui/ui_parts.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/environment.h"
#include "tables/seed.h"

namespace
{

// Keeps the quest log's state and changes it on clicks, server messages and the panel manager's
// open and close hooks. One State holds whether the notice or the log is up, the act tab, the
// selected slot, the entries and the press marks, and the draw code reads it through
// QuestLogGetView. Calls to the rest of the client go through sHooks, and each hook is checked for
// null before use. QuestLogBuildEntries is meant for every drawn frame: it rebuilds the entries,
// steps the completion animation and reports finished quests as viewed. QuestLogInit must come
// first, because the remembered and pending slots read as slot 0 until it sets them to -1.
constexpr int kSlots = 6;
constexpr int kActs = 5;
constexpr int kSlotCorner[kSlots][2] = {{32, 65}, {128, 65}, {224, 65}, {32, 163}, {128, 163}, {224, 163}};
constexpr std::uint8_t kSoundClick = 4;

bool DefaultPlayerPresent() { return SkillFigPlayerUnit() != nullptr; }
std::uint32_t DefaultPlayerAct()
{
    const DungeonAct* act = ClientGetAct();
    return act ? DungeonGetActNo(act) : 0;
}
bool DefaultOpenPanel(std::uint32_t panel, bool open)
{
    return SetPanelState(panel, open ? PANEL_OPEN : PANEL_CLOSE, 0) == 1;
}
void DefaultPlaySound(int sound)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(sound);
}
void DefaultMessage(std::uint16_t) {}
int SpeechDone(void*, int, int)
{
    // Lets the replay button and the quest text come back, then removes itself as the callback so
    // it runs once per speech.
    QuestLogOnSpeechDone();
    TextSetDoneCallback(nullptr, nullptr);
    return 0;
}
bool DefaultStartSpeech(std::uint16_t speech)
{
    TextShowScrollingTextAt(speech, 1, 0);
    TextSetDoneCallback(SpeechDone, nullptr);
    return true;
}
QuestRecord* DefaultPlayerFlags()
{
    // The NPC menus own the client's copy of 0x28; the log only sets "viewed" in it.
    return const_cast<QuestRecord*>(NpcGetQuestFlags());
}

void ClearFlagOf(CUnit* unit, void* monsterClass)
{
    if (unit->classId == *static_cast<const std::uint32_t*>(monsterClass))
        unit->flags1 &= ~0x2u;
}
void DefaultClearMonsterFlag(std::uint32_t monsterClass)
{
    CUnitForEachMain(CUNIT_MONSTER, ClearFlagOf, &monsterClass);
}
void DefaultQuit() { SetGameQuitFlag(true); }
void DefaultDayPeriod5()
{
    // Without a loaded act environment the change is lost (the act loader keeps no pending period).
    DungeonAct* act = ClientGetAct();
    if (!act || !act->env)
        return;
    EnvSetTime(act, GetPlayerRoom(), 5,
               static_cast<std::int32_t>(ENV_NORMAL_DAY[5].start * act->env->ticksPerUnit), act->env->alternate);
}
void DefaultPreloadMonster(std::uint32_t monsterClass, int mode) { GfxPreloadMonsterCof(monsterClass, mode != 0); }
void DefaultMarkEnding(bool expansion)
{
    // The expansion ending only marks the end screen; the classic one stores the difficulty
    // progress and marks the game as completed.
    if (expansion)
        SetEndScreenShown(true);
    else
    {
        StoreDifficultyProgress();
        SetGameCompleted(true);
    }
}
void DefaultRequestEndMovie7() { SetPlayExpansionOutro(true); }
std::uint32_t DefaultStepPlayerSeed(bool* stepped)
{
    // The seed is stepped on a copy and both halves are written back, so the next draw continues
    // the sequence. The stepped flag tells a missing player from a drawn value of 0.
    CUnit* p = GetPlayerUnit();
    *stepped = p != nullptr;
    if (!p)
        return 0;
    Seed seed{p->seedLow, p->seedHigh};
    const std::uint32_t low = SeedStep(&seed);
    p->seedLow = seed.low, p->seedHigh = seed.high;
    return low;
}
std::uint32_t DefaultSpawnLocalMonster(std::uint32_t monsterClass, int x, int y)
{
    CMonsterCreateRecord r;
    r.id = CUnitNextLocalId(), r.classId = monsterClass, r.x = x, r.y = y;
    CUnit* u = CUnitCreateMonster(r, nullptr, nullptr, 0, 0, true);
    return u ? r.id : 0;
}
bool DefaultUnitAlive(std::uint32_t id) { return FindClientUnit(id, CUNIT_MONSTER) != nullptr; }

const QuestLogHooks kDefaultHooks = {DefaultPlayerPresent,
                                     ClientIsExpansionGame,
                                     DefaultPlayerAct,
                                     DefaultOpenPanel,
                                     SendGameMessage,
                                     DefaultPlaySound,
                                     DefaultMessage,
                                     DefaultStartSpeech,
                                     DefaultPlayerFlags,
                                     DefaultClearMonsterFlag,
                                     DefaultQuit,
                                     DefaultDayPeriod5,
                                     DefaultPreloadMonster,
                                     DefaultMarkEnding,
                                     DefaultRequestEndMovie7,
                                     DefaultStepPlayerSeed,
                                     DefaultSpawnLocalMonster,
                                     DefaultUnitAlive};
QuestLogHooks sHooks = kDefaultHooks;

struct State
{
    // 0 is nothing shown, 1 the notice, 2 the log itself.
    std::uint32_t openState = 0;
    std::uint32_t actTab = 0;
    std::int32_t selected = -1;
    // The slot last clicked on each act tab, -1 for none.
    std::int32_t remembered[kActs];
    // The slot of quest news that raised the notice, per act, -1 for none. It wins over the
    // remembered slot when the act is prepared.
    std::int32_t pending[kActs];
    QuestLogEntry entries[kSlots];
    int count = 0;
    // Indexed like entries, not by slot. The same index is another quest on another tab, so a tab
    // change has to clear both frame and tick.
    std::uint32_t frame[kSlots] = {};
    // Time of the last animation step; 0 means the clock has not started.
    std::uint32_t tick[kSlots] = {};
    bool entryPressed = false;
    std::int32_t pressedSlot = -1;
    bool closePressed = false, replayPressed = false, noticePressed = false, replayRunning = false;
    std::uint32_t closeTick = 0;
    // Monster 211 preloaded, monsters 537-539 preloaded, spawn requested, group present.
    bool oneShot[4] = {};
    // Only the last monster of a group is kept, and the alive test follows that one alone.
    std::uint32_t lastSpawned = 0;
};
State s;

void Send(const std::uint8_t* m, int n)
{
    if (sHooks.send)
        sHooks.send(m, n);
}
void Sound(int id)
{
    if (sHooks.playSound)
        sHooks.playSound(id);
}
void Message(std::uint16_t text)
{
    if (sHooks.message)
        sHooks.message(text);
}
bool Expansion() { return sHooks.expansion && sHooks.expansion(); }
// Flag 12 is set in the client's own record as well as reported, so the next evaluation sees the
// quest as viewed without waiting for the server. The index is sent low byte first: 35 goes out as
// 35, 0.
void SendViewed(std::uint32_t flagIndex)
{
    if (QuestRecord* flags = sHooks.playerFlags ? sHooks.playerFlags() : nullptr)
        QuestRecordSetFlag(flags, flagIndex, 12);
    const std::uint8_t m[3] = {CCMD_QUEST_LOG_VIEWED, static_cast<std::uint8_t>(flagIndex & 0xFF),
                               static_cast<std::uint8_t>(flagIndex >> 8)};
    Send(m, 3);
}
void ClearPressed()
{
    s.entryPressed = false;
    s.pressedSlot = -1;
    s.closePressed = s.replayPressed = false;
    std::memset(s.oneShot, 0, sizeof s.oneShot);
}
bool InRect(int x, int y, int x0, int x1, int y0, int y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
bool OnClose(int x, int y) { return InRect(x, y, 278, 313, 392, 425); }
bool OnReplay(int x, int y) { return InRect(x, y, 230, 259, 391, 423); }
// The boxes are 56 by 52 with the far edges excluded, unlike the inclusive button boxes: slot 0
// covers x 32 to 87 and y 65 to 116.
int SlotAt(int x, int y)
{
    for (int i = 0; i < kSlots; ++i)
        if (x >= kSlotCorner[i][0] && x < kSlotCorner[i][0] + 56 && y >= kSlotCorner[i][1] &&
            y < kSlotCorner[i][1] + 52)
            return i;
    return -1;
}
// Without a hook the player counts as present.
bool PlayerPresent() { return !sHooks.playerPresent || sHooks.playerPresent(); }

void Close(bool)
{
    // The state is cleared before the panel is told to close, so a close hook run by that call
    // already finds the log closed. State 1 is left alone, as it belongs to the notice.
    if (s.openState == 2)
    {
        s.openState = 0;
        s.noticePressed = s.replayRunning = false;
    }
    if (sHooks.openPanel)
        sHooks.openPanel(PANEL_QUEST_LOG, false);
}

void OpenSteps()
{
    // Set first, so a second call through the open hook or from Open does not repeat these steps.
    s.openState = 2;
    QuestLogSetActTab(sHooks.playerAct ? sHooks.playerAct() : 0);
    // Pending news is kept here, because the server's answer to the request below prepares the
    // same act again and clears it then.
    QuestLogPrepareAct(s.actTab, false);
    const std::uint8_t m[1] = {CCMD_REQUEST_QUEST_INFO};
    Send(m, 1);
}

void Open()
{
    // The panel manager runs the opening steps through its open hook; a manager without one
    // leaves them to us.
    if (sHooks.openPanel && sHooks.openPanel(PANEL_QUEST_LOG, true) && s.openState != 2)
        OpenSteps();
}

// A quest's news: the notice while the log is closed, else the row's state.
void Update(std::uint32_t questId, std::uint8_t state)
{
    const QuestLogRow* row = QuestLogFindQuest(questId);
    if (!row)
        return;
    if (s.openState == 0)
    {
        if (sHooks.openPanel && sHooks.openPanel(PANEL_QUEST_NOTICE, true))
        {
            // The quest is remembered only when the notice really opened. While the notice is up
            // further news is dropped, so the first quest stays the pending one.
            if (row->act < kActs)
                s.pending[row->act] = row->slot;
            s.openState = 1;
        }
        return;
    }
    if (s.openState != 2)
        return;
    QuestLogSetRowState(row->flagIndex, state);
    // During a replay the selection stays put, so the speech and the selected quest still match.
    if (!s.replayRunning && row->act == s.actTab)
        s.selected = row->slot;
}

} // namespace

void QuestLogSetHooks(const QuestLogHooks* hooks) { sHooks = hooks ? *hooks : kDefaultHooks; }

QuestLogView QuestLogGetView()
{
    return {s.openState,     s.actTab,      s.selected,     s.count,         s.entries,      s.frame,
            s.replayRunning, s.pressedSlot, s.closePressed, s.replayPressed, s.noticePressed};
}

void QuestLogInit()
{
    s = State{};
    for (int i = 0; i < kActs; ++i)
        s.remembered[i] = s.pending[i] = -1;
    QuestLogResetEntries();
}

// Tab t is open when flag 0 is set on its row and on those of all tabs before it: tab 2 needs rows
// 7 and 15. The first table entry is never read, since tab 0 is open even without a flag record.
bool QuestLogActOpen(std::uint32_t tab)
{
    static constexpr unsigned kFlagQuest[kActs] = {0, 7, 15, 23, 26};
    if (tab >= kActs)
        return false;
    const QuestRecord* flags = sHooks.playerFlags ? sHooks.playerFlags() : nullptr;
    for (std::uint32_t t = 1; t <= tab; ++t)
        if (!flags || !QuestRecordTestFlag(flags, kFlagQuest[t], 0))
            return false;
    return true;
}

void QuestLogSetActTab(std::uint32_t tab)
{
    if (tab >= kActs)
        tab = 0;
    // Falls back to the nearest open tab below: asking for tab 3 with only row 7 completed ends on
    // tab 1.
    while (tab > 0 && !QuestLogActOpen(tab))
        --tab;
    s.actTab = tab;
    s.selected = s.pressedSlot = -1;
    std::memset(s.frame, 0, sizeof s.frame);
    std::memset(s.tick, 0, sizeof s.tick);
}

// Chooses the selected slot in order: pending news, the first changed or newly finished quest, the
// slot remembered for the act, then the first open quest. With none of these the selection stays
// -1.
void QuestLogPrepareAct(std::uint32_t act, bool clearPending)
{
    s.selected = -1;
    if (act >= kActs || (act == 4 && !Expansion()))
        return;
    if (s.pending[act] >= 0)
        s.selected = s.pending[act];
    else
    {
        int counted = 0;
        std::int32_t fallback = -1;
        const QuestLogRow* rows = QuestLogGetRows();
        for (int q = 0; q < QUEST_LOG_ROWS; ++q)
        {
            if (!rows[q].present || rows[q].act != act)
                continue;
            QuestLogEntry e;
            e.flagIndex = rows[q].flagIndex;
            QuestLogEvaluateEntry(&e);
            // Evaluating stores the state as seen, so a quest counts as changed only the first
            // time. Stopping here leaves the later rows of the act unevaluated.
            if (e.changed == 1 || e.status == QUEST_DONE_UNVIEWED)
            {
                s.selected = e.slot;
                break;
            }
            ++counted;
            if (e.status == QUEST_OPEN && fallback < 0)
                fallback = e.slot;
        }
        if (counted > 0 && s.selected < 0)
            s.selected = s.remembered[act] >= 0 ? s.remembered[act] : fallback;
    }
    // Drops the pending slots of all acts, not just of the one prepared.
    if (clearPending)
        for (std::int32_t& p : s.pending)
            p = -1;
}

// Leaving a tab or closing the log counts as viewing its finished quests, even when their
// animation has not ended.
void QuestLogMarkViewed()
{
    for (int i = 0; i < s.count; ++i)
        if (s.entries[i].status == QUEST_DONE_UNVIEWED)
            SendViewed(s.entries[i].flagIndex);
}

void QuestLogToggle(std::uint32_t now)
{
    if (s.openState == 2)
    {
        Close(false);
        s.closeTick = now;
        return;
    }
    if (s.openState == 1)
    {
        // Reset before opening, so a refused open leaves the plain closed state and later news can
        // raise the notice again.
        s.openState = 0;
        Open();
        return;
    }
    // After a close, toggles are ignored for 250 ms: closed at 1000, a toggle at 1200 does nothing
    // and one at 1250 opens. The unsigned difference also holds when the clock wraps.
    if (now - s.closeTick < 250 || !PlayerPresent())
        return;
    Open();
}

void QuestLogBuildEntries(std::uint32_t now)
{
    s.count = 0;
    if (s.actTab >= kActs)
        return;
    const QuestLogRow* rows = QuestLogGetRows();
    // Entries follow the table's row order and stop at six, the size of the arrays.
    for (int q = 0; q < QUEST_LOG_ROWS && s.count < kSlots; ++q)
    {
        if (!rows[q].present || rows[q].act != s.actTab || rows[q].icon > 26)
            continue;
        const int i = s.count++;
        QuestLogEntry& e = s.entries[i];
        e = QuestLogEntry{};
        e.flagIndex = rows[q].flagIndex;
        QuestLogEvaluateEntry(&e);
        e.shown = 1;
        if (e.status != QUEST_DONE_UNVIEWED)
            continue;
        if (s.frame[i] >= QUEST_LOG_ANIMATION_STEPS)
        {
            // The last step is the viewing: sent once, then frame 24 stays.
            if (s.frame[i] == QUEST_LOG_ANIMATION_STEPS)
                SendViewed(e.flagIndex);
            // One past the last step marks the viewing as sent, so it does not go out again on the
            // next frame if the entry still reads as unviewed.
            s.frame[i] = QUEST_LOG_ANIMATION_STEPS + 1;
            continue;
        }
        // The first frame only starts the clock; the first step comes QUEST_LOG_STEP_MS later. A
        // call makes one step at most, so a slow frame delays the animation and skips nothing.
        if (s.tick[i] == 0)
            s.tick[i] = now;
        if (now - s.tick[i] >= QUEST_LOG_STEP_MS)
        {
            s.tick[i] = now;
            // The sound goes with the step from 0 to 1, so it plays once per animation, and only
            // in the expansion.
            if (++s.frame[i] == 1 && Expansion())
                Sound(14);
        }
    }
}

bool QuestLogMouseDown(int x, int y)
{
    // While a speech replays, clicks are swallowed but have no effect.
    if (s.replayRunning)
        return true;
    if (y >= 0 && y <= 27 && x >= 0 && x <= 319)
    {
        const bool exp = Expansion();
        // Five tabs of 64 or four of 80 fill the same 320: x 200 is tab 3 in the expansion and tab
        // 2 in the classic game.
        const int width = exp ? 64 : 80;
        const std::uint32_t t = static_cast<std::uint32_t>(x / width);
        if (t != s.actTab && t < static_cast<std::uint32_t>(exp ? 5 : 4))
        {
            // The entries still belong to the old tab here, so its finished quests are marked
            // before the switch.
            QuestLogMarkViewed();
            QuestLogSetActTab(t);
            // Uses the stored tab, not the clicked one, since a tab that is not open falls back to
            // a lower one.
            QuestLogPrepareAct(s.actTab, true);
            ClearPressed();
        }
        return true;
    }
    const int slot = SlotAt(x, y);
    if (slot >= 0 && slot < s.count)
    {
        for (int i = 0; i < s.count; ++i)
            if (s.entries[i].valid && s.entries[i].slot == slot)
            {
                s.entryPressed = true;
                s.pressedSlot = slot;
                Sound(kSoundClick);
                break;
            }
        return true;
    }
    if (OnClose(x, y))
    {
        s.closePressed = true;
        Sound(kSoundClick);
    }
    else if (OnReplay(x, y))
    {
        s.replayPressed = true;
        Sound(kSoundClick);
    }
    return true;
}

// A click counts only when press and release fall on the same target. The press marks are cleared
// at the end whatever happened.
bool QuestLogMouseUp(int x, int y, std::uint32_t now)
{
    if (s.closePressed)
    {
        if (OnClose(x, y))
            QuestLogToggle(now);
    }
    else if (!s.replayRunning)
    {
        if (s.pressedSlot >= 0)
        {
            if (SlotAt(x, y) == s.pressedSlot)
            {
                s.selected = s.pressedSlot;
                s.remembered[s.actTab] = s.pressedSlot;
            }
        }
        else if (s.replayPressed && OnReplay(x, y) && s.selected >= 0)
        {
            for (int i = 0; i < s.count; ++i)
            {
                const QuestLogEntry& e = s.entries[i];
                // The selection names a slot, so the entry is searched for by slot instead of
                // being indexed.
                if (e.slot != s.selected)
                    continue;
                // Both values stand for "no speech", and the replay begins only if the hook
                // reports that the speech started.
                if (e.speech != QUEST_NO_TITLE && e.speech != QUEST_NO_TEXT && sHooks.startSpeech &&
                    sHooks.startSpeech(e.speech))
                    s.replayRunning = true;
                break;
            }
        }
    }
    ClearPressed();
    return true;
}

void QuestLogEscape(std::uint32_t now)
{
    Close(true);
    // Stamped as in the toggle, so a key press right after Escape does not reopen the log at once.
    s.closeTick = now;
}

void QuestLogOnSpeechDone() { s.replayRunning = false; }

void QuestLogOnInfoMessage(const std::uint8_t* m, int length)
{
    // A short message stores nothing and leaves the selection and the pending news as they were.
    if (!QuestLogStoreInfo(m, length))
        return;
    s.noticePressed = false;
    QuestLogPrepareAct(s.actTab, true);
}

void QuestLogOnQuestState(const std::uint8_t* m, int length)
{
    if (!m || length < 6)
        return;
    const std::uint32_t quest = m[1];
    const std::uint8_t kind = m[2];
    const std::uint8_t state = m[3];
    const std::int16_t value = static_cast<std::int16_t>(m[4] | (m[5] << 8));
    // The kinds are tested in this order and each branch returns, so a message with bits 0 and 1
    // both set runs only the first. What matches none is a plain state change.
    if (kind & 1)
    {
        if (quest == 3)
            Message(3708);
        else if (quest == 4 && sHooks.clearMonsterFlag)
            sHooks.clearMonsterFlag(146);
        else if (quest == 10 && sHooks.dayPeriod5)
            sHooks.dayPeriod5();
        else if (quest == 13 && sHooks.preloadMonster)
            sHooks.preloadMonster(211, 1);
        else if (quest == 15)
            Message(3710);
        else if (quest == 23 && sHooks.quitGame)
            sHooks.quitGame();
        else if (quest == 33)
            Sound(237);
        return;
    }
    if (kind & 2)
    {
        switch (quest)
        {
        case 4:
            Sound(241);
            break;
        case 8:
        case 14:
        case 18:
        case 22:
        case 35:
            Sound(7);
            break;
        case 23:
            if (sHooks.markEnding)
                sHooks.markEnding(Expansion());
            break;
        case 32:
            Sound(217);
            break;
        case 33:
            Sound(243);
            break;
        case 36:
            if (sHooks.requestEndMovie7)
                sHooks.requestEndMovie7();
            break;
        default:
            break;
        }
        return;
    }
    if (kind == 16)
    {
        // For quest 33 the value is the sound number itself, and negative values play nothing.
        if (quest == 33 && value >= 0)
            Sound(value);
        else if (quest == 10)
        {
            Sound(2456);
            Sound(2474);
        }
        return;
    }
    if (kind & 32)
    {
        if (quest == 33)
        {
            if (sHooks.clearMonsterFlag)
                sHooks.clearMonsterFlag(527);
            return;
        }
        if (quest == 32)
        {
            // The setter replaces all three values, so the count and picture frame are read back
            // and passed in unchanged.
            QuestLogSetValues(QuestLogCountValue(), static_cast<std::uint16_t>(value), QuestLogPictureFrame());
            Update(quest, state);
            return;
        }
        const QuestRecord* flags = sHooks.playerFlags ? sHooks.playerFlags() : nullptr;
        // Row 1 with flag 0 or 1 set takes no more counts.
        if (flags && (QuestRecordTestFlag(flags, 1, 0) || QuestRecordTestFlag(flags, 1, 1)))
            return;
        const std::uint32_t count = value < 0 || value > 5 ? 666u : static_cast<std::uint32_t>(value);
        QuestLogSetValues(count, QuestLogNumberValue(), QuestLogPictureFrame());
        // A value of 5 goes through Update and can raise the notice. Other values only set the
        // state of row 1 quietly: 3 gives state 3, and a negative value becomes a huge number that
        // is stored as 0.
        if (value == 5)
        {
            if (quest != 23)
                Update(quest, state);
            return;
        }
        QuestLogSetRowState(1, static_cast<std::uint32_t>(value));
        return;
    }
    Update(quest, state);
}

void QuestLogOnPanelOpen()
{
    if (s.openState != 2)
        OpenSteps();
}

void QuestLogOnPanelClose()
{
    if (s.actTab < kActs)
        QuestLogMarkViewed();
    s.noticePressed = false;
    s.openState = 0;
    s.replayRunning = false;
}

void QuestNoticeOnPanelClose()
{
    // Only state 1 is cleared, so closing the notice because the log opened leaves the log's state
    // alone.
    if (s.openState == 1)
        s.openState = 0;
}

void QuestNoticeClick(std::uint32_t now)
{
    // The notice closes first. Its close hook may already have set the state to 0, and the toggle
    // goes on to open the log from 0 as well as from 1.
    if (sHooks.openPanel)
        sHooks.openPanel(PANEL_QUEST_NOTICE, false);
    QuestLogToggle(now);
}

bool QuestNoticeMouseDown(bool inside)
{
    s.noticePressed = inside;
    if (inside)
        Sound(kSoundClick);
    return inside;
}

bool QuestNoticeMouseUp(bool inside, std::uint32_t now)
{
    // The press is read and cleared before anything else, so a release outside cancels it and a
    // later release alone cannot click.
    const bool was = s.noticePressed;
    s.noticePressed = false;
    if (!was || !inside)
        return false;
    QuestNoticeClick(now);
    return true;
}

void QuestNoticeDrop()
{
    if (sHooks.openPanel)
        sHooks.openPanel(PANEL_QUEST_NOTICE, false);
    if (s.openState == 1)
    {
        s.openState = 0;
        s.noticePressed = false;
    }
}

// Returns an index into the place table below. Split 2 takes the right-hand places 1 and 3, other
// splits the left-hand 0 and 2. Places 2 and 3 sit 55 higher and serve small screens, except that
// an open character panel with split 2 gives place 1 there too.
int QuestNoticePlacement(std::uint32_t split, bool big, bool statButtonOpen, bool characterOpen)
{
    if (statButtonOpen && !characterOpen)
        return big ? (split == 2 ? 1 : 0) : (split == 2 ? 3 : 2);
    if (split != 2)
        return big ? 0 : 2;
    return big || characterOpen ? 1 : 3;
}

QuestNoticeRect QuestNoticeRectOf(int placement, int width, int height, std::uint32_t split)
{
    static constexpr QuestNoticeRect kAt[4] = {
        {40, 75, 340, 375, 337}, {360, 395, 340, 375, 337}, {40, 75, 285, 320, 282}, {360, 395, 285, 320, 282}};
    QuestNoticeRect r = kAt[placement >= 0 && placement < 4 ? placement : 0];
    // The places are laid out for 640 x 480 and move down with the screen's height. Only split 2
    // also moves right: at 800 x 600 it shifts by 80 and 120.
    const int dy = height - 480, dx = split == 2 ? (width - 640) / 2 : 0;
    r.x0 += dx, r.x1 += dx;
    r.y0 += dy, r.y1 += dy, r.captionY += dy;
    return r;
}

bool QuestNoticeHit(const QuestNoticeRect& r, int x, int y)
{
    // The edges themselves do not count as a hit.
    return x > r.x0 && x < r.x1 && y > r.y0 && y < r.y1;
}

void QuestPreloadMonster211()
{
    // Marked as done before the call, so repeated calls load nothing until the marks are cleared.
    if (s.oneShot[0] || !sHooks.preloadMonster)
        return;
    s.oneShot[0] = true;
    sHooks.preloadMonster(211, 1);
}

void QuestPreloadMonsters537()
{
    if (s.oneShot[1] || !sHooks.preloadMonster)
        return;
    s.oneShot[1] = true;
    for (std::uint32_t c = 537; c <= 539; ++c)
        sHooks.preloadMonster(c, 0);
}

void QuestOnGameEvent36() { s.oneShot[2] = true; }
bool QuestIsSpawnRequested() { return s.oneShot[2]; }
bool QuestIsSpawnAlive()
{
    return s.oneShot[3] && s.lastSpawned != 0 && sHooks.unitAlive && sHooks.unitAlive(s.lastSpawned);
}

int QuestSpawnLocalMonsters(int x, int y)
{
    // The request stays set after a spawn, so a new group may follow once the last monster made
    // can no longer be found.
    if (!QuestIsSpawnRequested() || QuestIsSpawnAlive() || !sHooks.stepPlayerSeed || !sHooks.spawnLocalMonster)
        return 0;
    bool stepped = false;
    const std::uint32_t low = sHooks.stepPlayerSeed(&stepped);
    if (!stepped)
        return 0;
    // Two to four monsters: a draw of 7 gives 7 % 3 + 2 = 3. Without a player nothing was drawn,
    // and the method has already returned.
    const int n = static_cast<int>(low % 3) + 2;
    int made = 0;
    // Even ones are placed at x, y and odd ones one step further on both axes. A failed spawn
    // returns 0, is not counted and leaves the last id as it was.
    for (int i = 0; i < n; ++i)
        if (const std::uint32_t id = sHooks.spawnLocalMonster(149, x + i % 2, y + i % 2))
            s.lastSpawned = id, ++made;
    s.oneShot[3] = made > 0;
    return made;
}
