#pragma once
// The kit: the style table and every SVG part, parsed once from the data built into the
// program and kept for the life of the process.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "services/render/embedded_files.h"
#include "services/render/style_table.h"
#include "services/render/svg_part.h"

namespace signmaker::services::render {

// One style with its parts found.
struct StyleParts {
  const StyleRow* row = nullptr;
  const SvgPart* scene = nullptr;
  std::vector<const SvgPart*> holder;  // each has a "#back" drawn behind the sign, a "#front" in front, or both
  const SvgPart* sign = nullptr;
  Box words;                           // the sign's writing area, its element "#words"
};

class PartKit {
 public:
  // The kit of `files`: "style_table.tsv" and the parts "parts/scenes/NAME.svg",
  // "parts/holders/NAME.svg" and "parts/signs/NAME.svg". Nothing, with `*error` saying
  // what is wrong, when the table does not parse, a part does not parse, a row names a
  // part that is not there, a holder part has neither "#back" nor "#front", a sign
  // has no "#words", or a holder's "#left-hand" or "#right-hand" would cover them.
  static std::unique_ptr<PartKit> Load(std::span<const EmbeddedFile> files, std::string* error);

  // The kit of the files built into the program, loaded at the first call; null when it
  // does not load (the reason goes to standard error once). Any thread.
  static const PartKit* BuiltIn();

  const std::vector<StyleRow>& Rows() const { return rows_; }
  const std::vector<StyleParts>& Styles() const { return styles_; }

 private:
  PartKit() = default;

  std::vector<StyleRow> rows_;
  std::vector<std::pair<std::string, std::unique_ptr<SvgPart>>> parts_;  // by file name
  std::vector<StyleParts> styles_;
};

}  // namespace signmaker::services::render
