// Code and name indexes of the data tables. The code index is an array of entries
// found through a hash and sorted in halves as it fills; the name index is an
// unbalanced binary tree of fixed 32-byte keys.
#include "util/excel_index.h"

#include <algorithm>
#include <cstring>

#include "base/memory.h"
#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
std::uint32_t sHashSlot(const ExcelIndex* index, std::uint32_t code)
{
    return (code * 2654435761u) & static_cast<std::uint32_t>(index->hashCapacity - 1);
}

// The row of `code`, or -1.
std::int32_t sHashFind(const ExcelIndex* index, std::uint32_t code)
{
    if (index->hashCapacity == 0)
        return -1;
    for (std::uint32_t at = sHashSlot(index, code);;
         at = (at + 1) & static_cast<std::uint32_t>(index->hashCapacity - 1))
    {
        const ExcelIndexEntry& e = index->hash[at];
        if (e.row < 0)
            return -1;
        if (e.code == code)
            return e.row;
    }
}

void sHashInsert(ExcelIndex* index, ExcelIndexEntry entry)
{
    std::uint32_t at = sHashSlot(index, entry.code);
    while (index->hash[at].row >= 0)
        at = (at + 1) & static_cast<std::uint32_t>(index->hashCapacity - 1);
    index->hash[at] = entry;
}

// Keeps the hash at most half full for every entry plus one more.
void sHashReserve(ExcelIndex* index)
{
    const std::int64_t needed = (static_cast<std::int64_t>(index->count) + 1) * 2;
    if (needed <= index->hashCapacity)
        return;
    std::int64_t capacity = index->hashCapacity ? index->hashCapacity : 64;
    while (capacity < needed)
        capacity *= 2;
    MX_CHECK(capacity <= (1 << 28));
    if (index->hash)
        MEM_FREE(index->hash);
    index->hash = static_cast<ExcelIndexEntry*>(
        MEM_ALLOC(static_cast<std::uint32_t>(capacity * sizeof(ExcelIndexEntry)), 0));
    MX_CHECK(index->hash != nullptr);
    index->hashCapacity = static_cast<std::int32_t>(capacity);
    for (std::int32_t i = 0; i < index->hashCapacity; ++i)
        index->hash[i] = {0, -1};
    for (std::int32_t i = 0; i < index->count; ++i)
        sHashInsert(index, index->entries[i]);
}

std::int32_t sFindRow(const ExcelIndex* index, std::uint32_t code) { return sHashFind(index, code); }

void sMakeKey(char key[EXCEL_NAME_KEY_SIZE], const char* text)
{
    std::memset(key, 0, EXCEL_NAME_KEY_SIZE);
    for (int i = 0; i < EXCEL_NAME_MAX && text[i]; ++i)
    {
        char c = text[i];
        key[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

const ExcelNameNode* sFindKey(const ExcelNameNode* node, const char* key)
{
    while (node)
    {
        int order = std::memcmp(key, node->key, EXCEL_NAME_KEY_SIZE);
        if (order == 0)
            return node;
        node = order < 0 ? node->left : node->right;
    }
    return nullptr;
}

// Name operations refuse a code index: the two kinds never share an object.
void sCheckNameIndex(const ExcelIndex* index)
{
    MX_CHECK(index != nullptr);
    MX_CHECK(index->entries == nullptr);
}

ExcelNameNode* sNewNode(const char* text, std::int32_t number)
{
    auto* node = static_cast<ExcelNameNode*>(MEM_ALLOC(sizeof(ExcelNameNode), ZMEM_ZERO));
    MX_CHECK(node != nullptr);
    sMakeKey(node->key, text);
    node->number = number;
    return node;
}
} // namespace

ExcelIndex* ExcelCreateIndex(const char* file, int line)
{
    return static_cast<ExcelIndex*>(MemAlloc(sizeof(ExcelIndex), file, line, ZMEM_ZERO));
}

void ExcelFreeIndex(ExcelIndex* index)
{
    if (!index)
        return;
    ExcelFreeNameTree(index->root);
    if (index->entries)
        MEM_FREE(index->entries);
    if (index->hash)
        MEM_FREE(index->hash);
    MEM_FREE(index);
}

std::int32_t ExcelIndexAdd(ExcelIndex* index, std::uint32_t code)
{
    MX_CHECK(index != nullptr);
    MX_CHECK(index->root == nullptr);
    if (index->count >= index->capacity)
    {
        const std::uint64_t step =
            std::max<std::uint64_t>(EXCEL_INDEX_GROWTH, static_cast<std::uint64_t>(index->capacity) / 2 /
                                                            EXCEL_INDEX_GROWTH * EXCEL_INDEX_GROWTH);
        std::uint64_t capacity = static_cast<std::uint64_t>(index->capacity) + step;
        std::uint64_t bytes = capacity * sizeof(ExcelIndexEntry);
        MX_CHECK(capacity <= INT32_MAX && bytes <= UINT32_MAX);
        void* grown = index->entries
                          ? MemRealloc(0, index->entries, static_cast<std::uint32_t>(bytes), __FILE__, __LINE__, 0)
                          : MEM_ALLOC(bytes, 0);
        MX_CHECK(grown != nullptr);
        index->entries = static_cast<ExcelIndexEntry*>(grown);
        std::memset(index->entries + index->capacity, 0, step * sizeof(ExcelIndexEntry));
        index->capacity = static_cast<std::int32_t>(capacity);
    }
    // A taken code moves up to the next free value (wrapping past the top).
    while (sFindRow(index, code) >= 0)
        ++code;
    sHashReserve(index);
    const std::int32_t row = index->count;
    index->entries[row] = {code, row};
    sHashInsert(index, index->entries[row]);
    ++index->count;
    if (index->count - index->sorted > std::max(index->sorted, EXCEL_INDEX_GROWTH))
        ExcelIndexCompact(index);
    return row;
}

void ExcelIndexCompact(ExcelIndex* index)
{
    if (!index || !index->entries || index->sorted == index->count)
        return;
    const auto byCode = [](const ExcelIndexEntry& a, const ExcelIndexEntry& b) { return a.code < b.code; };
    std::sort(index->entries + index->sorted, index->entries + index->count, byCode);
    std::inplace_merge(index->entries, index->entries + index->sorted, index->entries + index->count, byCode);
    index->sorted = index->count;
}

std::int32_t ExcelIndexFind(const ExcelIndex* index, std::uint32_t code)
{
    if (!index || !index->entries)
        return -1;
    return sFindRow(index, code);
}

bool ExcelGetCodeText(const ExcelIndex* index, std::int32_t row, char output[EXCEL_CODE_LENGTH + 1])
{
    if (!index || row < 0 || row >= index->count || !index->entries)
        return false;
    for (std::int32_t i = 0; i < index->count; ++i)
    {
        if (index->entries[i].row != row)
            continue;
        std::uint32_t code = index->entries[i].code;
        for (int b = 0; b < EXCEL_CODE_LENGTH; ++b)
        {
            char c = static_cast<char>((code >> (8 * b)) & 0xFF);
            output[b] = c == EXCEL_CODE_PAD ? '\0' : c;
        }
        output[EXCEL_CODE_LENGTH] = '\0';
        return true;
    }
    return false;
}

ExcelNameNode* ExcelNameTreeInsert(ExcelNameNode** slot, ExcelNameNode* node)
{
    MX_CHECK(slot != nullptr && node != nullptr);
    while (*slot)
    {
        int order = std::memcmp(node->key, (*slot)->key, EXCEL_NAME_KEY_SIZE);
        if (order == 0)
        {
            MEM_FREE(node);
            return *slot;
        }
        slot = order < 0 ? &(*slot)->left : &(*slot)->right;
    }
    node->left = node->right = nullptr;
    *slot = node;
    return node;
}

void ExcelFreeNameTree(ExcelNameNode* node)
{
    // Keys from a sorted column make the tree a chain as deep as the table is long, so
    // it is taken apart by rotations rather than by recursion.
    while (node)
    {
        if (node->left)
        {
            ExcelNameNode* left = node->left;
            node->left = left->right;
            left->right = node;
            node = left;
            continue;
        }
        ExcelNameNode* right = node->right;
        MEM_FREE(node);
        node = right;
    }
}

std::int32_t ExcelCodeIndexAdd(ExcelIndex* index, const char* text)
{
    sCheckNameIndex(index);
    MX_CHECK(text != nullptr);
    ExcelNameNode* held = ExcelNameTreeInsert(&index->root, sNewNode(text, index->count));
    ++index->count;
    return held->number;
}

std::int32_t ExcelCodeIndexGetOrAdd(ExcelIndex* index, const char* text)
{
    sCheckNameIndex(index);
    MX_CHECK(text != nullptr);
    char key[EXCEL_NAME_KEY_SIZE];
    sMakeKey(key, text);
    if (const ExcelNameNode* found = sFindKey(index->root, key))
        return found->number;
    return ExcelCodeIndexAdd(index, text);
}

std::int32_t ExcelCodeIndexFind(const ExcelIndex* index, const char* text)
{
    if (!index || !text)
        return -1;
    // A count without a tree is a code index asked for a name.
    MX_CHECK(index->count == 0 || index->root != nullptr);
    char key[EXCEL_NAME_KEY_SIZE];
    sMakeKey(key, text);
    const ExcelNameNode* found = sFindKey(index->root, key);
    return found ? found->number : -1;
}

const ExcelLinkEntry* ExcelGetLinkEnd(const ExcelLinkEntry* entries)
{
    MX_CHECK(entries != nullptr);
    if (entries[0].word == 0)
        return entries;
    const ExcelLinkEntry* p = entries + 1;
    while (p->word != 0)
        ++p;
    return p + 1;
}

std::uint32_t ExcelMakeCode(const char* text)
{
    std::uint32_t code = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < EXCEL_CODE_LENGTH; ++i)
    {
        if (!ended && text[i] == '\0')
            ended = true;
        auto c = static_cast<unsigned char>(ended ? EXCEL_CODE_PAD : text[i]);
        code |= std::uint32_t{c} << (8 * i);
    }
    return code;
}
