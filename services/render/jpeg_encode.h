#pragma once
// JPEG files of drawn pictures.

#include <cairo.h>

#include <string>

namespace signmaker::services::render {

// The picture of `surface` (an image surface in CAIRO_FORMAT_RGB24) as a baseline JPEG
// of `quality` (1 to 100). Empty when the surface is of another format or the encoder
// fails. The same pixels always give the same bytes.
std::string EncodeJpeg(cairo_surface_t* surface, int quality);

}  // namespace signmaker::services::render
