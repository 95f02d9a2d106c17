// The game's texts as the page shows them, and the page's screen as a player
// reads it: the log's text with the line being typed after it.

const assert = require('node:assert/strict');
const { pause } = require('./browsers.js');

const banner = ['MATCHSTICK GAME', 'On each turn enter a value between 1 and 4'];
const invalid = 'Value entered is not valid ( Valid range: 1 =< Value >=4 )';
const wins = 'Computer wins';
const remaining = (count) => `Number of matchsticks remaining=${count}`;
const takes = (count) => `Computer takes ${count} matchsticks`;
const prompt = 'Enter value:';

// What the player sees; where the page has no log (the browser's error
// page, say), the page's text.
function read_screen(page) {
    return page.evaluate(() => {
        const log = document.querySelector('#terminal [role="log"]');
        return log ? log.textContent + document.getElementById('line').value : document.body?.innerText ?? '';
    });
}

// The screen as its lines, without the empty ones below the last.
async function screen_lines(page) {
    const lines = (await read_screen(page)).split('\n');
    while (lines.length > 0 && lines.at(-1) === '') {
        lines.pop();
    }
    return lines;
}

// Waits until the screen shows lines, or with last until its last lines are
// these, and fails with what it shows else.
async function expect_screen(page, lines, { last = false, wait = 5000 } = {}) {
    const deadline = Date.now() + wait;
    let shown;
    let compared;
    do {
        shown = await screen_lines(page);
        compared = last ? shown.slice(-lines.length) : shown;
        if (JSON.stringify(compared) === JSON.stringify(lines)) {
            return;
        }
        await pause(20);
    } while (Date.now() < deadline);
    assert.deepEqual(compared, lines, `the screen:\n${shown.join('\n')}`);
}

// In the page: from now on, the longest wait between two frames, and when
// the next paste came, as window.frames_watched.
function watch_frames() {
    const watched = { longest: 0, pasted: null, done: false };
    window.frames_watched = watched;
    document.addEventListener('paste', () => { watched.pasted = performance.now(); }, { capture: true, once: true });
    let last = performance.now();
    const frame = (time) => {
        watched.longest = Math.max(watched.longest, time - last);
        last = time;
        if (!watched.done) {
            requestAnimationFrame(frame);
        }
    };
    requestAnimationFrame(frame);
}

// In the page: at each frame, until the screen's last lines are these or
// wait ms have passed, whether they are, the time since the paste, the
// longest wait between frames, and the screen's last lines.  Only the
// screen's end is read, from its last text back.
function frames_until(lines, wait) {
    const watched = window.frames_watched;
    const log = document.querySelector('#terminal [role="log"]');
    const line = document.getElementById('line');
    const start = performance.now();
    const screen_end = () => {
        const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
        let last = log;
        while (last.lastChild) {
            last = last.lastChild;
        }
        walker.currentNode = last;
        let text = last.nodeType === Node.TEXT_NODE ? last.data : '';
        let node = walker.previousNode();
        for (; node && text.length < 4000; node = walker.previousNode()) {
            text = node.data + text;
        }
        const shown = (text + line.value).split('\n');
        while (shown.length > 0 && shown.at(-1) === '') {
            shown.pop();
        }
        // The first line, but where it may be only a part of one.
        return node ? shown.slice(1) : shown;
    };
    return new Promise((resolve) => {
        const look = () => {
            const shown = screen_end();
            const ended = JSON.stringify(shown.slice(-lines.length)) === JSON.stringify(lines);
            if (ended || performance.now() - start > wait) {
                watched.done = true;
                resolve({ ended, took: performance.now() - watched.pasted, longest: watched.longest,
                    shown: shown.slice(-lines.length - 2) });
            } else {
                requestAnimationFrame(look);
            }
        };
        look();
    });
}

// Pastes text and waits, for at most wait ms, until the screen's last
// lines are these, and fails with what it shows else; gives the time from
// the paste until then and the longest wait between two frames meanwhile,
// in ms.
async function paste_until(page, text, lines, { wait = 20000 } = {}) {
    await page.evaluate(watch_frames);
    await page.paste(text);
    const { ended, took, longest, shown } = await page.evaluate(frames_until, lines, wait);
    assert.ok(ended, `the screen ends, ${(took / 1000).toFixed(1)} s after the paste:\n${shown.join('\n')}`);
    return { took, longest };
}

module.exports = {
    banner, invalid, wins, remaining, takes, prompt, read_screen, screen_lines, expect_screen, paste_until,
};
