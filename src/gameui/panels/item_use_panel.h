// The item-use panel beside the inventory: one socket and the use and cancel buttons. An
// object the server names (mode 0) takes only an identified "hst "; an NPC's service (mode 1)
// takes what that NPC can work on. The server's answer (message 0x58) decides what follows.
#pragma once

#include <cstdint>

#include "base/window_message.h"

struct Dialog;

enum ItemUseState : std::uint32_t
{
    ITEM_USE_CLOSED = 0,
    ITEM_USE_OPEN = 1,
    ITEM_USE_PLACED = 2,
    ITEM_USE_REQUESTED = 3,
};

inline constexpr std::uint32_t ITEM_USE_CLICK_MS = 400;

void ItemUseInit();
void ItemUseShutdown();
// SCmdUseItemUi (0x58): object id u32 at 1, subtype at 5, flag at 6.
void ItemUseOnMessage(const std::uint8_t* m, int length);
void ItemUseOpenForNpc(std::uint32_t npcArgument);
void ItemUseCancelExternal();
void ItemUseClose();
void DrawItemUse();
void ItemUseOnMouseDown(ZMsgParams* p);
void ItemUseOnMouseUp(ZMsgParams* p);
void ItemUseOnMouseMove(ZMsgParams* p);
void ItemUseOnKey(ZMsgParams* p);
void ItemUseOnChar(ZMsgParams* p);

ItemUseState ItemUseGetState();
std::uint32_t ItemUseGetMode();
std::uint32_t ItemUseGetPlacedId();
Dialog* ItemUseConfirmDialog();
// The use button's text by mode and NPC class.
std::uint16_t ItemUseButtonText();
// Where the commands go (the client's gate unless a test replaces it).
void ItemUseSetSender(void (*send)(const std::uint8_t* m, int length));
