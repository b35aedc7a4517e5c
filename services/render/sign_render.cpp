/*
 * Draws sign pictures and measures where their words go, for a style given by its index into the
 * built-in kit. ComposeSign paints one image surface in layers (scene, the back of each holder,
 * the sign, the words, the front of each holder), and any failed layer makes it return null.
 * RenderSignPicture resolves the style, composes it and encodes it as JPEG, while PlaceSignWords
 * runs the same FitWords call on the same box and lettering, so the placement it returns matches
 * the drawing.
 */
#include "services/render/sign_render.h"

#include "services/render/jpeg_encode.h"
#include "services/render/part_kit.h"
#include "services/render/sign_compose.h"
#include "services/render/sign_words.h"

namespace signmaker::services {
namespace render {

OwnedSurface ComposeSign(const StyleParts& style, std::string_view words) {
  OwnedSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, SignPictureWidth, SignPictureHeight));
  const OwnedCairo cairo(cairo_create(surface.get()));
  // Also catches a failed surface, because cairo_create on a surface in error gives a context in
  // error.
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Areas that no part covers come out white.
  cairo_set_source_rgb(cairo.get(), 1, 1, 1);
  cairo_paint(cairo.get());

  // The scene, the holders' bodies behind the sign, the sign and its words, then what
  // the holders have in front of the sign (their hands).
  bool drawn = style.scene->Draw(cairo.get(), nullptr);
  for (const SvgPart* part : style.holder) {
    // The && short-circuits, so once any part has failed, the parts after it are not drawn.
    if (part->Has("#back")) drawn = drawn && part->Draw(cairo.get(), "#back");
  }
  drawn = drawn && style.sign->Draw(cairo.get(), nullptr);
  // The words are drawn even after a failed part; such a picture is thrown away below.
  DrawWords(cairo.get(), FitWords(words, style.words, style.row->look.lettering), style.row->look);
  for (const SvgPart* part : style.holder) {
    if (part->Has("#front")) drawn = drawn && part->Draw(cairo.get(), "#front");
  }
  // Only a picture with every layer drawn is returned.
  if (!drawn || cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

}  // namespace render

namespace {

constexpr int JpegQuality = 88;

const render::StyleParts* StyleOf(int style) {
  const render::PartKit* kit = render::PartKit::BuiltIn();
  // Null when the kit failed to load or the index falls outside the styles it holds.
  if (!kit || style < 0 || style >= static_cast<int>(kit->Styles().size())) return nullptr;
  return &kit->Styles()[style];
}

}  // namespace

std::string RenderSignPicture(int style, std::string_view words) {
  const render::StyleParts* parts = StyleOf(style);
  if (!parts) return {};
  const render::OwnedSurface surface = render::ComposeSign(*parts, words);
  if (!surface) return {};
  return render::EncodeJpeg(surface.get(), JpegQuality);
}

std::optional<SignWordsPlacement> PlaceSignWords(int style, std::string_view words) {
  const render::StyleParts* parts = StyleOf(style);
  if (!parts) return std::nullopt;
  return render::FitWords(words, parts->words, parts->row->look.lettering).placement;
}

}  // namespace signmaker::services
