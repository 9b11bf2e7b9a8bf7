#include "online/vg_gateway_host.h"

#include <cstdio>

// Until the gateway list is in place no gateway is selected: the address comes from "VOSSIP"
// or MX_ONLINE_ADDRESS.
void VgSelectedGatewayHost(char* buffer, std::size_t size)
{
    if (buffer && size)
        std::snprintf(buffer, size, "%s", "");
}
