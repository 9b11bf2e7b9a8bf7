// The item messages: the heads of the item-action messages (the item's stream follows each),
// the cursor's update, a unit's refresh and an owner's item update. The server encodes these
// records, the client's copy of the items and the test bot decode them
// (proto/message_codec.h).
#pragma once

#include <cstdint>

#include "proto/message_codec.h"
#include "proto/message_fields.h"
#include "proto/server_messages.h"

// What happened to an item in the world; length counts the whole message with its stream.
struct ProtoItemActionWorldHead
{
    static constexpr std::uint8_t kId = SCMD_ITEM_ACTION_WORLD;
    std::uint8_t action = 0, length = 0, component = 0;
    std::uint32_t itemId = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.action, m.length, m.component, m.itemId); }
};

// What happened to an item a unit holds.
struct ProtoItemActionOwnedHead
{
    static constexpr std::uint8_t kId = SCMD_ITEM_ACTION_OWNED;
    std::uint8_t action = 0, length = 0, component = 0;
    std::uint32_t itemId = 0;
    std::uint8_t ownerType = 0;
    std::uint32_t ownerId = 0;
    static constexpr void Fields(auto& io, auto& m)
    {
        io(m.action, m.length, m.component, m.itemId, m.ownerType, m.ownerId);
    }
};

// The item in use by the cursor; slot 0xFF and value 0xFFFF for none.
struct ProtoItemCursorUpdate
{
    static constexpr std::uint8_t kId = SCMD_ITEM_CURSOR_UPDATE;
    std::uint8_t slot = 0;
    std::uint32_t itemId = 0;
    std::uint16_t value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.slot, m.itemId, m.value); }
};

// A unit whose looks changed (SCMD_UNIT_REFRESH_A and _B).
struct ProtoUnitRefresh
{
    std::uint8_t unitType = 0, value = 0;
    std::uint32_t unitId = 0;
    ProtoPad<4> unused;
    static constexpr void Fields(auto& io, auto& m) { io(m.unitType, m.value, m.unitId, m.unused); }
};

struct ProtoItemOwnerUpdate
{
    static constexpr std::uint8_t kId = SCMD_ITEM_OWNER_UPDATE;
    std::uint8_t ownerType = 0;
    std::uint32_t ownerId = 0, itemId = 0, flag = 0, value = 0;
    static constexpr void Fields(auto& io, auto& m) { io(m.ownerType, m.ownerId, m.itemId, m.flag, m.value); }
};

static_assert(ProtoFixedSize<ProtoItemActionWorldHead>() == ITEM_ACTION_WORLD_HEAD);
static_assert(ProtoFixedSize<ProtoItemActionOwnedHead>() == ITEM_ACTION_OWNED_HEAD);
static_assert(ProtoFixedSize<ProtoItemCursorUpdate>() == ITEM_CURSOR_UPDATE_SIZE);
static_assert(ProtoFixedSize<ProtoUnitRefresh>() == ITEM_UNIT_REFRESH_SIZE);
static_assert(ProtoFixedSize<ProtoItemOwnerUpdate>() == ITEM_OWNER_UPDATE_SIZE);
