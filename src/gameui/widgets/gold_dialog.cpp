/*
 * Runs the gold amount dialog from one static state, sGold, so there is at most one at a time.
 * OpenGoldDialog checks that it may open, switches the key command mode, then builds the dialog
 * and its widgets, which call back into GoldDialogStep, GoldDialogOk and GoldDialogCancel.
 * CloseGoldDialog does the clean-up: it reads the field into sGold.amount before the field goes,
 * and may be called again when nothing is open. GoldDialogOk closes first and then uses that saved
 * amount, for a trade hook or a message to the server.
 */
#include "gameui/widgets/gold_dialog.h"

#include <algorithm>
#include <memory>

#include "client/core/senders.h"
#include "client/game/cursor.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/edit_box.h"
#include "gameui/key_commands.h"
#include "gameui/widgets/spinner.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "model/stats/stat_ids.h"
#include "proto/client_commands.h"
#include "platform/byte_order.h"
#include "proto/message_fields.h"
#include "ui/ui_font.h"

namespace
{
constexpr int kSoundGold = 221;
constexpr std::uint16_t kTexts[5] = {4033, 4033, 4046, 4049, 4050};

struct GoldState
{
    Dialog* dialog = nullptr;
    std::unique_ptr<SpinnerWrapper> spinner;
    std::unique_ptr<EditBoxWrapper> edit;
    std::unique_ptr<ButtonWrapper> ok, cancel;
    bool keysOff = false;
    std::uint32_t amount = 0;
    int kind = 0;
    GoldDialogHooks hooks{};
    void (*send)(const std::uint8_t*, int) = SendGameMessage;
} sGold;

std::uint32_t sMaximum()
{
    const CUnit* p = GetPlayerUnit();
    if (!p)
        return 0;
    // A withdrawal is limited by the gold in the stash, the other kinds by the gold carried. No
    // player or a negative stat gives 0.
    const std::int32_t v = CStatsGetUnitStat(p, sGold.kind == GOLD_WITHDRAW ? kStatStashGold : kStatGold);
    return v < 0 ? 0 : static_cast<std::uint32_t>(v);
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

void sClosed() { CloseGoldDialog(); }
// The field stays in number mode, where OnChar does not call its Enter handler; Enter is left to
// the OK button.
int sEditEnter() { return 0; }
} // namespace

void GoldDialogSetHooks(const GoldDialogHooks& hooks) { sGold.hooks = hooks; }
void GoldDialogSetSender(void (*send)(const std::uint8_t*, int)) { sGold.send = send ? send : SendGameMessage; }

void OpenGoldDialog(int kind)
{
    // An item held on the cursor would be dropped with the gold: the client's cursor unless a
    // panel says otherwise.
    const bool holding = sGold.hooks.cursorHasItem ? sGold.hooks.cursorHasItem() : CursorGetItem() != nullptr;
    if (!GetPlayerUnit() || holding)
    {
        CloseGoldDialog();
        return;
    }
    // A second call while the dialog is up changes nothing, even with another kind.
    if (sGold.dialog || DialogGetOpenCount() > 0)
        return;
    if (!sGold.keysOff)
    {
        SetKeyCommandMode(0, 1);
        sGold.keysOff = true;
    }
    sGold.amount = 0;
    // The range is checked before kind indexes kTexts; the close here also switches the key
    // command mode back.
    if (kind < 0 || kind > GOLD_WITHDRAW)
    {
        CloseGoldDialog();
        return;
    }
    if (kind != GOLD_CHARACTER && sGold.hooks.inventoryOpened)
        sGold.hooks.inventoryOpened();
    sGold.kind = kind;
    const std::uint32_t maximum = sMaximum();
    sGold.dialog = DialogOpenWithArt(215, 140, sClosed, nullptr, 0, false);
    if (!sGold.dialog)
        return;
    DialogSetHighlightStyle(sGold.dialog, 1);
    const int previous = VrWinFontSetCurrent(1);
    int count = 0;
    const UChar* text = UiString(kTexts[kind]);
    // Wrapped in font 1, the same font the entries are given, so the line breaks suit the text as
    // it is drawn.
    FontLine* lines = text ? VrWinFontWrapText(text, &count, 200) : nullptr;
    int added = 0;
    for (FontLine* l = lines; l && added < DIALOG_ENTRIES_MAX; l = l->next, ++added)
        DialogAddEntry(sGold.dialog, l->text, 24, 0, 4, 1, nullptr, false);
    VrWinFontFreeLines(lines);
    VrWinFontSetCurrent(previous);

    sGold.spinner = std::make_unique<SpinnerWrapper>(223, 219, false, GoldDialogStep);
    sGold.edit = std::make_unique<EditBoxWrapper>(258, 228, 100, 1, maximum, 10, sEditEnter, 1);
    sGold.edit->SetAcceptRepeats(true);
    sGold.ok = std::make_unique<ButtonWrapper>(250, 287, 0, GoldDialogOk);
    sGold.ok->SetEnterEnabled(true);
    sGold.cancel = std::make_unique<ButtonWrapper>(355, 287, 1, GoldDialogCancel);
    for (UIWidget* w : {static_cast<UIWidget*>(sGold.spinner.get()), static_cast<UIWidget*>(sGold.edit.get()),
                        static_cast<UIWidget*>(sGold.ok.get()), static_cast<UIWidget*>(sGold.cancel.get())})
        DialogAttachWidget(sGold.dialog, w);
    // A deposit starts with all the carried gold; the other kinds start empty, which reads as 0.
    if (kind == GOLD_DEPOSIT)
        sGold.edit->SetInt(maximum);
    if (kind == GOLD_TRADE && sGold.hooks.tradeStep)
        sGold.hooks.tradeStep();
}

void CloseGoldDialog()
{
    // The mode is switched back only if OpenGoldDialog switched it.
    if (sGold.keysOff)
    {
        SetKeyCommandMode(1, 1);
        sGold.keysOff = false;
    }
    // Without a field the amount of the last close is kept, so a second close does not lose it.
    if (sGold.edit)
        sGold.amount = sGold.edit->GetInt();
    const bool wasOpen = sGold.dialog != nullptr;
    // DialogCloseTop takes whichever dialog is on top, hence the check. It comes before the resets
    // below because the dialog holds plain pointers to the widgets owned here.
    if (sGold.dialog && DialogGetTop() == sGold.dialog)
        DialogCloseTop();
    sGold.dialog = nullptr;
    sGold.spinner.reset();
    sGold.edit.reset();
    sGold.ok.reset();
    sGold.cancel.reset();
    if (wasOpen && sGold.kind != GOLD_CHARACTER && sGold.hooks.inventoryClosed)
        sGold.hooks.inventoryClosed();
}

bool IsGoldDialogOpen() { return sGold.dialog != nullptr; }

void DrawGoldDialog()
{
    if (sGold.dialog && DialogGetTop() == sGold.dialog)
        DialogDraw(sGold.dialog);
}

void GoldDialogStep()
{
    if (!sGold.spinner || !sGold.edit)
        return;
    const int direction = sGold.spinner->GetDirection();
    const std::uint32_t step = sGold.spinner->GetStep();
    // In 64 bits: a long hold's step must not wrap the sum past the maximum.
    std::int64_t amount = sGold.edit->GetInt();
    // With a step of 10, 7 goes down to 0, and 995 goes up to 1000 when that is the maximum.
    if (direction == 2)
        amount = amount < static_cast<std::int64_t>(step) ? 0 : amount - step;
    else if (direction == 1)
        amount = std::min<std::int64_t>(amount + step, sMaximum());
    sGold.edit->SetInt(amount);
}

int GoldDialogOk()
{
    const int kind = sGold.kind;
    CloseGoldDialog();
    const std::uint32_t amount = sGold.amount;
    if (kind == GOLD_TRADE)
    {
        // A trade hears of an amount of 0 too; the other kinds send nothing for it.
        if (sGold.hooks.tradeOffer)
            sGold.hooks.tradeOffer(amount);
        if (amount)
            sSound(kSoundGold);
        return 1;
    }
    if (amount == 0)
        return 1;
    const CUnit* p = GetPlayerUnit();
    switch (kind)
    {
    case GOLD_CHARACTER:
    case GOLD_DROP:
        if (p)
        {
            // Byte 0 is the command, bytes 1 to 4 the player's id and 5 to 8 the amount, low byte
            // first: 1000 is E8 03 00 00.
            std::uint8_t m[9] = {CCMD_MOVE_GOLD};
            WriteLe32(m + 1, p->id);
            WriteLe32(m + 5, amount);
            sGold.send(m, sizeof m);
        }
        break;
    case GOLD_DEPOSIT:
    case GOLD_WITHDRAW:
    {
        // Our server reads the amount as one little-endian 32-bit number after the action.
        std::uint8_t m[7] = {CCMD_TRADE_ACTION};
        WriteLe16(m + 1,
                  static_cast<std::uint16_t>(kind == GOLD_DEPOSIT ? TRADEACT_STASH_PUT : TRADEACT_STASH_TAKE));
        WriteLe32(m + 3, amount);
        sGold.send(m, sizeof m);
        sSound(kSoundGold);
    }
    break;
    default:
        break;
    }
    return 1;
}

int GoldDialogCancel()
{
    CloseGoldDialog();
    return 1;
}

// The live field while the dialog is open, afterwards the amount saved at the last close.
std::uint32_t GoldDialogAmount() { return sGold.edit ? sGold.edit->GetInt() : sGold.amount; }
int GoldDialogKindOpen() { return sGold.dialog ? sGold.kind : -1; }
EditBoxWrapper* GoldDialogEditBox() { return sGold.edit.get(); }
SpinnerWrapper* GoldDialogSpinner() { return sGold.spinner.get(); }

void GoldDialogInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.closeGoldDialog = CloseGoldDialog;
    parts.drawGoldDialog = DrawGoldDialog;
}
