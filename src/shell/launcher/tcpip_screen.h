// The TCP/IP screen: host a game on this machine or join one by address. Both only fill the
// launch settings and go on to the character screens; a join first waits for the host's
// ready message.
#pragma once

#include "ui/ui_control.h"

void ShowTcpIpScreen();
void RefreshLocalAddress();
void ShowJoinAddressPopup();
void JoinByAddress();
void LauncherRowsTcpIp(UiControlDescriptor* t);

// The port a game hosted from this screen listens on: MX_GAME_PORT (0: one the kernel picks),
// read once; -1 when unset (the transport's 4000).
int TcpIpGamePort();
// Tests: where the local address comes from (null: the network's, or 127.0.0.1 with
// MX_HOST_LOOPBACK set), and forgetting the address typed in this process.
void TcpIpSetLocalAddressSource(const char* (*source)());
void TcpIpForgetLastAddress();
