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

Host styles of the upload definitions users add (each checks what its
definition sends and answers 403 otherwise):
  token     multipart with an argument token=geheim-123 and the file in
            "datei"; JSON reply {"status":"ok","url":…}
  bearer    multipart, header "Authorization: Bearer abc.def"; nested JSON
            {"data":{"files":[{"links":{"view":…}}]}}
  put       a PUT of the bare picture to /u/NAME; the link as plain text
  deletion  multipart, the file in "image"; JSON {"image":{"url":…,
            "delete_url":…}}
  location  multipart; a 302 whose Location header is the link
Append ",http" to serve plain HTTP instead (a host on the user's own machine).
"""
import http.server
import json
import os
import ssl
import sys
import time

mode, cert, key, record = sys.argv[1:5]
plain = mode.endswith(",http")
mode = mode.removesuffix(",http")
STYLES = ("token", "bearer", "put", "deletion", "location")


def multipart_fields(headers, body):
    """The form's fields by name: text for values, (filename, bytes) for files."""
    import email.parser
    import email.policy
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + headers.get("Content-Type", "").encode() + b"\r\n\r\n" + body)
    fields = {}
    if not message.is_multipart():
        return fields
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True)
        filename = part.get_filename()
        fields[name] = (filename, payload) if filename else payload.decode()
    return fields


def style_reply(handler, body):
    """(status, content type, reply, extra headers) for the host styles."""
    base = "https://bilder.test"
    if mode == "put":
        if handler.command != "PUT" or not body.startswith((b"\x89PNG", b"\xff\xd8", b"BM")):
            return 403, "text/plain", b"bad request", {}
        name = handler.path.rsplit("/", 1)[-1]
        return 200, "text/plain", f"{base}/p/{name}\n".encode(), {}
    fields = multipart_fields(handler.headers, body)
    if mode == "token":
        if fields.get("token") != "geheim-123" or "datei" not in fields:
            return 403, "application/json", b'{"status":"error","message":"bad token"}', {}
        name = fields["datei"][0]
        return 200, "application/json", json.dumps(
            {"status": "ok", "url": f"{base}/t/{name}"}).encode(), {}
    if mode == "bearer":
        if handler.headers.get("Authorization") != "Bearer abc.def" or "file" not in fields:
            return 403, "application/json", b'{"error":"unauthorised"}', {}
        name = fields["file"][0]
        return 200, "application/json", json.dumps(
            {"data": {"files": [{"links": {"view": f"{base}/b/{name}"}}]}}).encode(), {}
    if mode == "deletion":
        if "image" not in fields:
            return 403, "application/json", b'{"error":{"message":"no image"}}', {}
        name = fields["image"][0]
        return 200, "application/json", json.dumps(
            {"image": {"url": f"{base}/d/{name}",
                       "delete_url": f"{base}/delete/{name}/k3y"}}).encode(), {}
    # location
    if "file" not in fields:
        return 403, "text/plain", b"no file", {}
    return 302, "text/plain", b"", {"Location": f"{base}/l/{fields['file'][0]}"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_PUT(self):
        self.do_POST()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        with open(os.path.join(record, "headers.txt"), "w") as f:
            f.write(f"{self.command} {self.path}\n{self.headers}")
        with open(os.path.join(record, "body.bin"), "wb") as f:
            f.write(body)
        if mode in STYLES:
            status, content_type, reply, extra = style_reply(self, body)
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            for name, value in extra.items():
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)
            return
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
if not plain:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
