// The NPC store beside the inventory: its action buttons by NPC, and the transaction every
// buy, sale, repair and identify goes through on the client: the checks that spare the server
// a command it would refuse, the price, the confirmation, the command, the wait for the
// server's answer, the refusal box and the back-off after failures. Goods and gold change
// only through the server's item and stat messages.
#pragma once

#include <cstdint>

struct CUnit;
struct Dialog;

enum class StoreKind : std::uint8_t
{
    None,
    Merchant,
    RepairMerchant,
    Identifier,
};
StoreKind StoreKindOfClass(std::uint32_t npcClass);

enum StoreTransactionKind : std::int32_t
{
    STORE_TX_NONE = 0,
    STORE_TX_BUY = 1,
    STORE_TX_SELL = 2,
    STORE_TX_REPAIR = 3,
    STORE_TX_IDENTIFY = 4,
    STORE_TX_HIRE = 5,
};

// The inventory panel's mode while the store is open.
enum StoreMode : std::uint32_t
{
    STORE_MODE_CLOSED = 0,
    STORE_MODE_IDLE = 1,
    STORE_MODE_BUY = 2,
    STORE_MODE_SELL = 3,
    STORE_MODE_REPAIR = 4,
    STORE_MODE_CONFIRM = 5,
    STORE_MODE_SENT = 6,
    STORE_MODE_REFUSAL = 7,
    STORE_MODE_LEAVE = 9,
};

struct StoreButton
{
    bool enabled = false, pressed = false;
    std::uint16_t stringId = 0;
    StoreMode mode = STORE_MODE_IDLE;
    std::uint16_t artFrame = 0;
    std::uint32_t cursorFrame = 1;
};
inline constexpr int STORE_BUTTONS = 4;

struct StoreTimes
{
    std::uint32_t lastSent = 0, lastFailure = 0, retryAt = 0, giveUpAt = 0, lastRepairAll = 0;
    std::uint32_t failures = 0;
    bool retrySet = false, giveUpSet = false, repairAllSent = false;
};

// From the menu: the trade or gamble choice opens the store panel and asks for the goods.
void NpcStoreOpen(bool gamble);
// The panel's open step: buttons by NPC and the first tab.
void StoreOpenHook();
void NpcStoreCloseReset();
void NpcStoreSetKind(std::int32_t kind);
bool NpcStoreIsGambling();
void NpcStoreSetGambling(bool gambling); // as the menu's gamble choice leaves it
void NpcStoreInit();
void NpcStoreUpdate();
void NpcStoreCloseDialogs();
bool NpcStoreAnyDialogOpen();
void NpcStoreForgetDialog(Dialog* d);
// A menu service (identify, revival) waits for the server in the wait box.
void NpcStoreWaitForService();

// own: the item is the player's. shift: the Shift key is held. Non-zero when a transaction began.
int StoreBeginTransaction(CUnit* item, bool own, int x, int y, bool shift, bool instant, bool repairAll);
void StoreSendTransaction(bool confirmed, bool shift);
// A second hireling asks first; its confirmation hires or goes back to the list.
void NpcStoreConfirmHire(const std::uint16_t* question);
// The confirmation's two choices.
void StoreConfirmAccept();
void StoreConfirmCancel();
// The result box's choice.
void StoreResultClose();
// SCmdNpcTransaction (0x2A).
void StoreOnTransactionResult(const std::uint8_t* m, int length);
// The price line of an item's pop-up; false when none is made.
bool StoreGetPriceText(CUnit* item, bool own, std::int32_t* price, char* text, int capacity);
bool StoreItemNeedsRepair(CUnit* item);
// The text id of the refusal box for a result code.
std::uint16_t StoreRefusalText(std::uint8_t code);

const StoreButton* StoreGetButtons(int* count);
int StoreGetInitialTab(std::uint32_t npcClass, bool* locked);
int StoreGetTab();
void StoreSetTab(int tab); // the tab the goods choose
bool StoreTabLocked();
void StoreUnlockTab(); // a tab the player chose holds
StoreMode StoreGetMode();
void StoreSetMode(StoreMode mode);
// Mode steps; each does nothing in a mode it does not expect.
void StoreResetToIdle();
void StoreMarkSent();
void StoreShowRefusal();
void StoreEndRefusal();
const StoreTimes& StoreGetTimes();
StoreTransactionKind StoreGetPendingKind();
bool StoreIsPending();
Dialog* StoreConfirmDialog();
Dialog* StoreWaitDialog();
Dialog* StoreResultDialog();
// Left the game after the give-up time (the client's leave, or a test's).
void StoreSetLeaveGame(void (*leave)());
// The store's button under a screen point; -1 none.
int StoreButtonAt(int x, int y);
// Where a click lands on the button: false for none at that index.
bool StoreButtonCentre(int index, int* x, int* y);
// Presses and releases a button as two clicks would.
bool StoreClickButton(int index);
