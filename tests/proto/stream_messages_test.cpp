// The bit-packed and counted messages: what each writer writes the transport measures as one
// message, the reader gives back what was written, and a message cut short is refused (or, for
// a list, read no further than its whole entries) without a read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/stats/stat_list.h"
#include "proto/chat_commands.h"
#include "proto/item_fields.h"
#include "proto/message_lengths.h"
#include "proto/monster_stream.h"
#include "proto/state_streams.h"
#include "proto/stream_messages.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Length the transport would give this server message. The tests compare it with the size the
// writer returned, because a mismatch would make the receiver split the stream in the wrong place.
int Measured(const Bytes& m) { return ProtoServerMessageLength(m.data(), m.size()); }

// Three ids carry the same status with fewer parts from one to the next. One set of values goes
// through all three, and a reader must leave the parts its form lacks at 0.
TEST(StreamMessages, ThePackedStatusFormsRoundTripAndRefuseACut)
{
    const ProtoPlayerStatus f{30000, 1234, 777, 100, 55, 5000, 6001, 200, 3};
    // Expected size of a form, and which of the optional parts it carries.
    struct Form
    {
        std::uint8_t id;
        std::uint32_t size;
        bool percents, lifeAndMana;
    };
    for (const Form& form :
         {Form{SCMD_PLAYER_STATUS_PACKED, 15, true, true}, Form{SCMD_PLAYER_STATUS_PACKED2, 13, false, true},
          Form{SCMD_PLAYER_STAMINA_PACKED, 9, false, false}})
    {
        Bytes m(PROTO_PLAYER_STATUS_MAX);
        // The buffer starts at the largest size and is cut to what was written, so the sizes
        // passed on below are the exact ones.
        m.resize(ProtoWritePlayerStatus(form.id, f, m.data()));
        ASSERT_EQ(m.size(), form.size) << int(form.id);
        EXPECT_EQ(Measured(m), static_cast<int>(m.size())) << int(form.id);
        ProtoPlayerStatus r;
        ASSERT_TRUE(ProtoReadPlayerStatus(m.data(), static_cast<int>(m.size()), &r));
        // Life and mana were nonzero when written, so a 0 here means that the form left them out.
        // The stamina and the position are in all three forms.
        EXPECT_EQ(r.life, form.lifeAndMana ? f.life : 0u);
        EXPECT_EQ(r.mana, form.lifeAndMana ? f.mana : 0u);
        EXPECT_EQ(r.stamina, f.stamina);
        EXPECT_EQ(r.lifePercent, form.percents ? f.lifePercent : 0);
        EXPECT_EQ(r.manaPercent, form.percents ? f.manaPercent : 0);
        EXPECT_EQ(r.x, f.x);
        EXPECT_EQ(r.y, f.y);
        // The offsets are bytes read as signed: 200 stands for 200 - 256 = -56, while 3 stays 3.
        EXPECT_EQ(ProtoStatusOffset(r.dx), -56);
        EXPECT_EQ(ProtoStatusOffset(r.dy), 3);
        // Tries every shorter length, from nothing to one byte short. A partly read status is
        // refused whole.
        for (std::size_t cut = 0; cut < m.size(); ++cut)
            EXPECT_FALSE(ProtoReadPlayerStatus(m.data(), static_cast<int>(cut), &r)) << int(form.id) << " " << cut;
    }
}

// This message states its own length in byte 1, and the reader has to stay within that as well as
// within the bytes it was given.
TEST(StreamMessages, TheItemStatReadsWithinItsOwnLength)
{
    Bytes m(PROTO_UPDATE_ITEM_STAT_MAX);
    // 300 does not fit in one byte, so the value's wider form is used.
    m.resize(ProtoWriteUpdateItemStat({0x12345678u, 1, 70, 300, 9}, m.data()));
    EXPECT_EQ(m[1], m.size());
    EXPECT_EQ(Measured(m), static_cast<int>(m.size()));
    ProtoUpdateItemStat r;
    ASSERT_TRUE(ProtoReadUpdateItemStat(m.data(), static_cast<int>(m.size()), &r));
    EXPECT_EQ(r.itemId, 0x12345678u);
    EXPECT_EQ(r.stat, 70u);
    EXPECT_EQ(r.value, 300u);
    EXPECT_EQ(r.parameter, 9u);
    // The bytes are all there, but the message says it ends a byte earlier.
    --m[1];
    // The size passed in still covers the whole message, so the refusal comes from the shortened
    // length byte alone.
    EXPECT_FALSE(ProtoReadUpdateItemStat(m.data(), static_cast<int>(m.size()), &r));
}

// A list that was cut still gives the entries that arrived whole. The two lists say so
// differently: one returns the count, the other puts it in its head.
TEST(StreamMessages, TheListsTakeNoMoreEntriesThanTheyHoldWhole)
{
    // The middle entry has an id of four different bytes and the largest 16-bit coordinate, which
    // would come back as -1 if it were read as signed.
    const ProtoPositionEntry places[] = {{1, 7, 100, 200}, {0, 0x01020304, 65535, 1}, {3, 9, 5, 6}};
    Bytes p(ProtoPositionListLength(3));
    ProtoWritePositionList(places, 3, p.data());
    EXPECT_EQ(Measured(p), static_cast<int>(p.size()));
    ASSERT_EQ(ProtoReadPositionCount(p.data(), static_cast<int>(p.size())), 3);
    // Entries are numbered from 0. The reader takes no size, so the count has to be asked first
    // and the index kept below it.
    const ProtoPositionEntry second = ProtoReadPositionEntry(p.data(), 1);
    EXPECT_EQ(second.unitId, 0x01020304u);
    EXPECT_EQ(second.x, 65535);
    // The list has 4 bytes in front and 9 for an entry, 31 for three. These 30 bytes lack the last
    // one, so two entries count although three were written.
    EXPECT_EQ(ProtoReadPositionCount(p.data(), 4 + 9 * 2 + 8), 2) << "the third entry is cut";
    // Three bytes do not even hold the front part, which gives -1 and not a count.
    EXPECT_EQ(ProtoReadPositionCount(p.data(), 3), -1);

    // Skill 300 needs more than one byte, so a number cut to 8 bits would come back as 44.
    const ProtoBaseSkill skills[] = {{6, 1}, {300, 20}};
    Bytes s(ProtoBaseSkillListLength(2));
    ProtoWriteBaseSkillList(42, skills, 2, s.data());
    EXPECT_EQ(Measured(s), static_cast<int>(s.size()));
    ProtoBaseSkillListHead head;
    ASSERT_TRUE(ProtoReadBaseSkillListHead(s.data(), static_cast<int>(s.size()), &head));
    EXPECT_EQ(head.unitId, 42u);
    ASSERT_EQ(head.count, 2);
    EXPECT_EQ(ProtoReadBaseSkill(s.data(), 1).skill, 300);
    EXPECT_EQ(ProtoReadBaseSkill(s.data(), 1).level, 20);
    // One byte less still leaves a good head, but its count falls from 2 to 1, the entries that
    // are whole.
    ASSERT_TRUE(ProtoReadBaseSkillListHead(s.data(), static_cast<int>(s.size()) - 1, &head));
    EXPECT_EQ(head.count, 1);
    // Too short for the head itself, so the read fails and gives no count.
    EXPECT_FALSE(ProtoReadBaseSkillListHead(s.data(), 5, &head));
}

// The head carries the length of the whole message. The decoder hands out the stream as what lies
// between the end of the head and that length.
TEST(StreamMessages, AnItemActionsStreamEndsAtTheLengthItsHeadNames)
{
    Bytes m(ITEM_ACTION_WORLD_HEAD + 20, 0xEE);
    // The 20 stream bytes are already in place behind the room left for the head. Finishing writes
    // the head in front of them and returns the total size.
    ASSERT_EQ(ProtoFinishItemAction(m.data(), ProtoItemActionWorldHead{3, 0, 1, 77}, 20), m.size());
    ProtoItemActionWorldHead head;
    ProtoItemStream stream;
    ASSERT_TRUE(ProtoDecodeItemAction(m.data(), static_cast<int>(m.size()), head, &stream));
    EXPECT_EQ(head.itemId, 77u);
    // The stream points into the message and is no copy, so it is good only while the buffer lives
    // and is not moved.
    EXPECT_EQ(stream.bytes, m.data() + ITEM_ACTION_WORLD_HEAD);
    EXPECT_EQ(stream.size, 20u);
    // Byte 2 is the length of head and stream together, so this leaves 5 stream bytes while 20 are
    // present.
    m[2] = ITEM_ACTION_WORLD_HEAD + 5;
    ASSERT_TRUE(ProtoDecodeItemAction(m.data(), static_cast<int>(m.size()), head, &stream));
    EXPECT_EQ(stream.size, 5u) << "the head's length, not the bytes after it";
    // A length smaller than the head must give an empty stream. A plain unsigned subtraction would
    // wrap round to a huge size.
    m[2] = 3;
    ASSERT_TRUE(ProtoDecodeItemAction(m.data(), static_cast<int>(m.size()), head, &stream));
    EXPECT_EQ(stream.size, 0u);
    EXPECT_FALSE(ProtoDecodeItemAction(m.data(), ITEM_ACTION_WORLD_HEAD - 1, head, &stream));
}

// The limits are kept on both sides: the writer cuts texts that are too long, and the reader
// refuses a name over the limit.
TEST(StreamMessages, AChatCommandKeepsItsTextsWithinTheirLimits)
{
    Bytes m(PROTO_CHAT_COMMAND_MAX);
    m.resize(
        static_cast<std::size_t>(ProtoWriteChatCommand({CCMD_CHAT_MESSAGE, 1, 4, "hello", "Someone"}, m.data())));
    // Id, type and tag, then both texts with their terminators and one closing zero: 3 + 6 + 8 + 1
    // = 18 bytes.
    EXPECT_EQ(m, (Bytes{0x15, 1, 4, 'h', 'e', 'l', 'l', 'o', 0, 'S', 'o', 'm', 'e', 'o', 'n', 'e', 0, 0}));
    ProtoChatCommand r;
    ASSERT_TRUE(ProtoReadChatCommand(m.data(), static_cast<int>(m.size()), &r));
    EXPECT_EQ(r.text, "hello");
    EXPECT_EQ(r.name, "Someone");
    EXPECT_EQ(r.tag, 4);
    // Twelve bytes hold the three leading bytes, "hello" with its terminator and the letters
    // "Som".
    EXPECT_FALSE(ProtoReadChatCommand(m.data(), 12, &r)) << "the name's terminator is cut off";

    const std::string longText(400, 'x'), longName(20, 'n');
    Bytes w(PROTO_CHAT_COMMAND_MAX);
    // The buffer has the largest size a command may take, so the writer must cut both texts to
    // stay inside it.
    w.resize(
        static_cast<std::size_t>(ProtoWriteChatCommand({CCMD_CHAT_MESSAGE, 1, 0, longText, longName}, w.data())));
    ASSERT_TRUE(ProtoReadChatCommand(w.data(), static_cast<int>(w.size()), &r));
    EXPECT_EQ(r.text.size(), static_cast<std::size_t>(CHAT_LINE_MAX));
    EXPECT_EQ(r.name.size(), static_cast<std::size_t>(CHAT_NAME_MAX));

    // Written by hand, as a hostile client would: a name longer than any player's.
    Bytes hostile{0x15, 1, 0, 'a', 0};
    hostile.insert(hostile.end(), longName.begin(), longName.end());
    hostile.push_back(0);
    // The name is 20 letters long and properly ended, so its length is the reason for the refusal.
    EXPECT_FALSE(ProtoReadChatCommand(hostile.data(), static_cast<int>(hostile.size()), &r));
    hostile[0] = CCMD_OVERHEAD_CHAT; // the overhead line carries no name to check
    EXPECT_TRUE(ProtoReadChatCommand(hostile.data(), static_cast<int>(hostile.size()), &r));
}

// The state and monster streams take their widths from the sample tables.
class StreamTables : public testing::Test
{
  protected:
    // Loads the sample tables and picks three stats to send. A failed ASSERT here keeps the test's
    // body from running, so the tests may use the three without checking.
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        // Stops at the first three matches, so the tests depend on the widths in the table and not
        // on fixed stat numbers.
        for (std::int32_t stat = 0; stat < DataTblsGetItemStatCostCount() && sent_.size() < 3; ++stat)
        {
            const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
            // At least 8 bits leave room for the values the tests send and read back: 5, 21 and
            // 100.
            if (row && row->nSendBits >= 8 && row->nSendBits < 32)
                sent_.push_back(stat);
        }
        ASSERT_EQ(sent_.size(), 3u);
    }
    // The tables are shared by the whole process, so they are freed after each test and loaded
    // anew by the next SetUp.
    void TearDown() override { DataTblsFreeAllTables(); }

    // A stat entry's key has the stat number in its upper 16 bits. The lower half stays 0: stat
    // 500 becomes 0x01F40000.
    StatEntry Entry(std::int32_t stat, std::int32_t value) const
    {
        return {static_cast<std::uint32_t>(stat) << 16, value};
    }

    ProgramFolderScope folder_;
    // Stat numbers picked by SetUp, three of them once it has succeeded.
    std::vector<std::int32_t> sent_;
};

// Follows a list through the writer and the reader, then cuts one short, then fills one until it
// takes no more.
TEST_F(StreamTables, AStateListRoundTripsAndLeavesOutAStateThatWouldNotFit)
{
    const StatEntry stats[] = {Entry(sent_[0], 5), Entry(sent_[1], 100), Entry(500, 1)}; // 500: not sent
    Bytes m(ProtoFixedSize<ProtoUnitStateListHead>() + PROTO_STATE_STREAM_BYTES);
    // The writer works in the buffer it is given, so the vector must not be resized before Finish
    // has returned the size.
    ProtoStateListWriter list(m.data());
    // A state without stats, followed by one with stats: the reader has to tell them apart to know
    // whether entries follow.
    ASSERT_TRUE(list.Add(11, nullptr, 0));
    ASSERT_TRUE(list.Add(12, stats, 3));
    m.resize(list.Finish(1, 99));
    EXPECT_EQ(Measured(m), static_cast<int>(m.size()));

    ProtoStateStreamReader r;
    ProtoUnitStateListHead head;
    ASSERT_TRUE(r.OpenList(m.data(), static_cast<int>(m.size()), &head));
    EXPECT_EQ(head.unitId, 99u);
    std::uint8_t state = 0;
    // Starts as true so that the false expected for the first state must come from the reader.
    bool withStats = true;
    // The order of calls follows the stream: NextState, then NextStat until End if the state has
    // stats, then NextState again. State 11 has none, so the next state is asked for at once.
    ASSERT_TRUE(r.NextState(&state, &withStats));
    EXPECT_EQ(state, 11);
    EXPECT_FALSE(withStats);
    ASSERT_TRUE(r.NextState(&state, &withStats));
    EXPECT_EQ(state, 12);
    ASSERT_TRUE(withStats);
    ProtoStatValue v;
    ASSERT_EQ(r.NextStat(&v), ProtoStatRead::Entry);
    EXPECT_EQ(v.stat, static_cast<std::uint32_t>(sent_[0]));
    EXPECT_EQ(v.value, 5);
    ASSERT_EQ(r.NextStat(&v), ProtoStatRead::Entry);
    EXPECT_EQ(v.value, 100);
    // Two entries came out of the three given: stat 500 was dropped by the writer and left no gap.
    EXPECT_EQ(r.NextStat(&v), ProtoStatRead::End);
    EXPECT_FALSE(r.NextState(&state, &withStats)) << "the end mark";

    // A stream cut before its end mark stops short.
    ProtoStateStreamReader cut;
    // Opening still succeeds, because the head is whole. The missing bytes show when the reader
    // gets to them.
    ASSERT_TRUE(cut.OpenList(m.data(), static_cast<int>(m.size()) - 2, &head));
    cut.NextState(&state, &withStats), cut.NextState(&state, &withStats);
    ProtoStatRead last = ProtoStatRead::Entry;
    // Reads until something other than an entry comes. It must be Short, since End would pass off
    // a broken stream as a complete one.
    while (last == ProtoStatRead::Entry)
        last = cut.NextStat(&v);
    EXPECT_EQ(last, ProtoStatRead::Short);

    // A full list refuses a state whose entries would not fit with the end mark.
    Bytes full(ProtoFixedSize<ProtoUnitStateListHead>() + PROTO_STATE_STREAM_BYTES);
    ProtoStateListWriter crowded(full.data());
    StatEntry many[PROTO_STATE_STATS_SENT];
    for (StatEntry& e : many)
        e = Entry(sent_[2], -1);
    int added = 0;
    // Ends when the writer reports itself full or when Add refuses a state, and the refused state
    // is not counted.
    while (!crowded.Full() && crowded.Add(static_cast<std::uint8_t>(added), many, PROTO_STATE_STATS_SENT))
        ++added;
    // Makes sure that the limit was reached by adding, not by a writer that refused from the
    // start.
    EXPECT_GT(added, 0);
    // Finishing after a refusal must still leave room for the end mark within the buffer.
    EXPECT_LE(crowded.Finish(1, 1), ProtoFixedSize<ProtoUnitStateListHead>() + PROTO_STATE_STREAM_BYTES);
}

// The reader is given nothing but the bytes, so it has to find the widths of components and stats
// in the tables from the class and stat numbers it reads.
TEST_F(StreamTables, AMonsterArrivalRoundTripsWithTheClassesWidths)
{
    std::int32_t cls = -1;
    const MonStats2Record* looks = nullptr;
    // Finds the first class whose first component has at least three variants, so that the variant
    // sent below is 2 or more and cannot pass for a default 0.
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount() && !looks; ++c)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
        // The link to the second table is checked against that table's count before it is used to
        // fetch a row.
        const MonStats2Record* l = row && row->wMonStatsEx < DataTblsGetMonStats2Count()
                                       ? DataTblsGetMonStats2Record(row->wMonStatsEx)
                                       : nullptr;
        if (l && l->nVariants[0] >= 3)
            cls = c, looks = l;
    }
    ASSERT_NE(looks, nullptr);
    ProtoAddMonster mon;
    mon.id = 0x11223344;
    mon.classId = static_cast<std::uint32_t>(cls);
    mon.x = 300, mon.y = 400, mon.life128 = 64, mon.flagValue = 12;
    mon.hasComponents = true;
    // The writer gets the variant counts from the caller, and they must be the ones in the class's
    // row for the reader to agree on the widths.
    for (int i = 0; i < PROTO_MONSTER_COMPONENTS; ++i)
        mon.componentVariants[i] = looks->nVariants[i];
    // The highest variant number, one below the count, is the largest value the component's field
    // has to hold.
    mon.components[0] = static_cast<std::uint8_t>(looks->nVariants[0] - 1);
    mon.special = true;
    mon.specialFlags = 2 | 64;
    mon.nameSeed = 0xBEEF;
    // Two modifiers are set and the third is left alone, and it must read back as 0.
    mon.modifiers[0] = 5, mon.modifiers[1] = 9;
    mon.specialNumber = 0x4321;
    mon.hasLink = true, mon.linkValue = 77;
    mon.hasOwner = true, mon.ownerId = 12345;
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(sent_[1]);
    // The entry brings its own widths for the parameter and the value. They come from the table
    // row, which exists because SetUp took only stats that have one.
    mon.stats.push_back({static_cast<std::uint16_t>(sent_[1]), 0, 21,
                         static_cast<std::uint8_t>(row->nSendParamBits),
                         static_cast<std::uint8_t>(row->nSendBits)});
    Bytes m(PROTO_ADD_MONSTER_HEAD + PROTO_ADD_MONSTER_MAX_STREAM);
    m.resize(ProtoWriteAddMonster(mon, m.data()));
    EXPECT_EQ(Measured(m), static_cast<int>(m.size()));

    ProtoAddMonster r;
    ASSERT_EQ(ProtoReadAddMonster(m.data(), static_cast<int>(m.size()), &r), ProtoAddMonsterResult::Ok);
    EXPECT_EQ(r.id, mon.id);
    EXPECT_EQ(r.classId, mon.classId);
    EXPECT_EQ(r.life128, 64);
    EXPECT_EQ(r.flagValue, 12u);
    EXPECT_EQ(r.components[0], mon.components[0]);
    EXPECT_EQ(r.specialFlags, mon.specialFlags);
    EXPECT_EQ(r.nameSeed, 0xBEEF);
    EXPECT_EQ(r.modifiers[1], 9);
    EXPECT_EQ(r.modifiers[2], 0);
    EXPECT_EQ(r.specialNumber, 0x4321);
    EXPECT_EQ(r.linkValue, 77);
    EXPECT_EQ(r.ownerId, 12345u);
    ASSERT_EQ(r.stats.size(), 1u);
    EXPECT_EQ(r.stats[0].value, 21);
    // Tries each length from the bare head to one byte short. All must report Short, even when the
    // missing part is the last field.
    for (std::size_t cut = PROTO_ADD_MONSTER_HEAD; cut < m.size(); ++cut)
        EXPECT_EQ(ProtoReadAddMonster(m.data(), static_cast<int>(cut), &r), ProtoAddMonsterResult::Short) << cut;

    // An unknown class still gives the head and the mode, which need no row.
    mon.classId = 60000;
    // The vector was cut to the first message's size, so it is brought back to full size before
    // the writer uses it again.
    m.assign(PROTO_ADD_MONSTER_HEAD + PROTO_ADD_MONSTER_MAX_STREAM, 0);
    m.resize(ProtoWriteAddMonster(mon, m.data()));
    // Writing works without a row, since the widths are in the structure. Reading stops where it
    // needs the class's row and reports NoClass, which a caller can tell from a message cut short.
    ASSERT_EQ(ProtoReadAddMonster(m.data(), static_cast<int>(m.size()), &r), ProtoAddMonsterResult::NoClass);
    EXPECT_EQ(r.id, mon.id);
    EXPECT_EQ(r.flagValue, 12u);
}
} // namespace
