// The gateways of the online service: the stored list with the player's selection (a
// preference), its default from the game archives, the service's newer list, the pick of the
// gateway closest to the player's time zone, and the default realm of each gateway.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the list and its selection live in the preferences.
inline constexpr const char* VOSSGW_PREF_KEY = "Configuration";
inline constexpr const char* VOSSGW_PREF_VALUE = "Morvex II Vossgard gateways";
inline constexpr const char* VOSSGW_PREF_OVERRIDE = "Override Vossgard gateways";
inline constexpr std::uint32_t VOSSGW_PREF_FLAGS = 130;
inline constexpr const char* VOSSGW_DEFAULT_FILE = "DATA\\GLOBAL\\gateways.txt";
inline constexpr const char* VOSSGW_REALM_FILE = "Data\\Global\\Realms.bin";
// The service's list, asked for by its file time after every connect.
inline constexpr const char* VOSSGW_SERVICE_FILE = "vgserver-VRCL.ini";

// Lists of this version or below are obsolete and dropped.
inline constexpr std::uint32_t VOSSGW_OBSOLETE_VERSION = 999;
// The selection is stored as two digits.
inline constexpr int VOSSGW_MAX_SELECTION = 99;
// Limits on a list from outside: more gateways than the connect fan-out tries, or a host
// longer than the connection's host text, cannot be used.
inline constexpr int VOSSGW_MAX_GATEWAYS = 32;
inline constexpr std::size_t VOSSGW_MAX_HOST = 255;
// A zone is hours from Greenwich; the closest-zone search starts this far away (minutes).
inline constexpr int VOSSGW_FAR_BIAS = 1380;
inline constexpr long VOSSGW_MAX_ZONE = 1000;
// The user language whose players are always given bias 480 whatever their time zone.
inline constexpr std::uint16_t VOSSGW_FIXED_BIAS_LANGUAGE = 3081;
inline constexpr int VOSSGW_FIXED_BIAS = 480;

// One per process. The list text is a run of NUL-terminated texts: the version, the selection
// (two digits), then host, zone and display name per gateway, then an empty text.
struct VossGatewayList
{
    std::uint32_t empty;   // always 0: out-of-range lookups point here (an empty text)
    std::uint32_t changed; // the selection or the list must be written back
    std::int32_t count;    // gateways
    std::int32_t selected; // 1-based, 0 when none
    char* listText;        // null when not loaded
    std::uint32_t listLength;
    std::uint32_t version;
    std::uint32_t override; // the list came from the override preference
    char* realmTable;       // pairs of texts: host, realm name; an empty text ends it
    std::uint32_t realmLength;
};

// Loads the list when it is not loaded and returns the one record.
VossGatewayList* VgGetGatewayList();
void VossGwLoad(VossGatewayList* list);

// Lookups of gateway k (1-based); the empty text outside 1..count or without a list.
const char* VossGwGetGatewayHost(VossGatewayList* list, int k);
int VossGwGetZone(VossGatewayList* list, int k);
const char* VossGwGetGatewayName(VossGatewayList* list, int k);
// The realm the realm table pairs with gateway k's host, the empty text when none.
const char* VossGwFindHostEntry(VossGatewayList* list, int k);

void VossGwSelectGateway(VossGatewayList* list, int k);
// Writes the list back when changed, then frees it (the next VgGetGatewayList loads it again).
void VossGwSaveGatewayList(VossGatewayList* list);

// Merges a gateway list file (the default or the service's). A file that is not newer than the
// loaded list, or not well formed, leaves the list as it was; returns whether it was taken.
bool VossGwParseList(VossGatewayList* list, const char* text, std::size_t length);

// The time-zone bias in minutes, positive west of Greenwich: the system's, and the rule that
// turns a system bias and the user's language into the one used.
int VossGwGetBias();
int VossGwBiasFor(int systemBias, std::uint16_t userLanguage);
// Selects the gateway closest to the bias; returns the choice.
int VossGwPickClosest(VossGatewayList* list, int biasMinutes);

// Lines of the list's log, one formatted line each (the client's log takes them once it runs).
using VossGwLogFn = void (*)(const char* line);
void VossGwSetLogSink(VossGwLogFn sink);
