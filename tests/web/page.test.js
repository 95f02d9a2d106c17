// The game's web page, served here and played in headless Chromium with
// real key events and taps, as a player meets it on a desktop and on a
// phone.  MATCHSTICKS_SITE is the built site, MATCHSTICKS_CHROMIUM the
// browser.

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const { devices } = require('playwright-core');
const { serve, start_browser, read_screen } = require('./page_driver.js');

const banner = ['MATCHSTICK GAME', 'On each turn enter a value between 1 and 4'];
const invalid = 'Value entered is not valid ( Valid range: 1 =< Value >=4 )';
const wins = 'Computer wins';
const remaining = (count) => `Number of matchsticks remaining=${count}`;
const takes = (count) => `Computer takes ${count} matchsticks`;
const prompt = 'Enter value:';

// The documented game at a terminal: what the player types is echoed.
const documented_game = [
    ...banner, remaining(21), `${prompt}1`, takes(4), remaining(16), `${prompt}9`, invalid, remaining(16),
    `${prompt}2`, takes(3), remaining(11), `${prompt}3`, takes(2), remaining(6), `${prompt}4`, takes(1), wins,
];
// Four turns typed on one line reach the key wait at once.
const quick_win = [
    ...banner, remaining(21), `${prompt}4 4 4 4`, takes(1), remaining(16), `${prompt}${takes(1)}`, remaining(11),
    `${prompt}${takes(1)}`, remaining(6), `${prompt}${takes(1)}`, wins,
];

const timeout = { timeout: 60000 };
let server;
let browser;

before(async () => {
    server = await serve(process.env.MATCHSTICKS_SITE);
    browser = await start_browser(process.env.MATCHSTICKS_CHROMIUM);
});

after(async () => {
    await browser?.close();
    server?.close();
});

// A page of its own, with every request, console message and page error
// that it makes kept for the test.
async function open_page(options = {}) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    const seen = { requests: [], problems: [] };
    page.on('request', (request) => seen.requests.push({ url: request.url(), loaded: seen.loaded === true }));
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning') {
            seen.problems.push(message.text());
        }
    });
    page.on('pageerror', (error) => seen.problems.push(error.message));
    page.on('load', () => { seen.loaded = true; });
    return { page, seen, close: () => context.close() };
}

// Waits until the screen shows lines, and fails with what it shows else.
async function expect_screen(page, lines) {
    let shown;
    const deadline = Date.now() + 5000;
    do {
        shown = (await read_screen(page)).lines;
        if (JSON.stringify(shown) === JSON.stringify(lines)) {
            return;
        }
        await page.waitForTimeout(20);
    } while (Date.now() < deadline);
    assert.deepEqual(shown, lines);
}

async function open_game(options) {
    const opened = await open_page(options);
    await opened.page.goto(server.url);
    await expect_screen(opened.page, [...banner, remaining(21), prompt]);
    return opened;
}

// Types text at the prompt and Enter, and waits for the screen that follows.
async function enter(page, text, lines) {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await expect_screen(page, lines);
}

async function play_documented_game(page) {
    // Where the screen shows the next prompt, still empty, after each turn.
    const next_prompts = [6, 9, 12, 15];
    for (const [turn, value] of ['1', '9', '2', '3'].entries()) {
        await enter(page, value, [...documented_game.slice(0, next_prompts[turn]), prompt]);
    }
    await enter(page, '4', documented_game);
}

// Whether the page says that the game is over; a little time first for a
// key that should change nothing.
async function game_over(page) {
    await page.waitForTimeout(200);
    const new_game = page.getByRole('button', { name: 'New game' });
    const over = await new_game.isVisible();
    assert.equal(await page.locator('#status').textContent(), over ? 'The game is over.' : '');
    return over;
}

async function wait_for_game_over(page) {
    await page.getByRole('button', { name: 'New game' }).waitFor({ state: 'visible', timeout: 5000 });
    assert.equal(await page.locator('#status').textContent(), 'The game is over.');
}

describe('on a desktop', () => {
    test('the documented game plays exactly, and its key wait passes modifiers and ends at a letter, unechoed',
        timeout, async () => {
            const { page, close } = await open_game();
            assert.equal(await page.evaluate(() => document.activeElement.closest('#terminal') !== null), true,
                'the terminal has the focus from the start');
            assert.equal(await page.getByRole('button', { name: 'Enter' }).isVisible(), false,
                'the on-screen keys stay out of the way');
            assert.equal(await game_over(page), false);
            await play_documented_game(page);
            for (const modifier of ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock']) {
                await page.keyboard.press(modifier);
                assert.equal(await game_over(page), false, `${modifier} alone passes`);
            }
            await page.keyboard.press('x');
            await wait_for_game_over(page);
            await expect_screen(page, documented_game);
            await page.keyboard.type('1\n');
            await expect_screen(page, documented_game);
            await close();
        });

    for (const key of ['x', 'ArrowLeft', 'F5', 'Escape']) {
        test(`the key wait ends at ${key}, unechoed`, timeout, async () => {
            const { page, close } = await open_game();
            await enter(page, '4 4 4 4', quick_win);
            await page.keyboard.press('Shift');
            assert.equal(await game_over(page), false);
            await page.keyboard.press(key);
            await wait_for_game_over(page);
            await expect_screen(page, quick_win);
            await close();
        });
    }

    test('New game shows only after the end and starts from the banner', timeout, async () => {
        const { page, close } = await open_game();
        await enter(page, '4 4 4', [...banner, remaining(21), `${prompt}4 4 4`, takes(1), remaining(16),
            `${prompt}${takes(1)}`, remaining(11), `${prompt}${takes(1)}`, remaining(6), prompt]);
        assert.equal(await game_over(page), false);
        await page.keyboard.press('Control+D');
        await wait_for_game_over(page);
        await page.getByRole('button', { name: 'New game' }).click();
        await expect_screen(page, [...banner, remaining(21), prompt]);
        assert.equal(await game_over(page), false);
        assert.equal(await page.evaluate(() => document.activeElement.closest('#terminal') !== null), true);
        await enter(page, '1', [...banner, remaining(21), `${prompt}1`, takes(4), remaining(16), prompt]);
        await close();
    });

    // The read rules as at a console, each from the first prompt.
    const read_cases = [
        { name: 'Backspace edits the line', keys: ['5', 'Backspace', '1', 'Enter'],
            lines: [`${prompt}1`, takes(4), remaining(16), prompt] },
        { name: 'Backspace on an empty line does nothing', keys: ['Backspace', '2', 'Enter'],
            lines: [`${prompt}2`, takes(3), remaining(16), prompt] },
        { name: 'a rejected value gets the same prompt', keys: ['0', 'Enter'],
            lines: [`${prompt}0`, invalid, remaining(21), prompt] },
        { name: 'two numbers on one line play two turns', keys: ['2', ' ', '3', 'Enter'],
            lines: [`${prompt}2 3`, takes(3), remaining(16), `${prompt}${takes(2)}`, remaining(11), prompt] },
        { name: 'letters are rejected with their line', keys: ['a', 'b', 'c', ' ', '1', 'Enter'],
            lines: [`${prompt}abc 1`, invalid, remaining(21), prompt] },
        { name: 'cursor and function keys edit nothing', keys: ['3', 'ArrowLeft', 'F2', 'Home', 'Enter'],
            lines: [`${prompt}3`, takes(2), remaining(16), prompt] },
        { name: 'Ctrl+D sends the line so far without a line break', keys: ['2', 'Control+D', '3', 'Enter'],
            lines: [`${prompt}23`, invalid, remaining(21), prompt] },
        { name: 'Ctrl+D after a part of a line, and again on the empty line, ends the input after the part',
            keys: ['2', 'Control+D', 'Control+D'], lines: [`${prompt}2${takes(3)}`, remaining(16), prompt],
            ends: true },
    ];
    for (const { name, keys, lines, ends } of read_cases) {
        test(name, timeout, async () => {
            const { page, close } = await open_game();
            for (const key of keys) {
                await page.keyboard.press(key);
            }
            await expect_screen(page, [...banner, remaining(21), ...lines]);
            if (ends) {
                await wait_for_game_over(page);
            } else {
                assert.equal(await game_over(page), false);
            }
            await close();
        });
    }

    test('Ctrl+D on an empty line writes a line break and ends the game, with no key wait', timeout, async () => {
        const { page, close } = await open_game();
        await page.keyboard.press('Control+D');
        await wait_for_game_over(page);
        const screen = await read_screen(page);
        assert.deepEqual(screen.lines, [...banner, remaining(21), prompt]);
        assert.equal(screen.cursor_row, 4, 'the cursor is on the line below the prompt');
        await close();
    });

    test('what is typed while the game loads waits for its prompts', timeout, async () => {
        const { page, close } = await open_page();
        let release;
        const typed = new Promise((resolve) => { release = resolve; });
        await page.route('**/matchsticks.wasm', async (route) => {
            await typed;
            await route.continue();
        });
        await page.goto(server.url, { waitUntil: 'domcontentloaded' });
        await page.locator('#terminal .xterm-helper-textarea').waitFor({ state: 'attached' });
        await page.keyboard.type('1\n9\n');
        release();
        await expect_screen(page, ['1', '9', ...banner, remaining(21), `${prompt}${takes(4)}`, remaining(16),
            `${prompt}${invalid}`, remaining(16), prompt]);
        await close();
    });

    test('a screen reader gets the game\'s text, and every control has a name', timeout, async () => {
        const { page, close } = await open_game();
        await enter(page, '1', [...banner, remaining(21), `${prompt}1`, takes(4), remaining(16), prompt]);
        assert.equal(await page.getAttribute('html', 'lang'), 'en');
        assert.equal(await page.title(), 'Matchsticks');
        const rows = page.getByRole('list').getByRole('listitem');
        const expected = [...banner, remaining(21), `${prompt}1`, takes(4), remaining(16), prompt];
        await page.waitForFunction((count) => document.querySelectorAll('.xterm-accessibility-tree > div')[count - 1]
            ?.textContent.startsWith('Enter value:'), expected.length);
        const read = (await rows.allTextContents()).map((row) => row.replaceAll('\u00a0', ' ').trimEnd());
        assert.deepEqual(read.slice(0, expected.length), expected);
        assert.ok(read.slice(expected.length).every((row) => row === ''));
        await page.getByRole('textbox', { name: 'Terminal input' }).waitFor({ state: 'attached' });
        for (const button of await page.getByRole('button', { includeHidden: true }).all()) {
            assert.notEqual((await button.textContent()).trim(), '');
        }
        await close();
    });

    test('the page loads only from its own origin, requests nothing once loaded, and allows no inline script',
        timeout, async () => {
            const { page, seen, close } = await open_game();
            await play_documented_game(page);
            await page.keyboard.press('Enter');
            await wait_for_game_over(page);
            await page.getByRole('button', { name: 'New game' }).click();
            await expect_screen(page, [...banner, remaining(21), prompt]);
            const origin = new URL(server.url).origin;
            assert.deepEqual(seen.requests.filter((request) => new URL(request.url).origin !== origin), []);
            assert.deepEqual(seen.requests.filter((request) => request.loaded), []);
            assert.deepEqual(seen.problems, []);
            const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
            const script_source = policy.split(';').map((part) => part.trim()).find((part) => part.startsWith('script-src'));
            assert.equal(script_source, "script-src 'self' 'wasm-unsafe-eval'");
            assert.match(policy, /default-src 'none'/);
            assert.equal(await page.locator('script:not([src])').count(), 0);
            await close();
        });

    test('the policy stops an inline script', timeout, async () => {
        const { page, seen, close } = await open_game();
        await page.evaluate(() => {
            const script = document.createElement('script');
            script.textContent = 'document.body.dataset.ran = "yes";';
            document.body.append(script);
        });
        await page.waitForTimeout(100);
        assert.equal(await page.getAttribute('body', 'data-ran'), null);
        assert.equal(seen.problems.some((problem) => problem.includes('Content Security Policy')), true);
        await close();
    });
});

describe('on a phone', () => {
    test('the on-screen keys play the game, edit the line and end the key wait', timeout, async () => {
        const { page, close } = await open_game(devices['Pixel 7']);
        for (const name of ['1', '2', '3', '4', 'Backspace', 'Enter']) {
            assert.equal(await page.getByRole('button', { name, exact: true }).isVisible(), true, `${name} shows`);
        }
        const tap = (name) => page.getByRole('button', { name, exact: true }).tap();
        const turns = [
            [['1', 'Enter'], [`${prompt}1`, takes(4), remaining(16), prompt]],
            [['3', 'Backspace', '2', 'Enter'], [`${prompt}2`, takes(3), remaining(11), prompt]],
            [['3', 'Enter'], [`${prompt}3`, takes(2), remaining(6), prompt]],
            [['4', 'Enter'], [`${prompt}4`, takes(1), wins]],
        ];
        let lines = [...banner, remaining(21), prompt];
        for (const [names, next] of turns) {
            for (const name of names) {
                await tap(name);
            }
            lines = [...lines.slice(0, -1), ...next];
            await expect_screen(page, lines);
        }
        assert.equal(await game_over(page), false);
        await tap('1');
        await wait_for_game_over(page);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true,
            'the page fits the phone\'s width');
        await close();
    });
});
