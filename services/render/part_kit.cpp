/*
 * Builds the kit from the embedded files in two passes: first it parses every SVG part and the
 * style table, then it resolves each table row to its scene, sign and holder parts and checks that
 * they fit together. Each resolved style points into rows_ and into the SvgParts owned by parts_,
 * so all three vectors must stay unchanged after Load returns. BuiltIn runs Load once per process
 * and hands out the same pointer every time after that.
 */
#include "services/render/part_kit.h"

#include <cstdio>

namespace signmaker::services::render {
namespace {

constexpr std::string_view TableName = "style_table.tsv";

// Edges that only touch do not count: a box from x 0 with width 10 and one from x 10 do not
// overlap, because 10 < 10 is false.
bool Overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// `error` must be non-null. Files that are neither the table nor .svg are skipped, and any failure
// gives null, discarding what was already parsed.
std::unique_ptr<PartKit> PartKit::Load(std::span<const EmbeddedFile> files, std::string* error) {
  std::unique_ptr<PartKit> kit(new PartKit);
  const EmbeddedFile* table = nullptr;
  for (const EmbeddedFile& file : files) {
    // If the table appears more than once, the last copy is used.
    if (file.name == TableName) {
      table = &file;
    } else if (file.name.ends_with(".svg")) {
      std::string why;
      std::unique_ptr<SvgPart> part = SvgPart::Parse(file.bytes, &why);
      if (!part) {
        *error = std::string(file.name) + ": " + why;
        return nullptr;
      }
      kit->parts_.emplace_back(std::string(file.name), std::move(part));
    }
  }
  if (!table) {
    *error = "no style table";
    return nullptr;
  }
  std::string why;
  std::optional<std::vector<StyleRow>> rows = ParseStyleTable(
      std::string_view(reinterpret_cast<const char*>(table->bytes.data()), table->bytes.size()), &why);
  if (!rows) {
    *error = std::string(TableName) + ": " + why;
    return nullptr;
  }
  kit->rows_ = std::move(*rows);

  // A linear search by the full path, so a sign named "heart" is looked for as
  // "parts/signs/heart.svg", and the first entry with that name wins.
  const auto find = [&](std::string_view folder, const std::string& name) -> const SvgPart* {
    const std::string file = "parts/" + std::string(folder) + "/" + name + ".svg";
    for (const auto& [part_name, part] : kit->parts_) {
      if (part_name == file) return part.get();
    }
    return nullptr;
  };
  for (const StyleRow& row : kit->rows_) {
    const std::string where = "row " + std::to_string(row.row) + ": ";
    StyleParts style;
    // Stays valid because rows_ is no longer changed after the assignment above.
    style.row = &row;
    style.scene = find("scenes", row.scene);
    style.sign = find("signs", row.sign);
    if (!style.scene || !style.sign) {
      *error = where + "no scene " + row.scene + " or sign " + row.sign;
      return nullptr;
    }
    for (const std::string& name : row.holder) {
      const SvgPart* part = find("holders", name);
      if (!part) {
        *error = where + "no holder part " + name;
        return nullptr;
      }
      // ComposeSign draws a holder only through these two elements, so a holder with neither would
      // never appear.
      if (!part->Has("#back") && !part->Has("#front")) {
        *error = where + "holder part " + name + " has neither #back nor #front";
        return nullptr;
      }
      style.holder.push_back(part);
    }
    // The words box comes from the sign part's own "#words" element and has to enclose some area.
    const std::optional<Box> words = style.sign->BoxOf("#words");
    if (!words || words->width <= 0 || words->height <= 0) {
      *error = where + "sign " + row.sign + " has no #words";
      return nullptr;
    }
    style.words = *words;
    // Hands are drawn after the words, so any overlap would hide letters.
    for (size_t i = 0; i < row.holder.size(); ++i) {
      for (const char* hand : {"#left-hand", "#right-hand"}) {
        const std::optional<Box> box = style.holder[i]->BoxOf(hand);
        if (box && Overlap(*box, style.words)) {
          *error = where + "the " + (hand + 1) + " of " + row.holder[i] + " covers the words of sign " + row.sign;
          return nullptr;
        }
      }
    }
    // styles_ follows the order of rows_, and StyleOf looks up a style by this position.
    kit->styles_.push_back(std::move(style));
  }
  return kit;
}

const PartKit* PartKit::BuiltIn() {
  // Initialised only once, even with several threads calling at the same time; a failed load is
  // logged once and stays null.
  static const std::unique_ptr<PartKit> kit = [] {
    std::string error;
    std::unique_ptr<PartKit> loaded = Load(EmbeddedFiles(), &error);
    if (!loaded) std::fprintf(stderr, "sign pictures: the built-in parts do not load: %s\n", error.c_str());
    return loaded;
  }();
  return kit.get();
}

}  // namespace signmaker::services::render
