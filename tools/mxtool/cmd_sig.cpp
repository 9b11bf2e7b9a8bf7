// mxtool sig sign FILE KEYFILE: writes FILE.sig, the detached signature the launch check reads.
// mxtool sig verify FILE [PUBKEY]: the launch check's status and the trusted key's organisation
// (PUBKEY, else the default trusted key); exits 0 only for a valid signature.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/signature.h"
#include "command.h"
#include "tool_files.h"
#include "ui/ui_fault.h"

namespace
{
int sUsage()
{
    std::fputs("usage: mxtool sig sign FILE KEYFILE\n       mxtool sig verify FILE [PUBKEY]\n", stderr);
    return 2;
}

int sSig(int argc, char** argv)
{
    if (argc >= 4 && !std::strcmp(argv[1], "sign"))
    {
        std::string text, error;
        ZSignatureKey key;
        if (!MxReadFile(argv[3], &text) || !ZSignatureParseKey(text.c_str(), &key) || key.privateLength == 0)
        {
            std::fprintf(stderr, "mxtool sig sign: %s is no private key file\n", argv[3]);
            return 1;
        }
        if (!VrHellSignFile(argv[2], key, &error))
        {
            std::fprintf(stderr, "mxtool sig sign: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", VrHellSignaturePath(argv[2]).c_str());
        return 0;
    }
    if ((argc == 3 || argc == 4) && !std::strcmp(argv[1], "verify"))
    {
        if (argc == 4)
            VrHellSetTrustedKeyPath(argv[3]);
        const std::uint32_t status = VrHellCheckCodeSignature(argv[2]);
        char organization[SIGNER_ORGANIZATION_MAX] = {};
        VrHellGetSignerOrganization(argv[2], organization, sizeof(organization));
        std::printf("status %u\norganization %s\n", status, organization);
        return status == CODESIG_VALID ? 0 : 1;
    }
    return sUsage();
}
} // namespace

MX_COMMAND(sig, "sig", "sig sign FILE KEYFILE | verify FILE [PUBKEY]   detached signatures of launched programs",
           sSig);
