// The gateway list: a run of texts kept as one binary preference, filled from the default file
// in the archives or from the service's newer file, and the realm table from the archives.
// Every read of the texts is bounded by the buffer, which always ends in two NUL bytes.
#include "online/gateway_list.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <strings.h>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/locale.h"

namespace
{
constexpr std::size_t kLogLineSize = 512;
// The name and zone of a gateway are shown and stored beside the host; bounded alike.
constexpr std::size_t kMaxGatewayText = 255;

struct GatewayListState
{
    VossGatewayList list;
    VossGwLogFn logSink;
    int logIndent;
    // Set while the default list is written: the load that follows it must not write it again
    // should the preference not have kept it.
    bool writingDefault;
};
GatewayListState sGatewayState{};

void sLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sLog(const char* format, ...)
{
    if (!sGatewayState.logSink)
        return;
    char line[kLogLineSize];
    int indent = sGatewayState.logIndent;
    if (indent < 0)
        indent = 0;
    if (indent > 64)
        indent = 64;
    std::memset(line, ' ', std::size_t(indent));
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + indent, sizeof line - std::size_t(indent), format, args);
    va_end(args);
    line[sizeof line - 1] = 0;
    sGatewayState.logSink(line);
}

// Copies bytes into a new buffer that ends in two NUL bytes (adding what is missing), so that
// every text walk stops inside it.
char* sTerminatedCopy(const void* data, std::size_t size, std::uint32_t* outLength)
{
    std::size_t pad = 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size == 0 || bytes[size - 1] != 0)
        pad = 2;
    else if (size == 1 || bytes[size - 2] != 0)
        pad = 1;
    char* copy = static_cast<char*>(std::malloc(size + pad));
    if (!copy)
        return nullptr;
    if (size)
        std::memcpy(copy, data, size);
    std::memset(copy + size, 0, pad);
    *outLength = std::uint32_t(size + pad);
    return copy;
}

void sFreeText(VossGatewayList* list)
{
    std::free(list->listText);
    list->listText = nullptr;
    list->listLength = 0;
}

void sFreeRealms(VossGatewayList* list)
{
    std::free(list->realmTable);
    list->realmTable = nullptr;
    list->realmLength = 0;
}

// Text number `index` (0-based) of a terminated buffer, null past its final empty text.
const char* sTextAt(const char* buffer, std::uint32_t length, int index)
{
    if (!buffer || index < 0)
        return nullptr;
    std::uint32_t at = 0;
    for (int i = 0; at < length; ++i)
    {
        const char* text = buffer + at;
        if (!*text)
            return nullptr;
        if (i == index)
            return text;
        at += std::uint32_t(std::strlen(text)) + 1;
    }
    return nullptr;
}

int sCountTexts(const char* buffer, std::uint32_t length)
{
    int n = 0;
    while (sTextAt(buffer, length, n))
        ++n;
    return n;
}

const char* sEmpty(VossGatewayList* list) { return reinterpret_cast<const char*>(&list->empty); }

const char* sGatewayText(VossGatewayList* list, int k, int field)
{
    if (!list || !list->listText || k < 1 || k > list->count)
        return list ? sEmpty(list) : "";
    const char* text = sTextAt(list->listText, list->listLength, 2 + 3 * (k - 1) + field);
    return text ? text : sEmpty(list);
}

// The list with its selection text made two digits, rebuilt so that a stored list whose
// selection text is shorter still takes them.
void sWriteSelection(VossGatewayList* list)
{
    const char* version = sTextAt(list->listText, list->listLength, 0);
    const char* selection = sTextAt(list->listText, list->listLength, 1);
    if (!version || !selection)
        return;
    const int selected = list->selected < 0 ? 0 : list->selected > 99 ? 99 : list->selected;
    const char digits[3] = {char('0' + selected / 10), char('0' + selected % 10), 0};
    std::string rebuilt(version);
    rebuilt.push_back(0);
    rebuilt.append(digits, 3);
    const std::size_t rest = std::size_t(selection - list->listText) + std::strlen(selection) + 1;
    rebuilt.append(list->listText + rest, list->listLength - rest);
    std::uint32_t length = 0;
    char* copy = sTerminatedCopy(rebuilt.data(), rebuilt.size(), &length);
    if (!copy)
        return;
    sFreeText(list);
    list->listText = copy;
    list->listLength = length;
}

// Reads a binary preference (size first, then the data) into a terminated buffer.
char* sLoadPreference(const char* name, std::uint32_t* outLength)
{
    DWORD size = 0;
    if (!ZRegLoadData(VOSSGW_PREF_KEY, name, VOSSGW_PREF_FLAGS, nullptr, 0, &size))
        return nullptr;
    std::vector<unsigned char> data(size ? size : 1);
    DWORD read = 0;
    if (size && !ZRegLoadData(VOSSGW_PREF_KEY, name, VOSSGW_PREF_FLAGS, data.data(), size, &read))
        return nullptr;
    return sTerminatedCopy(data.data(), size ? read : 0, outLength);
}

std::uint32_t sLeadingNumber(const char* text)
{
    std::uint64_t value = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text)
        if ((value = value * 10 + std::uint64_t(*text - '0')) > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    return std::uint32_t(value);
}

// --- Sections and keys of a gateway list file -------------------------------------------------

bool sLineEnd(char c) { return c == '\r' || c == '\n' || c == 0; }

bool sSameNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (at + word.size() > text.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        const unsigned char a = static_cast<unsigned char>(text[at + i]);
        const unsigned char b = static_cast<unsigned char>(word[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

// The body of a section (after its header line and the line breaks that follow), npos when absent.
std::size_t sFindSection(std::string_view text, std::string_view name)
{
    std::size_t at = 0;
    while ((at = text.find('[', at)) != std::string_view::npos)
    {
        if (sSameNoCase(text, at + 1, name))
        {
            std::size_t body = at + 1 + name.size();
            while (body < text.size() && !sLineEnd(text[body]))
                ++body;
            while (body < text.size() && (text[body] == '\r' || text[body] == '\n'))
                ++body;
            return body;
        }
        at += name.empty() ? 1 : name.size();
    }
    return std::string_view::npos;
}

// The value of a key in a section body (from one past the key to the end of its line).
bool sFindKey(std::string_view text, std::size_t body, std::string_view key, std::string_view* value)
{
    std::size_t line = body;
    while (line < text.size())
    {
        if (text[line] == '[')
            return false;
        std::size_t end = line;
        while (end < text.size() && !sLineEnd(text[end]))
            ++end;
        if (end - line > key.size() && sSameNoCase(text, line, key))
        {
            *value = text.substr(line + key.size() + 1, end - line - key.size() - 1);
            return true;
        }
        line = end;
        while (line < text.size() && sLineEnd(text[line]))
            ++line;
    }
    return false;
}

bool sFindValue(std::string_view text, std::string_view section, std::string_view key, std::string_view* value)
{
    const std::size_t body = sFindSection(text, section);
    return body != std::string_view::npos && sFindKey(text, body, key, value);
}

// A host we will hand to the resolver: a bounded name without path or control characters.
bool sHostUsable(std::string_view host)
{
    if (host.empty() || host.size() > VOSSGW_MAX_HOST)
        return false;
    for (char c : host)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

bool sTextUsable(std::string_view text)
{
    if (text.size() > kMaxGatewayText)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Builds the list text of a file: version, "00", host, zone, name per gateway, empty text.
// False names why the file cannot be used.
bool sBuildList(std::string_view text, std::uint32_t version, std::string* out, const char** why)
{
    out->assign(std::to_string(version));
    out->push_back(0);
    out->append("00", 3);
    int gateways = 0;
    for (int n = 1;; ++n)
    {
        std::string_view host;
        if (!sFindValue(text, "Server Gateways", std::to_string(n), &host))
            break;
        if (!sHostUsable(host))
        {
            *why = "a gateway host is empty, too long or not a host name";
            return false;
        }
        const std::size_t section = sFindSection(text, host);
        if (section == std::string_view::npos)
            continue;
        std::string_view zone = "0", name = host;
        std::string_view found;
        if (sFindKey(text, section, "ZONE", &found))
            zone = found;
        if (sFindKey(text, section, "ENU", &found))
            name = found;
        if (zone.empty())
            zone = "0";
        if (name.empty())
            name = host;
        if (!sTextUsable(zone) || !sTextUsable(name))
        {
            *why = "a gateway zone or name is too long or holds control characters";
            return false;
        }
        if (++gateways > VOSSGW_MAX_GATEWAYS)
        {
            *why = "more gateways than the connection tries";
            return false;
        }
        for (std::string_view part : {host, zone, name})
        {
            out->append(part);
            out->push_back(0);
        }
    }
    if (gateways == 0)
    {
        *why = "no gateways";
        return false;
    }
    out->push_back(0);
    return true;
}
} // namespace

void VossGwSetLogSink(VossGwLogFn sink) { sGatewayState.logSink = sink; }

int VossGwBiasFor(int systemBias, std::uint16_t userLanguage)
{
    return userLanguage == VOSSGW_FIXED_BIAS_LANGUAGE ? VOSSGW_FIXED_BIAS : systemBias;
}

int VossGwGetBias()
{
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    return VossGwBiasFor(int(zone.Bias), GetUserDefaultLangID());
}

VossGatewayList* VgGetGatewayList()
{
    VossGatewayList* list = &sGatewayState.list;
    if (!list->listText)
        VossGwLoad(list);
    return list;
}

void VossGwLoad(VossGatewayList* list)
{
    MX_CHECK(list);
    if (list->listText)
        return;
    sFreeRealms(list);
    *list = VossGatewayList{};

    // The archives always hold the realm table; without it the installation is broken.
    void* realms = nullptr;
    DWORD realmSize = 0;
    if (!ZFileLoadFile(VOSSGW_REALM_FILE, &realms, &realmSize, 0, nullptr))
    {
        sLog("ERROR VossGwLoad: no %s in the game data", VOSSGW_REALM_FILE);
        MX_CHECK(false);
    }
    list->realmTable = sTerminatedCopy(realms, realmSize, &list->realmLength);
    ZFileUnloadFile(realms);

    std::uint32_t length = 0;
    char* text = sLoadPreference(VOSSGW_PREF_OVERRIDE, &length);
    if (text)
        list->override = 1;
    else
        text = sLoadPreference(VOSSGW_PREF_VALUE, &length);
    list->listText = text;
    list->listLength = text ? length : 0;
    list->version = text ? sLeadingNumber(text) : 0;

    if (list->listText && list->version <= VOSSGW_OBSOLETE_VERSION)
    {
        sLog("Obsolete gateway list (%d) - autodeleting", int(list->version));
        sFreeText(list);
        list->version = 0;
        // An obsolete override left in place would be read again by the load that follows the
        // default list's writing, and again without end.
        if (list->override)
            ZRegDeleteValue(VOSSGW_PREF_KEY, VOSSGW_PREF_OVERRIDE, VOSSGW_PREF_FLAGS);
        list->override = 0;
        ZRegDeleteValue(VOSSGW_PREF_KEY, VOSSGW_PREF_VALUE, VOSSGW_PREF_FLAGS);
    }
    if (!list->listText && !sGatewayState.writingDefault)
    {
        sLog("Writing default gateway list");
        void* file = nullptr;
        DWORD fileSize = 0;
        if (!ZFileLoadFile(VOSSGW_DEFAULT_FILE, &file, &fileSize, 0, nullptr))
        {
            sLog("ERROR VossGwLoad: no %s in the game data", VOSSGW_DEFAULT_FILE);
            MX_CHECK(false);
        }
        const std::string copy(static_cast<const char*>(file), fileSize);
        ZFileUnloadFile(file);
        // A taken file loads the list again from the preference it wrote.
        sGatewayState.writingDefault = true;
        const bool taken = VossGwParseList(list, copy.data(), copy.size());
        sGatewayState.writingDefault = false;
        if (taken && list->listText)
            return;
    }
    if (!list->listText || list->version <= VOSSGW_OBSOLETE_VERSION)
    {
        list->count = 0;
        list->selected = 0;
        return;
    }
    const int texts = sCountTexts(list->listText, list->listLength);
    list->count = texts >= 2 ? (texts - 2) / 3 : 0;
    list->selected = int(sLeadingNumber(sTextAt(list->listText, list->listLength, 1)));
    list->changed = 0;
    if (list->selected < 1 || list->selected > list->count)
    {
        sLog("Auto-picking gateway based on GMT");
        VossGwPickClosest(list, VossGwGetBias());
    }
}

const char* VossGwGetGatewayHost(VossGatewayList* list, int k) { return sGatewayText(list, k, 0); }

int VossGwGetZone(VossGatewayList* list, int k)
{
    const char* host = VossGwGetGatewayHost(list, k);
    if (!*host)
        return 0;
    // A zone is hours; anything far outside a day is clamped so that minutes never overflow.
    const long hours = std::strtol(sGatewayText(list, k, 1), nullptr, 10);
    return int(hours < -VOSSGW_MAX_ZONE ? -VOSSGW_MAX_ZONE : hours > VOSSGW_MAX_ZONE ? VOSSGW_MAX_ZONE : hours);
}

const char* VossGwGetGatewayName(VossGatewayList* list, int k)
{
    if (!*VossGwGetGatewayHost(list, k) || !*sGatewayText(list, k, 1))
        return list ? sEmpty(list) : "";
    return sGatewayText(list, k, 2);
}

const char* VossGwFindHostEntry(VossGatewayList* list, int k)
{
    const char* host = VossGwGetGatewayHost(list, k);
    if (!*host || !list->realmTable)
        return sEmpty(list);
    for (int pair = 0;; pair += 2)
    {
        const char* entryHost = sTextAt(list->realmTable, list->realmLength, pair);
        const char* realm = sTextAt(list->realmTable, list->realmLength, pair + 1);
        if (!entryHost || !realm)
            return sEmpty(list);
        if (strcasecmp(entryHost, host) == 0)
            return realm;
    }
}

void VossGwSelectGateway(VossGatewayList* list, int k)
{
    if (!list || !list->listText || k < 1 || k > list->count)
        return;
    list->selected = k < VOSSGW_MAX_SELECTION ? k : VOSSGW_MAX_SELECTION;
    list->changed = 1;
}

void VossGwSaveGatewayList(VossGatewayList* list)
{
    MX_CHECK(list);
    if (list->changed && list->listText)
    {
        sLog("Recording gateway list selection");
        sWriteSelection(list);
        MX_CHECK(list->listLength >= 2 && list->listText[list->listLength - 1] == 0 &&
                 list->listText[list->listLength - 2] == 0);
        ZRegSaveData(VOSSGW_PREF_KEY, list->override ? VOSSGW_PREF_OVERRIDE : VOSSGW_PREF_VALUE, VOSSGW_PREF_FLAGS,
                     list->listText, std::int32_t(list->listLength));
    }
    list->changed = 0;
    sFreeText(list);
    sFreeRealms(list);
}

bool VossGwParseList(VossGatewayList* list, const char* text, std::size_t length)
{
    MX_CHECK(list);
    if (!text)
        return false;
    const std::string_view file(text, length);
    std::string_view versionText;
    if (!sFindValue(file, "Server List Version", "VER", &versionText))
    {
        sLog("Ignoring gateway list without a version");
        return false;
    }
    const std::uint32_t version = sLeadingNumber(std::string(versionText).c_str());
    if (version <= list->version)
        return false;
    // An obsolete version would be dropped again as soon as it is loaded.
    const char* why = "its version is obsolete";
    std::string built;
    if (version <= VOSSGW_OBSOLETE_VERSION || !sBuildList(file, version, &built, &why))
    {
        sLog("Refusing gateway list (version %u): %s", version, why);
        return false;
    }
    sLog("Parsing new gateway list (version %d)", int(version));
    const int bias = list->listText ? VossGwGetZone(list, list->selected) * 60 : VossGwGetBias();

    list->changed = 0;
    VossGwSaveGatewayList(list);
    list->override = 0;
    list->changed = 1;
    list->version = version;
    std::uint32_t builtLength = 0;
    list->listText = sTerminatedCopy(built.data(), built.size(), &builtLength);
    list->listLength = list->listText ? builtLength : 0;
    const int texts = sCountTexts(list->listText, list->listLength);
    list->count = texts >= 2 ? (texts - 2) / 3 : 0;
    list->selected = 0;
    VossGwPickClosest(list, bias);
    VossGwSaveGatewayList(list);
    VossGwLoad(list);
    return true;
}

int VossGwPickClosest(VossGatewayList* list, int biasMinutes)
{
    MX_CHECK(list);
    sGatewayState.logIndent += 4;
    sLog("Find gateway closest to %02d.%02d", biasMinutes / 60, std::abs(biasMinutes % 60));
    int best = VOSSGW_FAR_BIAS;
    int choice = 1;
    for (int k = 1; k <= list->count; ++k)
    {
        const int d = std::abs(VossGwGetZone(list, k) * 60 - biasMinutes);
        if (d < best)
        {
            best = d;
            choice = k;
        }
    }
    sLog("Gateway %d (%s at GMT %02d) is closest to %02d.%02d", choice, VossGwGetGatewayHost(list, choice),
         VossGwGetZone(list, choice), biasMinutes / 60, std::abs(biasMinutes % 60));
    sGatewayState.logIndent -= 4;
    if (list->listText && choice >= 1 && choice <= list->count)
    {
        list->selected = choice < VOSSGW_MAX_SELECTION ? choice : VOSSGW_MAX_SELECTION;
        list->changed = 1;
    }
    return choice;
}
