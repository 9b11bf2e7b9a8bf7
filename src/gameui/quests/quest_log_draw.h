// The quest log's and the quest notice's pictures. The art lives while the log is open.
#pragma once

#include <cstdint>

#include "gameui/quests/quest_log_panel.h"

// The expansion's five act tabs or the classic four.
void QuestLogLoadArt(bool expansion);
void QuestLogLoadActIcons(std::uint32_t act);
void QuestLogFreeArt();
bool QuestLogArtLoaded();
// One frame of the log, the entries already built for it.
void QuestLogDrawPanel(bool expansion);

// The notice's rectangle on this screen with the panels open now.
QuestNoticeRect QuestNoticeRectNow();
void QuestNoticeDraw();
void QuestNoticeFreeArt();
