#!/usr/bin/env python3
"""Runs a command with the local HTTPS test server up (tools/web_test_server.py).

  tools/with_web_server.py [--log FILE] -- COMMAND ARGS...

In the arguments, {base} becomes the server's address, {untrusted} the same server behind a
certificate nobody trusts, and {ca} the file of its throwaway authority. Exits with the
command's exit code; the server stops with it.
"""

import json
import os
import subprocess
import sys


def main():
    args = sys.argv[1:]
    log = None
    if len(args) >= 2 and args[0] == "--log":
        log, args = args[1], args[2:]
    if args[:1] == ["--"]:
        args = args[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    server_cmd = [sys.executable, os.path.join(os.path.dirname(__file__), "web_test_server.py"),
                  "--exit-on-eof"]
    if log:
        server_cmd += ["--log", log]
    server = subprocess.Popen(server_cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        info = json.loads(server.stdout.readline())
        values = {"{base}": info["base"], "{ca}": info["ca"],
                  "{untrusted}": "https://127.0.0.1:%d" % info["untrustedPort"]}
        command = []
        for arg in args:
            for key, value in values.items():
                arg = arg.replace(key, value)
            command.append(arg)
        return subprocess.call(command)
    finally:
        server.stdin.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
