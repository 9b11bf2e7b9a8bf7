// The quest log's and the quest notice's pictures: the background, the act tabs, the quest icons
// with their sockets, the selected quest's title and text, the close and replay buttons.
#include "gameui/quests/quest_log_draw.h"

#include <initializer_list>

#include "gameui/text/color_codes.h"
#include "gameui/panel_manager.h"
#include "gameui/quests/quest_log_panel.h"
#include "gameui/ui_frame.h"
#include "gfx/sprites/cel_file.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{

// Draws the quest log panel and the quest notice from cel art that is loaded on demand and kept in
// file-level pointers until a free call. The log draw makes sure the art is there, takes one view
// of the panel's state, then paints back to front: background, tabs, icons with sockets, the extra
// picture, text and buttons. It reads the entries but does not build them, so they must be built
// earlier in the same frame. The notice keeps its own two cels, since it shows while the log's art
// may be gone.
constexpr int kSlots = 6;
// Indexed by slot. The click boxes have their own table in the panel code (slot 0: icon y 121, box
// y 65 to 116), so moving an icon needs both tables changed.
constexpr int kIconAt[kSlots][2] = {{26, 121}, {123, 121}, {220, 121}, {26, 218}, {123, 218}, {220, 218}};
constexpr int kClassicTabX[4] = {5, 82, 159, 236};
constexpr int kExpansionTabX[5] = {5, 67, 129, 191, 253};
constexpr int kFontText = 8, kFontHover = 9;

struct Art
{
    CelFile* background = nullptr;
    CelFile* tabs = nullptr;
    CelFile* sockets = nullptr;
    CelFile* done = nullptr;
    CelFile* picture = nullptr;
    CelFile* replay = nullptr;
    // Indexed by the row's icon number, not by slot. Filled one act at a time and kept across tab
    // changes, so going back to a tab loads nothing.
    CelFile* icons[27] = {};
    bool expansionTabs = false;
};
Art sArt;
CelFile* sNoticeSocket = nullptr;
CelFile* sNoticeButton = nullptr;
// Set after the first attempt even when a load gave null, so a missing picture is not looked for
// again on every frame.
bool sNoticeArtTried = false;

CelFile* sMenuArt(const char* name)
{
    char path[64] = "Menu\\";
    // The name goes in after the five characters of the prefix. The loop keeps one place for the
    // terminator, so a name longer than 58 characters is cut.
    std::size_t n = 5;
    for (const char* p = name; *p && n + 1 < sizeof path; ++p)
        path[n++] = *p;
    path[n] = 0;
    return UiArtPath(path);
}
// Clears the caller's pointer through the reference, so a second free does nothing and the loaders
// see the cel as missing.
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}

// Panel points sit on a 640 x 480 frame at the screen's bottom left.
int sX(int x) { return x + UiGetOffsetX(); }
// On a screen 600 high with no offset, panel y 422 becomes 542.
int sY(int y) { return y + UiGetScreenHeight() - 480 + UiGetOffsetY(); }
void sCel(CelFile* cel, std::uint32_t frame, int x, int y, int mode = 5)
{
    UiDrawCelFrame(cel, frame, sX(x), sY(y), mode);
}

// The inverse of sX and sY, so the cursor can be compared with panel points directly.
void sCursor(int* x, int* y)
{
    std::int32_t cx = -1, cy = -1;
    UiCursorPosition(&cx, &cy);
    *x = cx - UiGetOffsetX();
    *y = cy - (UiGetScreenHeight() - 480 + UiGetOffsetY());
}

void sHover(std::uint16_t text, int x, int y)
{
    // The current font is shared state, so the caller's font is put back afterwards.
    const int font = VrWinFontGetCurrent();
    VrWinFontSetCurrent(kFontHover);
    VrWinFontSetHoverText(UiString(text), sX(x), sY(y), 0, 1);
    VrWinFontSetCurrent(font);
}

// The icon frame of an entry by its status, the animation and the pressed slot.
void sDrawEntry(const QuestLogView& v, int i, bool* picture)
{
    const QuestLogEntry& e = v.entries[i];
    if (e.slot >= kSlots)
        return;
    const int x = kIconAt[e.slot][0], y = kIconAt[e.slot][1];
    CelFile* icon = e.icon < 27 ? sArt.icons[e.icon] : nullptr;
    const bool pressed = v.pressedSlot == e.slot;
    switch (e.status)
    {
    case QUEST_DONE_UNVIEWED:
        // Steps are indexed by the entry's place in the list, not by its slot. The panel code
        // raises the step past the last one to note that the viewing was sent, so the raw number
        // is capped to frame 24 here.
        sCel(icon, v.frames[i] >= QUEST_LOG_ANIMATION_STEPS ? 24u : v.frames[i], x, y);
        break;
    case QUEST_DONE_VIEWED:
        // The pressed look of a finished quest comes from one shared cel with a frame per icon
        // number, set one pixel higher than the icon's own frame.
        if (pressed)
            sCel(sArt.done, e.icon, x, y - 1);
        else
            sCel(icon, 24, x, y);
        break;
    case QUEST_HIDDEN:
        sCel(icon, 26, x, y);
        break;
    default:
        sCel(icon, pressed ? 25u : 0u, x, y);
        // Only noted here: drawn at once, the picture would lie under the icons and sockets of
        // later entries.
        if (e.title == 928 && e.stateIndex == 7)
            *picture = true;
        break;
    }
    // The socket goes over the icon, so it is drawn after it. The selected one uses frame 1 and
    // sits one pixel higher.
    if (v.selected == e.slot)
        sCel(sArt.sockets, 1, x - 4, y + 4);
    else
        sCel(sArt.sockets, 0, x - 4, y + 5);
}

void sDrawText(const QuestLogView& v)
{
    // The selection is a slot, yet it is also held below the entry count, which takes slots as
    // filled from 0 up: with three entries, slot 3 shows no text.
    if (v.selected < 0 || v.selected >= kSlots || v.selected >= v.entryCount)
        return;
    const QuestLogEntry* e = nullptr;
    for (int i = 0; i < v.entryCount && !e; ++i)
        if (v.entries[i].slot == v.selected && v.entries[i].shown)
            e = &v.entries[i];
    if (!e)
        return;
    const int font = VrWinFontGetCurrent();
    VrWinFontSetCurrent(kFontText);
    // Centred on panel x 160: a title 100 wide starts at 110.
    if (e->title != QUEST_NO_TITLE)
        if (const UChar* title = UiString(e->title))
            VrWinFontDrawText(title, sX(160) - VrWinFontGetTextWidth(title) / 2, sY(248), 0, 0);
    if (!v.replayRunning && e->text[0])
    {
        int count = 0;
        FontLine* lines = VrWinFontWrapText(e->text, &count, 270);
        int y = 270;
        // A line without text still moves y on by 20, which keeps blank lines in the quest text.
        for (FontLine* l = lines; l; l = l->next, y += 20)
            if (l->text)
                VrWinFontDrawText(l->text, sX(16), sY(y), 0, 0);
        VrWinFontFreeLines(lines);
    }
    VrWinFontSetCurrent(font);
}

} // namespace

void QuestLogLoadArt(bool expansion)
{
    // The background pointer stands for the whole set. A change between classic and expansion tabs
    // frees everything, the act icons included, so the act icons have to be loaded after this
    // call.
    if (sArt.background && sArt.expansionTabs == expansion)
        return;
    QuestLogFreeArt();
    sArt.background = sMenuArt("questbackground");
    sArt.expansionTabs = expansion;
    sArt.tabs = sMenuArt(expansion ? "expquesttabs" : "questtabs");
    sArt.sockets = sMenuArt("questsockets");
    sArt.done = sMenuArt("questdone");
    sArt.picture = sMenuArt("invps");
    sArt.replay = sMenuArt("questlast");
}

void QuestLogLoadActIcons(std::uint32_t act)
{
    const QuestLogRow* rows = QuestLogGetRows();
    for (int q = 0; q < QUEST_LOG_ROWS; ++q)
        if (rows[q].present && rows[q].act == act && rows[q].icon < 27 && !sArt.icons[rows[q].icon])
            sArt.icons[rows[q].icon] = sMenuArt(kQuestLogIconNames[rows[q].icon]);
}

void QuestLogFreeArt()
{
    for (CelFile** cel : {&sArt.background, &sArt.tabs, &sArt.sockets, &sArt.done, &sArt.picture, &sArt.replay})
        sFree(*cel);
    for (CelFile*& icon : sArt.icons)
        sFree(icon);
}

bool QuestLogArtLoaded() { return sArt.background != nullptr; }

void QuestLogDrawPanel(bool expansion)
{
    QuestLogLoadArt(expansion);
    // The entries and animation steps in the view point into the panel's own arrays, so nothing
    // here may rebuild them halfway through.
    const QuestLogView v = QuestLogGetView();
    QuestLogLoadActIcons(v.actTab);
    static constexpr int kBackAt[4][2] = {{0, 256}, {256, 256}, {0, 432}, {256, 432}};
    for (std::uint32_t f = 0; f < 4; ++f)
        sCel(sArt.background, f, kBackAt[f][0], kBackAt[f][1]);
    const int tabs = expansion ? 5 : 4;
    for (int t = 0; t < tabs; ++t)
    {
        const int x = expansion ? kExpansionTabX[t] : kClassicTabX[t], y = expansion ? 33 : 32;
        // Each tab owns two frames, 2t when selected and 2t + 1 when open: tab 3 uses 6 and 7. A
        // tab that is not open yet gets no frame and the background shows through.
        if (static_cast<std::uint32_t>(t) == v.actTab)
            sCel(sArt.tabs, static_cast<std::uint32_t>(2 * t), x, y);
        else if (QuestLogActOpen(static_cast<std::uint32_t>(t)))
            sCel(sArt.tabs, static_cast<std::uint32_t>(2 * t + 1), x, y);
    }
    bool picture = false;
    for (int i = 0; i < v.entryCount; ++i)
        sDrawEntry(v, i, &picture);
    if (picture && v.selected == 5)
    {
        const std::uint32_t frame = QuestLogPictureFrame();
        // The frame number comes from the server, so anything above 6 falls back to frame 0.
        sCel(sArt.picture, frame > 6 ? 0 : frame, 110, 370, 3);
    }
    sDrawText(v);
    int cx = 0, cy = 0;
    sCursor(&cx, &cy);
    sCel(UiGetBuySellButtonCel(), v.closePressed ? 11u : 10u, 278, 422);
    // The same inclusive box as OnClose in the panel code. The two must agree, or the hint would
    // show where a click does nothing.
    if (cx >= 278 && cx <= 313 && cy >= 392 && cy <= 425)
        sHover(4144, 296, 385);
    sCel(sArt.replay, v.replayPressed ? 1u : 0u, 226, 422);
    if (cx >= 230 && cx <= 259 && cy >= 391 && cy <= 423)
        sHover(3720, 241, 385);
}

QuestNoticeRect QuestNoticeRectNow()
{
    const bool big = UiGetScreenWidth() >= 800;
    const std::uint32_t split = PanelGetViewSplit();
    const int placement = QuestNoticePlacement(split, big, GetPanelStateFast(PANEL_STAT_BUTTON) != 0,
                                               GetPanelStateFast(PANEL_CHARACTER) != 0);
    return QuestNoticeRectOf(placement, UiGetScreenWidth(), UiGetScreenHeight(), split);
}

void QuestNoticeDraw()
{
    if (PanelGetViewSplit() == 3 || GetPanelStateFast(PANEL_QUEST_LOG))
        return;
    if (!sNoticeArtTried)
    {
        sNoticeSocket = UiArtPath("Panel\\Levelsocket");
        sNoticeButton = UiArtPath("Panel\\Level");
        sNoticeArtTried = true;
    }
    const QuestNoticeRect r = QuestNoticeRectNow();
    if (const UChar* text = UiString(3928))
    {
        // Without socket art the width counts as 0 and the caption is centred on the rectangle's
        // left edge.
        const int socketWidth =
            sNoticeSocket && sNoticeSocket->frames ? static_cast<int>(sNoticeSocket->frames[0].width) : 0;
        VrWinFontDrawText(text, r.x0 + socketWidth / 2 - VrWinFontGetTextWidth(text) / 2 + 1, r.captionY, 0, 0);
    }
    UiDrawCelFrame(sNoticeSocket, 0, r.x0, r.y1, 5);
    std::int32_t cx = -1, cy = -1;
    UiCursorPosition(&cx, &cy);
    // The button looks pressed only while the cursor is still inside, matching the release rule:
    // letting go outside is no click.
    const bool pressed = QuestLogGetView().noticePressed && QuestNoticeHit(r, cx, cy);
    UiDrawCelFrame(sNoticeButton, pressed ? 1u : 0u, r.x0 + 3, r.y1 - 4, 5);
}

void QuestNoticeFreeArt()
{
    sFree(sNoticeSocket);
    sFree(sNoticeButton);
    sNoticeArtTried = false;
}
