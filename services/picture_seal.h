#pragma once
// Picture addresses that carry what the picture is drawn from, sealed with a secret:
// the style's row and the words, encrypted and authenticated (XChaCha20-Poly1305). Any
// instance that holds the same secret opens any address and draws its picture again,
// so no instance keeps pictures, and a cache in front may keep them by address. The
// same style and words always give the same address (the nonce is a keyed hash of
// them), and an address reveals nothing of them but their length.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace signmaker::services {

// What a picture is drawn from.
struct PictureOrder {
  int style = 0;      // the style's row, 0 to 255
  std::string words;  // UTF-8
  bool operator==(const PictureOrder&) const = default;
};

class PictureSeal {
 public:
  // A seal with a secret of its own, made now: only this process opens its addresses.
  static PictureSeal Random();
  // A seal with the secret held in the file at `path`, for instances that serve one
  // another's addresses: nothing, with the reason in `problem`, when it is no regular
  // file, others than its owner's user and group may read it, or it holds fewer than
  // 32 bytes (or more than 4 KiB). Any bytes make a secret; 32 random ones suffice.
  static std::optional<PictureSeal> FromSecretFile(const std::string& path, std::string& problem);

  // The sealed form of `order`, in the letters of base64url (no padding).
  std::string Seal(const PictureOrder& order) const;
  // The order that `sealed` carries; nothing when it was not sealed with this secret,
  // was changed, or is no sealed form at all.
  std::optional<PictureOrder> Open(std::string_view sealed) const;

 private:
  using Key = std::array<unsigned char, 32>;
  explicit PictureSeal(const unsigned char* secret, std::size_t length);
  Key cipherKey_{};
  Key nonceKey_{};
};

// Eight hexadecimal digits that tell sealed addresses apart in a log without carrying
// them (a hash of `sealed`).
std::string SealTag(std::string_view sealed);

}  // namespace signmaker::services
