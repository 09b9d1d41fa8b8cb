#!/usr/bin/env python3
"""Parses a multipart/form-data body with two independent parsers, Werkzeug's
form parser and the standard library's email parser, and prints what each
found as JSON, for the C++ tests to compare with what they wrote.

usage: parse_multipart.py CONTENT-TYPE BODY-FILE

Every part is reported as {"name", "filename", "content_type", "data"} with
data in hex, sorted by name. The email parser never raises on a broken body;
it records defects, which are reported too and must be empty.
"""
import email.parser
import email.policy
import io
import json
import sys

from werkzeug.formparser import parse_form_data


def werkzeug_parts(content_type, body):
    environ = {
        "REQUEST_METHOD": "POST",
        "CONTENT_TYPE": content_type,
        "CONTENT_LENGTH": str(len(body)),
        "wsgi.input": io.BytesIO(body),
    }
    _, form, files = parse_form_data(environ, silent=False)
    parts = []
    for name, value in form.items(multi=True):
        parts.append({"name": name, "filename": None, "content_type": None,
                      "data": value.encode("utf-8").hex()})
    for name, upload in files.items(multi=True):
        parts.append({"name": name, "filename": upload.filename,
                      "content_type": upload.content_type, "data": upload.read().hex()})
    return parts


def email_parts(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("ascii") + b"\r\n\r\n" + body)
    defects = [repr(d) for d in message.defects]
    parts = []
    for part in message.iter_parts():
        defects += [repr(d) for d in part.defects]
        filename = part.get_param("filename", header="content-disposition")
        parts.append({
            "name": part.get_param("name", header="content-disposition"),
            "filename": filename,
            "content_type": part.get_content_type() if filename is not None else None,
            "data": part.get_payload(decode=True).hex(),
        })
    return parts, defects, message.is_multipart()


def main():
    content_type, body_file = sys.argv[1], sys.argv[2]
    with open(body_file, "rb") as f:
        body = f.read()
    by_name = lambda p: p["name"]
    parts, defects, multipart = email_parts(content_type, body)
    print(json.dumps({
        "werkzeug": sorted(werkzeug_parts(content_type, body), key=by_name),
        "email": sorted(parts, key=by_name),
        "email_defects": defects,
        "email_multipart": multipart,
    }))


if __name__ == "__main__":
    main()
