"""HTTPS server on 127.0.0.1 for the update request tests.

Usage: https_server.py CERT KEY PORTFILE [FOLDER]
Writes the chosen port to PORTFILE once it listens.
  /small  -> a short text body
  /big    -> 1 MiB of a repeating pattern, with its length
  /slow   -> announces 1 MiB, then dribbles 1 KiB every 50 ms
  /merrow/update/NAME -> FOLDER/NAME, dribbled like /slow while FOLDER/slow
             exists; each such request appends NAME to FOLDER/requests.log
  other   -> 404
"""
import http.server
import os
import ssl
import sys
import time

SMALL = b'{"version":"1.0.0.19"}'
BIG = bytes(range(256)) * 4096


FOLDER = sys.argv[4] if len(sys.argv) > 4 else None
UPDATE_PREFIX = "/merrow/update/"


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, length):
        self.send_response(200)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def dribble(self, body):
        self.send_body(len(body))
        for i in range(0, len(body), 1024):
            self.wfile.write(body[i:i + 1024])
            self.wfile.flush()
            time.sleep(0.05)

    def serve_folder(self, name):
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(name + "\n")
        file = os.path.join(FOLDER, name)
        if "/" in name or not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            body = f.read()
        if os.path.exists(os.path.join(FOLDER, "slow")):
            self.dribble(body)
        else:
            self.send_body(len(body))
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        try:
            if FOLDER and path.startswith(UPDATE_PREFIX):
                self.serve_folder(path[len(UPDATE_PREFIX):])
            elif path == "/small":
                self.send_body(len(SMALL))
                self.wfile.write(SMALL)
            elif path == "/big":
                self.send_body(len(BIG))
                self.wfile.write(BIG)
            elif path == "/slow":
                self.dribble(BIG)
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    cert, key, port_file = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


main()
