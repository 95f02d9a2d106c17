#!/usr/bin/python3
"""A live site on the loopback, for the step live_date: serves FOLDER as
python's http.server does, over TLS with CERTIFICATE and KEY if given,
but answers a path whose file has beside it PATH.answer, "STATUS
[LOCATION]", with that status alone, and that Location, as a site that
redirects or fails does.  Listens on 127.0.0.1, on a port of its own,
and prints "port PORT" once it does.

    /usr/bin/python3 .ci/live_site.py FOLDER [CERTIFICATE KEY]
"""

import functools
import http.server
import os
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        answer = self.translate_path(self.path) + ".answer"
        if not os.path.isfile(answer):
            super().do_GET()
            return
        with open(answer) as file:
            status, *location = file.read().split()
        self.send_response(int(status))
        if location:
            self.send_header("Location", location[0])
        self.send_header("Content-Length", "0")
        self.end_headers()


def main(folder, *tls):
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"port {server.server_port}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
