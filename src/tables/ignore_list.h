// The chat ignore list: ignored names (plain names, or '*' and an account name),
// message filter words, and character-to-account mappings so that ignoring an
// account silences all its characters. Names and filters survive restarts in
// the file "ignorelist" in the user's data folder; mappings live in memory only.
// One process-wide instance, used from the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/hash_table.h"
#include "platform/path.h"

inline constexpr std::size_t IGNORE_KEY_MAX = 17;      // characters kept of a name or '*' key
inline constexpr std::size_t IGNORE_LINE_MAX = 255;    // characters read of one file line
inline constexpr std::size_t IGNORE_MAPPING_MAX = 256; // text buffer of AddNameMapping
inline constexpr const char* IGNORE_FILE_NAME = "ignorelist";
inline constexpr const char* IGNORE_PREF_KEY = "Morvex II";
inline constexpr const char* IGNORE_PREF_VALUE = "Persistent Ignore";

struct StringEntryNode : TZHashKeyText
{
};

struct MappingEntryNode : TZHashKeyText
{
    char* value = nullptr;

    MappingEntryNode() = default;
    ~MappingEntryNode();
};

// The interface that chat and the lobby see; it holds no data.
class ChatIgnoreList
{
  public:
    virtual int AddIgnore(const char* name) = 0;
    virtual int RemoveIgnore(const char* name) = 0;
    virtual int IsIgnored(const char* name) = 0;
    virtual int AddFilter(const char* text) = 0;
    virtual int RemoveFilter(const char* text) = 0;
    virtual int IsFiltered(const char* text) = 0;
    // Text of the form "name(account)"; size is its buffer's size, at most 256.
    virtual int AddNameMapping(const char* text, std::size_t size) = 0;
    virtual int GetNameMapping(const char* name, char* out, std::size_t size) = 0;
    virtual std::int32_t GetPersistentIgnore() = 0;
    virtual void SetPersistentIgnore(std::int32_t value) = 0;
    virtual void ClearNameMappings() = 0;
    virtual ~ChatIgnoreList() = default;
};

class IgnoreList final : public ChatIgnoreList
{
  public:
    IgnoreList();
    ~IgnoreList() override;
    IgnoreList(const IgnoreList&) = delete;
    IgnoreList& operator=(const IgnoreList&) = delete;

    // Allocation failure gives a null instance, not an exception.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    int AddIgnore(const char* name) override;
    int RemoveIgnore(const char* name) override;
    int IsIgnored(const char* name) override;
    int AddFilter(const char* text) override;
    int RemoveFilter(const char* text) override;
    int IsFiltered(const char* text) override;
    int AddNameMapping(const char* text, std::size_t size) override;
    int GetNameMapping(const char* name, char* out, std::size_t size) override;
    std::int32_t GetPersistentIgnore() override;
    void SetPersistentIgnore(std::int32_t value) override;
    void ClearNameMappings() override;

    const char* Path() const { return path_; }

  private:
    using StringTable = TZHashTable<StringEntryNode, HASHKEY_STRI>;
    using MappingTable = TZHashTable<MappingEntryNode, HASHKEY_STRI>;

    bool IsActive() { return GetPersistentIgnore() != 0; }
    void ReadFile();
    void RewriteFile();
    void AppendLine(const char* prefix, const char* text);
    static void Add(StringTable& table, const char* key);
    static void DeleteAll(StringTable& table);

    StringTable ignored_;
    StringTable filters_;
    MappingTable mappings_;
    std::FILE* appendFile_ = nullptr;
    char path_[EMU_WIN_PATH_SIZE] = {};
    std::int32_t persistentIgnore_ = 1;
};

// The process-wide instance, made on first use; null when it could not be allocated.
ChatIgnoreList* IgnoreListGetInstance();
// A new instance becomes the process-wide one; the old one is destroyed, not leaked.
ChatIgnoreList* IgnoreListCreate();
void IgnoreListDestroyInstance();
