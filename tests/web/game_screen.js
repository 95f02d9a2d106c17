// The game's texts as the page shows them, and the page's screen as a player
// reads it: the log's text with the line being typed after it.

const assert = require('node:assert/strict');

const banner = ['MATCHSTICK GAME', 'On each turn enter a value between 1 and 4'];
const invalid = 'Value entered is not valid ( Valid range: 1 =< Value >=4 )';
const wins = 'Computer wins';
const remaining = (count) => `Number of matchsticks remaining=${count}`;
const takes = (count) => `Computer takes ${count} matchsticks`;
const prompt = 'Enter value:';

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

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

module.exports = {
    banner, invalid, wins, remaining, takes, prompt, pause, read_screen, screen_lines, expect_screen,
};
