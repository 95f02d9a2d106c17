// What the game's web page costs: all that it transfers, gzipped as a web
// server sends it, and the time from navigation to the first prompt on the
// screen in headless Chromium, the median of five fresh loads.
// MATCHSTICKS_SITE is the built site, MATCHSTICKS_CHROMIUM the browser.
//   cmake --build build --target web_page_benchmark

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serve, start_browser } = require('../tests/web/page_driver.js');

const loads = 5;

// The time of the first frame whose screen shows the first prompt.
async function time_to_first_prompt(browser, url) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const requested = [];
    page.on('request', (request) => requested.push(new URL(request.url()).pathname));
    await page.goto(url);
    const time = await page.evaluate(() => new Promise((resolve) => {
        const look = () => {
            const rows = document.querySelector('#terminal .xterm-rows');
            if (rows?.textContent.includes('Enter value:')) {
                resolve(performance.now());
            } else {
                requestAnimationFrame(look);
            }
        };
        look();
    }));
    await context.close();
    return { time, requested };
}

async function main() {
    const site = process.env.MATCHSTICKS_SITE;
    const server = await serve(site);
    const browser = await start_browser(process.env.MATCHSTICKS_CHROMIUM);
    const times = [];
    let requested = [];
    for (let load = 0; load < loads; load += 1) {
        const measured = await time_to_first_prompt(browser, server.url);
        times.push(measured.time);
        requested = measured.requested;
    }
    await browser.close();
    server.close();

    const files = requested.map((name) => (name.endsWith('/') ? `${name}index.html` : name));
    let transferred = 0;
    for (const file of files) {
        const size = zlib.gzipSync(fs.readFileSync(path.join(site, file))).length;
        transferred += size;
        console.log(`${file.slice(1).padEnd(20)} ${(size / 1024).toFixed(1).padStart(6)} KB gzipped`);
    }
    times.sort((a, b) => a - b);
    console.log(`all that the page transfers: ${(transferred / 1024).toFixed(1)} KB gzipped`);
    console.log(`first prompt on the screen: ${times[Math.floor(loads / 2)].toFixed(0)} ms after navigation ` +
        `(median of ${loads}: ${times.map((time) => time.toFixed(0)).join(', ')} ms)`);
}

main();
