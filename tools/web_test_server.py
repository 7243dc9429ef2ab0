#!/usr/bin/env python3
"""A local HTTPS server for the game's web content, for tests and demos.

It makes a throwaway certificate authority with openssl in a temporary folder, listens on
127.0.0.1 only, and serves the cross-promotion list and pictures the way the maker's server
and the video site's picture host would. Three ports: one with a certificate from that
authority (trust it with --ca-bundle), one with a certificate from another authority nobody
trusts, and one with a certificate from the trusted authority for another name (escape codes
and a right-to-left override in it).

A third port speaks plain HTTP (the same paths), so that a test can see whether anything
was sent there. When ready it prints one JSON line on stdout:
  {"port": P, "untrustedPort": U, "misnamedPort": M, "plainPort": H, "ca": "/tmp/.../ca.pem",
   "base": "https://127.0.0.1:P"}
and serves until killed (or until stdin closes, with --exit-on-eof).

Paths
  /server/getpackagelist.php          the list: three apps, pictures on this server (the
                                      first picture link is http://, as some servers send)
  /list/NAME/server/getpackagelist.php  another list: one, empty ([]), badlink (a file: link),
                                      filepic (a file: picture), giantpic, widepic (2048x1),
                                      mixedscheme (an HTTP:// picture with http:// in its
                                      query), hostilename (escape codes, a right-to-left
                                      override and 10,000 letters in "str"), smuggle (an
                                      empty array with the items after it), bom (the list
                                      after a UTF-8 byte-order mark), object ({"items": list})
  /gen/wide.png                       a 2048x1 picture
  /pic/NAME.png                       a 480x480 picture
  /vi/ID/mqdefault.jpg                a 320x180 thumbnail (PNG bytes) for any video id
  /gen/giant.png                      a picture whose header says 20000x20000
  /fail/MODE/...                      this request fails: 404, 500, stall (answers nothing for
                                      a minute), truncate (the body stops half-way), garbage
                                      (text that is not JSON), huge (64 MB body),
                                      redirect-file (Location: file:///etc/passwd),
                                      redirect-http (Location: the plain-HTTP listener),
                                      redirect-loop,
                                      gzip (a small gzip body that inflates to 64 MB),
                                      chunked (64 MB in chunks, no length given),
                                      bigheader (a 200 KB header line), manyheaders
                                      (200 KB of header in 2000 lines)
  /picfail/MODE/...                   serves the list, but its pictures fail with MODE
  /big/...                            the rest of the path, with its pictures and thumbnails
                                      2048x2048 (the largest the game accepts)
  /slow/...                           answers the rest of the path a second late

Every request is appended to --log FILE as one line: "GET /path" ("GET http:/path" on the
plain-HTTP port).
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
    edge = b"\x00" + dark * width
    inner = b"\x00" + dark * 8 + bytes(rgb) * (width - 16) + dark * 8
    rows = b"".join(edge if y < 8 or y >= height - 8 else inner for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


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


QUIET = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
EC_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def make_authority(folder, name, hosts_cert):
    """A CA and a server certificate for 127.0.0.1 signed by it, all made by openssl."""
    ca_key = os.path.join(folder, name + "-ca.key")
    ca_pem = os.path.join(folder, name + "-ca.pem")
    subprocess.run(["openssl", "req", "-x509"] + EC_KEY + ["-keyout", ca_key, "-out", ca_pem,
                    "-days", "2", "-subj", "/CN=Bramblekin test authority " + name,
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **QUIET)
    pem, key = make_server_cert(folder, name, ca_pem, ca_key, "/CN=127.0.0.1",
                                "subjectAltName=" + hosts_cert + "\n")
    return ca_pem, ca_key, pem, key


def make_server_cert(folder, name, ca_pem, ca_key, subject, extra=""):
    key = os.path.join(folder, name + "-server.key")
    csr = os.path.join(folder, name + "-server.csr")
    pem = os.path.join(folder, name + "-server.pem")
    ext = os.path.join(folder, name + "-ext.cnf")
    subprocess.run(["openssl", "req", "-utf8"] + EC_KEY + ["-keyout", key, "-out", csr,
                    "-subj", subject], **QUIET)
    with open(ext, "w") as f:
        f.write(extra + "basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key,
                    "-CAcreateserial", "-out", pem, "-days", "2", "-extfile", ext], **QUIET)
    return pem, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BramblekinTestServer"

    def log_message(self, *args):
        pass  # requests go to --log, not stderr

    def end_headers(self):
        # The browser build fetches from the page's own origin; the maker's server and the
        # thumbnail host allow any, and so does this stand-in.
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def record(self):
        log = self.server.options.log
        if log:
            with self.server.log_lock, open(log, "a") as f:
                scheme = "http:" if self.server.plain else ""
                f.write("GET " + scheme + self.path + "\n")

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
        if name == "widepic":
            return [dict(apps[1], pic=base + "/gen/wide.png")]
        if name == "mixedscheme":
            return [dict(apps[1], pic=base.replace("https://", "HTTP://") +
                         "/pic/mixed.png?from=http://elsewhere.example/")]
        if name == "hostilename":
            return [dict(apps[1], str="\x1b[2J\u202epud\u200bdle" + "x" * 10000)]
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
        side = None
        if parts[:1] == ["big"]:
            picture_prefix, side, parts = "/big", 2048, parts[1:]
        if len(parts) >= 2 and parts[0] == "picfail":
            picture_prefix += "/fail/" + parts[1]
            parts = parts[2:]
        if len(parts) >= 2 and parts[0] == "list":
            list_name = parts[1]
            parts = parts[2:]
        if parts == ["server", "getpackagelist.php"]:
            body = json.dumps(self.the_list(list_name, picture_prefix)).encode()
            if list_name == "smuggle":
                body = b'[], "items": ' + body  # items after the array
            elif list_name == "bom":
                body = b"\xef\xbb\xbf" + body
            elif list_name == "object":
                body = json.dumps({"items": json.loads(body)}).encode()
            return self.send(200, body, "application/json")
        if len(parts) == 2 and parts[0] == "pic" and parts[1].endswith(".png"):
            picture = self.server.picture(parts[1], side or 480, side or 480)
            return self.send(200, picture, "image/png")
        if len(parts) == 3 and parts[0] == "vi" and parts[2] == "mqdefault.jpg":
            picture = self.server.picture(parts[1], side or 320, side or 180)
            return self.send(200, picture, "image/png")
        if parts == ["gen", "giant.png"]:
            return self.send(200, giant_png(), "image/png")
        if parts == ["gen", "wide.png"]:
            return self.send(200, self.server.picture("wide", 2048, 1), "image/png")
        self.send(404, b"not here", "text/plain")

    def write_quietly(self, pieces):
        """Writes until done or the client gives up (as it should for anything too large)."""
        try:
            for piece in pieces:
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True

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
            self.write_quietly([chunk] * (size // len(chunk)))
            return
        if mode == "gzip":
            # Small on the wire, so no length check can stop it before it inflates.
            body = self.server.gzip_bomb()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.write_quietly([body])
            return
        if mode == "chunked":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"[" + b" " * 65535
            chunk = b"%x\r\n" % len(piece) + piece + b"\r\n"
            self.write_quietly([chunk] * ((64 << 20) // len(piece)) + [b"0\r\n\r\n"])
            return
        if mode in ("bigheader", "manyheaders"):
            self.send_response(200)
            if mode == "bigheader":
                self.send_header("X-Padding", "a" * (200 << 10))
            else:
                for i in range(2000):
                    self.send_header("X-Padding-%d" % i, "a" * 100)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.write_quietly([b"[]"])
            return
        if mode.startswith("redirect-"):
            target = {"redirect-file": "file:///etc/passwd",
                      "redirect-http": "http://127.0.0.1:%d/server/getpackagelist.php"
                                       % self.server.options.plain_port,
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

    def __init__(self, options, log_lock, cert=None, key=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.options = options
        self.log_lock = log_lock
        self.pictures = {}
        self.plain = cert is None
        if self.plain:
            return
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake happens in the request thread, so a client that stalls or refuses the
        # certificate holds up no one else.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)

    def picture(self, name, width, height):
        key = (colour_for(name), width, height)
        if key not in self.pictures:
            self.pictures[key] = make_png(width, height, key[0])
        return self.pictures[key]

    def gzip_bomb(self):
        with self.log_lock:
            if not hasattr(self, "bomb"):
                packer = zlib.compressobj(9, zlib.DEFLATED, 31)
                self.bomb = packer.compress(b"[" + b" " * (64 << 20)) + packer.flush()
        return self.bomb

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
    ca, ca_key, cert, key = make_authority(folder, "trusted", "IP:127.0.0.1")
    _, _, other_cert, other_key = make_authority(folder, "untrusted", "IP:127.0.0.1")
    # Trusted, but for another name, which has escape codes in it: what a client says about
    # it must not reach a terminal as it is.
    misnamed_cert, misnamed_key = make_server_cert(folder, "misnamed", ca, ca_key,
                                                   "/CN=\x1b[2J\x1b[31mevil.example\u202e")

    log_lock = threading.Lock()
    trusted = Server(options, log_lock, cert, key)
    options.port = trusted.server_address[1]
    untrusted = Server(options, log_lock, other_cert, other_key)
    misnamed = Server(options, log_lock, misnamed_cert, misnamed_key)
    plain = Server(options, log_lock)
    options.plain_port = plain.server_address[1]
    for server in (trusted, untrusted, misnamed, plain):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    print(json.dumps({"port": options.port, "untrustedPort": untrusted.server_address[1],
                      "misnamedPort": misnamed.server_address[1],
                      "plainPort": options.plain_port, "ca": ca,
                      "base": "https://127.0.0.1:%d" % options.port}), flush=True)
    try:
        if options.exit_on_eof:
            sys.stdin.read()
        else:
            while True:
                time.sleep(3600)
    except KeyboardInterrupt:
        pass
    # Stopping anyway: a SIGTERM now would only cut the clean-up short.
    signal.signal(signal.SIGTERM, signal.SIG_IGN)


if __name__ == "__main__":
    main()
