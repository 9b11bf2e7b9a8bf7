// The quest log (panel 15): one tab per act reached, the act's quests in six slots, the
// selected quest's title and text; and the quest notice (panel 17) that a quest change shows
// while the log is closed. Positions here are panel coordinates.
#pragma once

#include <cstdint>

#include "gameui/quests/quest_log_entries.h"
#include "proto/client_commands.h"

inline constexpr int QUEST_LOG_ANIMATION_STEPS = 25;
inline constexpr std::uint32_t QUEST_LOG_STEP_MS = 101;

struct QuestLogView
{
    std::uint32_t openState; // 0 closed, 1 the notice, 2 the log
    std::uint32_t actTab;
    std::int32_t selected;
    int entryCount;
    const QuestLogEntry* entries; // entryCount of them
    const std::uint32_t* frames;  // the completion animation's frame per entry index
    bool replayRunning;
    std::int32_t pressedSlot;
    bool closePressed, replayPressed, noticePressed;
};
QuestLogView QuestLogGetView();

// Game start: everything closed and forgotten.
void QuestLogInit();
// The open state changes by the rules of the log; `now` in milliseconds.
void QuestLogToggle(std::uint32_t now);
void QuestLogSetActTab(std::uint32_t tab);
bool QuestLogActOpen(std::uint32_t tab);
void QuestLogPrepareAct(std::uint32_t act, bool clearPending);
void QuestLogMarkViewed();
// The draw's entry walk: builds the act tab's entries and steps their animation.
void QuestLogBuildEntries(std::uint32_t now);

// Mouse and keys, at panel coordinates; true when the log takes the message.
bool QuestLogMouseDown(int x, int y);
bool QuestLogMouseUp(int x, int y, std::uint32_t now);
void QuestLogEscape(std::uint32_t now);
void QuestLogOnSpeechDone();

// The server's messages.
void QuestLogOnInfoMessage(const std::uint8_t* m, int length); // SCmdQuestLogInfo, 42 bytes
void QuestLogOnQuestState(const std::uint8_t* m, int length);  // SCmdQuestState, 6 bytes
// The panel manager's open and close hooks of panels 15 and 17.
void QuestLogOnPanelOpen();
void QuestLogOnPanelClose();
void QuestNoticeOnPanelClose();
// The notice's click: the log opens on the pending slot.
void QuestNoticeClick(std::uint32_t now);
// The notice's buttons, `inside` its hit test: true when the notice takes the message.
bool QuestNoticeMouseDown(bool inside);
bool QuestNoticeMouseUp(bool inside, std::uint32_t now);
// The player went away while the notice was shown.
void QuestNoticeDrop();

// The client object hooks: each preload runs once until the log's one-shot flags clear (game
// start, a mouse up in the log, a change of act tab). Game event 36 asks for a spawn; while it is
// asked and no group is present, an object spawns 2 to 4 client-only monsters (the count drawn
// from the player's seed) and the group's last one is watched. Returns the count made.
void QuestPreloadMonster211();
void QuestPreloadMonsters537();
void QuestOnGameEvent36();
bool QuestIsSpawnRequested();
bool QuestIsSpawnAlive();
int QuestSpawnLocalMonsters(int x, int y);

// Where the notice sits: placement 0-3 by the panel split, the 800 x 600 mode and whether the
// stat button (panel 6) and the character panel (panel 2) are open; its screen rectangle.
struct QuestNoticeRect
{
    int x0, x1, y0, y1, captionY;
};
int QuestNoticePlacement(std::uint32_t split, bool big, bool statButtonOpen, bool characterOpen);
QuestNoticeRect QuestNoticeRectOf(int placement, int width, int height, std::uint32_t split);
bool QuestNoticeHit(const QuestNoticeRect& r, int x, int y);

// What the log reaches outside itself; tests replace them. Null entries are left alone.
struct QuestLogHooks
{
    bool (*playerPresent)();
    bool (*expansion)();
    std::uint32_t (*playerAct)();
    bool (*openPanel)(std::uint32_t panel, bool open); // the panel manager's answer
    void (*send)(const std::uint8_t* m, int length);
    void (*playSound)(int sound);
    void (*message)(std::uint16_t text); // a timed message
    bool (*startSpeech)(std::uint16_t speech);
    QuestRecord* (*playerFlags)(); // the client's copy the log marks viewed
    // Flag 0x2 of the first flag word cleared on every client monster of the class.
    void (*clearMonsterFlag)(std::uint32_t monsterClass);
    void (*quitGame)();
    void (*dayPeriod5)(); // the act environment around the player
    void (*preloadMonster)(std::uint32_t monsterClass, int mode);
    void (*markEnding)(bool expansion);
    void (*requestEndMovie7)();
    std::uint32_t (*stepPlayerSeed)(bool* stepped); // the new low word
    // A client-only monster of the class at (x, y): its id, 0 when none was made.
    std::uint32_t (*spawnLocalMonster)(std::uint32_t monsterClass, int x, int y);
    bool (*unitAlive)(std::uint32_t id);
};
void QuestLogSetHooks(const QuestLogHooks* hooks); // null: the client's own
