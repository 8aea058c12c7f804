#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "framework/result.h"

namespace pelko {

// A minisign public key: its 8-byte id and its Ed25519 key.
struct SigningKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> key{};
};

// Reads the base64 text of a minisign public key file (a comment line, then the key line).
Result<SigningKey> read_signing_key(std::string_view file_base64);

// Checks the open file `fd` against the base64 text of its ".minisig" file: the key id, the
// Ed25519 signature over the file (prehashed with BLAKE2b-512 for "ED", the whole file for the
// older "Ed"), and the global signature over that signature and the trusted comment.
Status verify_signed_file(int fd, std::string_view minisig_base64, const SigningKey& key);

}  // namespace pelko
