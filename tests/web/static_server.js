// A static web server for the page's tests and benchmark, on 127.0.0.1: it
// serves the files of one folder and nothing else, as a web host does, with
// the host's caching header if asked, compressed if the browser accepts it
// and asked to, and it can be stopped and started again at the same
// address, or pointed at another folder, as a host that redeploys is.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const content_types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
};

// serve(site, { cache_control, compress }): the server, started, as
// { url, requests, serve_from(site), stop(), start(), hold(name) }.
// requests lists the path of every request that it answered; hold(name)
// keeps the answers for that path back until the function that it returns
// is called, as a slow network would.
async function serve(site, { cache_control, compress = false } = {}) {
    let folder = path.resolve(site);
    const requests = [];
    const held = new Map();
    const server = http.createServer(async (request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/\/$/, '/index.html');
        const file = path.join(folder, path.normalize(name));
        requests.push(name);
        await held.get(name)?.promise;
        if (!file.startsWith(folder + path.sep)) {
            response.writeHead(404).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const headers = { 'Content-Type': content_types[path.extname(file)] ?? 'application/octet-stream' };
            if (cache_control) {
                headers['Cache-Control'] = cache_control;
            }
            let body = data;
            if (compress && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
                body = zlib.gzipSync(data);
                headers['Content-Encoding'] = 'gzip';
                headers.Vary = 'Accept-Encoding';
            }
            headers['Content-Length'] = body.length;
            response.writeHead(200, headers);
            response.end(body);
        });
    });
    const listen = (port) => new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            server.off('error', reject);
            resolve(server.address().port);
        });
    });
    const port = await listen(0);
    return {
        url: `http://127.0.0.1:${port}/`,
        requests,
        serve_from: (other) => { folder = path.resolve(other); },
        stop: () => new Promise((resolve) => {
            server.close(() => resolve());
            server.closeAllConnections();
        }),
        start: () => listen(port),
        hold: (name) => {
            const hold = {};
            hold.promise = new Promise((resolve) => { hold.release = resolve; });
            held.set(name, hold);
            return () => {
                held.delete(name);
                hold.release();
            };
        },
    };
}

module.exports = { serve };
