// Adaptive Huffman tree over a node list kept in ascending order of weight:
// the children of a parent are neighbours in the list and the last node is the
// root. Weight updates keep the order by swapping a node with the last lighter
// node ahead of it.
#include "base/comp/comp_huffman.h"

#include <array>
#include <cstring>

namespace
{
using WeightTables = std::array<std::array<std::uint8_t, ZHUFF_WEIGHT_TABLE_SIZE>, ZHUFF_TYPE_COUNT>;

// The start trees are part of the format: archives decode only against the same
// values. Each type is built for one kind of data; the rows named as fixed below
// must not change.
constexpr WeightTables sMakeWeightTables()
{
    WeightTables t{};
    // 0: nearly empty, everything is learnt from the data.
    t[0][0] = 10;
    t[0][255] = 2;

    // 1: general binary data, small values common.
    constexpr std::uint8_t kBinaryHead[12] = {84, 22, 22, 13, 12, 8, 6, 5, 6, 5, 6, 3};
    for (int b = 0; b < 256; ++b)
        t[1][b] = b < 12 ? kBinaryHead[b] : std::uint8_t(b < 32 ? 3 : (b == 255 ? 8 : (b < 128 ? 2 : 1)));

    // 2: text: tab, line feed, carriage return and the printable characters.
    t[2][9] = 3;
    t[2][10] = 39;
    t[2][13] = 35;
    for (int b = 32; b < 127; ++b)
    {
        std::uint8_t w = 20;
        if (b >= 'a' && b <= 'z')
            w = 60;
        else if (b >= 'A' && b <= 'Z')
            w = 25;
        else if (b >= '0' && b <= '9')
            w = 30;
        t[2][b] = w;
    }
    t[2][32] = 255;
    t[2]['e'] = 120;
    t[2]['t'] = 90;
    t[2]['a'] = 80;

    // 3: data dominated by zero bytes.
    for (int b = 0; b < 256; ++b)
        t[3][b] = b == 0 ? 255 : (b < 16 ? 8 : (b == 255 ? 8 : 1));

    // 4: nibble-sized values.
    constexpr std::uint8_t kNibble[16] = {255, 251, 152, 154, 132, 133, 99, 100, 62, 62, 34, 34, 19, 19, 24, 23};
    for (int b = 0; b < 16; ++b)
        t[4][b] = kNibble[b];

    // 5: six-bit values.
    constexpr std::uint8_t kSixBitHead[4] = {255, 241, 157, 158};
    for (int b = 0; b < 64; ++b)
        t[5][b] = b < 4 ? kSixBitHead[b] : std::uint8_t(b < 16 ? 120 - 6 * b : (b < 32 ? 24 : 8));

    // 6 to 8: audio codes (magnitude, sign at 0x40, controls at 0x80) of rising resolution.
    constexpr int kRunLengths[3][4] = {{5, 4, 4, 5}, {9, 8, 8, 9}, {17, 16, 16, 17}};
    for (int type = 6; type <= 8; ++type)
        for (int run = 0; run < 4; ++run)
            for (int i = 0; i < kRunLengths[type - 6][run]; ++i)
                t[type][run * 64 + i] = std::uint8_t(run >= 2 ? 4 : 200 - 10 * i);
    return t;
}

constexpr WeightTables sWeightTables = sMakeWeightTables();

constexpr int sPresent(std::uint32_t type)
{
    int n = 0;
    for (int b = 0; b < 256; ++b)
        n += sWeightTables[type][b] != 0;
    return n;
}
static_assert(sPresent(0) == 2 && sPresent(1) == 256 && sPresent(2) == 98 && sPresent(3) == 256);
static_assert(sPresent(4) == 16 && sPresent(5) == 64 && sPresent(6) == 18 && sPresent(7) == 34 &&
              sPresent(8) == 66);

constexpr std::int16_t kNone = -1;

struct HuffNode
{
    std::uint32_t weight;
    std::int16_t symbol;
    std::int16_t parent;
    std::int16_t child; // first child; the other is its successor in the list; kNone for a leaf
    std::int16_t place; // index in the list
};

// One call's tree. The list is an array of node indices in ascending weight.
struct HuffTree
{
    HuffNode nodes[ZHUFF_MAX_NODES];
    std::int16_t list[ZHUFF_MAX_NODES];
    std::int16_t leaf[ZHUFF_SYMBOL_NEW_BYTE + 1]; // symbol to leaf, kNone when absent
    int nodeCount;
    int listCount;
    std::uint32_t type;
    std::uint32_t version; // grows whenever a code may have changed
};

// Decoding looks the next 7 bits up first: an entry of the current tree
// version gives a short code's symbol at once, or the node 7 bits down a long one.
constexpr int kCacheBits = 7;
struct HuffCacheEntry
{
    std::uint32_t version; // 0 never matches: tree versions start at 1
    std::uint8_t length;   // up to kCacheBits: a symbol; more: a node to walk on from
    std::int16_t value;
};

int sNewNode(HuffTree& t, int symbol, std::uint32_t weight)
{
    if (t.nodeCount >= int(ZHUFF_MAX_NODES))
        return kNone;
    const int n = t.nodeCount++;
    t.nodes[n] = HuffNode{weight, std::int16_t(symbol), kNone, kNone, kNone};
    return n;
}

void sInsertAt(HuffTree& t, int place, int node)
{
    std::memmove(&t.list[place + 1], &t.list[place], sizeof(t.list[0]) * std::size_t(t.listCount - place));
    t.list[place] = std::int16_t(node);
    ++t.listCount;
    for (int i = place; i < t.listCount; ++i)
        t.nodes[t.list[i]].place = std::int16_t(i);
}

// First place at or after `from` whose weight is at least w (listCount when none).
int sFirstAtLeast(const HuffTree& t, int from, std::uint32_t w)
{
    int lo = from, hi = t.listCount;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (t.nodes[t.list[mid]].weight < w)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// At the end when no lighter-or-equal order is broken, else before the first node at least as heavy.
void sInsertSorted(HuffTree& t, int from, int node)
{
    const std::uint32_t w = t.nodes[node].weight;
    if (t.listCount == 0 || w >= t.nodes[t.list[t.listCount - 1]].weight)
        sInsertAt(t, t.listCount, node);
    else
        sInsertAt(t, sFirstAtLeast(t, from, w), node);
}

bool sBuildTree(HuffTree& t, std::uint32_t type)
{
    t.nodeCount = 0;
    t.listCount = 0;
    t.type = type;
    t.version = 1;
    for (auto& l : t.leaf)
        l = kNone;
    const std::uint8_t* weights = sWeightTables[type].data();
    for (int b = 0; b < 256; ++b)
    {
        if (weights[b] == 0)
            continue;
        const int n = sNewNode(t, b, weights[b]);
        t.leaf[b] = std::int16_t(n);
        sInsertSorted(t, 0, n);
    }
    for (int symbol : {int(ZHUFF_SYMBOL_END), int(ZHUFF_SYMBOL_NEW_BYTE)})
    {
        const int n = sNewNode(t, symbol, 1);
        t.leaf[symbol] = std::int16_t(n);
        sInsertAt(t, 0, n);
    }
    int cursor = 0;
    while (cursor + 1 < t.listCount)
    {
        const int a = t.list[cursor], b = t.list[cursor + 1];
        const int p = sNewNode(t, -1, t.nodes[a].weight + t.nodes[b].weight);
        if (p == kNone)
            return false;
        t.nodes[p].child = std::int16_t(a);
        t.nodes[a].parent = t.nodes[b].parent = std::int16_t(p);
        sInsertSorted(t, cursor + 2, p);
        cursor += 2;
    }
    return true;
}

int sRoot(const HuffTree& t) { return t.list[t.listCount - 1]; }

void sSwapNodes(HuffTree& t, int a, int b)
{
    HuffNode& na = t.nodes[a];
    HuffNode& nb = t.nodes[b];
    std::swap(t.list[na.place], t.list[nb.place]);
    std::swap(na.place, nb.place);
    const int pa = na.parent, pb = nb.parent;
    // A parent whose first child was one of the two now points to the other.
    auto repoint = [&](int p)
    {
        if (p == kNone)
            return;
        if (t.nodes[p].child == a)
            t.nodes[p].child = std::int16_t(b);
        else if (t.nodes[p].child == b)
            t.nodes[p].child = std::int16_t(a);
    };
    repoint(pa);
    if (pb != pa)
        repoint(pb);
    std::swap(na.parent, nb.parent);
    ++t.version;
}

void sUpdateWeights(HuffTree& t, int node)
{
    while (node != kNone)
    {
        HuffNode& n = t.nodes[node];
        ++n.weight;
        // Mostly the next node is already as heavy, and the order holds as it is.
        const int after = n.place + 1;
        if (after < t.listCount && t.nodes[t.list[after]].weight < n.weight)
            sSwapNodes(t, node, t.list[sFirstAtLeast(t, after + 1, n.weight) - 1]);
        node = t.nodes[node].parent;
    }
}

// Splits the lightest leaf into itself and a new leaf for b. False when the
// tree is full or b is already in it (our encoder never sends such a byte).
bool sAddByte(HuffTree& t, int b)
{
    if (t.leaf[b] != kNone || t.nodeCount + 2 > int(ZHUFF_MAX_NODES))
        return false;
    const int l = t.list[0];
    if (t.nodes[l].child != kNone)
        return false;
    const int copy = sNewNode(t, t.nodes[l].symbol, t.nodes[l].weight);
    const int added = sNewNode(t, b, 0);
    sInsertAt(t, 0, copy);
    sInsertAt(t, 0, added);
    t.nodes[copy].parent = t.nodes[added].parent = std::int16_t(l);
    t.nodes[l].child = std::int16_t(added);
    t.leaf[t.nodes[l].symbol] = std::int16_t(copy);
    t.nodes[l].symbol = -1;
    t.leaf[b] = std::int16_t(added);
    ++t.version;
    sUpdateWeights(t, added);
    if (t.type != 0)
        sUpdateWeights(t, added);
    return true;
}

struct BitReader
{
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t bytePos;
    int bitPos;
    bool Read(int& bit)
    {
        if (bytePos >= size)
            return false;
        bit = (data[bytePos] >> bitPos) & 1;
        if (++bitPos == 8)
            bitPos = 0, ++bytePos;
        return true;
    }
    // The next kCacheBits bits without taking them; false when fewer are left.
    bool Peek(std::uint32_t& bits) const
    {
        if (bytePos >= size || (size - bytePos) * 8 - std::uint32_t(bitPos) < std::uint32_t(kCacheBits))
            return false;
        std::uint32_t v = data[bytePos] >> bitPos;
        if (bitPos > 8 - kCacheBits)
            v |= std::uint32_t(data[bytePos + 1]) << (8 - bitPos);
        bits = v & ((1u << kCacheBits) - 1);
        return true;
    }
    void Skip(int bits)
    {
        const int total = bitPos + bits;
        bytePos += std::uint32_t(total / 8);
        bitPos = total % 8;
    }
};

struct BitWriter
{
    std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t bytePos;
    int bitPos;
    bool Write(int bit)
    {
        if (bytePos >= size)
            return false;
        if (bitPos == 0)
            data[bytePos] = 0;
        data[bytePos] |= std::uint8_t(bit << bitPos);
        if (++bitPos == 8)
            bitPos = 0, ++bytePos;
        return true;
    }
    std::uint32_t Length() const { return bytePos + (bitPos ? 1 : 0); }
};

// The child of an inner node that a bit selects: 0 its first child, 1 the node after it in the list.
inline int sChild(const HuffTree& t, int node, int bit)
{
    const int first = t.nodes[node].child;
    return bit ? t.list[t.nodes[first].place + 1] : first;
}

bool sWalk(const HuffTree& t, BitReader& in, int node, int& symbol)
{
    while (t.nodes[node].child != kNone)
    {
        int bit;
        if (!in.Read(bit))
            return false;
        node = sChild(t, node, bit);
    }
    symbol = t.nodes[node].symbol;
    return true;
}

bool sReadSymbol(const HuffTree& t, HuffCacheEntry* cache, BitReader& in, int& symbol)
{
    std::uint32_t peek;
    if (!in.Peek(peek))
        return sWalk(t, in, sRoot(t), symbol);
    const HuffCacheEntry& hit = cache[peek];
    if (hit.version == t.version)
    {
        if (hit.length <= kCacheBits)
        {
            in.Skip(hit.length);
            symbol = hit.value;
            return true;
        }
        in.Skip(kCacheBits);
        return sWalk(t, in, hit.value, symbol);
    }
    // A miss: walk from the root, then remember the code for the next time.
    int node = sRoot(t), length = 0, nodeAfterCache = kNone;
    while (t.nodes[node].child != kNone)
    {
        int bit;
        if (!in.Read(bit))
            return false;
        node = sChild(t, node, bit);
        if (++length == kCacheBits)
            nodeAfterCache = node;
    }
    symbol = t.nodes[node].symbol;
    if (length <= kCacheBits)
    {
        const std::uint32_t code = peek & ((1u << length) - 1);
        for (std::uint32_t high = 0; high < (1u << (kCacheBits - length)); ++high)
            cache[code | (high << length)] = HuffCacheEntry{t.version, std::uint8_t(length), std::int16_t(symbol)};
    }
    else
    {
        cache[peek] = HuffCacheEntry{t.version, std::uint8_t(kCacheBits + 1), std::int16_t(nodeAfterCache)};
    }
    return true;
}

bool sWriteSymbol(const HuffTree& t, BitWriter& out, int symbol)
{
    std::uint8_t bits[ZHUFF_MAX_NODES];
    int count = 0;
    for (int node = t.leaf[symbol]; t.nodes[node].parent != kNone; node = t.nodes[node].parent)
        bits[count++] = t.nodes[t.nodes[node].parent].child != node;
    while (count > 0)
        if (!out.Write(bits[--count]))
            return false;
    return true;
}
} // namespace

const std::uint8_t* ZHuffWeightTable(std::uint32_t type)
{
    return type < ZHUFF_TYPE_COUNT ? sWeightTables[type].data() : nullptr;
}

bool ZCompDecompressHuffman(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize)
{
    const std::uint32_t room = *destSize;
    *destSize = 0;
    if (!src || srcSize == 0 || (!dest && room))
        return false;
    const auto* in = static_cast<const std::uint8_t*>(src);
    const std::uint32_t type = in[0];
    if (type >= ZHUFF_TYPE_COUNT)
        return false;
    HuffTree tree;
    if (!sBuildTree(tree, type))
        return false;
    HuffCacheEntry cache[1 << kCacheBits] = {};
    BitReader reader{in + 1, srcSize - 1, 0, 0};
    auto* out = static_cast<std::uint8_t*>(dest);
    std::uint32_t produced = 0;
    for (;;)
    {
        int symbol;
        // Type 0 changes its tree at nearly every byte, which would only churn the cache.
        const bool read =
            type == 0 ? sWalk(tree, reader, sRoot(tree), symbol) : sReadSymbol(tree, cache, reader, symbol);
        if (!read)
            break; // the stream ran out before its end symbol
        if (symbol == int(ZHUFF_SYMBOL_END))
        {
            *destSize = produced;
            return true;
        }
        if (produced == room)
            break; // more output than the caller has room for
        if (symbol == int(ZHUFF_SYMBOL_NEW_BYTE))
        {
            int value = 0;
            for (int i = 0; i < 8; ++i)
            {
                int bit;
                if (!reader.Read(bit))
                {
                    *destSize = produced;
                    return false;
                }
                value |= bit << i;
            }
            if (!sAddByte(tree, value))
                break;
            symbol = value;
        }
        out[produced++] = std::uint8_t(symbol);
        if (type == 0)
            sUpdateWeights(tree, tree.leaf[symbol]);
    }
    *destSize = produced;
    return false;
}

bool ZCompCompressHuffman(void* dest, std::uint32_t* destSize, const void* src, std::uint32_t srcSize,
                          std::uint32_t type)
{
    const std::uint32_t room = *destSize;
    *destSize = 0;
    if (type >= ZHUFF_TYPE_COUNT || room == 0 || !dest || (!src && srcSize))
        return false;
    HuffTree tree;
    if (!sBuildTree(tree, type))
        return false;
    auto* out = static_cast<std::uint8_t*>(dest);
    out[0] = std::uint8_t(type);
    BitWriter writer{out + 1, room - 1, 0, 0};
    const auto* in = static_cast<const std::uint8_t*>(src);
    for (std::uint32_t i = 0; i < srcSize; ++i)
    {
        const int b = in[i];
        if (tree.leaf[b] != kNone)
        {
            if (!sWriteSymbol(tree, writer, b))
                return false;
        }
        else
        {
            if (!sWriteSymbol(tree, writer, int(ZHUFF_SYMBOL_NEW_BYTE)))
                return false;
            for (int bit = 0; bit < 8; ++bit)
                if (!writer.Write((b >> bit) & 1))
                    return false;
            if (!sAddByte(tree, b))
                return false;
        }
        if (type == 0)
            sUpdateWeights(tree, tree.leaf[b]);
    }
    if (!sWriteSymbol(tree, writer, int(ZHUFF_SYMBOL_END)))
        return false;
    *destSize = 1 + writer.Length();
    return true;
}
