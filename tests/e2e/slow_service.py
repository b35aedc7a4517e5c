#!/usr/bin/env python3
"""A sign service that takes its time, for the end-to-end cases of a make that waits.

    slow_service.py PORT-FILE LOG SECONDS

Listens on a free loopback port, which it writes to PORT-FILE. Every POST is read
(its body up to 64 KiB) and held for SECONDS: the head of its reply goes out at once,
its body, a page that names no picture, a byte at a time, spread over that time, so
that the reply is whole only at its end. A client that gives the post up closes its
connection: libcurl closes its socket at once; Wine's WinInet ends a call pending on a
closed handle only when bytes come, and closes the socket then - before the reply's
head is whole it holds on until the server lets go, which is why the head is not held
back. A GET is answered 404 at once. LOG gets one line per event: "POST PATH" when a
post has come, "answered PATH" when its reply was whole, "closed PATH AFTER" when the
client closed the connection before that (AFTER in seconds). Runs until it is ended.
"""

import http.server
import select
import socket
import sys
import threading
import time

BODY_LIMIT = 64 * 1024


def main():
    port_file, log_file, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    lock = threading.Lock()

    def log(line):
        with lock, open(log_file, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        timeout = seconds + 30

        def log_message(self, *args):
            pass

        def client_gone(self, wait):
            """Whether the client closed the connection, looked at for `wait` seconds."""
            readable, _, _ = select.select([self.connection], [], [], wait)
            if not readable:
                return False
            try:
                if not self.connection.recv(1, socket.MSG_PEEK):
                    return True
            except OSError:
                return True
            time.sleep(wait)  # bytes the client sent stay where they are
            return False

        def do_POST(self):
            length = min(int(self.headers.get("Content-Length") or 0), BODY_LIMIT)
            self.rfile.read(length)
            log("POST " + self.path)
            body = b"<html>" + b" " * 64 + b"busy</html>"
            head = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                    b"Connection: close\r\n\r\n" % len(body))
            self.close_connection = True
            started = time.monotonic()
            try:
                self.connection.sendall(head)
                for at, byte in enumerate(body):
                    # The next byte is due when its share of the time has passed.
                    due = started + seconds * (at + 1) / len(body)
                    while time.monotonic() < due:
                        if self.client_gone(min(0.05, max(0.0, due - time.monotonic()))):
                            raise ConnectionAbortedError
                    self.connection.sendall(bytes([byte]))
            except OSError:
                log("closed %s %.1f" % (self.path, time.monotonic() - started))
                return
            log("answered " + self.path)

        def do_GET(self):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(port_file, "w", encoding="utf-8") as out:
        out.write("%d\n" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
