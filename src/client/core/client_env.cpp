/*
 * Stores four tables of function pointers, each replaced whole by its setter. Nothing here calls
 * through them, so whoever takes a table from a getter must test a slot before using it; before an
 * install the slots are null.
 */
#include "client/core/client_env.h"

namespace
{
struct ClientEnvState
{
    ClientLocalServer server{};
    ClientServices services{};
    ClientSinks sinks{};
    ClientMovieHost movies{};
} sEnv;
} // namespace

void ClientSetLocalServer(const ClientLocalServer& server) { sEnv.server = server; }
const ClientLocalServer& ClientGetLocalServer() { return sEnv.server; }
void ClientSetServices(const ClientServices& services) { sEnv.services = services; }
const ClientServices& ClientGetServices() { return sEnv.services; }
void ClientSetSinks(const ClientSinks& sinks) { sEnv.sinks = sinks; }
const ClientSinks& ClientGetSinks() { return sEnv.sinks; }
void ClientSetMovieHost(const ClientMovieHost& host) { sEnv.movies = host; }
const ClientMovieHost& ClientGetMovieHost() { return sEnv.movies; }
