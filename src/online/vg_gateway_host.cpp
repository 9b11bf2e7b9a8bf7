/*
 * Copies the selected gateway's host into the caller's buffer, cut to fit and always
 * NUL-terminated.
 */
#include "online/vg_gateway_host.h"

#include <cstdio>

#include "online/gateway_list.h"

void VgSelectedGatewayHost(char* buffer, std::size_t size)
{
    if (!buffer || !size)
        return;
    VossGatewayList* list = VgGetGatewayList();
    std::snprintf(buffer, size, "%s", VossGwGetGatewayHost(list, list->selected));
}
