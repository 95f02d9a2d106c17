// The game's texts as the page shows them, and the page's screen as a player
// reads it: the log's text with the line being typed after it.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { patience, pause } = require('./browsers.js');

const banner = ['MATCHSTICK GAME', 'On each turn enter a value between 1 and 4'];
const invalid = 'Value entered is not valid ( Valid range: 1 =< Value >=4 )';
const wins = 'Computer wins';
const remaining = (count) => `Number of matchsticks remaining=${count}`;
const takes = (count) => `Computer takes ${count} matchsticks`;
const prompt = 'Enter value:';

// The documented game as at a terminal (tests/documented_game.txt), each
// prompt's line ending with what the player typed: its lines, and each
// turn as what was typed, the screen's lines once it is answered (up to
// the next prompt, still empty, or to the end) and where its prompt's line
// is among them.
function documented_game() {
    const lines = fs.readFileSync(path.join(__dirname, '..', 'documented_game.txt'), 'utf8').split(/\r?\n/);
    while (lines.at(-1) === '') {
        lines.pop();
    }
    const prompts = lines.flatMap((line, index) => (line.startsWith(prompt) ? [index] : []));
    assert.ok(prompts.length > 0, 'the documented game has its prompts');
    const turns = prompts.map((start, turn) => ({
        typed: lines[start].slice(prompt.length),
        screen: turn + 1 < prompts.length ? [...lines.slice(0, prompts[turn + 1]), prompt] : lines,
        start,
    }));
    return { lines, turns };
}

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

// The screen's last count lines, without the empty ones below the last,
// read from its end, so that a long log costs no more than a short one.
function screen_end(count) {
    const log = document.querySelector('#terminal [role="log"]');
    let text = document.body?.innerText ?? '';
    // Whether the first line read may be only a part of one.
    let partial = false;
    if (log) {
        let last = log;
        while (last.lastChild) {
            last = last.lastChild;
        }
        const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
        walker.currentNode = last;
        text = last.nodeType === Node.TEXT_NODE ? last.data : '';
        let node = walker.previousNode();
        for (; node && text.split('\n').length <= count + 1; node = walker.previousNode()) {
            text = node.data + text;
        }
        text += document.getElementById('line').value;
        partial = node !== null;
    }
    const shown = text.split('\n');
    while (shown.length > 0 && shown.at(-1) === '') {
        shown.pop();
    }
    return (partial ? shown.slice(1) : shown).slice(-count);
}

// Waits until the screen shows lines, or with last until its last lines are
// these, and fails with what it shows else.
async function expect_screen(page, lines, { last = false } = {}) {
    const deadline = Date.now() + patience;
    let shown;
    let compared;
    do {
        shown = last ? await page.evaluate(screen_end, lines.length + 2) : await screen_lines(page);
        compared = last ? shown.slice(-lines.length) : shown;
        if (JSON.stringify(compared) === JSON.stringify(lines)) {
            return;
        }
        await pause(20);
    } while (Date.now() < deadline);
    assert.deepEqual(compared, lines, `the screen${last ? '\'s end' : ''}:\n${shown.join('\n')}`);
}

module.exports = {
    banner, invalid, wins, remaining, takes, prompt, documented_game, read_screen, screen_lines, screen_end,
    expect_screen,
};
