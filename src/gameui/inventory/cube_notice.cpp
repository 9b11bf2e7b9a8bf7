/*
 * Plays a one-shot animation and tells the cube's drawing when to hide its items.
 * CubeNoticeInstall hands InvShowMysticNotice over as the sink for cube items; that call rewinds
 * the shared state and loads the art. CubeNoticeDraw then steps the frame by the clock and, past
 * the last one, calls InvFreeMysticNotice, which resets everything.
 */
#include "gameui/inventory/cube_notice.h"

#include "client/core/senders.h"
#include "client/looks/draw_request.h"
#include "client/units/client_items.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "tables/quest_record.h"
#include "ui/ui_archive.h"
#include "util/excel_index.h"

namespace
{
// The two quest pieces whose notice shows once per quest, and the quest flag that says so.
constexpr unsigned kPieceFlag = 11;
struct Piece
{
    const char* code;
    unsigned quest;
};
constexpr Piece kPieces[] = {{"qf2 ", 18}, {"hst ", 10}};

struct State
{
    bool shown = false;
    std::uint32_t frame = 0;
    DWORD last = 0;
    CelFile* art = nullptr;
} s;

void sFreeArt()
{
    if (s.art)
        VrWinArchiveFreeCel(s.art);
    s.art = nullptr;
}
} // namespace

void InvShowMysticNotice(std::uint32_t code)
{
    // A code outside the table falls through and shows at once. A listed piece stays quiet when
    // its quest flag is already set or there are no quest flags to read.
    for (const Piece& p : kPieces)
        if (code == ExcelMakeCode(p.code))
        {
            QuestRecord* flags = NpcMutableQuestFlags();
            if (!flags || QuestRecordTestFlag(flags, p.quest, kPieceFlag))
                return;
            QuestRecordSetFlag(flags, p.quest, kPieceFlag);
        }
    s.shown = true;
    s.frame = 0;
    s.last = GetTickCount();
    if (!s.art)
        s.art = UiArtPath("menu\\mystic");
}

void InvFreeMysticNotice()
{
    s.shown = false;
    s.frame = 0;
    sFreeArt();
}

bool CubeNoticeShowing() { return s.shown; }
std::uint32_t CubeNoticeFrame() { return s.frame; }
bool CubeNoticeHidesItems() { return s.shown && s.frame < CUBE_NOTICE_REVEAL_FRAME; }

void CubeNoticeDraw()
{
    if (!s.shown)
        return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. A long gap still advances a
    // single frame, so slow drawing stretches the animation rather than skipping frames.
    if (now - s.last > CUBE_NOTICE_STEP_MS)
    {
        s.last = now;
        if (++s.frame >= CUBE_NOTICE_FRAMES)
            return InvFreeMysticNotice();
    }
    // Without art the frames still count, so the hidden items reappear on time.
    if (s.art && VrGfxHasRenderer())
        UiDrawCelFrame(s.art, s.frame, UiGetScreenWidth() / 2, UiGetScreenHeight() / 2 - 1, 3);
}

void CubeNoticeInstall()
{
    GameUiAddSteps(nullptr, InvFreeMysticNotice, InvFreeMysticNotice);
    CItemsSetCubeItemSink(InvShowMysticNotice);
}
