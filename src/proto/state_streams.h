// The bit streams of the two state messages: a state set with its stats (0xA8) and a unit's
// whole state list (0xAA). A stat entry is 9 bits of stat id, the layer in the stat's
// send-param bits, then the value in its send bits; both widths come from the stat table's
// row, so writer and reader take them from the same place. The server's builders write with
// the writers here; the client reads with the readers, which stop at the message's end.
#pragma once

#include <cstdint>

#include "proto/state_fields.h"
#include "util/bit_buffer.h"

struct StatEntry;

inline constexpr std::uint32_t PROTO_STATE_STREAM_BYTES = 244;
// At most this many of a state's entries go out.
inline constexpr int PROTO_STATE_STATS_SENT = 16;
inline constexpr std::uint32_t PROTO_STAT_STREAM_END = 511;
inline constexpr std::uint32_t PROTO_STATE_LIST_END = 255;
// The list takes no further state once its stream has this many bytes (7 + stream within 218).
inline constexpr std::uint32_t PROTO_STATE_LIST_STOP_BYTES = 212;

// Writes head and stream at out (head + PROTO_STATE_STREAM_BYTES of room); the size.
// Entries of stats the table does not know or that have no send bits are skipped.
std::uint32_t ProtoWriteStateWithStats(std::uint8_t* out, std::uint8_t unitType, std::uint32_t unitId,
                                       std::uint8_t state, const StatEntry* entries, int count);

// Builds a state list: Add each state in order until it refuses, then Finish.
class ProtoStateListWriter
{
  public:
    // out has room for the head and PROTO_STATE_STREAM_BYTES.
    explicit ProtoStateListWriter(std::uint8_t* out);
    // The list is long enough; no further state is taken.
    bool Full() const;
    // False, and nothing written, when the state and its entries would not fit with the end mark:
    // a state is left out rather than cut.
    bool Add(std::uint8_t state, const StatEntry* entries, int count);
    // Writes the end mark and the head; the whole size.
    std::uint32_t Finish(std::uint8_t unitType, std::uint32_t unitId);

  private:
    std::uint8_t* out_;
    BitBuffer bits_{};
    std::uint32_t usedBits_ = 0;
};

struct ProtoStatValue
{
    std::uint32_t stat = 0;
    std::int32_t param = 0, value = 0;
};

enum class ProtoStatRead
{
    Entry,   // one stat read
    End,     // the end mark
    Unknown, // a stat the table does not know or does not send: the rest cannot be read
    Short,   // the stream ran out
};

// Reads one stream of stat entries and, in a list, the states around them.
class ProtoStateStreamReader
{
  public:
    // The stream of a 0xA8 or 0xAA message after its head; false when the head is short.
    bool OpenWithStats(const std::uint8_t* m, int length, ProtoUnitStateWithStatsHead* head);
    bool OpenList(const std::uint8_t* m, int length, ProtoUnitStateListHead* head);
    // A list's next state and whether stats follow; false at the end mark or the stream's end.
    bool NextState(std::uint8_t* state, bool* withStats);
    ProtoStatRead NextStat(ProtoStatValue* out);
    // The stat streams inside other messages (a monster's arrival) read by the same rules.
    static ProtoStatRead ReadStat(BitBuffer* b, ProtoStatValue* out);

  private:
    void Open(const std::uint8_t* m, int length, int head, std::uint8_t declared);
    BitBuffer bits_{};
};
