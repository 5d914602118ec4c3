#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1 only, with the right types for .wasm and the manifest.

Files are sent with "Cache-Control: no-cache" so that the browser always asks whether they changed
(a 304 costs no download) and a new build is seen at once; the service worker keeps the offline copy.
Prints the URL as its first line. Usage: serve.py DIR [--port N] [--log FILE] (0 picks a free port;
FILE gets one line "PATH BYTES" per file body sent, for the tests' download count).
"""
import argparse
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
    }

    body_log = None

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        if self.body_log:
            with open(self.body_log, "a", encoding="utf-8") as log:
                log.write(f"{self.path} {source.tell() - start}\n")

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # quiet: one line per request is noise in the tests
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--port", type=int, default=8018)
    parser.add_argument("--log")
    args = parser.parse_args()
    Handler.body_log = args.log
    handler = functools.partial(Handler, directory=args.directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
