// e2e_window_icon WINDOW-ID: the pictures of an X window's icon, as the window gives them
// to the desktop (its _NET_WM_ICON property), one a line: "WIDTHxHEIGHT AMBER", AMBER
// being how many of its pixels are the program's amber (the sign on its icon). Prints
// nothing for a window without an icon. Exits 0 when the property could be read.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The amber of the program's icon (app/make_icon.py), fully opaque, give or take a little.
bool Amber(unsigned long argb) {
  const auto channel = [argb](int shift) { return static_cast<int>((argb >> shift) & 0xFF); };
  const auto near = [](int value, int target) { return std::abs(value - target) <= 8; };
  return channel(24) == 0xFF && near(channel(16), 0xF0) && near(channel(8), 0xA0) && near(channel(0), 0x30);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_window_icon WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || window == 0) {
    std::fprintf(stderr, "e2e_window_icon: not a window id: %s\n", argv[1]);
    return 2;
  }
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    std::fprintf(stderr, "e2e_window_icon: cannot open the display\n");
    return 1;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Up to 16 MiB of 32-bit items: far more than any icon.
  if (XGetWindowProperty(display.get(), window, XInternAtom(display.get(), "_NET_WM_ICON", False), 0, 1L << 22,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success) {
    return 1;
  }
  const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (type != XA_CARDINAL || format != 32) return 0;
  // 32-bit items come as longs: width, height, then width x height ARGB pixels, again.
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long at = 0; at + 2 <= count;) {
    const unsigned long width = items[at], height = items[at + 1];
    at += 2;
    if (width == 0 || height == 0 || width * height > count - at) break;
    unsigned long amber = 0;
    for (unsigned long pixel = 0; pixel < width * height; ++pixel) amber += Amber(items[at + pixel]) ? 1 : 0;
    std::printf("%lux%lu %lu\n", width, height, amber);
    at += width * height;
  }
  return 0;
}
