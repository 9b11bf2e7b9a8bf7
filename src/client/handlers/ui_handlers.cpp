/*
 * Turns the server's item stat, rune, chat, menu, trade, quest and portal messages into changes on
 * local units and tables, or into calls on callbacks the UI supplies. A typical handler decodes
 * the message into a local struct, counts it by its first byte in the shared state s, and then
 * acts or hands the fields on. Each callback is tested before use, so messages are still counted
 * while no UI is attached. Messages that fail certain checks go through one helper that counts and
 * logs the refusal.
 */
#include "client/handlers/ui_handlers.h"

#include <cstring>

#include "client/units/client_equipment.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "model/items/item_data.h"
#include "model/stats/stat_list.h"
#include "platform/byte_order.h"
#include "proto/chat_fields.h"
#include "proto/game_flow_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/ui_fields.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_stats.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kChargesStat = 204, kQuantityStat = 70;
constexpr std::uint32_t kInUse = 0x4, kReqsUnmet = 0x4000;

struct State
{
    ClientUiMessageSinks sinks{};
    ClientUiMessageLog log;
    std::uint32_t portalLevels = 0;
} s;

void sRefused(const char* what)
{
    // Returns nothing, which lets a void handler refuse and leave in a single return statement.
    ++s.log.refused;
    LogMessage("server message refused: %s", what);
}

// Copies at most `capacity - 1` characters of a field that need not hold a terminator,
// never past `end`.
void sCopyText(char* out, std::size_t capacity, const std::uint8_t* from, const std::uint8_t* end)
{
    // The bound is tested before the byte is read. One place is kept for the terminator, so a
    // capacity of 16 takes at most 15 characters, and capacity must be at least 1 for the final
    // write.
    std::size_t n = 0;
    while (from + n < end && n + 1 < capacity && from[n])
    {
        out[n] = static_cast<char>(from[n]);
        ++n;
    }
    out[n] = 0;
}

} // namespace

bool ReadUpdateItemStat(const std::uint8_t* m, int length, UpdateItemStatFields* out)
{
    return out && ProtoReadUpdateItemStat(m, length, out);
}

void ClientSetUiMessageSinks(const ClientUiMessageSinks& sinks) { s.sinks = sinks; }
const ClientUiMessageSinks& ClientGetUiMessageSinks() { return s.sinks; }
const ClientUiMessageLog& ClientGetUiMessageLog() { return s.log; }
// Clears the counts, the last chat line and NPC, and the portal levels. The sinks stay in place,
// so the UI need not register again.
void ClientResetUiMessageLog()
{
    s.log = ClientUiMessageLog{};
    s.portalLevels = 0;
}
std::uint32_t ClientPlayerPortalLevels() { return s.portalLevels; }

void SCmdUpdateItemStat(const std::uint8_t* m, int length)
{
    UpdateItemStatFields f;
    if (!ReadUpdateItemStat(m, length, &f))
        return sRefused("an item stat message shorter than its fields");
    // Counted once the fields are read, so a message for an item the client does not know still
    // shows in the log.
    ++s.log.count[m[0]];
    CUnit* u = FindUnit(f.itemId, CUNIT_ITEM);
    Unit* rec = CItemRecord(u);
    if (!rec)
        return;
    // Charges take their own path and leave before the table check and the equipment refresh
    // below.
    if (f.stat == kChargesStat)
    {
        if (GetPlayerUnit())
        {
            // One parameter packs two numbers, split by the stat table's bit width. With a width
            // of 6 and a mask of 63, 645 gives 10 above and 5 below. The charge value is cut to
            // its low byte.
            const int shift = DataTblsGetStatParamBits();
            CItemSetChargesInLists(rec, static_cast<std::int32_t>(f.parameter >> shift),
                                   static_cast<std::int32_t>(f.parameter & DataTblsGetStatParamMask()),
                                   static_cast<std::int32_t>(f.value & 0xFF));
        }
        return;
    }
    if (!DataTblsGetItemStatCostRecord(static_cast<std::int32_t>(f.stat)))
        return sRefused("an item stat outside the stat table");
    // The flag decides whether the value is stored; the quantity and equipment steps below run
    // either way.
    if (f.flag)
        StatsSetUnitStat(rec, static_cast<std::int32_t>(f.stat), static_cast<std::int32_t>(f.value), 0);
    // A positive quantity clears both item flags. A quantity of zero or less changes no flag, and
    // it does not reach the equipment refresh either, since that branch is for other stats.
    if (GetPlayerUnit() && f.stat == kQuantityStat && static_cast<std::int32_t>(f.value) > 0)
    {
        ItemsSetFlag(rec, kInUse | kReqsUnmet, 0);
        // The unit carries its own copy of the flags, which must be brought level with the record
        // after the change.
        u->itemFlags = ItemsGetFlags(rec);
    }
    else if (f.stat != kQuantityStat)
        CItemRefreshEquipment(GetPlayerUnit());
}

void SCmdItemTableEntry(const std::uint8_t* m, int length)
{
    constexpr int kRowAt = 6;
    // The length test comes before the index at bytes 4 and 5 is read. A nonzero second byte means
    // the entry is not for the rune table, and it is passed over without counting as refused.
    if (!m || length < kRowAt || m[1] != 0)
        return;
    const RunesTable* table = DataTblsGetRunesTable();
    const std::int32_t index = ReadLe16(m + 4);
    // A host may replace a loaded row, never grow the table or hand over part of a row.
    if (!table || index >= table->count || length < kRowAt + static_cast<int>(RUNES_RECORD_SIZE))
        return sRefused("a rune row outside the table or the message");
    // The row is copied out of the message first, so its name can be closed with a terminator
    // before the table receives it; the message bytes are left untouched.
    RunesRecord row;
    std::memcpy(&row, m + kRowAt, RUNES_RECORD_SIZE);
    row.szRuneName[sizeof row.szRuneName - 1] = 0;
    DataTblsAddRuneRecord(index, &row);
    ++s.log.count[m[0]];
}

void SCmdChatText(const std::uint8_t* m, int length)
{
    constexpr int kNameAt = static_cast<int>(ProtoFixedSize<ProtoChatHead>());
    ProtoChatHead h;
    if (!m || !ProtoDecode(m, length, h))
        return;
    const std::uint8_t* end = m + length;
    ClientChatLine line;
    line.head[0] = m[0], line.head[1] = h.chatType, line.head[2] = h.chatByte, line.head[3] = h.unitType;
    line.value = h.unitId;
    line.a = h.colour;
    line.b = h.level;
    sCopyText(line.name, sizeof line.name, m + kNameAt, end);
    // The text follows the name's terminator in the message, however long the name.
    const std::uint8_t* text = m + kNameAt;
    // Scans the message and not the copied name, since the copy may have been cut short. If the
    // message ends inside the name, text stops at end and the chat text comes out empty.
    while (text < end && *text)
        ++text;
    if (text < end)
        ++text;
    sCopyText(line.text, sizeof line.text, text, end);
    ++s.log.count[m[0]];
    // The line is kept in the log before the callback runs, so it can be read back even when no
    // chat sink is set.
    s.log.lastChat = line;
    if (s.sinks.chat)
        s.sinks.chat(line);
}

void SCmdCopyToUi(const std::uint8_t* m, int length)
{
    if (!m || length < 1)
        return;
    ++s.log.count[m[0]];
    // The callback gets the message id and the raw bytes with their length; nothing is decoded
    // here, so the receiver must do its own bounds checks.
    if (s.sinks.copy)
        s.sinks.copy(m[0], m, length);
}

void SCmdNpcMenuOpen(const std::uint8_t* m, int length)
{
    ProtoNpcMenuOpen f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    // Kind and id are recorded before the callback, so a sink that reads the log finds the NPC it
    // is being told about.
    s.log.lastNpcKind = f.kind;
    s.log.lastNpcId = f.npcId;
    if (s.sinks.npcMenuOpen)
        s.sinks.npcMenuOpen(f.kind, f.npcId);
}

void SCmdNpcMerchantValue(const std::uint8_t* m, int length)
{
    ProtoNpcMerchantValue f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    if (s.sinks.merchantValue)
        s.sinks.merchantValue(f.nameId, f.amount);
}

void SCmdTradeGold(const std::uint8_t* m, int length)
{
    ProtoTradeGold f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    if (s.sinks.tradeGold)
        s.sinks.tradeGold(f.amount, f.side);
}

void SCmdQuestFlags(const std::uint8_t* m, int length)
{
    ProtoQuestFlags f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    if (s.sinks.questFlags)
        s.sinks.questFlags(f.kind, f.unitId, f.image.bytes, f.value);
}

void SCmdGameQuestFlags(const std::uint8_t* m, int length)
{
    ProtoGameQuestFlags f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    if (s.sinks.gameQuestFlags)
        s.sinks.gameQuestFlags(f.image.bytes);
}

void SCmdObjectOwnerState(const std::uint8_t* m, int length)
{
    // Without a player there is no one whose portal it is.
    if (!GetPlayerUnit())
        return;
    // Counting happens in the forwarded call, so a message that arrives without a player is not
    // counted.
    SCmdCopyToUi(m, length);
}

void SCmdObjectOwnerName(const std::uint8_t* m, int length)
{
    ProtoObjectOwnerName f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    ++s.log.count[m[0]];
    // Zeroed so that the bytes after a short name are zero when the whole field is copied to the
    // object. That copy takes sizeof object->name bytes, so the field must not be larger than this
    // buffer.
    char name[16] = {};
    const auto* nameAt = reinterpret_cast<const std::uint8_t*>(f.ownerName.text);
    sCopyText(name, sizeof name, nameAt, nameAt + sizeof f.ownerName.text);
    // The first pass names the object and the second its linked one, where 0xFFFFFFFF means there
    // is none. An object the client does not have is skipped without stopping the other.
    for (int i = 0; i < 2; ++i)
    {
        const std::uint32_t id = i == 0 ? f.objectId : f.linkedId;
        if (i == 1 && id == 0xFFFFFFFFu)
            break;
        if (CUnit* object = FindUnit(id, CUNIT_OBJECT))
            std::memcpy(object->name, name, sizeof object->name);
    }
}

void SCmdPlayerDataValue(const std::uint8_t* m, int length)
{
    ProtoPlayerDataValue f;
    if (!m || !ProtoDecode(m, length, f) || !GetPlayerUnit())
        return;
    ++s.log.count[m[0]];
    // The mask replaces the earlier one whole, and ClientPlayerPortalLevels returns it until the
    // next message or a log reset.
    s.portalLevels = f.portalMask;
}
