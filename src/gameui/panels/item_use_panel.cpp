/*
 * Runs a one-socket panel as a small state machine: closed, open, placed, requested. A server
 * message or an NPC service opens it, a click with an accepted item on the cursor marks that item
 * as placed, and the use button sends its id and waits behind a dialog. The server's answer then
 * closes the panel or returns it to placed. The input handlers, the message handler and the
 * drawing share the one record `s`, whose mode picks the accepted items, the way a request or
 * cancel is sent, and the texts.
 */
#include "gameui/panels/item_use_panel.h"

#include <algorithm>

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/game/game_mouse.h"
#include "client/game/select.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/gfx_front.h"
#include "platform/win32/win32_user.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "tables/items/items.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
// The four characters packed with the first in the lowest byte, giving 0x20747368; the trailing
// space is part of the code.
constexpr std::uint32_t kHst = 'h' | 's' << 8 | 't' << 16 | ' ' << 24;
constexpr std::uint32_t kIdentified = 0x10;
constexpr std::uint32_t kUse = 3, kCancel = 2;
constexpr int kSoundClick = 1, kSoundConfirm = 2, kSoundRefused = 3, kSoundDone = 5;
constexpr std::uint16_t kWaitText = 3353, kCancelText = 4143;

// A press sets `pressed` and the release acts only if it is still set and the cursor is on the
// same button, so dragging off cancels the click. The x and y bounds are inclusive.
struct Button
{
    int hoverX, hoverY, x0, x1, y0, y1, baseFrame;
    bool down = false, pressed = false;
};

// `placed` holds an item id while the state is placed or requested and is 0 otherwise. The item
// itself stays on the cursor; the socket only remembers its id.
struct State
{
    ItemUseState state = ITEM_USE_CLOSED;
    std::uint32_t mode = 0, objectId = 0, npcArgument = 0, placed = 0;
    std::uint32_t lastDown = 0;
    bool haveDown = false;
    Dialog* confirm = nullptr;
    CelFile* upgrade = nullptr;
    CelFile* mystic = nullptr;
    Button buttons[2] = {{122, 256, 122, 154, 224, 256, 16}, {177, 256, 177, 209, 224, 256, 10}};
    void (*send)(const std::uint8_t*, int) = nullptr;
} s;

void sPlay(int sound) { PlayGameSound(sound, nullptr, 0, 0, 0); }

template <class M>
void sSend(const M& m, std::uint8_t id)
{
    const auto bytes = ProtoEncodeAs(id, m);
    if (s.send)
        s.send(bytes.data(), static_cast<int>(bytes.size()));
    else
        SendGameMessage(bytes.data(), static_cast<int>(bytes.size()));
}

// Marks the message as handled and stops the chain, so handlers further down do not act on the
// same input.
void sTake(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

bool sInSocket(int x, int y) { return x >= 123 && x <= 211 && y >= 106 && y <= 220; }
bool sOnButton(const Button& b, int x, int y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; }

void sSendUseAction(std::uint32_t item, std::uint32_t request)
{
    CUnit* p = GetPlayerUnit();
    const std::uint32_t me = p ? p->id : 0xFFFFFFFFu;
    sSend(ProtoCmdUseItemOnObject{me, s.objectId, item, request}, CCMD_USE_ITEM_ACTION);
}

// An object is told with a request of its own that carries item 0; an NPC service is left by
// ending the NPC menu.
void sSendCancel()
{
    if (s.mode == 0)
        sSendUseAction(0, kCancel);
    else
        NpcMenuEnd();
}

void sWaitNothing() {}

struct Row
{
    bool key;
    DWORD code;
    ZMsgHandler handler;
};
const Row kRows[] = {
    {false, WM_LBUTTONUP, ItemUseOnMouseUp},
    {false, WM_LBUTTONDOWN, ItemUseOnMouseDown},
    {false, WM_RBUTTONDOWN, ItemUseOnMouseDown},
    {false, WM_RBUTTONUP, ItemUseOnMouseUp},
    {false, WM_MOUSEMOVE, ItemUseOnMouseMove},
    {true, 0x1B, ItemUseOnKey},
    {true, 0x20, ItemUseOnKey},
    {false, WM_CHAR, ItemUseOnChar},
};
// Kept outside `s`, so the reset in ItemUseInit does not forget that the rows are on the window.
// It also keeps a second open from registering them twice.
bool sRegistered = false;

void sRegister(bool on)
{
    if (sRegistered == on)
        return;
    const HWND w = PanelGetWindow();
    for (const Row& r : kRows)
    {
        if (r.key)
            on ? ZMsgRegisterKeyDown(w, r.code, r.handler) : ZMsgUnregisterKeyDown(w, r.code, r.handler);
        else
            on ? ZMsgRegisterMessage(w, r.code, r.handler) : ZMsgUnregisterMessage(w, r.code, r.handler);
    }
    sRegistered = on;
}

void sOpen()
{
    CloseAllPanels(0, 0);
    s.state = ITEM_USE_OPEN;
    s.placed = 0;
    // Opening counts as a press, so a click within the next 400 ms, such as the second half of a
    // double click, does nothing in the new panel.
    s.lastDown = GetTickCount(), s.haveDown = true;
    sRegister(true);
    // State and handlers are already set here, so on a refusal ItemUseClose takes its full path
    // and removes the rows. With the state still closed it would return early.
    if (!SetPanelState(PANEL_ITEM_USE, PANEL_OPEN, 0))
    {
        sSendCancel();
        return ItemUseClose();
    }
    GameReleaseMouseButtons();
    const std::int32_t rect[4] = {107, 91, 222, 278};
    SelectSetScreenRect(rect);
}

// Which items the socket takes.
bool sAccepts(CUnit* item)
{
    Unit* rec = item ? CItemRecord(item) : nullptr;
    if (!rec || !(ItemsGetFlags(rec) & kIdentified))
        return false;
    if (s.mode == 0)
        return ItemsGetCode(rec) == kHst;
    // The NPC class selects the test, and a class without a case takes no item at all.
    switch (NpcGetActiveClass())
    {
    case 154:
        return ItemsCanBeMadeMagic(rec);
    case 511:
        return ItemsCanAddSockets(rec);
    case 512:
        return ItemsCanBeNamed(rec);
    default:
        return false;
    }
}

void sTogglePlacement(CUnit* item)
{
    if (s.state == ITEM_USE_OPEN)
    {
        s.state = ITEM_USE_PLACED;
        s.placed = item->id;
        const ItemsRecord* row = DataTblsGetItemRecord(item->classId);
        if (row && row->wDropSound)
            sPlay(row->wDropSound);
    }
    else if (s.state == ITEM_USE_PLACED)
    {
        s.state = ITEM_USE_OPEN;
        s.placed = 0;
        sPlay(kSoundClick);
    }
}

void sReleaseButtons(int x, int y)
{
    for (int i = 0; i < 2; ++i)
    {
        Button& b = s.buttons[i];
        if (!b.pressed || !sOnButton(b, x, y))
            continue;
        sPlay(kSoundClick);
        if (i == 1)
        {
            ItemUseCancelExternal();
            break;
        }
        // Use without a placed item only clicks; the loop goes on and the flags are cleared below.
        if (s.state != ITEM_USE_PLACED)
            continue;
        sPlay(kSoundConfirm);
        NpcCloseDialog(&s.confirm);
        s.confirm = DialogOpen(150, 130, sWaitNothing, nullptr, false, false, true, 0, 0, false, true);
        if (s.confirm)
        {
            DialogSetHighlightStyle(s.confirm, 0);
            DialogAddEntry(s.confirm, UiString(kWaitText), 15, 0, 0, 1, nullptr, false);
        }
        // The state changes before the send, so a sender that delivers the answer within the call
        // finds the request pending and its result is not overwritten.
        s.state = ITEM_USE_REQUESTED;
        if (s.mode == 1)
            NpcSendMenuAction(s.placed);
        else
            sSendUseAction(s.placed, kUse);
    }
    for (Button& b : s.buttons)
        b.down = b.pressed = false;
}
} // namespace

void ItemUseSetSender(void (*send)(const std::uint8_t* m, int length)) { s.send = send; }

void ItemUseInit()
{
    // The sender and loaded images survive the reset, so a repeated init neither loses the sender
    // nor loads the images again.
    void (*send)(const std::uint8_t*, int) = s.send;
    CelFile* upgrade = s.upgrade;
    CelFile* mystic = s.mystic;
    s = State{};
    s.send = send;
    s.upgrade = upgrade ? upgrade : VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\menu\\upgrade", 0);
    s.mystic = mystic ? mystic : VrWinArchiveLoadCel("DATA\\GLOBAL\\UI\\menu\\mysticback", 0);
}

void ItemUseShutdown()
{
    if (s.state != ITEM_USE_CLOSED)
        ItemUseClose();
    for (CelFile** c : {&s.upgrade, &s.mystic})
        if (*c)
            VrWinArchiveFreeCel(*c), *c = nullptr;
}

void ItemUseOnMessage(const std::uint8_t* m, int length)
{
    // Seven bytes are needed because the flag is read at offset 6.
    if (!m || length < 7)
        return;
    const std::uint32_t object = ReadLe32(m + 1);
    switch (m[5])
    {
    case 0:
        s.mode = 0, s.objectId = object;
        return sOpen();
    case 1:
        return ItemUseClose();
    // The request ended without closing the panel: the item stays placed and can be used again or
    // taken out.
    case 4:
        if (s.state == ITEM_USE_REQUESTED)
            s.state = ITEM_USE_PLACED;
        NpcCloseDialog(&s.confirm);
        return;
    case 5:
        // Consumed: the server's item messages take it from the client too.
        if (CursorGetItem() && CursorGetItem()->id == s.placed)
            CursorSetItem(nullptr);
        sPlay(m[6] ? kSoundDone : kSoundRefused);
        return ItemUseClose();
    case 6:
    case 7:
        ItemUseClose();
        return NpcMenuEnd();
    default:
        // The host's other subtypes mean nothing here.
        return;
    }
}

void ItemUseOpenForNpc(std::uint32_t npcArgument)
{
    s.mode = 1;
    s.npcArgument = npcArgument;
    sOpen();
}

void ItemUseCancelExternal()
{
    // Once a request is out the cancel is ignored, and only the server's answer ends the wait.
    if (s.state == ITEM_USE_REQUESTED || s.state == ITEM_USE_CLOSED)
        return;
    sPlay(kSoundClick);
    sSendCancel();
    ItemUseClose();
}

// Sends nothing to the server, so a caller that gives up must call sSendCancel first. The state is
// cleared before the other steps, so ItemUseCancelExternal, if reached from one of them, returns
// at once.
void ItemUseClose()
{
    if (s.state == ITEM_USE_CLOSED && !s.confirm)
        return;
    s.state = ITEM_USE_CLOSED;
    s.placed = 0;
    sRegister(false);
    NpcCloseDialog(&s.confirm);
    SetPanelState(PANEL_ITEM_USE, PANEL_CLOSE, 0);
    SelectSetScreenRect(nullptr);
}

void ItemUseOnMouseDown(ZMsgParams* p)
{
    sTake(p);
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction survives the tick counter's wrap: last 0xFFFFFFF0 and now 100 give 116,
    // which is too soon. An ignored press does not restart the delay, and both mouse buttons share
    // it.
    if (s.haveDown && now - s.lastDown < ITEM_USE_CLICK_MS)
        return;
    s.lastDown = now, s.haveDown = true;
    const int x = WidgetMouseX(p), y = WidgetMouseY(p);
    for (Button& b : s.buttons)
        if (sOnButton(b, x, y))
        {
            b.down = b.pressed = true;
            sPlay(kSoundClick);
        }
    CUnit* held = CursorGetItem();
    if (!held || !sInSocket(x, y) || s.state == ITEM_USE_REQUESTED)
        return;
    // Only the placed item itself can be taken out again; another held item is ignored without a
    // sound.
    if (s.state == ITEM_USE_PLACED && held->id != s.placed)
        return;
    if (!sAccepts(held))
        return sPlay(kSoundRefused);
    sTogglePlacement(held);
}

void ItemUseOnMouseUp(ZMsgParams* p)
{
    sTake(p);
    sReleaseButtons(WidgetMouseX(p), WidgetMouseY(p));
}

// Moves are passed on, unlike the other input, so the cursor keeps working for the remaining
// handlers.
void ItemUseOnMouseMove(ZMsgParams* p) { p->handled = 0; }

void ItemUseOnKey(ZMsgParams* p)
{
    sTake(p);
    if (s.state != ITEM_USE_OPEN && s.state != ITEM_USE_PLACED)
        return;
    sSendCancel();
    ItemUseClose();
}

// Swallows the characters that follow key presses, such as the space that also closes the panel.
void ItemUseOnChar(ZMsgParams* p) { sTake(p); }

std::uint16_t ItemUseButtonText()
{
    const std::uint32_t cls = NpcGetActiveClass();
    if (s.mode == 1 && cls == 511)
        return 22748;
    if (s.mode == 1 && cls == 512)
        return 22749;
    return s.mode == 1 ? 4017 : 3401;
}

void DrawItemUse()
{
    // Without a player the panel closes from the draw call, and no cancel is sent.
    if (!GetPlayerUnit() || IsPlayerGone())
        return ItemUseClose();
    if (CelFile* back = s.mode == 1 ? s.upgrade : s.mystic)
        UiDrawCelFrame(back, 0, 105, 270, 5);
    if (!VrGfxHasRenderer())
        return;
    const int previous = VrWinFontSetCurrent(1);
    const int x = CursorGetX(), y = CursorGetY();
    for (int i = 0; i < 2; ++i)
    {
        const Button& b = s.buttons[i];
        if (x >= 320 || y >= UiGetScreenHeight() - 48 || !sOnButton(b, x, y))
            continue;
        const UChar* text = UiString(i == 0 ? ItemUseButtonText() : kCancelText);
        const int w = VrWinFontGetTextWidth(text), h = VrWinFontGetHeight();
        // The box leaves 6 pixels on each side of the text: for hoverX 122 and width 60 the text
        // runs from 108 to 168 and the box from 102 to 174.
        VrGfxFillRect(b.hoverX - w / 2 + 10, b.hoverY - 42 - h, b.hoverX - w / 2 + 22 + w, b.hoverY - 36, 0, 2);
        VrWinFontDrawText(text, b.hoverX - w / 2 + 16, b.hoverY - 38, 0, 0);
    }
    if (s.mode == 1)
    {
        const std::uint32_t cls = NpcGetActiveClass();
        const UChar* text = UiString(cls == 511 ? 22750 : cls == 512 ? 22747 : 10076);
        VrWinFontDrawText(text, 160 - VrWinFontGetTextWidth(text) / 2, 30, 4, 0);
    }
    // Drawn last so that the waiting dialog lies over the panel and its texts.
    if (s.confirm)
        DialogDraw(s.confirm);
    VrWinFontSetCurrent(previous);
}

ItemUseState ItemUseGetState() { return s.state; }
std::uint32_t ItemUseGetMode() { return s.mode; }
std::uint32_t ItemUseGetPlacedId() { return s.placed; }
Dialog* ItemUseConfirmDialog() { return s.confirm; }
