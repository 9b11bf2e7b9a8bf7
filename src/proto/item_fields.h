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

static_assert(ProtoFixedSize<ProtoItemActionWorldHead>() == ITEM_ACTION_WORLD_HEAD);
static_assert(ProtoFixedSize<ProtoItemActionOwnedHead>() == ITEM_ACTION_OWNED_HEAD);

// An item action's stream: the bytes after the head, up to the length the head names and
// within the bytes present (empty when the length names less than the head).
struct ProtoItemStream
{
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
};

// The server wrote the item's stream of streamBytes behind the head's room at m: the head
// goes in front with the whole length; the message's size.
template <class Head>
std::uint32_t ProtoFinishItemAction(std::uint8_t* m, Head head, std::uint32_t streamBytes)
{
    constexpr std::uint32_t kHead = ProtoFixedSize<Head>();
    head.length = static_cast<std::uint8_t>(kHead + streamBytes);
    ProtoEncodeInto(m, head);
    return kHead + streamBytes;
}

// False when the message is shorter than its head.
template <class Head>
bool ProtoDecodeItemAction(const std::uint8_t* m, int length, Head& head, ProtoItemStream* stream)
{
    *stream = ProtoItemStream{};
    if (!m || length < 0 || !ProtoDecode(m, static_cast<std::size_t>(length), head))
        return false;
    constexpr int kHead = static_cast<int>(ProtoFixedSize<Head>());
    const int end = head.length < length ? head.length : length;
    stream->bytes = m + kHead;
    stream->size = end > kHead ? static_cast<std::uint32_t>(end - kHead) : 0;
    return true;
}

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
