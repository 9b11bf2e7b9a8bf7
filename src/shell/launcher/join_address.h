// The address a player types to join a game over TCP/IP: four numbers or a host name, each
// with an optional ":PORT". Read strictly; what reaches the launch settings is always the
// canonical dotted form with its port.
#pragma once

#include <cstddef>

inline constexpr std::size_t JOIN_TYPED_MAX = 255;
inline constexpr std::size_t JOIN_HOST_MAX = 253;

struct JoinAddress
{
    char host[JOIN_HOST_MAX + 1];
    int port; // 0: none given
    bool numeric;
};

// False for an empty or over-long text, a bad port, or a host that is neither four numbers
// 0 to 255 nor a host name (letters, digits, '-' and '.').
bool SplitJoinAddress(const char* typed, JoinAddress* out);
// The dotted address, with ":PORT" when one was given; numeric addresses need no lookup.
// False when the name does not resolve or the text does not fit.
bool ResolveJoinAddress(const JoinAddress& address, char* out, std::size_t size);
