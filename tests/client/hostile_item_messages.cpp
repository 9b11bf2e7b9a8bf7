/*
 * Builds a message for each item state in turn, with the cap's equip and unequip calls run in
 * between, and gathers the raw buffers in order. A second pass cuts the buffers into single
 * messages, keeps the two item action kinds and puts the caller's player id in place of the
 * fixture owner's. The result holds only copied bytes and ids, so it outlives the fixture's
 * tear-down.
 */
#include "hostile_item_messages.h"

#include "client_items_fixture.h"
#include "proto/message_lengths.h"
#include "proto/server_messages.h"

namespace
{
// The fixture's set-up and tear-down run by hand, outside a test of their own.
class Recorder : public ClientItems
{
  public:
    // GoogleTest declares this pure virtual, so Recorder could not be instantiated without it.
    void TestBody() override {}
    HostileItemMessages Record(std::uint32_t playerId)
    {
        HostileItemMessages out;
        SetUp();
        // A fatal assertion inside SetUp only returns from SetUp, so the outcome has to be checked
        // here.
        if (!HasFatalFailure() && owner_)
        {
            Unit* shield = Make("lsd", 10, ITEM_QUALITY_NORMAL);
            Unit* gem = Make("rin", 5, ITEM_QUALITY_NORMAL);
            Unit* cap = OnCursor("cap");
            if (shield && gem && cap)
            {
                for (Unit* i : {shield, gem, cap})
                    out.itemIds.push_back(i->unitId);
                std::vector<Message> all;
                all.push_back(Built(shield, ITEM_ACTION_IN_VIEW, false));
                all.push_back(Built(gem, ITEM_ACTION_ON_CURSOR, false));
                all.push_back(Built(gem, ITEM_ACTION_SOCKETED, true, shield));
                all.push_back(Built(shield, ITEM_ACTION_SOCKETED, true, shield)); // into itself
                all.push_back(Built(shield, ITEM_ACTION_SOCKETED, true, gem));    // into what it holds
                all.push_back(Built(cap, ITEM_ACTION_ON_CURSOR, false));
                int reason = 0;
                if (ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason) == 1)
                    all.push_back(Built(cap, ITEM_ACTION_EQUIPPED, true));
                // Order matters: the cap must be back on the cursor before it can go into the
                // grid, and && skips the placing if taking it off failed.
                if (ItemModeUnequipToCursor(game_, owner_, 1, 0, &reason) == 1 && PlaceInGrid(cap, 0, 2) == 1)
                    all.push_back(Built(cap, ITEM_ACTION_PLACED, false));
                for (const Message& bytes : all)
                    for (std::size_t at = 0; at < bytes.size();)
                    {
                        // One buffer may hold several messages back to back; a length of zero or
                        // less abandons the rest of that buffer only.
                        const int n = ProtoServerMessageLength(bytes.data() + at, bytes.size() - at);
                        if (n <= 0)
                            break;
                        Message m(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at) + n);
                        at += static_cast<std::size_t>(n);
                        if (m[0] != SCMD_ITEM_ACTION_WORLD && m[0] != SCMD_ITEM_ACTION_OWNED)
                            continue;
                        // Byte 8 is the owner's type and bytes 9 to 12 its little-endian id, hence
                        // more than 12 bytes. Messages with another owner keep their id.
                        if (m[0] == SCMD_ITEM_ACTION_OWNED && m.size() > 12 && m[8] == UNIT_PLAYER &&
                            ReadLe32(&m[9]) == owner_->unitId)
                            WriteLe32(&m[9], playerId);
                        out.messages.push_back(m);
                    }
            }
        }
        TearDown();
        return out;
    }
};
} // namespace

HostileItemMessages RecordHostileItemMessages(std::uint32_t playerId) { return Recorder().Record(playerId); }
