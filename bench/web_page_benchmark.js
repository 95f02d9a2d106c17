// What the game's web page costs, served compressed as hosts serve it, in
// headless Chromium: the bytes that it transfers up to its first prompt,
// the time from navigation to the first prompt on the screen, fresh and
// from the service worker's cache, Lighthouse's scores on a phone and on a
// desktop, each in a fresh profile, and how fast a long paste is answered,
// at two lengths, and a long line erased, with the longest wait between
// frames meanwhile, each beside its target.  A measurement, not a test: it
// exits 0 whether or not the targets are met.
// MATCHSTICKS_SITE is the built site; Chromium is MATCHSTICKS_CHROMIUM, or
// found on PATH.
//   cmake --build build --target web_page_benchmark

const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');
const { chromium_arguments, chromium_program, launch } = require('../tests/web/browsers.js');
const { expect_screen } = require('../tests/web/game_screen.js');
const { banner, prompt, take, invalid } = require('../tests/web/documented_game.js');
const { serve } = require('../tests/web/static_server.js');

const loads = 7;
const kilobyte = 1024;
const targets = { transferred: 64 * kilobyte, first_prompt: 80, score: 1, mobile_paint: 1500, paste_time: 5000,
    erase_time: 2000, frame_wait: 500 };
// Lines pasted at once, a tenth of the most and the most, each length
// pasted as often in a page of its own, and the characters of the line
// pasted with as many DELs after it.
const pastes = [2000, 20000];
const paste_runs = 3;
const long_line = 60000;
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const run_time_limit = 180000;
const first_screen = banner + prompt(21);

// Chromium as the page's tests start it, but with a port, for Lighthouse.
function start_browser() {
    // puppeteer gives it a fresh --user-data-dir of its own.
    return puppeteer.launch({ executablePath: chromium_program(), headless: true, args: chromium_arguments(),
        timeout: 30000, protocolTimeout: 60000 });
}

// Runs in the page from the start of each document: at the first frame
// whose screen shows the first prompt, the screen given, the time since
// navigation and the files that the page had received by then, with their
// compressed sizes.
function watch_for_first_prompt(screen) {
    const look = () => {
        if (document.querySelector('#terminal')?.textContent.includes(screen)) {
            const time = performance.now();
            const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
            window.first_prompt = {
                time,
                files: entries.map((entry) => ({ url: entry.name, bytes: entry.encodedBodySize })),
            };
        } else {
            requestAnimationFrame(look);
        }
    };
    requestAnimationFrame(look);
}

async function first_prompt(page) {
    const shown = await page.waitForFunction(() => window.first_prompt, { timeout: 20000 }).catch(() => {
        throw new Error('the page showed no first prompt within 20 s');
    });
    return shown.jsonValue();
}

// The files that the browser fetches for the page, past the page's own
// loads, as the server sends them: the service worker's script, once the
// page has registered one (waited for only where one is expected), the web
// app manifest and the tab's icon.  The page is not yet the worker's, so
// these come from the server.
function fetched_by_the_browser(page, wait_for_worker) {
    return page.evaluate(async (wait) => {
        const registration = await Promise.race([
            navigator.serviceWorker.ready,
            new Promise((resolve) => { setTimeout(resolve, wait); }),
        ]);
        if (navigator.serviceWorker.controller) {
            throw new Error('a fresh page is already the service worker\'s');
        }
        const urls = [registration?.active.scriptURL, document.querySelector('link[rel="manifest"]')?.href,
            document.querySelector('link[rel~="icon"]')?.href];
        const files = [];
        for (const url of urls.filter((url) => url?.startsWith(location.origin))) {
            await (await fetch(url, { cache: 'no-store' })).arrayBuffer();
            files.push({ url, bytes: performance.getEntriesByName(url).at(-1).encodedBodySize });
        }
        return { files, has_worker: Boolean(registration) };
    }, wait_for_worker ? 10000 : 0);
}

// A fresh load in a context of its own, then, once the service worker is
// active, a reload that the worker serves.
async function load_twice(browser, url, wait_for_worker) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(watch_for_first_prompt, first_screen);
        await page.goto(url, { timeout: 20000 });
        const fresh = await first_prompt(page);
        const fetched = await fetched_by_the_browser(page, wait_for_worker);
        let from_worker = null;
        if (fetched.has_worker) {
            await page.reload({ timeout: 20000 });
            from_worker = (await first_prompt(page)).time;
            if (!await page.evaluate(() => navigator.serviceWorker.controller)) {
                throw new Error('the reloaded page is not controlled by the service worker');
            }
        }
        return { fresh, fetched, from_worker };
    } finally {
        await context.close();
    }
}

// Lighthouse in a Chromium of its own, with a fresh profile, as a first
// visitor meets the page: nothing cached, no worker, no favicon known.
async function run_lighthouse(url, desktop) {
    // An ES module, found where require finds packages (NODE_PATH too).
    const { default: lighthouse, desktopConfig } = await import(pathToFileURL(require.resolve('lighthouse')));
    const browser = await start_browser();
    try {
        const port = Number(new URL(browser.wsEndpoint()).port);
        const result = await lighthouse(url, { port, output: 'json', logLevel: 'error' },
            desktop ? desktopConfig : undefined);
        return result.lhr;
    } finally {
        await browser.close();
    }
}

// In the page: from now on, when the next paste came, when the log was
// last written, and the longest wait between two frames, in ms, as
// window.paste_watched.
function watch_paste() {
    const watched = { pasted: null, written: null, longest: 0 };
    window.paste_watched = watched;
    document.addEventListener('paste', () => { watched.pasted = performance.now(); }, { capture: true, once: true });
    new MutationObserver(() => { watched.written = performance.now(); })
        .observe(document.querySelector('#terminal [role="log"]'), { childList: true, subtree: true });
    let last = performance.now();
    const frame = (time) => {
        watched.longest = Math.max(watched.longest, time - last);
        last = time;
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
}

// A paste of text at the first prompt, in a page of its own, until the
// screen ends as the first prompt, the echo and the answers do: the time
// from the paste until the log's last write and the longest wait between
// two frames meanwhile, in ms.
async function paste(browser, url, text, answers) {
    const page = await browser.open();
    try {
        await page.goto(url);
        await expect_screen(page, first_screen);
        await page.evaluate(watch_paste);
        await page.paste(text);
        await expect_screen(page, first_screen + answers, { end: true });
        const { pasted, written, longest } = await page.evaluate(() => window.paste_watched);
        return { took: written - pasted, longest };
    } finally {
        await page.close();
    }
}

// count lines at once, each a rejected value but the last.
function paste_lines(browser, url, count) {
    const lines = `${'9\n'.repeat(count - 1)}1\n`;
    return paste(browser, url, lines, `${lines}${`${invalid}${prompt(21)}`.repeat(count - 1)}${take(4)}${prompt(16)}`);
}

// A long line and as many DELs, then a take.
function paste_erased_line(browser, url) {
    return paste(browser, url, `${'x'.repeat(long_line)}${'\x7f'.repeat(long_line)}1\n`,
        `1\n${take(4)}${prompt(16)}`);
}

// Each length pasted paste_runs times, and the long line as often, in the
// page as the page's tests play it: the runs by the length, and the long
// line's.
async function measure_pastes(url) {
    const browser = await launch('chromium');
    try {
        const runs = new Map(pastes.map((count) => [count, []]));
        const erased = [];
        for (let run = 0; run < paste_runs; run += 1) {
            for (const count of pastes) {
                runs.get(count).push(await paste_lines(browser, url, count));
            }
            erased.push(await paste_erased_line(browser, url));
        }
        return { runs, erased };
    } finally {
        await browser.close();
    }
}

function print_pastes({ runs, erased }) {
    const rates = [];
    let met = true;
    for (const count of pastes) {
        const took = median(runs.get(count).map((run) => run.took));
        const waits = runs.get(count).map((run) => run.longest);
        const longest = Math.max(...waits);
        rates.push(count / took * 1000);
        met &&= took <= targets.paste_time && longest <= targets.frame_wait;
        console.log(`paste of ${count.toLocaleString('en')} lines at once, all answered: ${(took / 1000).toFixed(2)} s, ` +
            `${Math.round(rates.at(-1)).toLocaleString('en')} lines a second (median of ${paste_runs}); ` +
            `the longest wait between frames ${longest.toFixed(0)} ms (of ${waits.map((wait) => wait.toFixed(0)).join(', ')})`);
    }
    console.log(`  target all answered within ${targets.paste_time / 1000} s, no frame waiting over ` +
        `${targets.frame_wait} ms: ${verdict(met)}`);
    console.log(`  ${pastes[1] / pastes[0]} times the lines at ${(rates[1] / rates[0]).toFixed(2)} times the rate, ` +
        `target at least half of it (linear): ${verdict(rates[1] >= rates[0] / 2)}`);
    const took = median(erased.map((run) => run.took));
    const longest = Math.max(...erased.map((run) => run.longest));
    console.log(`a line of ${long_line.toLocaleString('en')} characters and as many DELs pasted at once, the next ` +
        `line answered: ${took.toFixed(0)} ms (median of ${paste_runs}); the longest wait between frames ` +
        `${longest.toFixed(0)} ms; target within ${targets.erase_time / 1000} s, no frame waiting over ` +
        `${targets.frame_wait} ms: ${verdict(took <= targets.erase_time && longest <= targets.frame_wait)}`);
}

function median(values) {
    return [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

function verdict(met) {
    return met ? 'met' : 'NOT MET';
}

function kb(bytes) {
    return `${(bytes / kilobyte).toFixed(1)} KB`;
}

function file_name(url) {
    return new URL(url).pathname.replace(/^.*\//, '') || 'index.html';
}

function print_transfers(page_files, browser_files) {
    console.log('transferred up to the first prompt, gzipped as served:');
    let total = 0;
    const print = (file, note) => {
        total += file.bytes;
        console.log(`  ${file_name(file.url).padEnd(22)} ${kb(file.bytes).padStart(9)}${note}`);
    };
    page_files.forEach((file) => print(file, ''));
    browser_files.forEach((file) => print(file, '  (fetched by the browser)'));
    console.log(`  in all ${kb(total)}, target at most ${kb(targets.transferred)}: ${verdict(total <= targets.transferred)}`);
}

function print_times(fresh, from_worker) {
    const list = (times) => times.map((time) => time.toFixed(0)).join(', ');
    const fresh_median = median(fresh);
    console.log(`first prompt, fresh load: ${fresh_median.toFixed(0)} ms after navigation ` +
        `(median of ${loads}: ${list(fresh)}), target at most ${targets.first_prompt} ms: ` +
        verdict(fresh_median <= targets.first_prompt));
    if (from_worker.length === 0) {
        console.log('first prompt, from the service worker: no service worker, target no slower than fresh: NOT MET');
        return;
    }
    const worker_median = median(from_worker);
    console.log(`first prompt, from the service worker: ${worker_median.toFixed(0)} ms ` +
        `(median of ${loads}: ${list(from_worker)}), target no slower than fresh: ` +
        verdict(worker_median <= fresh_median));
}

// What an audit found in one of its items: the element, its source or URL,
// and the item's own figures.
function describe(item) {
    const parts = [item.node?.snippet, item.node?.explanation?.replaceAll('\n', ' '), item.sourceLocation?.url];
    for (const [key, value] of Object.entries(item)) {
        if (key === 'url' || key === 'description') {
            parts.push(value);
        } else if (typeof value === 'string') {
            parts.push(`${key} ${value}`);
        } else if (typeof value === 'number') {
            parts.push(`${key} ${Number.isInteger(value) ? value : Number(value.toPrecision(3))}`);
        }
    }
    return parts.filter(Boolean).join('; ').slice(0, 240);
}

// Every audit of the four categories that scores below 1, with what it
// found, and then those that could not run, by their error.
function audits_below_one(lhr) {
    const lines = [];
    const errors = new Map();
    for (const category of categories) {
        for (const reference of lhr.categories[category].auditRefs) {
            const audit = lhr.audits[reference.id];
            if (audit.scoreDisplayMode === 'error') {
                errors.set(audit.errorMessage, [...errors.get(audit.errorMessage) ?? [], reference.id]);
            }
            if (audit.score === null || audit.score >= 1) {
                continue;
            }
            const found = audit.explanation ?? audit.displayValue;
            lines.push(`    ${lhr.categories[category].title}: ${audit.title} (score ${audit.score}, ` +
                `weight ${reference.weight})${found ? `: ${found}` : ''}`);
            for (const item of (audit.details?.items ?? []).slice(0, 5)) {
                lines.push(`      ${describe(item)}`);
            }
        }
    }
    for (const [message, ids] of errors) {
        lines.push(`    could not run: ${ids.join(', ')}: ${message}`);
    }
    return lines;
}

function print_lighthouse(form_factor, lhr) {
    const scores = categories.map((category) => lhr.categories[category].score);
    const paint = lhr.audits['largest-contentful-paint'].numericValue;
    console.log(`Lighthouse ${lhr.lighthouseVersion}, ${form_factor}: ` +
        categories.map((category, index) => `${lhr.categories[category].title} ${scores[index]?.toFixed(2)}`).join(', ') +
        `, target ${targets.score.toFixed(1)} each: ${verdict(scores.every((score) => score >= targets.score))}`);
    const paint_target = form_factor === 'mobile'
        ? `, target at most ${(targets.mobile_paint / 1000).toFixed(1)} s: ${verdict(paint <= targets.mobile_paint)}` : '';
    console.log(`  largest contentful paint ${(paint / 1000).toFixed(2)} s${paint_target}`);
    for (const warning of lhr.runWarnings) {
        console.log(`  warning: ${warning}`);
    }
    const below = audits_below_one(lhr);
    console.log(below.length > 0 ? '  audits below 1:' : '  no audit below 1');
    below.forEach((line) => console.log(line));
}

async function main() {
    if (!process.env.MATCHSTICKS_SITE) {
        throw new Error('MATCHSTICKS_SITE: the folder of the built site is not set');
    }
    // Compressed, and with GitHub Pages' caching header.
    const server = await serve(process.env.MATCHSTICKS_SITE, { compress: true, cache_control: 'max-age=600' });
    try {
        const browser = await start_browser();
        try {
            const runs = [];
            for (let load = 0; load < loads; load += 1) {
                runs.push(await load_twice(browser, server.url, load === 0 || runs[0].fetched.has_worker));
            }
            print_transfers(runs[0].fresh.files, runs[0].fetched.files);
            print_times(runs.map((run) => run.fresh.time),
                runs.filter((run) => run.from_worker !== null).map((run) => run.from_worker));
        } finally {
            await browser.close();
        }
        print_lighthouse('mobile', await run_lighthouse(server.url, false));
        print_lighthouse('desktop', await run_lighthouse(server.url, true));
        print_pastes(await measure_pastes(server.url));
    } finally {
        await server.stop();
    }
}

setTimeout(() => {
    console.error(`web_page_benchmark: not done after ${run_time_limit / 1000} s`);
    process.exit(1);
}, run_time_limit).unref();
main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
