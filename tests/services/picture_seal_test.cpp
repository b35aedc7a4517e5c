/*
 * Tests PictureSeal, which turns a picture order (a style number and a text) into an address and
 * opens the address back into the order. Two seals made from one secret file seal alike and open
 * each other's addresses. A seal opens nothing it did not make. FromSecretFile refuses files it
 * cannot use and names the path in its problem.
 */
#include "services/picture_seal.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace signmaker::services {
namespace {

// A secret file holding `bytes`, with the permissions `mode`.
std::string SecretFile(const testing::TempFolder& folder, const std::string& name, const std::string& bytes,
                       mode_t mode = 0600) {
  const std::string path = (folder.Path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
  return path;
}

PictureSeal SealOf(const std::string& path) {
  std::string problem;
  auto seal = PictureSeal::FromSecretFile(path, problem);
  EXPECT_TRUE(seal) << problem;
  // The EXPECT has already failed the test; a random seal lets it go on without dereferencing an
  // empty result.
  return seal ? *seal : PictureSeal::Random();
}

TEST(PictureSealTest, AnyHolderOfTheSecretOpensWhatAnotherSealed) {
  testing::TempFolder folder;
  const std::string secret = SecretFile(folder, "secret", std::string(32, 'k'));
  const PictureSeal one = SealOf(secret), two = SealOf(secret);
  const PictureOrder orders[] = {
      {3, "\xE4\xB8\xBE\xE7\x89\x8C Hello 2026"}, {0, ""}, {152, std::string(1024, 'W')}, {7, "a\r\nb\"&%"}};
  for (const PictureOrder& order : orders) {
    SCOPED_TRACE(order.style);
    const std::string sealed = one.Seal(order);
    // The address may hold only letters, digits, '-' and '_', so it goes into a URL path
    // unescaped.
    EXPECT_EQ(sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(two.Open(sealed), order);
    // The same order always gives the same address, so that caches keep one picture.
    EXPECT_EQ(two.Seal(order), sealed);
    // The words do not show in the clear in the address.
    EXPECT_EQ(sealed.find("Hello"), std::string::npos);
  }
  // Changing only the text, or only the style, changes the address.
  EXPECT_NE(one.Seal({3, "a"}), one.Seal({3, "b"}));
  EXPECT_NE(one.Seal({3, "a"}), one.Seal({4, "a"}));
}

TEST(PictureSealTest, OpensNothingThatItDidNotSeal) {
  testing::TempFolder folder;
  const PictureSeal seal = SealOf(SecretFile(folder, "secret", std::string(32, 'k')));
  const PictureSeal other = SealOf(SecretFile(folder, "other", std::string(31, 'k') + "j"));
  const std::string sealed = seal.Seal({3, "words"});
  std::string flipped = sealed;
  // The middle character becomes 'B' if it was 'A' and 'A' otherwise, so the text always differs
  // in exactly one place.
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  // Besides the flipped text, the cases are a secret differing only in its last byte, a random
  // seal, cut and lengthened addresses, a path-like text, the empty string and 100000 characters.
  const std::string cases[] = {
      other.Seal({3, "words"}),
      PictureSeal::Random().Seal({3, "words"}),
      flipped,
      sealed.substr(0, sealed.size() - 1),
      sealed + "A",
      sealed.substr(0, 20),
      sealed + "=",
      "../../etc/passwd",
      "",
      std::string(100000, 'A'),
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(seal.Open(text)) << text.substr(0, 80);
  }
}

TEST(PictureSealTest, TakesOnlySecretFilesKeptFromOthers) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "folder");
  // Refused: a missing path, a folder, 31 and 4097 bytes, and a file others can read (0644).
  // Accepted below: exactly 4096 bytes that only the group may also read (0640).
  const std::string cases[] = {
      (folder.Path() / "missing").string(),
      (folder.Path() / "folder").string(),
      SecretFile(folder, "short", std::string(31, 's')),
      SecretFile(folder, "long", std::string(4097, 's')),
      SecretFile(folder, "readable", std::string(32, 's'), 0644),
  };
  for (const std::string& path : cases) {
    std::string problem;
    EXPECT_FALSE(PictureSeal::FromSecretFile(path, problem)) << path;
    EXPECT_NE(problem.find(path), std::string::npos) << problem;
  }
  std::string problem;
  EXPECT_TRUE(PictureSeal::FromSecretFile(SecretFile(folder, "group", std::string(4096, 'g'), 0640), problem))
      << problem;
}

}  // namespace
}  // namespace signmaker::services
