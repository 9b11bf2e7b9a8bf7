// The fault box, the check a program passes before the game launches it, and small
// utilities. A program is signed by a detached file beside it ("PROGRAM.sig") that names
// the signing key's fingerprint (SHA-1 of its modulus) and holds an RSA signature over the
// program's SHA-1, the scheme of signed archives. The trusted signer is a public key file
// that also names its organisation ("organization TEXT").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/signature.h"

enum CodeSignatureStatus : std::uint32_t
{
    CODESIG_VALID = 0,
    CODESIG_UNSIGNED = 1,
    CODESIG_INVALID = 2,
    CODESIG_FOREIGN_KEY = 3,
    CODESIG_OTHER = 4,
};
inline constexpr std::size_t SIGNER_ORGANIZATION_MAX = 512;
inline constexpr const char* CODESIG_DEFAULT_KEY = "data/keys/launch_public_key.txt";
inline constexpr const char* CODESIG_EXPECTED_ORGANIZATION = "Morvex Works";

// The trusted key file (a setting; the default is CODESIG_DEFAULT_KEY from the working folder).
void VrHellSetTrustedKeyPath(const char* path);
const char* VrHellGetTrustedKeyPath();
// The organisation the trusted key must name for a launch (a setting).
void VrHellSetExpectedOrganization(const char* name);

std::uint32_t VrHellCheckCodeSignature(const char* path);
// The organisation the trusted key file names, as UTF-8 cut to size - 1 bytes; 0 when the
// path is empty or the key file names none.
int VrHellGetSignerOrganization(const char* path, char* buffer, std::size_t size);
// 1 only for a valid signature by the trusted key whose organisation is the expected one
// (case ignored).
int VrHellVerifyCodeSignature(const char* path);
// Always set: the platform check the launch once needed has no counterpart here.
int VrHellIsModernSystem();

// Writes PATH.sig with the private key; false with the reason.
bool VrHellSignFile(const char* path, const ZSignatureKey& key, std::string* error);
// The signature file's name for a program.
std::string VrHellSignaturePath(const char* path);

int VrHellShowErrorBox(unsigned long code, ...);
// The CRC-32 of IEEE 802.3; 0 for no bytes.
std::uint32_t VrHellCrc32(const void* buffer, std::size_t length);
int VrHellLowBitIndex(std::uint32_t value);
// VrHellStringLength is the file layer's (util/vrhell_file.h).
std::intptr_t VrHellExchangeValue(std::intptr_t value);
// Installs the fault box as the graphics start-up's error box.
void VrHellInstallErrorBox();
