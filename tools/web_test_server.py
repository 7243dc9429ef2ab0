#!/usr/bin/env python3
"""A local HTTPS server for the game's web content, for tests and demos.

It makes a throwaway certificate authority with openssl in a temporary folder, listens on
127.0.0.1 only, and serves the cross-promotion list and pictures the way the maker's server
and the video site's picture host would. Two ports: one with a certificate from that authority
(trust it with --ca-bundle), one with a certificate from another authority nobody trusts.

When ready it prints one JSON line on stdout:
  {"port": P, "untrustedPort": U, "ca": "/tmp/.../ca.pem", "base": "https://127.0.0.1:P"}
and serves until killed (or until stdin closes, with --exit-on-eof).

Paths
  /server/getpackagelist.php          the list: three apps, pictures on this server (the
                                      first picture link is http://, as some servers send)
  /list/NAME/server/getpackagelist.php  another list: one, empty ([]), badlink (a file: link),
                                      filepic (a file: picture), giantpic, installed-first
  /pic/NAME.png                       a 480x480 picture
  /vi/ID/mqdefault.jpg                a 320x180 thumbnail (PNG bytes) for any video id
  /gen/giant.png                      a picture whose header says 20000x20000
  /fail/MODE/...                      this request fails: 404, 500, stall (answers nothing for
                                      a minute), truncate (the body stops half-way), garbage
                                      (text that is not JSON), huge (64 MB body),
                                      redirect-file (Location: file:///etc/passwd),
                                      redirect-http (Location: plain http), redirect-loop
  /picfail/MODE/...                   serves the list, but its pictures fail with MODE
  /slow/...                           answers the rest of the path a second late

Every request is appended to --log FILE as one line: "GET /path".
"""

import argparse
import http.server
import json
import os
import shutil
import signal
import socketserver
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib


def make_png(width, height, rgb):
    """A plain PNG of one colour with a darker frame."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    dark = bytes(max(0, c - 90) for c in rgb)
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            edge = x < 8 or y < 8 or x >= width - 8 or y >= height - 8
            row += dark if edge else bytes(rgb)
        rows.append(bytes(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def giant_png():
    """A valid-looking PNG header for 20000x20000 pixels with almost no data behind it."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", 20000, 20000, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(b"\x00" * 60001)) + chunk(b"IEND", b""))


PASTELS = [(255, 183, 178), (181, 234, 215), (199, 206, 234), (255, 218, 193), (226, 240, 203)]


def colour_for(name):
    return PASTELS[zlib.crc32(name.encode()) % len(PASTELS)]


def make_authority(folder, name, hosts_cert):
    """A CA and a server certificate for 127.0.0.1 signed by it, all made by openssl."""
    ca_key = os.path.join(folder, name + "-ca.key")
    ca_pem = os.path.join(folder, name + "-ca.pem")
    key = os.path.join(folder, name + "-server.key")
    csr = os.path.join(folder, name + "-server.csr")
    pem = os.path.join(folder, name + "-server.pem")
    ext = os.path.join(folder, name + "-ext.cnf")
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    subprocess.run(["openssl", "req", "-x509"] + ec + ["-keyout", ca_key, "-out", ca_pem, "-days", "2",
                    "-subj", "/CN=Bramblekin test authority " + name,
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **quiet)
    subprocess.run(["openssl", "req"] + ec + ["-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], **quiet)
    with open(ext, "w") as f:
        f.write("subjectAltName=" + hosts_cert + "\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key,
                    "-CAcreateserial", "-out", pem, "-days", "2", "-extfile", ext], **quiet)
    return ca_pem, pem, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BramblekinTestServer"

    def log_message(self, *args):
        pass  # requests go to --log, not stderr

    def record(self):
        log = self.server.options.log
        if log:
            with self.server.log_lock, open(log, "a") as f:
                f.write("GET " + self.path + "\n")

    def send(self, code, body, kind="application/octet-stream", length=None):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def base(self):
        return "https://127.0.0.1:%d" % self.server.options.port

    def the_list(self, name, picture_prefix):
        base = self.base()
        pic = lambda n: base + picture_prefix + "/pic/" + n + ".png"
        apps = [
            {"str": "moonhop", "package": "com.dusktoy.moonhop",
             "pic": pic("moonhop").replace("https://", "http://"),
             "link": "https://apps.dusktoy.example/store/apps/details?id=com.dusktoy.moonhop"},
            {"str": "puddle", "package": "com.dusktoy.puddle", "pic": pic("puddle"),
             "link": "https://apps.dusktoy.example/store/apps/details?id=com.dusktoy.puddle"},
            {"str": "snailmail", "package": "com.dusktoy.snailmail", "pic": pic("snailmail"),
             "link": "https://apps.dusktoy.example/store/apps/details?id=com.dusktoy.snailmail"},
        ]
        if name == "one":
            return apps[2:]
        if name == "empty":
            return []
        if name == "badlink":
            return [dict(apps[1], link="file:///etc/passwd")]
        if name == "filepic":
            return [dict(apps[1], pic="file:///etc/passwd")]
        if name == "giantpic":
            return [dict(apps[1], pic=base + "/gen/giant.png")]
        return apps

    def do_GET(self):
        self.record()
        path = self.path.split("?", 1)[0]
        parts = [p for p in path.split("/") if p]
        if parts[:1] == ["slow"]:
            time.sleep(1.0)
            parts = parts[1:]
        if len(parts) >= 2 and parts[0] == "fail":
            return self.fail(parts[1])
        picture_prefix = ""
        list_name = "three"
        if len(parts) >= 2 and parts[0] == "picfail":
            picture_prefix = "/fail/" + parts[1]
            parts = parts[2:]
        if len(parts) >= 2 and parts[0] == "list":
            list_name = parts[1]
            parts = parts[2:]
        if parts == ["server", "getpackagelist.php"]:
            body = json.dumps(self.the_list(list_name, picture_prefix)).encode()
            return self.send(200, body, "application/json")
        if len(parts) == 2 and parts[0] == "pic" and parts[1].endswith(".png"):
            return self.send(200, self.server.picture(parts[1], 480, 480), "image/png")
        if len(parts) == 3 and parts[0] == "vi" and parts[2] == "mqdefault.jpg":
            return self.send(200, self.server.picture(parts[1], 320, 180), "image/png")
        if parts == ["gen", "giant.png"]:
            return self.send(200, giant_png(), "image/png")
        self.send(404, b"not here", "text/plain")

    def fail(self, mode):
        if mode == "404":
            return self.send(404, b"not found", "text/plain")
        if mode == "500":
            return self.send(500, b"server error", "text/plain")
        if mode == "stall":
            time.sleep(60)
            return
        if mode == "truncate":
            body = json.dumps(self.the_list("three", "")).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "garbage":
            return self.send(200, b"<html>oops{]\x00\xff not json", "application/json")
        if mode == "huge":
            size = 64 << 20
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b"[" + b" " * 65535
            try:
                for _ in range(size // len(chunk)):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass
            self.close_connection = True
            return
        if mode.startswith("redirect-"):
            target = {"redirect-file": "file:///etc/passwd",
                      "redirect-http": "http://127.0.0.1:%d/server/getpackagelist.php"
                                       % self.server.options.port,
                      "redirect-loop": self.base() + "/fail/redirect-loop/again"}.get(mode)
            if target:
                self.send_response(302)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        self.send(400, b"unknown failure mode", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, options, cert, key):
        super().__init__(("127.0.0.1", 0), Handler)
        self.options = options
        self.log_lock = threading.Lock()
        self.pictures = {}
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake happens in the request thread, so a client that stalls or refuses the
        # certificate holds up no one else.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)

    def picture(self, name, width, height):
        key = (name, width, height)
        if key not in self.pictures:
            self.pictures[key] = make_png(width, height, colour_for(name))
        return self.pictures[key]

    def handle_error(self, request, client_address):
        pass  # clients that give up (time-outs, size caps, bad certificates) are expected


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--log", help="append one line per request to this file")
    parser.add_argument("--dir", help="folder for the certificates (default: a temporary one)")
    parser.add_argument("--exit-on-eof", action="store_true", help="stop when stdin closes")
    options = parser.parse_args()

    folder = options.dir or tempfile.mkdtemp(prefix="bk-web-")
    os.makedirs(folder, exist_ok=True)
    if not options.dir:
        # Killed or not, the throwaway authority goes with the server.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
        import atexit
        atexit.register(shutil.rmtree, folder, True)
    ca, cert, key = make_authority(folder, "trusted", "IP:127.0.0.1")
    _, other_cert, other_key = make_authority(folder, "untrusted", "IP:127.0.0.1")

    options.port = 0
    trusted = Server(options, cert, key)
    options.port = trusted.server_address[1]
    untrusted = Server(options, other_cert, other_key)
    for server in (trusted, untrusted):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    print(json.dumps({"port": options.port, "untrustedPort": untrusted.server_address[1],
                      "ca": ca, "base": "https://127.0.0.1:%d" % options.port}), flush=True)
    try:
        if options.exit_on_eof:
            sys.stdin.read()
        else:
            while True:
                time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
