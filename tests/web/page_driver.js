// What the page's tests and benchmark share: the site served on 127.0.0.1
// by a static server of their own, headless Chromium started for them, and
// the screen of the page's terminal read as text.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const content_types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css',
    '.js': 'text/javascript',
    '.mjs': 'text/javascript',
    '.wasm': 'application/wasm',
};

// Serves the files of site, as any static server does, and nothing else.
function serve(site) {
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, 'http://localhost').pathname.replace(/\/$/, '/index.html');
        const file = path.join(site, path.normalize(name));
        fs.readFile(file, (error, data) => {
            if (error || !file.startsWith(site)) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, { 'Content-Type': content_types[path.extname(file)] ?? 'application/octet-stream' });
            response.end(data);
        });
    });
    return new Promise((resolve) => {
        server.listen(0, '127.0.0.1', () => {
            const close = () => {
                server.close();
                server.closeAllConnections();
            };
            resolve({ url: `http://127.0.0.1:${server.address().port}/`, close });
        });
    });
}

// Headless Chromium with nothing of its own on the network.  Playwright
// gives it a fresh profile (--user-data-dir) and, unless asked for the
// sandbox, --no-sandbox: the sandbox is asked for unless as root, where
// Chromium refuses it.
function start_browser(executable) {
    return chromium.launch({
        executablePath: executable,
        headless: true,
        timeout: 30000,
        chromiumSandbox: process.getuid?.() !== 0,
        args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
}

// The terminal's screen as its lines of text, without the blank lines
// below the last, and the row that the cursor is in.
function read_screen(page) {
    return page.evaluate(() => {
        const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')];
        const lines = rows.map((row) => row.textContent.replaceAll('\u00a0', ' ').trimEnd());
        while (lines.length > 0 && lines.at(-1) === '') {
            lines.pop();
        }
        return { lines, cursor_row: rows.findIndex((row) => row.querySelector('.xterm-cursor')) };
    });
}

module.exports = { serve, start_browser, read_screen };
