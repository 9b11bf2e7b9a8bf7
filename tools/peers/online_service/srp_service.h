// The test service's side of the online logons: the 160-bit password hash, the SRP
// verifier, B, the check of the client's proof and the service's own proof. It is
// written apart from the client's code, on OpenSSL's numbers, so that each checks
// the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace online_service
{
inline constexpr std::size_t kSrpNumberSize = 32;
inline constexpr std::size_t kSrpProofSize = 20;

// The group as the service knows it: g, and N as a big-endian hex number.
inline constexpr unsigned kSrpGenerator = 2;
inline constexpr const char* kSrpModulusHex = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF72EF";

void VgHash(std::uint8_t out[20], const std::uint8_t* data, std::size_t length);

// The verifier g^x mod N of an account and password (upper-cased here) for a salt.
void SrpVerifier(const char* account, const char* password, const std::uint8_t salt[kSrpNumberSize],
                 std::uint8_t verifier[kSrpNumberSize]);

// One SRP logon on the service's side, from the client's A to the proofs.
class SrpSession
{
  public:
    // b is the service's secret exponent (little-endian), or null for a random one.
    SrpSession(const char* account, const std::uint8_t salt[kSrpNumberSize],
               const std::uint8_t verifier[kSrpNumberSize], const std::uint8_t clientA[kSrpNumberSize],
               const std::uint8_t* b = nullptr);
    ~SrpSession();
    SrpSession(const SrpSession&) = delete;
    SrpSession& operator=(const SrpSession&) = delete;

    // False when A is refused (0 modulo N) or a given b leads to B = 0 or u = 0.
    bool Ok() const { return ok_; }
    const std::uint8_t* B() const { return b_; }
    // True when the client's proof is right; then proof holds the service's answer.
    bool CheckClientProof(const std::uint8_t clientProof[kSrpProofSize], std::uint8_t proof[kSrpProofSize]) const;
    // The shared S, least significant byte first, without zero top bytes.
    const std::vector<std::uint8_t>& S() const { return s_; }
    const std::uint8_t* Key() const { return key_; }

  private:
    bool ok_ = false;
    std::uint8_t b_[kSrpNumberSize] = {};
    std::uint8_t a_[kSrpNumberSize] = {};
    std::uint8_t salt_[kSrpNumberSize] = {};
    std::uint8_t key_[40] = {};
    std::uint8_t expected_[kSrpProofSize] = {};
    std::vector<std::uint8_t> s_;
};
} // namespace online_service
