#pragma once
// Owners for the objects of the drawing libraries, each given back with its own routine.

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <pango/pango.h>

#include <memory>

namespace signmaker::services::render {

template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* object) const {
    Free(object);
  }
};

// A GObject (an SVG handle, a Pango context or layout), given back with g_object_unref.
template <typename T>
using OwnedObject = std::unique_ptr<T, FreeWith<g_object_unref>>;

using OwnedCairo = std::unique_ptr<cairo_t, FreeWith<cairo_destroy>>;
using OwnedSurface = std::unique_ptr<cairo_surface_t, FreeWith<cairo_surface_destroy>>;
using OwnedPattern = std::unique_ptr<cairo_pattern_t, FreeWith<cairo_pattern_destroy>>;
using OwnedFontDescription = std::unique_ptr<PangoFontDescription, FreeWith<pango_font_description_free>>;

}  // namespace signmaker::services::render
