/*
 * Turns a picture order (a style byte followed by the words) into a text address and back again,
 * using a secret that only the holder of the seal knows. The constructor hashes a secret of any
 * length into one master key and derives two separate keys from it: one encrypts, and the other
 * makes the nonce. Seal takes the nonce as a keyed hash of the plain bytes, so equal orders always
 * give equal addresses, then encrypts with the label bound in and writes base64url. Open reverses
 * each step and accepts the address only if its nonce is the one Seal would derive.
 */
#include "services/picture_seal.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/file_descriptor.h"

namespace signmaker::services {
namespace {

// Also the size of the secret that Random makes.
constexpr std::size_t SecretMin = 32;
constexpr std::size_t SecretMax = 4096;
constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Seal and Open must use the same variant, or no address opens.
constexpr int Letters = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
// Longer sealed forms are not even decoded: words on a sign are far shorter.
constexpr std::size_t SealedMax = 8192;
// The keys for sealing and for the nonce come from the secret under this context, and
// every sealed form is bound to this label, so that they serve this purpose alone.
constexpr char KeyContext[crypto_kdf_CONTEXTBYTES + 1] = "sgnpictr";
// Passed as associated data: changing it, KeyContext or the subkey numbers makes every address
// sealed before fail to open.
constexpr std::string_view Label = "signmaker picture address 1";

// Only reinterprets the characters as bytes; nothing is copied.
const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

PictureSeal::PictureSeal(const unsigned char* secret, std::size_t length) {
  // Fails only where the system gives no randomness, in which case nothing here can
  // be kept safe.
  if (sodium_init() < 0) std::abort();
  unsigned char master[crypto_kdf_KEYBYTES];
  // Hashing brings a secret of 32 to 4096 bytes down to the 32 bytes the key derivation takes.
  crypto_generichash(master, sizeof master, secret, length, nullptr, 0);
  crypto_kdf_derive_from_key(cipherKey_.data(), cipherKey_.size(), 1, KeyContext, master);
  crypto_kdf_derive_from_key(nonceKey_.data(), nonceKey_.size(), 2, KeyContext, master);
  // The master key is wiped as soon as both subkeys exist.
  sodium_memzero(master, sizeof master);
}

PictureSeal PictureSeal::Random() {
  if (sodium_init() < 0) std::abort();
  unsigned char secret[SecretMin];
  // The secret lives only in this process, so a restart makes its earlier addresses unopenable.
  randombytes_buf(secret, sizeof secret);
  PictureSeal seal(secret, sizeof secret);
  sodium_memzero(secret, sizeof secret);
  return seal;
}

std::optional<PictureSeal> PictureSeal::FromSecretFile(const std::string& path, std::string& problem) {
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  // fstat works on the descriptor already opened, so the checks and the read see the same file.
  if (!file.Valid() || ::fstat(file.Get(), &status) != 0) {
    problem = "cannot read the secret file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = "the secret file " + path + " is no regular file";
    return std::nullopt;
  }
  // Group bits are allowed; only the "others" read and write bits are refused.
  if ((status.st_mode & (S_IROTH | S_IWOTH)) != 0) {
    problem = "others may read or write the secret file " + path + " (chmod o-rw)";
    return std::nullopt;
  }
  // One byte more than the largest secret allowed: a longer file fills the buffer, length becomes
  // 4097, and the range check below refuses it without reading the rest.
  unsigned char secret[SecretMax + 1];
  std::size_t length = 0;
  while (length < sizeof secret) {
    const ssize_t got = ::read(file.Get(), secret + length, sizeof secret - length);
    // A read that a signal interrupts is simply retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = "cannot read the secret file " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length < SecretMin || length > SecretMax) {
    sodium_memzero(secret, sizeof secret);
    problem = "the secret file " + path + " must hold " + std::to_string(SecretMin) + " to " +
              std::to_string(SecretMax) + " bytes";
    return std::nullopt;
  }
  PictureSeal seal(secret, length);
  sodium_memzero(secret, sizeof secret);
  return seal;
}

std::string PictureSeal::Seal(const PictureOrder& order) const {
  // The style goes in as one byte, so only its low 8 bits survive.
  std::string plain(1, static_cast<char>(order.style));
  plain += order.words;
  // Nonce, then ciphertext as long as the plain bytes, then the tag: style 7 with "Hi" gives 3
  // plain bytes, 24 + 3 + 16 = 43 bytes, and 58 base64 letters.
  std::vector<unsigned char> sealed(NonceBytes + plain.size() + TagBytes);
  // Keyed by nonceKey_, so the nonce reveals nothing of the order without the secret, and equal
  // orders share it.
  crypto_generichash(sealed.data(), NonceBytes, Bytes(plain), plain.size(), nonceKey_.data(), nonceKey_.size());
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + NonceBytes, &length, Bytes(plain), plain.size(),
                                             Bytes(Label), Label.size(), nullptr, sealed.data(), cipherKey_.data());
  // The encoded length counts a terminating zero, which the resize below drops.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), Letters), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), Letters);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<PictureOrder> PictureSeal::Open(std::string_view sealed) const {
  // Empty and over-long texts are refused before any decoding work.
  if (sealed.empty() || sealed.size() > SealedMax) return std::nullopt;
  // Decoding never yields more bytes than the text has letters, so this buffer is always large
  // enough.
  std::vector<unsigned char> bytes(sealed.size());
  std::size_t length = 0;
  const char* end = nullptr;
  // The decoder must consume every letter, so trailing characters are refused; the minimum length
  // makes sure plain keeps at least the style byte read below.
  if (sodium_base642bin(bytes.data(), bytes.size(), sealed.data(), sealed.size(), nullptr, &length, &end, Letters) !=
          0 ||
      end != sealed.data() + sealed.size() || length < NonceBytes + 1 + TagBytes) {
    return std::nullopt;
  }
  std::string plain(length - NonceBytes - TagBytes, '\0');
  unsigned long long plainLength = 0;
  // Fails for a different secret, any changed byte, or a different Label.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                                                 nullptr, bytes.data() + NonceBytes, length - NonceBytes,
                                                 Bytes(Label), Label.size(), bytes.data(), cipherKey_.data()) != 0) {
    return std::nullopt;
  }
  // Only the form that Seal gives opens: its nonce is the one that Seal derives.
  unsigned char nonce[NonceBytes];
  crypto_generichash(nonce, sizeof nonce, Bytes(plain), plain.size(), nonceKey_.data(), nonceKey_.size());
  // A comparison that does not end at the first differing byte.
  if (sodium_memcmp(nonce, bytes.data(), NonceBytes) != 0) return std::nullopt;
  return PictureOrder{static_cast<unsigned char>(plain[0]), plain.substr(1)};
}

std::string SealTag(std::string_view sealed) {
  if (sodium_init() < 0) std::abort();
  unsigned char hash[crypto_generichash_BYTES_MIN];
  // Unkeyed, so anyone who holds an address can work out its tag, and seals with different secrets
  // give the same tag.
  crypto_generichash(hash, sizeof hash, Bytes(sealed), sealed.size(), nullptr, 0);
  // Eight hex digits and the terminating zero that sodium_bin2hex writes.
  char hex[4 * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, 4);
  return hex;
}

}  // namespace signmaker::services
