#include "framework/plugins/updater/signature.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/base64.h"

namespace pelko {

namespace {

constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;  // 64

// Base64 that may be broken over lines, as a key setting or a signature text may carry it.
Result<std::string> decode_base64(std::string_view text) {
  std::string joined;
  for (char c : text) {
    if (c != '\r' && c != '\n' && c != ' ') joined += c;
  }
  auto decoded = base64_decode(joined);
  if (!decoded) return fail("not base64");
  return *decoded;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The file's BLAKE2b-512 digest, read in pieces.
Result<std::array<unsigned char, crypto_generichash_BYTES_MAX>> digest_of(int fd) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<unsigned char> chunk(1 << 16);
  off_t offset = 0;
  for (;;) {
    ssize_t got = ::pread(fd, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(os_error_text(errno));
    if (got == 0) break;
    crypto_generichash_update(&state, chunk.data(), static_cast<std::size_t>(got));
    offset += got;
  }
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

// The older format signs the whole file: it is mapped rather than read into memory.
Result<bool> verify_whole_file(int fd, const unsigned char* signature, const SigningKey& key) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return fail(os_error_text(errno));
  auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) {
    return crypto_sign_verify_detached(signature, nullptr, 0, key.key.data()) == 0;
  }
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) return fail(os_error_text(errno));
  bool good =
      crypto_sign_verify_detached(signature, static_cast<const unsigned char*>(mapped), size, key.key.data()) == 0;
  ::munmap(mapped, size);
  return good;
}

}  // namespace

Result<SigningKey> read_signing_key(std::string_view file_base64) {
  const std::string unreadable = "the updater's public key cannot be read";
  if (sodium_init() < 0) return fail("the signature library cannot start");
  auto file = decode_base64(file_base64);
  if (!file) return fail(unreadable);
  for (std::string_view line : lines_of(*file)) {
    if (line.empty() || line.starts_with("untrusted comment:")) continue;
    auto decoded = decode_base64(line);
    if (!decoded || decoded->size() != 2 + 8 + 32 || decoded->compare(0, 2, "Ed") != 0) return fail(unreadable);
    SigningKey key;
    std::memcpy(key.id.data(), decoded->data() + 2, 8);
    std::memcpy(key.key.data(), decoded->data() + 10, 32);
    return key;
  }
  return fail(unreadable);
}

Status verify_signed_file(int fd, std::string_view minisig_base64, const SigningKey& key) {
  const std::string unreadable = "the update's signature cannot be read";
  if (sodium_init() < 0) return fail("the signature library cannot start");
  auto text = decode_base64(minisig_base64);
  if (!text) return fail(unreadable);
  auto lines = lines_of(*text);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted)) {
    return fail(unreadable);
  }
  auto signature = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!signature || signature->size() != 2 + 8 + kSignatureBytes || !global || global->size() != kSignatureBytes) {
    return fail(unreadable);
  }
  std::string algorithm = signature->substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed") return fail(unreadable);
  if (std::memcmp(signature->data() + 2, key.id.data(), key.id.size()) != 0) {
    return fail("the update is signed with another key");
  }
  const unsigned char* file_signature = bytes(*signature) + 10;

  bool file_good = false;
  if (algorithm == "ED") {
    auto digest = digest_of(fd);
    if (!digest) return fail(digest.error());
    file_good = crypto_sign_verify_detached(file_signature, digest->data(), digest->size(), key.key.data()) == 0;
  } else {
    auto good = verify_whole_file(fd, file_signature, key);
    if (!good) return fail(good.error());
    file_good = *good;
  }
  if (!file_good) return fail("the update does not match its signature");

  // The trusted comment is signed together with the file's signature.
  std::string signed_comment(signature->data() + 10, kSignatureBytes);
  signed_comment += lines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(bytes(*global), bytes(signed_comment), signed_comment.size(), key.key.data()) != 0) {
    return fail("the update's trusted comment does not match its signature");
  }
  return {};
}

}  // namespace pelko
