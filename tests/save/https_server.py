#!/usr/bin/env python3
"""A stand-in for the image host, on 127.0.0.1 only, for the upload tests.

usage: https_server.py MODE CERT KEY RECORD-FOLDER

Prints the port it listens on, then serves until killed. Every request's
headers and body are written to RECORD-FOLDER (headers.txt, body.bin).
MODE: ok (a JSON reply with the image link), status500, garbage (200 with a
body that holds no link), stall (reads the request, never answers), javascript and file (a link
that is no web address), trickle (a 200 reply whose body comes one byte
every 0.1 s), late (answers as ok, but only once a file named "release"
appears in RECORD-FOLDER, at most 60 s on).
"""
import http.server
import json
import os
import ssl
import sys
import time

mode, cert, key, record = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with open(os.path.join(record, "headers.txt"), "w") as f:
            f.write(f"{self.command} {self.path}\n{self.headers}")
        with open(os.path.join(record, "body.bin"), "wb") as f:
            f.write(body)
        if mode == "stall":
            time.sleep(120)
            return
        if mode == "late":
            release = os.path.join(record, "release")
            deadline = time.monotonic() + 60
            while not os.path.exists(release) and time.monotonic() < deadline:
                time.sleep(0.02)
        if mode == "trickle":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(100000):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            return
        if mode == "status500":
            reply, status = b'{"error":"intern"}', 500
        elif mode == "garbage":
            reply, status = b"<html>\x00\xff not json", 200
        elif mode in ("javascript", "file"):
            link = {"javascript": "javascript:alert(1)\\/x.jpg",
                    "file": "file:\\/\\/\\/home\\/x.jpg"}[mode]
            reply = ('{"links":{"image_link":"' + link + '","image_html":""}}').encode()
            status = 200
        else:
            # The host escapes its slashes; the client must take them out.
            link = "https:\\/\\/img.example\\/i\\/abc\\/Snippet.jpg"
            reply = ('{"status":true,"links":{"image_link":"' + link +
                     '","image_html":"<img>"}}').encode()
            status = 200
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
