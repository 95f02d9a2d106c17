// The page's screen as a player reads it, the log's text with the line being
// typed after it, and the waits for what it shows.  The log is busy
// (aria-busy) until the game is settled, waiting for the player or ended,
// so a wait fails as soon as the screen is no longer the start of what it
// waits for, or the page settles without it; its patience only guards
// against a page that neither writes nor settles.

const assert = require('node:assert/strict');
const { patience, pause } = require('./browsers.js');
const { source } = require('./documented_game.js');

// The status once the game has ended, a text of the page's own.
const game_over_status = 'The game is over.';

// How much of a long screen's end a wait reads.
const tail_length = 4096;

// In the page: the screen, or with tail only its last tail characters at
// most, read from its end so that a long log costs no more than a short
// one; whether that is the whole screen; and whether the page is busy.
// Where the page has no log (the browser's error page, say), its text.
function look_at_screen(tail) {
    const log = document.querySelector('#terminal [role="log"]');
    if (!log) {
        return { text: document.body?.innerText ?? '', whole: true, busy: false };
    }
    const typed = document.getElementById('line').value;
    const busy = log.getAttribute('aria-busy') === 'true';
    if (!tail) {
        return { text: log.textContent + typed, whole: true, busy };
    }
    let last = log;
    while (last.lastChild) {
        last = last.lastChild;
    }
    const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
    walker.currentNode = last;
    let text = typed;
    let node = last.nodeType === Node.TEXT_NODE ? last : walker.previousNode();
    for (; node && text.length < tail; node = walker.previousNode()) {
        text = node.data + text;
    }
    return { text: text.slice(-tail), whole: node === null && text.length <= tail, busy };
}

function read_screen(page) {
    return page.evaluate(look_at_screen, 0).then(({ text }) => text);
}

// Where the text that expected holds at its character at is kept: the line
// of the documented game, or the test, which wrote it itself.
function expected_from(expected, at) {
    const line = source(expected, at);
    return line ? `expected ${line}` : 'expected what the test writes itself, not a text of the documented game';
}

// Where shown first differs from expected: its line in each, and where
// what was expected is kept.
function first_difference(shown, expected) {
    let at = 0;
    while (at < shown.length && shown[at] === expected[at]) {
        at += 1;
    }
    const start = shown.lastIndexOf('\n', at - 1) + 1;
    const line_of = (text) => JSON.stringify(text.slice(start, text.indexOf('\n', at) + 1 || text.length));
    return `at character ${at}, line ${shown.slice(0, at).split('\n').length}: shown ${line_of(shown)}, expected ${
        line_of(expected)}; ${expected_from(expected, at)}`;
}

// Waits until the screen shows expected, or with end until it ends as
// expected does, of which the log may have dropped its oldest lines; fails
// as soon as it shows what expected does not begin with (with end, what
// expected does not hold), or the page settles showing less.
async function expect_screen(page, expected, { end = false } = {}) {
    const deadline = Date.now() + patience;
    for (;;) {
        const { text, whole, busy } = await page.evaluate(look_at_screen, end ? tail_length : 0);
        if (whole ? text === expected : expected.endsWith(text)) {
            return;
        }
        const shown = whole ? `the screen:\n${text}` : `the screen's end:\n${text}`;
        if (whole ? !expected.startsWith(text) : !expected.includes(text)) {
            assert.fail(`the screen went wrong${whole ? `, ${first_difference(text, expected)}` : ''}; ${shown}`);
        }
        if (!busy) {
            assert.fail(`the page settled without all that it should show, ${
                whole ? `which goes on with ${JSON.stringify(expected.slice(text.length, text.length + 80))}; ${
                    expected_from(expected, text.length)}` : ''}; ${shown}`);
        }
        if (Date.now() > deadline) {
            assert.fail(`the page neither showed all nor settled in ${patience / 1000} s; ${shown}`);
        }
        await pause(20);
    }
}

// In the page: whether it is busy, and whether it says that the game is over.
function look_at_end() {
    return {
        busy: document.querySelector('#terminal [role="log"]')?.getAttribute('aria-busy') === 'true',
        over: !document.getElementById('new-game').hidden,
        status: document.getElementById('status').textContent,
    };
}

// Once the page has settled, whether it says that the game is over.
async function settled_game_over(page) {
    const deadline = Date.now() + patience;
    for (;;) {
        const { busy, over, status } = await page.evaluate(look_at_end);
        if (!busy) {
            assert.equal(status, over ? game_over_status : '',
                'the page\'s status, whose text at the end is kept in tests/web/game_screen.js');
            return over;
        }
        if (Date.now() > deadline) {
            assert.fail(`the page did not settle in ${patience / 1000} s`);
        }
        await pause(20);
    }
}

// Waits until the page says that the game is over, and fails if it settles
// with the game not over.
async function expect_game_over(page) {
    assert.equal(await settled_game_over(page), true,
        `the page settled with the game not over; the screen:\n${await read_screen(page)}`);
}

// How long the browser may take to make a registration that the page has
// asked for: the page asks in the same moment that it adds its manifest's
// link, once its first text is shown and it has loaded.
const worker_moment = 3000;

// In the page: whether it has a service worker registered, and whether it
// has loaded, settled and asked for one, as the manifest's link shows.
async function look_at_worker() {
    return {
        registered: await navigator.serviceWorker?.getRegistration() !== undefined,
        settled: document.readyState === 'complete'
            && document.querySelector('#terminal [role="log"]')?.getAttribute('aria-busy') !== 'true'
            && document.querySelector('link[rel="manifest"]') !== null,
    };
}

// Waits until the page has registered its service worker, and fails as
// soon as the page has loaded and settled, and stayed so for a moment,
// without registering one, where navigator.serviceWorker.ready would wait
// for ever.
async function expect_worker_registered(page) {
    const deadline = Date.now() + patience;
    let settled_since = null;
    for (;;) {
        const { registered, settled } = await page.evaluate(look_at_worker);
        if (registered) {
            return;
        }
        settled_since = settled ? settled_since ?? Date.now() : null;
        if (settled_since !== null && Date.now() - settled_since > worker_moment) {
            assert.fail('the page loaded, settled and added its manifest without registering a service worker '
                + `(web/page.js registers it beside the manifest, once the first text is shown); the screen:\n${await read_screen(page)}`);
        }
        if (Date.now() > deadline) {
            assert.fail(`the page neither registered a service worker nor settled in ${patience / 1000} s`);
        }
        await pause(20);
    }
}

module.exports = { read_screen, expect_screen, settled_game_over, expect_game_over, expect_worker_registered };
