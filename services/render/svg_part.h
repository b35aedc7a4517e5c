#pragma once
// One SVG part, parsed once and drawn as often as needed. Every part is drawn on the
// picture's own 440 x 456 canvas, so parts line up without being placed.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "services/render/owned.h"

typedef struct _RsvgHandle RsvgHandle;

namespace signmaker::services::render {

struct Box {
  double x = 0, y = 0, width = 0, height = 0;
};

class SvgPart {
 public:
  // The part in `svg`; nothing, with `*error` saying why, when it is no SVG librsvg takes.
  static std::unique_ptr<SvgPart> Parse(std::span<const std::uint8_t> svg, std::string* error);

  // Whether the part has an element with this id ("#front").
  bool Has(const char* id) const;

  // Draws the element `id`, or the whole part when `id` is null, onto `cairo` (whose
  // user space is the canvas). False when librsvg fails. Any thread; one at a time per part.
  bool Draw(cairo_t* cairo, const char* id) const;

  // The box of the element `id` on the canvas; nothing when there is no such element.
  std::optional<Box> BoxOf(const char* id) const;

 private:
  explicit SvgPart(OwnedObject<RsvgHandle> handle) : handle_(std::move(handle)) {}

  // An SVG handle may be used by one thread at a time.
  mutable std::mutex mutex_;
  OwnedObject<RsvgHandle> handle_;
};

}  // namespace signmaker::services::render
