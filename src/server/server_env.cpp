/*
 * Keeps the one transport, clock, set of limits and set of counters that the whole server shares,
 * falling back to the network and the system tick count where a host installs nothing.
 */
#include "server/server_env.h"

#include "net/net_server.h"
#include "platform/clock.h"

namespace
{
const ServerTransport kNetTransport{NetSendToClient,        NetServerHackList,      NetServerCloseClient,
                                    NetServerSetClientData, NetServerGetClientData, NetServerHoldSends};
const ServerTransport* sTransport = &kNetTransport;
std::uint32_t (*sClock)() = nullptr;
ServerLimits sLimits;
ServerCounters sCounters{};
} // namespace

// The pointer is kept, so the transport must outlive its use; ServerSetLimits copies instead.
void ServerSetTransport(const ServerTransport* transport) { sTransport = transport ? transport : &kNetTransport; }

const ServerTransport& ServerGetTransport() { return *sTransport; }

void ServerSetClock(std::uint32_t (*now)()) { sClock = now; }

std::uint32_t ServerNow() { return sClock ? sClock() : static_cast<std::uint32_t>(GetTickCount()); }

void ServerSetLimits(const ServerLimits& limits) { sLimits = limits; }

const ServerLimits& ServerGetLimits() { return sLimits; }

ServerCounters& ServerGetCounters() { return sCounters; }

void ServerResetCounters() { sCounters = {}; }
