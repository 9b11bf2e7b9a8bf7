// The host of the selected gateway, as the gateway list keeps it; "" when none is selected.
#pragma once

#include <cstddef>

void VgSelectedGatewayHost(char* buffer, std::size_t size);
