// The gold amount dialog: a text, a number field with a step spinner beside it, and OK and
// Cancel, for dropping gold, offering it in a trade and moving it into or out of the stash.
#pragma once

#include <cstdint>

enum GoldDialogKind : int
{
    GOLD_CHARACTER = 0,
    GOLD_DROP = 1,
    GOLD_TRADE = 2,
    GOLD_DEPOSIT = 3,
    GOLD_WITHDRAW = 4,
};

// What the dialog asks of panels built elsewhere; an empty entry is skipped (no item on the
// cursor, no trade offer).
struct GoldDialogHooks
{
    bool (*cursorHasItem)();
    void (*tradeOffer)(std::uint32_t amount); // the trade prompts take the amount
    void (*tradeStep)();                      // the trade prompts' gold step when the dialog opens
    void (*inventoryOpened)();
    void (*inventoryClosed)();
};
void GoldDialogSetHooks(const GoldDialogHooks& hooks);
// Where the dialog's commands go: the client's gate unless replaced (tests).
void GoldDialogSetSender(void (*send)(const std::uint8_t* message, int length));

void OpenGoldDialog(int kind);
void CloseGoldDialog();
bool IsGoldDialogOpen();
void DrawGoldDialog();
// The amount last read from the field, and the kind open (tests, the play driver).
std::uint32_t GoldDialogAmount();
int GoldDialogKindOpen();
// The steps of the spinner, OK and Cancel as the widgets call them.
void GoldDialogStep();
int GoldDialogOk();
int GoldDialogCancel();

class EditBoxWrapper;
class SpinnerWrapper;
EditBoxWrapper* GoldDialogEditBox();
SpinnerWrapper* GoldDialogSpinner();

void GoldDialogInstall();
