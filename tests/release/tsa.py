#!/usr/bin/env python3
"""A time-stamping authority for the release tests, on 127.0.0.1 only: each RFC 3161 query
POSTed to it is answered by `openssl ts -reply` with the test's own TSA certificate.

    tsa.py CONFIG PORT_FILE    writes the port it listens on into PORT_FILE, then serves
                               until killed; each query and its answer are counted in
                               PORT_FILE.log
"""
import http.server
import os
import subprocess
import sys
import tempfile

config, port_file = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "query.tsq"), "wb") as f:
                f.write(query)
            done = subprocess.run(["openssl", "ts", "-reply", "-config", config,
                                   "-queryfile", os.path.join(work, "query.tsq"),
                                   "-out", os.path.join(work, "reply.tsr")],
                                  capture_output=True)
            if done.returncode != 0:
                self.send_error(500, done.stderr.decode(errors="replace")[:200])
                return
            with open(os.path.join(work, "reply.tsr"), "rb") as f:
                reply = f.read()
        with open(port_file + ".log", "a") as log:
            log.write(f"answered {len(query)} bytes\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
