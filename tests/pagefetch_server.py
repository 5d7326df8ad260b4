#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A loopback HTTP server for pagefetch's tests and benchmark.

Listens on 127.0.0.1 on a free port, prints the port on a line of its own
to standard output, and serves until its standard input reaches end of file
(its starter has gone) or five minutes have passed, whichever comes first.

Paths:
  /doc          200 with DOCUMENT
  /missing      404 with an error page
  /broken       500 with an error page
  /redirect     302 to /doc
  /short        Content-Length larger than the bytes sent, then the
                connection is closed; asked for a range (a resumed
                download), 404
  /agent        200 with the User-Agent header as the server saw it
  /stall        reads the request and never answers
  /slow         200 with SLOW_DOCUMENT, 100 bytes a second for 60 seconds
  /large        200 with LARGE_SIZE bytes of large_document(); /large?N
                with N bytes
  /trickle?MS   200 with TRICKLE_DOCUMENT, one byte every MS milliseconds,
                the first one MS milliseconds after the headers
  /header-trickle?MS
                200 with TRICKLE_DOCUMENT, the status line and headers
                in HEADER_PIECES pieces cut inside lines, MS milliseconds
                before each, the body at once after them
  /pause        200 with a Content-Length of 1000, PAUSE_SENT, and then
                nothing more
  /chunked      200 with CHUNKED_DOCUMENT in two chunks
  /chunked-cut  200 with the first chunk of CHUNKED_DOCUMENT and part of the
                second, then the connection is closed
  anything else 404
"""

import http.server
import os
import sys
import threading
import time

DOCUMENT = b"<html><body>the document</body></html>\n"
ERROR_PAGE = b"<html><body>no such page</body></html>\n"
SHORT_SENT = b"the first part of a longer body"
SLOW_DOCUMENT = b"".join(b"slow line %04d of the document" % i + b"." * 69 + b"\n"
                         for i in range(60))
LARGE_SIZE = 5 * 1024 * 1024
TRICKLE_DOCUMENT = b"slow"
PAUSE_SENT = b"the first bytes, "
HEADER_PIECES = 4
CHUNKED_DOCUMENT = b"the first chunk, the second chunk\n"
CHUNKED_CUT_SENT = b"the first chunk, the sec"
LIFETIME_SECONDS = 300


def large_document(size):
    """Every byte value, in a pattern that a dropped block would break."""
    block = bytes((i * 7 + i // 256) % 256 for i in range(65536))
    return (block * (size // len(block) + 1))[:size]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def send_body(self, status, body, extra_headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/doc":
            self.send_body(200, DOCUMENT)
        elif path == "/broken":
            self.send_body(500, ERROR_PAGE)
        elif path == "/redirect":
            self.send_body(302, b"moved\n", [("Location", "/doc")])
        elif path == "/agent":
            agent = self.headers.get("User-Agent", "")
            self.send_body(200, agent.encode("latin-1") + b"\n")
        elif path == "/short" and "Range" in self.headers:
            # A tool that resumes the cut body finds it gone, rather than
            # retrying for minutes.
            self.send_body(404, ERROR_PAGE)
        elif path == "/short":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(SHORT_SENT) + 1000))
            self.end_headers()
            self.wfile.write(SHORT_SENT)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/stall":
            time.sleep(LIFETIME_SECONDS)
            self.close_connection = True
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(SLOW_DOCUMENT)))
            self.end_headers()
            for i in range(0, len(SLOW_DOCUMENT), 100):
                self.wfile.write(SLOW_DOCUMENT[i:i + 100])
                self.wfile.flush()
                time.sleep(1)
        elif path == "/trickle":
            pause = int(self.path.partition("?")[2]) / 1000
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(TRICKLE_DOCUMENT)))
            self.end_headers()
            self.wfile.flush()
            for i in range(len(TRICKLE_DOCUMENT)):
                time.sleep(pause)
                self.wfile.write(TRICKLE_DOCUMENT[i:i + 1])
                self.wfile.flush()
        elif path == "/header-trickle":
            pause = int(self.path.partition("?")[2]) / 1000
            head = (b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                    b"Content-Length: %d\r\n\r\n" % len(TRICKLE_DOCUMENT))
            cuts = [len(head) * i // HEADER_PIECES
                    for i in range(HEADER_PIECES + 1)]
            for start, end in zip(cuts, cuts[1:]):
                time.sleep(pause)
                self.wfile.write(head[start:end])
                self.wfile.flush()
            self.wfile.write(TRICKLE_DOCUMENT)
            self.wfile.flush()
        elif path == "/pause":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(PAUSE_SENT)
            self.wfile.flush()
            time.sleep(LIFETIME_SECONDS)
            self.close_connection = True
        elif path in ("/chunked", "/chunked-cut"):
            first, second = CHUNKED_DOCUMENT[:17], CHUNKED_DOCUMENT[17:]
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n" % (len(first), first))
            if path == "/chunked":
                self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n"
                                 % (len(second), second))
            else:
                cut = len(CHUNKED_CUT_SENT) - len(first)
                self.wfile.write(b"%x\r\n%s" % (len(second), second[:cut]))
                self.close_connection = True
            self.wfile.flush()
        elif path == "/large":
            query = self.path.partition("?")[2]
            self.send_body(200, large_document(int(query or LARGE_SIZE)))
        else:
            self.send_body(404, ERROR_PAGE)

    do_HEAD = do_GET

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gives up on a cut body resets the connection; that
        # is part of the tests, not a fault of the server.
        pass


def main():
    server = Server(("127.0.0.1", 0), Handler)
    sys.stdout.write("%d\n" % server.server_address[1])
    sys.stdout.flush()

    def end_when_starter_goes():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=end_when_starter_goes, daemon=True).start()
    timer = threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0))
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
