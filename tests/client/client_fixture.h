// The client against a raw loopback socket (raw_peer.h): the test reads what the client sent,
// byte for byte, from a real TCP connection (the oracle of the senders), and can write plain
// frames back. The client's state is put back to a program start between tests.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "client/core/client_main.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "net/huffman.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "proto/char_image_layout.h"
#include "proto/client_commands.h"
#include "raw_peer.h"
#include "support/socket_waits.h"

// A fresh client: launch settings applied from the record, every flag of the last game gone.
inline void ClientFreshState(LaunchSettings& settings)
{
    ClientSetLaunchSettings(&settings);
    ApplyLaunchSettings(&settings);
    SetGameType(static_cast<int>(settings.GAMETYPE));
    GameSessionReset();
    ClientSendersReset();
    DispatchResetForGame();
    ClientResetPendingStates();
}

// The user's data folder (and with it the save folder) in a private folder for one test.
class ScopedDataHome
{
  public:
    explicit ScopedDataHome(const std::string& path)
    {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            saved_ = old, had_ = true;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (had_)
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

  private:
    std::string saved_;
    bool had_ = false;
};
