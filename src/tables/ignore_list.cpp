// The chat ignore list and its file. Each line of the file is an ignored name,
// or '!' and a filter word; the whole file is rewritten when an entry goes.
#include "tables/ignore_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/memory.h"
#include "base/registry.h"
#include "base/strings.h"
#include "util/folders.h"

namespace
{
struct IgnoreListState
{
    IgnoreList* instance;
};
// Constant initialisation makes the pointer null before dynamic initialisers run, so one of them
// may already ask for the instance.
constinit IgnoreListState sIgnoreListState{};

// Copies at most max characters of [begin, end) into out (which holds max + 1).
void sCopyRange(char* out, const char* begin, std::size_t length, std::size_t max)
{
    if (length > max)
        length = max;
    std::memcpy(out, begin, length);
    out[length] = '\0';
}

// The key a name is ignored under: '*' and the account, or the plain name.
void sIgnoreKey(const char* name, char out[IGNORE_KEY_MAX + 1])
{
    // "Bob*acct" gives "*acct" and "Bob" gives "Bob". The star counts towards the 17 characters,
    // so at most 16 of the account are kept.
    const char* star = std::strchr(name, '*');
    const char* from = star ? star : name;
    sCopyRange(out, from, strnlen(from, IGNORE_KEY_MAX), IGNORE_KEY_MAX);
}

// The account part of a name: '*' and what follows, or nothing.
void sStarPart(const char* name, char out[IGNORE_KEY_MAX + 1])
{
    const char* star = std::strchr(name, '*');
    if (!star)
        out[0] = '\0';
    else
        sCopyRange(out, star, strnlen(star, IGNORE_KEY_MAX), IGNORE_KEY_MAX);
}

bool sHasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// A line of '!' and more text reads back as a filter word.
bool sReadsAsFilter(const char* line) { return line[0] == '!' && line[1] != '\0'; }

std::string sLower(const char* text)
{
    std::string out(text);
    // The cast to unsigned char is required: tolower is undefined for the negative values a plain
    // char can hold.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

MappingEntryNode::~MappingEntryNode()
{
    // The node owns its value, a copy made by AddNameMapping.
    if (value)
        ZFREE(value);
}

// Being noexcept, a null result makes the new expression skip the constructor and yield null.
void* IgnoreList::operator new(std::size_t size) noexcept { return ZALLOC(static_cast<std::uint32_t>(size), 0); }

void IgnoreList::operator delete(void* block) noexcept
{
    if (block)
        ZFREE(block);
}

// The path must be settled before ReadFile uses it. When the folder cannot be found or the path
// does not fit, path_ stays empty, and the file methods then do nothing: the list works in memory
// alone.
IgnoreList::IgnoreList()
{
    char folder[EMU_WIN_PATH_SIZE];
    if (MacFindFolder(EMU_FOLDER_APP_SUPPORT, TRUE, folder, sizeof folder) == MAC_NO_ERR &&
        PathAddBackslash(folder, sizeof folder))
    {
        const int n = std::snprintf(path_, sizeof path_, "%s%s", folder, IGNORE_FILE_NAME);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof path_)
            path_[0] = '\0';
    }
    DWORD value = 1;
    // A preference that cannot be read counts as switched on.
    if (!ZRegLoadValue(IGNORE_PREF_KEY, IGNORE_PREF_VALUE, 0, &value))
        value = 1;
    persistentIgnore_ = static_cast<std::int32_t>(value);
    ReadFile();
}

IgnoreList::~IgnoreList()
{
    // Nothing is saved here, because additions are appended and removals rewritten at the time
    // they happen.
    DeleteAll(ignored_);
    DeleteAll(filters_);
    ClearNameMappings();
}

void IgnoreList::Add(StringTable& table, const char* key)
{
    // A name repeated in the file becomes one entry.
    if (!table.Find(key))
        table.NewKey(key);
}

void IgnoreList::DeleteAll(StringTable& table)
{
    // Asking for the head again after each deletion avoids stepping on from a node that is gone.
    while (StringTable::Node* node = table.Head())
        table.DeleteNode(node);
}

// Fills the tables through Add, not AddIgnore or AddFilter: those would append each line to the
// file being read, and would drop everything while the preference is off.
void IgnoreList::ReadFile()
{
    if (!path_[0])
        return;
    std::FILE* file = FOpenWinPath(path_, "r");
    if (!file)
        return;
    char line[IGNORE_LINE_MAX + 1];
    while (std::fgets(line, sizeof line, file))
    {
        const std::size_t length = std::strlen(line);
        // A line longer than we keep loses its tail rather than becoming a second entry.
        if (length == IGNORE_LINE_MAX && line[length - 1] != '\n')
        {
            // A line of exactly 255 characters comes here too; the loop then eats just its
            // newline, which would otherwise read as an empty line.
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n')
            {
            }
        }
        line[std::strcspn(line, "\r\n")] = '\0';
        if (sReadsAsFilter(line))
            Add(filters_, line + 1);
        else
            Add(ignored_, line);
    }
    std::fclose(file);
}

// Opening for writing empties the file, so both tables are written out in full. The caller deletes
// its node first, or the entry would be written back.
void IgnoreList::RewriteFile()
{
    if (!path_[0])
        return;
    std::FILE* file = FOpenWinPath(path_, "w");
    if (!file)
        return;
    for (StringTable::Node* node = ignored_.Head(); node; node = ignored_.Next(node))
        std::fprintf(file, "%s\n", node->record.key);
    for (StringTable::Node* node = filters_.Head(); node; node = filters_.Next(node))
        std::fprintf(file, "!%s\n", node->record.key);
    std::fclose(file);
}

void IgnoreList::AppendLine(const char* prefix, const char* text)
{
    if (!path_[0])
        return;
    // Opened and closed for each line, so that no handle stays open between calls.
    appendFile_ = FOpenWinPath(path_, "a");
    if (!appendFile_)
        return;
    std::fprintf(appendFile_, "%s%s\n", prefix, text);
    std::fclose(appendFile_);
    appendFile_ = nullptr;
}

// Returns 1 for a name already on the list as well, without adding a second line to the file.
int IgnoreList::AddIgnore(const char* name)
{
    if (!IsActive() || !name || !name[0])
        return 0;
    char key[IGNORE_KEY_MAX + 1];
    sIgnoreKey(name, key);
    // A name is one line of the file: one that would split or read back as a filter is refused.
    if (!key[0] || sHasLineBreak(key) || sReadsAsFilter(key))
        return 0;
    if (!ignored_.Find(key))
    {
        ignored_.NewKey(key);
        AppendLine("", key);
    }
    return 1;
}

int IgnoreList::RemoveIgnore(const char* name)
{
    if (!IsActive() || !name || !name[0])
        return 0;
    char key[IGNORE_KEY_MAX + 1];
    // The same reduction as in AddIgnore, so "Bob*acct" removes the entry "*acct" that adding it
    // made.
    sIgnoreKey(name, key);
    StringTable::Node* node = ignored_.Find(key);
    if (!node)
        return 0;
    ignored_.DeleteNode(node);
    RewriteFile();
    return 1;
}

int IgnoreList::IsIgnored(const char* name)
{
    if (!IsActive() || !name || !name[0])
        return 0;
    char base[IGNORE_KEY_MAX + 1];
    sCopyRange(base, name, std::strcspn(name, "*"), IGNORE_KEY_MAX);
    char account[IGNORE_MAPPING_MAX];
    // A mapping known for the character wins over the account written in the name. For "Bob*acct"
    // without a mapping, the account tried is "*acct" and then the plain name "Bob".
    if (!GetNameMapping(base, account, sizeof account))
        sStarPart(name, account);
    if (account[0] && ignored_.Find(account))
        return 1;
    return base[0] && ignored_.Find(base) ? 1 : 0;
}

int IgnoreList::AddFilter(const char* text)
{
    if (!IsActive() || !text || !text[0] || sHasLineBreak(text))
        return 0;
    if (!filters_.Find(text))
    {
        // A word may itself begin with '!': "!x" is stored as the line "!!x", and reading strips
        // just the first mark.
        filters_.NewKey(text);
        AppendLine("!", text);
    }
    return 1;
}

int IgnoreList::RemoveFilter(const char* text)
{
    if (!IsActive() || !text || !text[0])
        return 0;
    StringTable::Node* node = filters_.Find(text);
    if (!node)
        return 0;
    filters_.DeleteNode(node);
    RewriteFile();
    return 1;
}

int IgnoreList::IsFiltered(const char* text)
{
    if (!IsActive() || !text || !text[0])
        return 0;
    // An exact match settles it without the scan below, which looks for each filter inside the
    // message in lower case: "Gold" catches "SELLING GOLD".
    if (filters_.Find(text))
        return 1;
    const std::string message = sLower(text);
    for (StringTable::Node* node = filters_.Head(); node; node = filters_.Next(node))
        if (message.find(sLower(node->record.key)) != std::string::npos)
            return 1;
    return 0;
}

int IgnoreList::AddNameMapping(const char* text, std::size_t size)
{
    if (!IsActive() || !text || !text[0])
        return 0;
    if (size > IGNORE_MAPPING_MAX)
        size = IGNORE_MAPPING_MAX;
    // Keeps size - 2 below from wrapping round, as size is unsigned.
    if (size < 2)
        return 0;
    char name[IGNORE_MAPPING_MAX] = {};
    char account[IGNORE_MAPPING_MAX] = {};
    std::size_t since = 0;
    // The scan stops at the text's end or inside its buffer, whichever comes first.
    for (std::size_t i = 1; i <= size - 2 && text[i]; ++i)
    {
        if (text[i] == '(')
        {
            sCopyRange(name, text, i, sizeof name - 1);
            since = i + 1;
        }
        else if (text[i] == ')' && i > since)
        {
            sCopyRange(account, text + since, i - since, sizeof account - 1);
        }
        if (name[0] && account[0])
            break;
    }
    if (!name[0] || !account[0])
        return 0;
    MappingTable::Node* node = mappings_.Find(name);
    if (!node)
        node = mappings_.NewKey(name);
    // Room for the star, 255 characters and the terminator.
    char value[IGNORE_MAPPING_MAX + 1];
    std::snprintf(value, sizeof value, "*%s", account);
    // A name has one mapping and the latest replaces it, so the old text is freed first.
    if (node->record.value)
        ZFREE(node->record.value);
    node->record.value = ZStrDup(value);
    return 1;
}

int IgnoreList::GetNameMapping(const char* name, char* out, std::size_t size)
{
    if (!IsActive() || !name || !name[0] || !out || size == 0)
        return 0;
    MappingTable::Node* node = mappings_.Find(name);
    if (!node || !node->record.value)
        return 0;
    ZStrCopy(out, node->record.value, static_cast<std::uint32_t>(size));
    return 1;
}

std::int32_t IgnoreList::GetPersistentIgnore() { return persistentIgnore_; }

// Switching off empties no table: entries remain but add, remove and test calls return 0 until a
// nonzero value is set again.
void IgnoreList::SetPersistentIgnore(std::int32_t value)
{
    persistentIgnore_ = value;
    ZRegSaveValue(IGNORE_PREF_KEY, IGNORE_PREF_VALUE, 0, static_cast<DWORD>(value));
}

void IgnoreList::ClearNameMappings()
{
    while (MappingTable::Node* node = mappings_.Head())
        mappings_.DeleteNode(node);
}

ChatIgnoreList* IgnoreListGetInstance()
{
    if (!sIgnoreListState.instance)
        sIgnoreListState.instance = new IgnoreList();
    return sIgnoreListState.instance;
}

ChatIgnoreList* IgnoreListCreate()
{
    // Destroying first clears the pointer, and pointers obtained earlier must not be used
    // afterwards. The new instance reads the file again.
    IgnoreListDestroyInstance();
    sIgnoreListState.instance = new IgnoreList();
    return sIgnoreListState.instance;
}

void IgnoreListDestroyInstance()
{
    delete sIgnoreListState.instance;
    sIgnoreListState.instance = nullptr;
}
