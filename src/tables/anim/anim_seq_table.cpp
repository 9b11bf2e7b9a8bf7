// The built-in player animation sequences. Modes are player modes: 7 and 8 attacks,
// 10 cast, 11 throw, 12 kick, 13 to 16 skills. Event 1 is a hit, 3 a release.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "tables/anim/anim_data.h"

namespace
{
// A run of count consecutive frames of one mode from first, with an event on one of them.
struct Run
{
    std::uint8_t mode;
    std::uint8_t first;
    std::uint8_t count;
    std::int8_t eventAt; // index within the run, -1 for none
    // Written only to the row at eventAt, so a run with eventAt -1 carries 0 here.
    std::uint8_t event;
};

// Lays the runs end to end into one array of exactly N rows, at compile time for the constants
// below. kVolley gives 6 + 3 + 3 = 12 rows showing frames 0 to 5, 3 to 5 and 3 to 5 again. Its
// events are counted within each run, so they land on rows 4, 6 + 1 = 7 and 9 + 1 = 10.
template <std::size_t N>
constexpr std::array<AnimSeqFrameRow, N> sRows(std::initializer_list<Run> runs)
{
    std::array<AnimSeqFrameRow, N> out{};
    std::size_t at = 0;
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i)
        {
            // A throw reached during constant evaluation is not a constant expression, so a
            // surplus row stops the build instead of being written past the array.
            if (at >= N)
                throw "more rows than the sequence holds";
            // i counts from 0, so an eventAt of -1 matches no row and the whole run stays without
            // an event.
            out[at++] = {0, run.mode, static_cast<std::uint8_t>(run.first + i), 0,
                         static_cast<std::uint8_t>(i == run.eventAt ? run.event : 0)};
        }
    // Too few rows would leave zeroed ones at the end that read as frame 0 of mode 0, so this case
    // stops the build as well.
    if (at != N)
        throw "fewer rows than the sequence holds";
    // kShout sits on the lower bound and kShapeChange and kBarrage on the upper one; a sequence
    // outside them needs this range changed too.
    static_assert(N >= 7 && N <= 25, "sequences have 7 to 25 frames");
    return out;
}

constexpr auto kStrike = sRows<13>({{7, 0, 13, 8, 1}});
constexpr auto kDoubleCast = sRows<16>({{10, 0, 8, 5, 1}, {10, 0, 8, 5, 1}});
constexpr auto kVolley = sRows<12>({{7, 0, 6, 4, 1}, {7, 3, 3, 1, 1}, {7, 3, 3, 1, 1}});
// Mixes two modes: six frames of mode 13 without an event, then frames 4 to 12 of mode 7. The hit
// is index 4 of the second run, which is frame 8 and row 10.
constexpr auto kLunge = sRows<15>({{13, 0, 6, -1, 0}, {7, 4, 9, 4, 1}});
constexpr auto kWhirl = sRows<16>({{14, 0, 4, 2, 1}, {14, 0, 4, 2, 1}, {14, 0, 4, 2, 1}, {14, 0, 4, 2, 1}});
constexpr auto kLeap = sRows<18>({{15, 0, 10, -1, 0}, {15, 10, 8, 2, 3}});
constexpr auto kKicks = sRows<12>({{12, 0, 4, 2, 1}, {12, 0, 4, 2, 1}, {12, 0, 4, 2, 1}});
constexpr auto kThrowPair = sRows<14>({{11, 0, 7, 4, 1}, {11, 0, 7, 4, 1}});
constexpr auto kChargedCast = sRows<14>({{10, 0, 4, -1, 0}, {10, 4, 4, -1, 0}, {10, 8, 6, 2, 3}});
// Both runs include frame 3, so it shows twice in a row: 0 to 3, then 3 to 6. The hits fall on
// rows 3 and 7.
constexpr auto kDoubleSwing = sRows<8>({{7, 0, 4, 3, 1}, {7, 3, 4, 3, 1}});
constexpr auto kClawCombo = sRows<18>({{7, 0, 6, 4, 1}, {8, 0, 6, 4, 1}, {7, 0, 6, 4, 1}});
constexpr auto kDualStrike = sRows<14>({{7, 0, 7, 5, 1}, {8, 0, 7, 5, 1}});
constexpr auto kArrowRain = sRows<16>({{13, 0, 8, 6, 1}, {13, 8, 8, 6, 3}});
constexpr auto kSmash = sRows<16>({{14, 0, 12, 9, 1}, {14, 12, 4, -1, 0}});
constexpr auto kShout = sRows<7>({{15, 0, 7, 3, 3}});
constexpr auto kSummon = sRows<16>({{10, 0, 12, 8, 3}, {10, 12, 4, -1, 0}});
constexpr auto kFrenzy = sRows<20>({{7, 0, 5, 3, 1}, {8, 0, 5, 3, 1}, {7, 0, 5, 3, 1}, {8, 0, 5, 3, 1}});
// The release is on the very last row: 13 + 11 = 24.
constexpr auto kShapeChange = sRows<25>({{16, 0, 13, -1, 0}, {16, 13, 12, 11, 3}});
constexpr auto kVanish = sRows<9>({{13, 0, 9, 4, 3}});
constexpr auto kBladeFan = sRows<15>({{11, 0, 5, 3, 1}, {11, 0, 5, 3, 1}, {11, 0, 5, 3, 1}});
constexpr auto kMultiStrike =
    sRows<20>({{7, 0, 4, 3, 1}, {7, 0, 4, 3, 1}, {7, 0, 4, 3, 1}, {7, 0, 4, 3, 1}, {7, 0, 4, 3, 1}});
constexpr auto kBarrage =
    sRows<25>({{7, 0, 5, 3, 1}, {7, 0, 5, 3, 1}, {7, 0, 5, 3, 1}, {7, 0, 5, 3, 1}, {7, 0, 5, 3, 1}});
// Frames 6 to 11 play twice after the lead-in, with hits on rows 11 and 17.
constexpr auto kChannel = sRows<18>({{10, 0, 6, -1, 0}, {10, 6, 6, 5, 1}, {10, 6, 6, 5, 1}});

// The record points into the array it is given and copies no rows, so the array must have static
// storage, as the constants above do.
template <std::size_t N>
constexpr AnimSeqRecord sSeq(const std::array<AnimSeqFrameRow, N>& rows)
{
    return {rows.data(), N, N};
}

// Marks a weapon slot in which the sequence has no frames.
constexpr AnimSeqRecord kNone{nullptr, 0, 0};

using Slots = std::array<AnimSeqRecord, ANIM_SEQ_WEAPON_SLOTS>;

// Slots: 0 hth, 1 1ht, 2 2ht, 3 1hs, 4 2hs, 5 bow, 6 xbw, 7 stf, 8 1js, 9 1jt, 10 1ss, 11 1st, 12 ht1, 13
// ht2.
constexpr Slots sAll(AnimSeqRecord r) { return {r, r, r, r, r, r, r, r, r, r, r, r, r, r}; }
// Fills all slots but 5 and 6, the bow and the crossbow.
constexpr Slots sMelee(AnimSeqRecord r) { return {r, r, r, r, r, kNone, kNone, r, r, r, r, r, r, r}; }
constexpr Slots sRanged(AnimSeqRecord r)
{
    // Slots not assigned below keep their value-initialized record; the other partial fills rely
    // on the same.
    Slots s{};
    s[5] = s[6] = r;
    return s;
}
constexpr Slots sOneHanded(AnimSeqRecord r)
{
    Slots s{};
    s[1] = s[3] = s[8] = s[9] = s[10] = s[11] = r;
    return s;
}
// Covers 2ht, 2hs and stf; the staff counts as two-handed here.
constexpr Slots sTwoHanded(AnimSeqRecord r)
{
    Slots s{};
    s[2] = s[4] = s[7] = r;
    return s;
}
constexpr Slots sClaws(AnimSeqRecord r)
{
    Slots s{};
    s[0] = s[12] = s[13] = r;
    return s;
}
// Covers the four paired one-handed classes and ht2, a slot that sClaws fills too.
constexpr Slots sDual(AnimSeqRecord r)
{
    Slots s{};
    s[8] = s[9] = s[10] = s[11] = s[13] = r;
    return s;
}

// The position in this list is the sequence number, so inserting a line renumbers those after it.
// A new sequence at the end also needs its own MX_SEQ_ROW below. For example kTable[3][5] holds
// kVolley for the bow, while kTable[3][0] is empty.
constexpr std::array<Slots, ANIM_SEQ_PLAYER_SEQUENCES> kTable = {
    Slots{},                      // 0: none
    sMelee(sSeq(kStrike)),        // 1
    sAll(sSeq(kDoubleCast)),      // 2
    sRanged(sSeq(kVolley)),       // 3
    sMelee(sSeq(kLunge)),         // 4
    sMelee(sSeq(kWhirl)),         // 5
    sAll(sSeq(kLeap)),            // 6
    sAll(sSeq(kKicks)),           // 7
    sOneHanded(sSeq(kThrowPair)), // 8
    sAll(sSeq(kChargedCast)),     // 9
    sMelee(sSeq(kDoubleSwing)),   // 10
    sClaws(sSeq(kClawCombo)),     // 11
    sDual(sSeq(kDualStrike)),     // 12
    sRanged(sSeq(kArrowRain)),    // 13
    sTwoHanded(sSeq(kSmash)),     // 14
    sAll(sSeq(kShout)),           // 15
    sAll(sSeq(kSummon)),          // 16
    sMelee(sSeq(kFrenzy)),        // 17
    sAll(sSeq(kShapeChange)),     // 18
    sAll(sSeq(kVanish)),          // 19
    sOneHanded(sSeq(kBladeFan)),  // 20
    sMelee(sSeq(kMultiStrike)),   // 21
    sRanged(sSeq(kBarrage)),      // 22
    sAll(sSeq(kChannel)),         // 23
};
} // namespace

// Filled from kTable at constant initialization: a plain two-dimensional array for callers.
constinit const AnimSeqRecord PlayerAnimSeqTable[ANIM_SEQ_PLAYER_SEQUENCES][ANIM_SEQ_WEAPON_SLOTS] = {
#define MX_SEQ_ROW(n)                                                                                             \
    {                                                                                                             \
        kTable[n][0], kTable[n][1], kTable[n][2], kTable[n][3], kTable[n][4], kTable[n][5], kTable[n][6],         \
            kTable[n][7], kTable[n][8], kTable[n][9], kTable[n][10], kTable[n][11], kTable[n][12], kTable[n][13]  \
    }
    MX_SEQ_ROW(0),  MX_SEQ_ROW(1),  MX_SEQ_ROW(2),  MX_SEQ_ROW(3),  MX_SEQ_ROW(4),  MX_SEQ_ROW(5),
    MX_SEQ_ROW(6),  MX_SEQ_ROW(7),  MX_SEQ_ROW(8),  MX_SEQ_ROW(9),  MX_SEQ_ROW(10), MX_SEQ_ROW(11),
    MX_SEQ_ROW(12), MX_SEQ_ROW(13), MX_SEQ_ROW(14), MX_SEQ_ROW(15), MX_SEQ_ROW(16), MX_SEQ_ROW(17),
    MX_SEQ_ROW(18), MX_SEQ_ROW(19), MX_SEQ_ROW(20), MX_SEQ_ROW(21), MX_SEQ_ROW(22), MX_SEQ_ROW(23),
#undef MX_SEQ_ROW
};
