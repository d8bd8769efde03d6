#!/usr/bin/env python3
"""A small HTTPS server for the tests of Trevlin's HTTP client, update checker and issue report.

It makes its own test CA and two server certificates with the openssl command (nothing is
fetched), then listens on 127.0.0.1 on three ports chosen by the system:

  https  a certificate for 127.0.0.1 and localhost, signed by the test CA
  wrong  a certificate for wrong.example only, signed by the same CA (the name does not match)
  http   plain http, for the endpoint override that names an http URL

When ready it prints one line and then serves until its standard input closes (so it never
outlives the test that started it, even one that crashed):

  ready https=PORT wrong=PORT http=PORT ca=PATH

Every request is appended to the record file as one JSON object per line:
  {"method", "path", "headers": [[name, value], ...], "body", "port"}

Paths (query parameters in brackets):
  /feed[?build=N&version=V&url=U&notes_url=U&min_os=V]   a feed document (build 1 by default)
  /text?body=T[&status=N&type=T]                          the given text as the body
  /big?bytes=N                                            N bytes of "a", with a Content-Length
  /endless                                                "a" without end, no Content-Length
  /status/N                                               status N with a short body
  /slow?seconds=S[&path=P]                                waits S seconds, then answers as P
  /drip?seconds=S                                         a valid start, then one byte a second
  /redirect?to=U[&status=N]                               a redirect (302 by default) to U
  /chain/N?to=U                                           N redirects in a row on this server, then to U
  /cookie                                                 sets a cookie, answers 200
  /auth                                                   401 asking for Basic credentials
  POST /report[?status=N]                                 records the report, answers N (200)
Anything else is 404.
"""

import argparse
import http.server
import json
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    """A CA, a certificate for 127.0.0.1/localhost and one for wrong.example, all P-256."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Trevlin Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    for name, alt in (("good", "IP:127.0.0.1,DNS:localhost"), ("wrong", "DNS:wrong.example")):
        openssl("req", "-x509", *ec, "-keyout", name + ".key", "-out", name + ".pem",
                "-CA", "ca.pem", "-CAkey", "ca.key", "-days", "2",
                "-subj", "/CN=" + alt.split(",")[0].split(":")[1],
                "-addext", "subjectAltName=" + alt,
                "-addext", "basicConstraints=CA:FALSE",
                "-addext", "keyUsage=critical,digitalSignature",
                "-addext", "extendedKeyUsage=serverAuth", cwd=folder)
    return os.path.join(folder, "ca.pem")


class Recorder:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def add(self, entry):
        if not self.path:
            return
        with self.lock, open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")


def feed_document(query):
    def one(name, default=None):
        return query.get(name, [default])[0]
    document = {
        "version": one("version", "9.9"),
        "build": int(one("build", "1")),
        "url": one("url", "https://updates.trevlin.app/download/Trevlin.tar.gz"),
        "sha256": "ab" * 32,
    }
    if one("notes_url") is not None:
        document["notes_url"] = one("notes_url")
    if one("min_os") is not None:
        document["min_os"] = one("min_os")
    return json.dumps(document).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    recorder = None

    def log_message(self, format, *args):  # quiet: the tests read the record file instead
        pass

    def answer(self, status, body=b"", content_type="application/json", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def record(self, body):
        self.recorder.add({
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
            "port": self.server.server_address[1],
        })

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def do_GET(self):
        self.record(b"")
        self.route(urllib.parse.urlsplit(self.path))

    def do_POST(self):
        body = self.read_body()
        self.record(body)
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/report":
            status = int(urllib.parse.parse_qs(url.query).get("status", ["200"])[0])
            self.answer(status, b"{}")
        else:
            self.route(url)

    def route(self, url):
        query = urllib.parse.parse_qs(url.query)
        path = url.path
        if path == "/feed":
            self.answer(200, feed_document(query))
        elif path == "/text":
            self.answer(int(query.get("status", ["200"])[0]), query.get("body", [""])[0].encode(),
                        query.get("type", ["application/json"])[0])
        elif path == "/big":
            size = int(query.get("bytes", ["0"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"a" * 65536
            try:
                while size > 0:
                    self.wfile.write(chunk[:size])
                    size -= min(size, len(chunk))
            except OSError:
                pass  # the client stopped reading, as it should
        elif path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(b"a" * 65536)
            except OSError:
                pass
        elif path.startswith("/status/"):
            self.answer(int(path[len("/status/"):]), b'{"error": "as asked"}')
        elif path == "/slow":
            time.sleep(float(query.get("seconds", ["30"])[0]))
            target = urllib.parse.urlsplit(query.get("path", ["/feed"])[0])
            try:
                self.route(target)
            except OSError:
                pass
        elif path == "/drip":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(int(float(query.get("seconds", ["30"])[0]))):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/redirect":
            self.answer(int(query.get("status", ["302"])[0]), b"",
                        extra=[("Location", query["to"][0])])
        elif path.startswith("/chain/"):
            left = int(path[len("/chain/"):])
            to = query["to"][0]
            location = to if left <= 1 else "/chain/%d?%s" % (
                left - 1, urllib.parse.urlencode({"to": to}))
            self.answer(302, b"", extra=[("Location", location)])
        elif path == "/cookie":
            self.answer(200, b"{}", extra=[("Set-Cookie", "session=secret-cookie; Path=/")])
        elif path == "/auth":
            self.answer(401, b"{}", extra=[("WWW-Authenticate", 'Basic realm="trevlin-test"')])
        else:
            self.answer(404, b"{}")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients hanging up mid-answer (refused certificates, cut-off bodies) are expected


def serve(certificate=None, key=None):
    server = Server(("127.0.0.1", 0), Handler)
    if certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                             do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="folder for the CA and certificates")
    parser.add_argument("--record", help="file that receives one JSON line per request")
    options = parser.parse_args()

    ca = make_certificates(options.dir)
    Handler.recorder = Recorder(options.record)
    folder = options.dir
    https = serve(os.path.join(folder, "good.pem"), os.path.join(folder, "good.key"))
    wrong = serve(os.path.join(folder, "wrong.pem"), os.path.join(folder, "wrong.key"))
    plain = serve()
    print("ready https=%d wrong=%d http=%d ca=%s" % (https, wrong, plain, ca), flush=True)

    # Serve until the test closes our standard input (or dies).
    sys.stdin.buffer.read()
    os._exit(0)


if __name__ == "__main__":
    main()
