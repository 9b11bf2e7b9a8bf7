// A gateway list file from outside (the service's newer list) merged into the stored one: any
// bytes are taken only as a well-formed list, and whatever is stored afterwards reads back
// within its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "online/gateway_list.h"
#include "platform/path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = []
    {
        // The game files are loose files of a folder of their own; the preferences stay in memory.
        char folder[] = "/tmp/mx_fuzz_gateway_list_XXXXXX";
        if (!mkdtemp(folder))
            return false;
        setenv("XDG_CONFIG_HOME", folder, 1);
        const std::string global = std::string(folder) + "/data/global";
        std::string make = "mkdir -p '" + global + "'";
        if (std::system(make.c_str()) != 0)
            return false;
        std::ofstream(global + "/Realms.bin", std::ios::binary).write("127.0.0.1\0Realm\0\0", 17);
        std::ofstream(global + "/gateways.txt") << "[Server List Version]\nVER=1000\n[Server Gateways]\n"
                                                   "1=127.0.0.1\n[127.0.0.1]\nZONE=5\nENU=One\n";
        std::string relative = std::string(folder).substr(1);
        for (char& c : relative)
            if (c == '/')
                c = '\\';
        char win[EMU_WIN_PATH_SIZE];
        return FSSpecToWinPath(win, sizeof win, relative.c_str(), "/") == MAC_NO_ERR && ZFileSetBasePath(win);
    }();
    if (!once)
        return 0;
    VossGatewayList* list = VgGetGatewayList();
    const bool taken = VossGwParseList(list, reinterpret_cast<const char*>(data), size);
    list = VgGetGatewayList();
    if (list->count < 1 || list->count > VOSSGW_MAX_GATEWAYS || (!taken && list->version != 1000))
        __builtin_trap();
    for (int k = 1; k <= list->count; ++k)
    {
        const char* host = VossGwGetGatewayHost(list, k);
        const std::size_t n = std::strlen(host);
        if (n == 0 || n > VOSSGW_MAX_HOST || std::strchr(host, '/') || std::strchr(host, '\\'))
            __builtin_trap();
        (void)VossGwGetGatewayName(list, k);
        (void)VossGwFindHostEntry(list, k);
    }
    // Start over from the default list for the next input.
    list->changed = 0;
    VossGwSaveGatewayList(list);
    ZRegFreeAll();
    return 0;
}
