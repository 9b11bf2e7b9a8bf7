// The quest log and notice in the panel manager, the frame draw and the server's messages.
#include "gameui/quests/quest_log_install.h"

#include <initializer_list>

#include "base/window_message.h"
#include "client/game/game_mouse.h"
#include "client/act/game_act.h"
#include "client/handlers/ui_handlers.h"
#include "client/units/object.h"
#include "gameui/panel_manager.h"
#include "gameui/quests/quest_log_draw.h"
#include "gameui/quests/quest_log_panel.h"
#include "gameui/skills/skill_player.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/clock.h"
#include "proto/server_messages.h"

namespace
{

// Connects the quest log and notice to the panel manager, the frame draw, the UI's start, stop and
// reset steps, the object hooks and the server messages. Mouse messages arrive as screen points;
// for the log they are turned into panel points and passed to the panel code, while the notice is
// tested in screen points. Server messages run through sCopy, which feeds the quest code and then
// calls the sink that was there before. QuestLogInstall may run again without chaining to itself.
constexpr std::uint8_t kGameEvent = SCMD_GAME_EVENT;
constexpr std::uint8_t kQuestLogInfo = SCMD_QUEST_LOG_INFO;

ClientUiMessageSinks sBefore;

// Panel points lie on a 640x480 frame at the screen's bottom left.
void sPanelPoint(const ZMsgParams* p, int* x, int* y, int* mx, int* my)
{
    *mx = static_cast<std::int16_t>(p->lParam & 0xFFFF);
    *my = static_cast<std::int16_t>(p->lParam >> 16);
    *x = *mx - UiGetOffsetX();
    *y = *my - (UiGetScreenHeight() - 480 + UiGetOffsetY());
}
// The log covers the left half above the bottom 49 rows: at 800 x 600, x over 400 or y over 551 is
// outside.
bool sOutside(int mx, int my) { return mx > UiGetScreenWidth() / 2 || my > UiGetScreenHeight() - 49; }
void sTake(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
}

void sDown(ZMsgParams* p)
{
    int x, y, mx, my;
    sPanelPoint(p, &x, &y, &mx, &my);
    // QuestLogMouseDown claims every point it is given, so this test is what leaves clicks beside
    // the log to others.
    if (sOutside(mx, my))
        return;
    if (QuestLogMouseDown(x, y))
        sTake(p);
}
void sUp(ZMsgParams* p)
{
    int x, y, mx, my;
    sPanelPoint(p, &x, &y, &mx, &my);
    // Runs before the outside test, so a press that began on the log is cleared even when the
    // button is released elsewhere.
    QuestLogMouseUp(x, y, GetTickCount());
    if (sOutside(mx, my))
        return;
    GameReleaseMouseButtons();
    sTake(p);
}
void sEscape(ZMsgParams* p)
{
    sTake(p);
    QuestLogEscape(GetTickCount());
}

void sDraw()
{
    // With no player unit or during a cinematic the log closes itself instead of drawing.
    if (!SkillFigPlayerUnit() || GetPanelStateFast(PANEL_CINEMATIC))
    {
        QuestLogEscape(GetTickCount());
        return;
    }
    QuestLogBuildEntries(GetTickCount());
    QuestLogDrawPanel(ClientIsExpansionGame());
}

void sClose()
{
    // Sends the viewed marks from the entries still held. The art can go at the same time, since
    // the next draw loads it again.
    QuestLogOnPanelClose();
    QuestLogFreeArt();
}

void sStop()
{
    QuestLogFreeArt();
    QuestNoticeFreeArt();
}

void sNoticeDraw()
{
    if (!SkillFigPlayerUnit())
    {
        QuestNoticeDrop();
        return;
    }
    QuestNoticeDraw();
}
bool sNoticeInside(const ZMsgParams* p)
{
    // The signed casts keep points left of or above the window negative instead of turning them
    // into large numbers.
    return QuestNoticeHit(QuestNoticeRectNow(), static_cast<std::int16_t>(p->lParam & 0xFFFF),
                          static_cast<std::int16_t>(p->lParam >> 16));
}
void sNoticeDown(ZMsgParams* p)
{
    if (QuestNoticeMouseDown(sNoticeInside(p)))
        sTake(p);
}
void sNoticeUp(ZMsgParams* p)
{
    if (QuestNoticeMouseUp(sNoticeInside(p), GetTickCount()))
        sTake(p);
}

void sCopy(std::uint8_t id, const std::uint8_t* m, int length)
{
    if (id == kQuestLogInfo)
        QuestLogOnInfoMessage(m, length);
    else if (id == SCMD_QUEST_STATE)
        QuestLogOnQuestState(m, length);
    else if (id == kGameEvent)
    {
        QuestLogOnGameEvent(m, length);
        // Only the low byte of the event code is compared. The event does no more than note a
        // spawn request, which QuestSpawnLocalMonsters acts on later.
        if (m && length >= 15 && m[1] == 36)
            QuestOnGameEvent36();
    }
    if (sBefore.copy)
        sBefore.copy(id, m, length);
}

} // namespace

void QuestLogInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.onOpen[PANEL_QUEST_LOG] = QuestLogOnPanelOpen;
    parts.onClose[PANEL_QUEST_LOG] = sClose;
    parts.onClose[PANEL_QUEST_NOTICE] = QuestNoticeOnPanelClose;
    parts.draw[PANEL_QUEST_LOG] = sDraw;
    parts.draw[PANEL_QUEST_NOTICE] = sNoticeDraw;
    // Row handlers are set only while the panel is closed, so a repeated install leaves an open
    // panel's rows alone.
    if (!GetPanelStateFast(PANEL_QUEST_LOG))
    {
        // Rows 0-3: right down and up, left down and up; row 4 Escape.
        for (int row : {0, 2})
            PanelSetRowHandler(PANEL_QUEST_LOG, row, sDown);
        for (int row : {1, 3})
            PanelSetRowHandler(PANEL_QUEST_LOG, row, sUp);
        PanelSetRowHandler(PANEL_QUEST_LOG, 4, sEscape);
    }
    if (!GetPanelStateFast(PANEL_QUEST_NOTICE))
    {
        for (int row : {0, 2})
            PanelSetRowHandler(PANEL_QUEST_NOTICE, row, sNoticeDown);
        for (int row : {1, 3})
            PanelSetRowHandler(PANEL_QUEST_NOTICE, row, sNoticeUp);
    }
    GameUiAddSteps(QuestLogInit, sStop, QuestLogResetEntries);
    // Static because only its address is handed over, so the table has to outlive this call.
    static const CObjectQuestHooks kObjectHooks = {QuestPreloadMonster211, QuestPreloadMonsters537,
                                                   QuestIsSpawnRequested, QuestIsSpawnAlive,
                                                   QuestSpawnLocalMonsters};
    ObjectSetQuestHooks(&kObjectHooks);
    ClientUiMessageSinks sinks = ClientGetUiMessageSinks();
    // On a second install the current sink is already sCopy. Saving it as the earlier one would
    // make sCopy call itself without end.
    if (sinks.copy != sCopy)
        sBefore = sinks;
    sinks.copy = sCopy;
    ClientSetUiMessageSinks(sinks);
}
