/*
 * Writes and reads the skin file format. A header holds the format version at byte 8, the section
 * count at 10, the payload length at 12 and the payload's CRC-32 at 16, all little-endian, and the
 * payload of sections follows it. Each section is a four-character tag, a 32-bit length and that
 * many data bytes. EncodeSkinFile builds the payload first and then the header in front of it.
 * DecodeSkinFile checks the header and checksum before walking the sections, and it refuses
 * unknown or repeated tags, a missing style sheet and leftover bytes.
 */
#include "skin/skin_file.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/utf8.h"

namespace signmaker::skin {
namespace {

using Span = std::span<const std::uint8_t>;

constexpr std::array<char, 4> TagStyleSheet = {'Q', 'S', 'S', ' '};
constexpr std::array<char, 4> TagName = {'N', 'A', 'M', 'E'};
constexpr std::array<char, 4> TagPalette = {'P', 'A', 'L', ' '};
constexpr std::array<char, 4> TagFont = {'F', 'O', 'N', 'T'};
// A palette entry is group, role, red, green, blue and alpha, one byte each.
constexpr std::size_t PaletteEntrySize = 6;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// These little-endian reads check no bounds, so callers check the length first, as the header size
// test and the section length tests do.
std::uint16_t GetU16(Span bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t GetU32(Span bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutSection(std::vector<std::uint8_t>& out, const std::array<char, 4>& tag,
                const std::vector<std::uint8_t>& data) {
  out.insert(out.end(), tag.begin(), tag.end());
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<std::uint8_t> TextData(std::string_view text) { return {text.begin(), text.end()}; }

// Well-formed UTF-8 without NUL.
bool IsCleanUtf8(Span bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.find('\0') == std::string_view::npos && IsUtf8(text);
}

std::optional<std::string> CleanText(Span bytes) {
  if (!IsCleanUtf8(bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

bool DecodePalette(Span data, std::vector<PaletteEntry>& palette) {
  if (data.size() < 2) return false;
  // The count is 16 bits and the length must match it exactly: two entries need 2 + 12 = 14 bytes,
  // so 13 or 15 bytes are refused.
  const std::size_t count = GetU16(data, 0);
  if (data.size() - 2 != count * PaletteEntrySize) return false;
  for (std::size_t at = 2; at < data.size(); at += PaletteEntrySize) {
    // Group and role bytes must be below their Count values; the enum casts below rely on this.
    if (data[at] >= static_cast<std::uint8_t>(PaletteGroup::Count) ||
        data[at + 1] >= static_cast<std::uint8_t>(PaletteRole::Count)) {
      return false;
    }
    // Entries are appended to the given palette, so entries already there stay in front.
    palette.push_back({static_cast<PaletteGroup>(data[at]), static_cast<PaletteRole>(data[at + 1]),
                       data[at + 2], data[at + 3], data[at + 4], data[at + 5]});
  }
  return true;
}

bool DecodeFont(Span data, SkinFile& skin) {
  if (data.size() < 2) return false;
  // The family is the rest of the data after the two size bytes: 10 00 41 gives 16 pixels and the
  // family "A".
  const int pixels = GetU16(data, 0);
  auto family = CleanText(data.subspan(2));
  // A size of 0 or above MaxFontPixels, an empty family, or a family that is not UTF-8 without NUL
  // refuses the section.
  if (pixels < 1 || pixels > MaxFontPixels || !family || family->empty()) return false;
  skin.fontPixels = pixels;
  skin.fontFamily = std::move(*family);
  return true;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  // Starting from all ones and inverting at the end gives the standard CRC-32, the same value
  // zlib's crc32 returns.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only after a 1 bit is shifted out, with no branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<std::uint8_t> EncodeSkinFile(const SkinFile& skin) {
  std::vector<std::uint8_t> payload;
  std::uint16_t sections = 0;
  if (!skin.name.empty()) {
    PutSection(payload, TagName, TextData(skin.name));
    ++sections;
  }
  // The style sheet section is written even when it is empty, because DecodeSkinFile refuses a
  // file without one.
  PutSection(payload, TagStyleSheet, TextData(skin.styleSheet));
  ++sections;
  if (!skin.palette.empty()) {
    std::vector<std::uint8_t> data;
    PutU16(data, static_cast<std::uint16_t>(skin.palette.size()));
    for (const PaletteEntry& entry : skin.palette) {
      data.insert(data.end(), {static_cast<std::uint8_t>(entry.group), static_cast<std::uint8_t>(entry.role),
                               entry.red, entry.green, entry.blue, entry.alpha});
    }
    PutSection(payload, TagPalette, data);
    ++sections;
  }
  if (skin.fontPixels > 0) {
    std::vector<std::uint8_t> data;
    PutU16(data, static_cast<std::uint16_t>(skin.fontPixels));
    data.insert(data.end(), skin.fontFamily.begin(), skin.fontFamily.end());
    PutSection(payload, TagFont, data);
    ++sections;
  }

  // The header goes in front only once the payload is complete, because it carries the payload's
  // length and checksum.
  std::vector<std::uint8_t> file(SkinMagic.begin(), SkinMagic.end());
  PutU16(file, SkinFormatVersion);
  PutU16(file, sections);
  PutU32(file, static_cast<std::uint32_t>(payload.size()));
  PutU32(file, Crc32(payload));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

std::optional<SkinFile> DecodeSkinFile(std::span<const std::uint8_t> bytes) {
  // A file shorter than the header or larger than MaxSkinFileSize is refused before any field is
  // read.
  if (bytes.size() < SkinHeaderSize || bytes.size() > MaxSkinFileSize) return std::nullopt;
  if (!std::equal(SkinMagic.begin(), SkinMagic.end(), bytes.begin())) return std::nullopt;
  if (GetU16(bytes, 8) != SkinFormatVersion) return std::nullopt;
  const std::size_t sectionCount = GetU16(bytes, 10);
  const Span payload = bytes.subspan(SkinHeaderSize);
  // The declared length must match the bytes after the header exactly, and the checksum must
  // match, before any section is read.
  if (GetU32(bytes, 12) != payload.size() || GetU32(bytes, 16) != Crc32(payload)) return std::nullopt;

  SkinFile skin;
  bool seenName = false, seenStyleSheet = false, seenPalette = false, seenFont = false;
  std::size_t at = 0;
  for (std::size_t section = 0; section < sectionCount; ++section) {
    // at never passes payload.size(), so these subtractions cannot wrap; comparing the rest with
    // length avoids computing at + length, which could overflow.
    if (payload.size() - at < 8) return std::nullopt;
    std::array<char, 4> tag;
    std::copy_n(payload.begin() + at, 4, tag.begin());
    const std::size_t length = GetU32(payload, at + 4);
    at += 8;
    if (payload.size() - at < length) return std::nullopt;
    const Span data = payload.subspan(at, length);
    at += length;

    // once returns true the first time for a flag and false after that, so a second section with
    // the same tag refuses the file.
    auto once = [](bool& seen) { return !std::exchange(seen, true); };
    if (tag == TagStyleSheet) {
      auto text = CleanText(data);
      if (!once(seenStyleSheet) || !text) return std::nullopt;
      skin.styleSheet = std::move(*text);
    } else if (tag == TagName) {
      auto text = CleanText(data);
      if (!once(seenName) || !text) return std::nullopt;
      skin.name = std::move(*text);
    } else if (tag == TagPalette) {
      if (!once(seenPalette) || !DecodePalette(data, skin.palette)) return std::nullopt;
    } else if (tag == TagFont) {
      if (!once(seenFont) || !DecodeFont(data, skin)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Bytes after the counted sections, or the lack of a style sheet, refuse the file; a section
  // count of 0 is therefore always refused here.
  if (at != payload.size() || !seenStyleSheet) return std::nullopt;
  return skin;
}

}  // namespace signmaker::skin
