"""HTTPS server on 127.0.0.1 for the update request tests.

Usage: https_server.py CERT KEY PORTFILE
Writes the chosen port to PORTFILE once it listens.
  /small  -> a short text body
  /big    -> 1 MiB of a repeating pattern, with its length
  /slow   -> announces 1 MiB, then dribbles 1 KiB every 50 ms
  other   -> 404
"""
import http.server
import os
import ssl
import sys
import time

SMALL = b'{"version":"1.0.0.19"}'
BIG = bytes(range(256)) * 4096


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, length):
        self.send_response(200)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        path = self.path.split("?")[0]
        try:
            if path == "/small":
                self.send_body(len(SMALL))
                self.wfile.write(SMALL)
            elif path == "/big":
                self.send_body(len(BIG))
                self.wfile.write(BIG)
            elif path == "/slow":
                self.send_body(len(BIG))
                for i in range(0, len(BIG), 1024):
                    self.wfile.write(BIG[i:i + 1024])
                    self.wfile.flush()
                    time.sleep(0.05)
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
