#include "services/render/svg_part.h"

#include <librsvg/rsvg.h>

#include "services/render/sign_render.h"

namespace signmaker::services::render {
namespace {

const RsvgRectangle Canvas = {0, 0, SignPictureWidth, SignPictureHeight};

std::string MessageOf(GError* error) {
  std::string message = error ? error->message : "unknown failure";
  if (error) g_error_free(error);
  return message;
}

}  // namespace

std::unique_ptr<SvgPart> SvgPart::Parse(std::span<const std::uint8_t> svg, std::string* error) {
  GError* failure = nullptr;
  // No base file: a part may not reach out to other files.
  OwnedObject<RsvgHandle> handle(rsvg_handle_new_from_data(svg.data(), svg.size(), &failure));
  if (!handle) {
    *error = MessageOf(failure);
    return nullptr;
  }
  return std::unique_ptr<SvgPart>(new SvgPart(std::move(handle)));
}

bool SvgPart::Has(const char* id) const {
  const std::lock_guard lock(mutex_);
  return rsvg_handle_has_sub(handle_.get(), id);
}

bool SvgPart::Draw(cairo_t* cairo, const char* id) const {
  const std::lock_guard lock(mutex_);
  GError* failure = nullptr;
  const bool drawn = rsvg_handle_render_layer(handle_.get(), cairo, id, &Canvas, &failure);
  if (failure) g_error_free(failure);
  return drawn;
}

std::optional<Box> SvgPart::BoxOf(const char* id) const {
  const std::lock_guard lock(mutex_);
  RsvgRectangle ink, logical;
  GError* failure = nullptr;
  if (!rsvg_handle_has_sub(handle_.get(), id) ||
      !rsvg_handle_get_geometry_for_layer(handle_.get(), id, &Canvas, &ink, &logical, &failure)) {
    if (failure) g_error_free(failure);
    return std::nullopt;
  }
  return Box{logical.x, logical.y, logical.width, logical.height};
}

}  // namespace signmaker::services::render
