// e2e_ping_window WINDOW-ID MILLISECONDS: asks an X window whether its program still
// answers, as a window manager does before it offers to end a program that does not (a
// _NET_WM_PING message), and waits up to MILLISECONDS for the answer, which comes back
// to the root window. Exits 0 when the window answered in time, 1 when it did not (or
// the display could not be opened), 2 for wrong arguments.

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool ParseNumber(const char* text, unsigned long* value) {
  char* end = nullptr;
  *value = std::strtoul(text, &end, 0);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long window = 0, milliseconds = 0;
  if (argc != 3 || !ParseNumber(argv[1], &window) || window == 0 || !ParseNumber(argv[2], &milliseconds)) {
    std::fprintf(stderr, "usage: e2e_ping_window WINDOW-ID MILLISECONDS\n");
    return 2;
  }
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) {
    std::fprintf(stderr, "e2e_ping_window: cannot open the display\n");
    return 1;
  }
  Display* x = display.get();
  const Window root = DefaultRootWindow(x);
  // The answer is sent to the root window for the clients that watch it or its children,
  // as a window manager does (toolkits name one mask or the other).
  XSelectInput(x, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
  // A time stamp of this ping's own, which the answer carries back.
  const long stamp = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  if (XSendEvent(x, window, False, NoEventMask, &event) == 0) {
    std::fprintf(stderr, "e2e_ping_window: cannot send to window 0x%lx\n", window);
    return 1;
  }
  XFlush(x);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    while (XPending(x) > 0) {
      XEvent answer{};
      XNextEvent(x, &answer);
      if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp &&
          static_cast<Window>(answer.xclient.data.l[2]) == window) {
        return 0;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{ConnectionNumber(x), POLLIN, 0};
    poll(&readable, 1, static_cast<int>(left.count()));
  }
  std::fprintf(stderr, "e2e_ping_window: window 0x%lx gave no answer within %lu ms\n", window, milliseconds);
  return 1;
}
