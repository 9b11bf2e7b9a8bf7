// Code and name indexes of the data tables. The code index is a sorted array searched
// by halving; the name index is an unbalanced binary tree of fixed 32-byte keys.
#include "util/excel_index.h"

#include <cstring>

#include "base/memory.h"
#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
// Lower index of the first entry whose code is not below `code`.
std::int32_t sLowerBound(const ExcelIndex* index, std::uint32_t code)
{
    std::int32_t low = 0;
    std::int32_t high = index->count;
    while (low < high)
    {
        std::int32_t mid = low + (high - low) / 2;
        if (index->entries[mid].code < code)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool sHasCode(const ExcelIndex* index, std::int32_t at, std::uint32_t code)
{
    return at < index->count && index->entries[at].code == code;
}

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
        if (order == 0) return node;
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
    if (!index) return;
    ExcelFreeNameTree(index->root);
    if (index->entries) MEM_FREE(index->entries);
    MEM_FREE(index);
}

std::int32_t ExcelIndexAdd(ExcelIndex* index, std::uint32_t code)
{
    MX_CHECK(index != nullptr);
    MX_CHECK(index->root == nullptr);
    if (index->count >= index->capacity)
    {
        std::uint64_t capacity = static_cast<std::uint64_t>(index->capacity) + EXCEL_INDEX_GROWTH;
        std::uint64_t bytes = capacity * sizeof(ExcelIndexEntry);
        MX_CHECK(capacity <= INT32_MAX && bytes <= UINT32_MAX);
        void* grown = index->entries ? MemRealloc(0, index->entries, static_cast<std::uint32_t>(bytes),
                                                  __FILE__, __LINE__, 0)
                                     : MEM_ALLOC(bytes, 0);
        MX_CHECK(grown != nullptr);
        index->entries = static_cast<ExcelIndexEntry*>(grown);
        std::memset(index->entries + index->capacity, 0, EXCEL_INDEX_GROWTH * sizeof(ExcelIndexEntry));
        index->capacity = static_cast<std::int32_t>(capacity);
    }
    std::int32_t at = sLowerBound(index, code);
    // A taken code moves up to the next free value; the run of taken values is contiguous
    // in the sorted array, so the search goes on from where it stands.
    while (sHasCode(index, at, code))
    {
        ++code;
        ++at;
        if (code == 0) at = 0;
    }
    std::memmove(index->entries + at + 1, index->entries + at,
                 static_cast<std::size_t>(index->count - at) * sizeof(ExcelIndexEntry));
    std::int32_t row = index->count;
    index->entries[at] = {code, row};
    ++index->count;
    return row;
}

std::int32_t ExcelIndexFind(const ExcelIndex* index, std::uint32_t code)
{
    if (!index || !index->entries) return -1;
    std::int32_t at = sLowerBound(index, code);
    return sHasCode(index, at, code) ? index->entries[at].row : -1;
}

bool ExcelGetCodeText(const ExcelIndex* index, std::int32_t row, char output[EXCEL_CODE_LENGTH + 1])
{
    if (!index || row < 0 || row >= index->count || !index->entries) return false;
    for (std::int32_t i = 0; i < index->count; ++i)
    {
        if (index->entries[i].row != row) continue;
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
    if (const ExcelNameNode* found = sFindKey(index->root, key)) return found->number;
    return ExcelCodeIndexAdd(index, text);
}

std::int32_t ExcelCodeIndexFind(const ExcelIndex* index, const char* text)
{
    if (!index || !text) return -1;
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
    if (entries[0].word == 0) return entries;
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
        if (!ended && text[i] == '\0') ended = true;
        auto c = static_cast<unsigned char>(ended ? EXCEL_CODE_PAD : text[i]);
        code |= std::uint32_t{c} << (8 * i);
    }
    return code;
}
