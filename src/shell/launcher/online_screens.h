// The launcher's online road: the connection to the online service with its connecting pop-up,
// the logon, account creation and password change, the status messages, and the login, terms,
// new-account, change-password, account options and e-mail screens. Everything runs on the main
// thread; the waits are nested control loops that poll the online client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lang/unicode_text.h"
#include "online/online_interface.h"
#include "shell/launch_settings.h"
#include "ui/ui_control.h"

// What the launcher needs of the program around it: the online client's table, and the folder
// its downloads land in (host path ending in '/'). The composition root installs them.
struct LauncherOnlineHooks
{
    VgClientInterface* (*clientInterface)() = nullptr;
    bool (*downloadFolder)(char* buffer, std::size_t size) = nullptr;
    // Drops the realm connection.
    void (*realmShutdown)() = nullptr;
    // The realm client: the service's realm names; the realm logon with the start of the realm's
    // connection (false when refused); the connection's state (0 ready, 2 failed, 3 connecting);
    // its status word; one message dispatched; the character list asked for, and its answer
    // (null until one came); a character created and whether its answer came.
    bool (*realmNames)(std::vector<std::string>* names) = nullptr;
    bool (*realmConnect)(const char* realm) = nullptr;
    int (*realmConnectState)() = nullptr;
    std::uint32_t (*realmStatus)() = nullptr;
    void (*realmPoll)() = nullptr;
    bool (*realmRequestList)() = nullptr;
    const std::uint8_t* (*realmList)(int* length) = nullptr;
    bool (*realmCreate)(const char* name, std::uint32_t charClass, std::uint16_t flags) = nullptr;
    bool (*realmCreateDone)() = nullptr;
};
const LauncherOnlineHooks& LauncherGetOnlineHooks();
void LauncherSetOnlineHooks(const LauncherOnlineHooks& hooks);

// Attaches the online client to the settings once (COMINT) and initialises it.
void OnlineAttachClient(LaunchSettings* settings);
bool OnlineConnect();
bool OnlineLogon(LaunchSettings* settings, bool create, bool change);
void OnlineDisconnect();
void OnlineShowStatus(const VgStatusRecord& record);
bool OnlineIsLoggedOn();
bool OnlineIsConnected();
// Set when the player cancelled the connecting pop-up; callers clear it before a logon.
std::uint32_t& OnlineConnectCancelled();
bool OnlineLoginHint();

// The connect stage the pop-up shows (-1 before any connect), the last status code shown and
// its message (heading and body, as drawn), for `mxtool play`.
struct OnlineScreenState
{
    int stage;
    std::uint32_t lastCode;
    char lastText[256];
};
OnlineScreenState OnlineGetScreenState();

// The screens.
void ShowLoginScreen();
void ShowNewAccountScreen();
void ShowChangePasswordScreen();
bool ShowTermsOfUse();
void ShowAccountOptions();
void ShowEmailRegistration();
bool EmailIsDeclined();
// Copies the fields into AccountName and AccountPassword, with the password's hash and length.
void StoreAccountFields(UiControl* name, UiControl* password);

// The field rules.
inline constexpr int ACCOUNT_NAME_MAX = 16;
inline constexpr int ACCOUNT_PASSWORD_MAX = 13;
bool AccountNameCharAllowed(int c);
// The log-in button: a name of 1 to 50 characters and a password of 1 to 13.
bool LoginOffered(std::size_t nameLength, std::size_t passwordLength);
// The first failing check of a new account or a password change: its string id, 0 when all pass.
int AccountFieldsError(const UChar* name, const UChar* password, const UChar* confirmation);
bool LooksLikeEmail(const char* text);
// The terms file's lines as the terms screen lists them.
std::vector<std::u16string> OnlineTermsLines(const std::vector<std::uint8_t>& bytes);
// The message ids of a status code: heading, body, second text (0: none); whether the large
// layout is used and whether the connection is dropped. The body of code 14 is the first one.
struct OnlineStatusTexts
{
    int heading, body, second;
    bool large, drop;
};
OnlineStatusTexts OnlineStatusTextsFor(std::uint32_t code);
// Counts a wrong password for the account: true from the second in a row for the same name.
bool OnlineCountWrongPassword(const char* account);

void LauncherRowsOnline(UiControlDescriptor* t);
void OnlineRegisterPlayVerbs();
