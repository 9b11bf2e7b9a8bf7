// The launch check over detached signature files, the fault box and the small utilities.
#include "ui/ui_fault.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/sha1.h"
#include "gfx/gfx_front.h"
#include "platform/win32/message_box.h"

namespace
{
std::string sKeyPath = CODESIG_DEFAULT_KEY;
std::string sExpected = CODESIG_EXPECTED_ORGANIZATION;
std::atomic<std::intptr_t> sExchanged{0};

bool sSlurp(const std::string& path, std::vector<std::uint8_t>* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool sExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

std::string sHex(const std::uint8_t* bytes, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
    {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool sUnhex(const std::string& text, std::vector<std::uint8_t>* out)
{
    if (text.size() % 2 || text.size() > 2 * ZSIGNATURE_KEY_BYTES)
        return false;
    out->clear();
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        int v = 0;
        for (int k = 0; k < 2; ++k)
        {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + k])));
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

// The value of the first "NAME VALUE" line (the rest of the line), false when none.
bool sField(const std::string& text, const char* name, std::string* value)
{
    std::size_t p = 0;
    const std::size_t n = std::strlen(name);
    while (p < text.size())
    {
        std::size_t end = text.find('\n', p);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(p, end - p);
        p = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.size() > n && line.compare(0, n, name) == 0 && line[n] == ' ')
        {
            *value = line.substr(n + 1);
            return true;
        }
    }
    return false;
}

void sFingerprint(const ZSignatureKey& key, std::uint8_t out[ZSHA1_DIGEST_SIZE])
{
    ZSha1Context sha1;
    ZSha1Init(&sha1);
    ZSha1Update(&sha1, key.modulus, key.modulusLength);
    ZSha1Final(&sha1, out);
}

bool sTrustedKey(ZSignatureKey* key, std::string* text)
{
    std::vector<std::uint8_t> bytes;
    if (!sSlurp(sKeyPath, &bytes))
        return false;
    text->assign(bytes.begin(), bytes.end());
    return ZSignatureParseKey(text->c_str(), key) && key->modulusLength > ZSHA1_DIGEST_SIZE;
}

bool sSameIgnoringCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min<std::size_t>(SIGNER_ORGANIZATION_MAX, std::max(a.size(), b.size()));
    for (std::size_t i = 0; i < n; ++i)
    {
        const int ca = i < a.size() ? std::tolower(static_cast<unsigned char>(a[i])) : 0;
        const int cb = i < b.size() ? std::tolower(static_cast<unsigned char>(b[i])) : 0;
        if (ca != cb)
            return false;
        if (!ca)
            break;
    }
    return true;
}
} // namespace

void VrHellSetTrustedKeyPath(const char* path) { sKeyPath = path && *path ? path : CODESIG_DEFAULT_KEY; }
const char* VrHellGetTrustedKeyPath() { return sKeyPath.c_str(); }
void VrHellSetExpectedOrganization(const char* name) { sExpected = name ? name : ""; }
int VrHellIsModernSystem() { return 1; }

std::string VrHellSignaturePath(const char* path) { return std::string(path ? path : "") + ".sig"; }

std::uint32_t VrHellCheckCodeSignature(const char* path)
{
    if (!path || !*path)
        return CODESIG_OTHER;
    std::vector<std::uint8_t> program;
    if (!sSlurp(path, &program) || program.size() > 0xFFFFFFFFu)
        return CODESIG_OTHER;
    const std::string sigPath = VrHellSignaturePath(path);
    if (!sExists(sigPath))
        return CODESIG_UNSIGNED;
    std::vector<std::uint8_t> sigBytes;
    if (!sSlurp(sigPath, &sigBytes))
        return CODESIG_OTHER;
    ZSignatureKey key;
    std::string keyText;
    if (!sTrustedKey(&key, &keyText))
        return CODESIG_OTHER;
    const std::string sigText(sigBytes.begin(), sigBytes.end());
    std::string fpHex, sigHex;
    std::vector<std::uint8_t> fp, signature;
    if (!sField(sigText, "fingerprint", &fpHex) || !sField(sigText, "signature", &sigHex) || !sUnhex(fpHex, &fp) ||
        fp.size() != ZSHA1_DIGEST_SIZE || !sUnhex(sigHex, &signature))
        return CODESIG_INVALID;
    std::uint8_t trusted[ZSHA1_DIGEST_SIZE];
    sFingerprint(key, trusted);
    if (std::memcmp(trusted, fp.data(), ZSHA1_DIGEST_SIZE) != 0)
        return CODESIG_FOREIGN_KEY;
    if (signature.size() != key.modulusLength)
        return CODESIG_INVALID;
    ZSignatureContext* context = nullptr;
    if (!ZSignatureCreate(&context, key.modulusLength, key.exponentLength))
        return CODESIG_OTHER;
    ZSignatureUpdate(context, program.data(), static_cast<std::uint32_t>(program.size()));
    ZSignatureUpdate(context, ZSIGNATURE_MARK, 4);
    ZSignatureUpdate(context, signature.data(), static_cast<std::uint32_t>(signature.size()));
    return ZSignatureVerify(context, key.modulus, key.exponent) ? CODESIG_VALID : CODESIG_INVALID;
}

int VrHellGetSignerOrganization(const char* path, char* buffer, std::size_t size)
{
    if (!path || !*path || !buffer || size == 0)
        return 0;
    ZSignatureKey key;
    std::string text, organization;
    if (!sTrustedKey(&key, &text) || !sField(text, "organization", &organization))
        return 0;
    const std::size_t n = std::min(organization.size(), size - 1);
    std::memcpy(buffer, organization.data(), n);
    buffer[n] = 0;
    return 1;
}

int VrHellVerifyCodeSignature(const char* path)
{
    char organization[SIGNER_ORGANIZATION_MAX];
    return VrHellCheckCodeSignature(path) == CODESIG_VALID &&
           VrHellGetSignerOrganization(path, organization, sizeof(organization)) &&
           sSameIgnoringCase(organization, sExpected);
}

bool VrHellSignFile(const char* path, const ZSignatureKey& key, std::string* error)
{
    std::vector<std::uint8_t> program;
    if (!path || !sSlurp(path, &program))
    {
        *error = "cannot read the file";
        return false;
    }
    if (key.privateLength == 0 || key.modulusLength <= ZSHA1_DIGEST_SIZE)
    {
        *error = "the key file has no private half";
        return false;
    }
    ZSha1Context sha1;
    ZSha1Init(&sha1);
    ZSha1Update(&sha1, program.data(), static_cast<std::uint32_t>(program.size()));
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&sha1, digest);
    const std::uint32_t n = key.modulusLength;
    std::uint8_t signature[ZSIGNATURE_KEY_BYTES] = {};
    ZSignatureSignDigest(digest, key, signature);
    std::uint8_t fp[ZSHA1_DIGEST_SIZE];
    sFingerprint(key, fp);
    std::ofstream out(VrHellSignaturePath(path), std::ios::binary | std::ios::trunc);
    out << "fingerprint " << sHex(fp, sizeof(fp)) << "\nsignature " << sHex(signature, n) << "\n";
    if (!out)
    {
        *error = "cannot write " + VrHellSignaturePath(path);
        return false;
    }
    return true;
}

int VrHellShowErrorBox(unsigned long code, ...)
{
    // The fault text takes the further arguments as a format; it has no conversions today.
    (void)code;
    char text[512];
    std::snprintf(text, sizeof(text), "%s", "VrHell Fault error.");
    MessageBox(0, text, "Morvex 2.EXE", 0x2010);
    return 1;
}

std::uint32_t VrHellCrc32(const void* buffer, std::size_t length)
{
    static const auto table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; p && i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

int VrHellLowBitIndex(std::uint32_t value) { return value ? __builtin_ctz(value) + 1 : 0; }
std::intptr_t VrHellExchangeValue(std::intptr_t value) { return sExchanged.exchange(value); }

void VrHellInstallErrorBox()
{
    VrGfxSetErrorBoxHook([](DWORD code) { VrHellShowErrorBox(code); });
}
