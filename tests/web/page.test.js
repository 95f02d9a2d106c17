// The game's web page, served here and played in a browser engine with real
// key events and taps, as a player meets it on a desktop and on a phone.
// MATCHSTICKS_SITE is the built site, MATCHSTICKS_ENGINE the engine (see
// browsers.js); what an engine cannot do is skipped there, with the reason.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { pathToFileURL } = require('node:url');
const { case_patience, cannot_in, launch } = require('./browsers.js');
const { serve } = require('./static_server.js');
const { read_screen, expect_screen, settled_game_over, expect_game_over, expect_worker_registered } =
    require('./game_screen.js');
const { banner, prompt, take, invalid, win, transcript, turns } = require('./documented_game.js');

const spaces = (count) => ' '.repeat(count);
const first_screen = banner + prompt(21);
// A line of the player's, echoed, and the computer's take and prompt after it.
const took = (typed, count, remaining) => `${typed}\n${take(count)}${prompt(remaining)}`;
// The answers to three turns of 4 on one line, and four such turns, which
// reach the key wait at once.
const three_answers = `${take(1)}${prompt(16)}${take(1)}${prompt(11)}${take(1)}${prompt(6)}`;
const quick_win = `${first_screen}4 4 4 4\n${three_answers}${take(1)}${win}`;

const engine = process.env.MATCHSTICKS_ENGINE ?? 'chromium';
const cannot = cannot_in(engine);
const timeout = { timeout: case_patience };
let server;
let browser;

before(async () => {
    server = await serve(process.env.MATCHSTICKS_SITE);
    browser = await launch(engine);
});

after(async () => {
    await browser?.close();
    await server?.stop();
});

async function open_game(options) {
    const page = await browser.open(options);
    await page.goto(server.url);
    await expect_screen(page, first_screen);
    return page;
}

// Types text at the prompt and Enter, and waits for the screen that follows.
async function enter(page, text, screen) {
    await page.type(`${text}\n`);
    await expect_screen(page, screen);
}

async function play_documented_game(page) {
    for (const { typed, screen } of turns) {
        await page.type(typed);
        await expect_screen(page, screen);
    }
}

// Whether the page says that the game is over, once it has done what the
// last key set going.
const game_over = settled_game_over;
const wait_for_game_over = expect_game_over;

// Where the focus is, whether the line shows, and whether the on-screen
// keys are 'on', 'off' (disabled, as a screen reader says) or 'mixed'.
const focus_and_line = (page) => page.evaluate(() => {
    const disabled = new Set([...document.querySelectorAll('#keys button')].map((button) => button.disabled));
    return {
        focused: document.activeElement?.id || document.activeElement?.tagName,
        line_shown: document.getElementById('line').checkVisibility(),
        keys: disabled.size > 1 ? 'mixed' : disabled.has(true) ? 'off' : 'on',
    };
});
const focused = async (page) => (await focus_and_line(page)).focused;

// Text as an input method composes it and then commits it, as most phones'
// keyboards type, through Chromium's own protocol.
async function compose(page, text) {
    await page.cdp('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await page.cdp('Input.insertText', { text });
}

// In the page: from now on, each write to the log as the most lines of an
// element that it added (a block of the log, or what the line being
// written gained) and how many timer tasks and frames the browser had run
// before it, as window.log_writes.
function watch_log_writes() {
    const writes = [];
    const ran = { timers: 0, frames: 0 };
    const timer = () => {
        ran.timers += 1;
        setTimeout(timer);
    };
    const frame = () => {
        ran.frames += 1;
        requestAnimationFrame(frame);
    };
    setTimeout(timer);
    requestAnimationFrame(frame);
    const lines = (node) => node.textContent.split('\n').length - 1;
    new MutationObserver((records) => {
        const added = records.flatMap((record) => [...record.addedNodes]);
        writes.push({ ...ran, longest_block: added.reduce((most, node) => Math.max(most, lines(node)), 0) });
    }).observe(document.querySelector('#terminal [role="log"]'), { childList: true, subtree: true });
    window.log_writes = writes;
}

// In the page: from now on, each edit of the line, the text that it put in
// the place of the units from start to end, as window.line_edits.
function watch_line_edits() {
    const line = document.getElementById('line');
    window.line_edits = [];
    line.setRangeText = (added, start, end, ...rest) => {
        window.line_edits.push({ added, start, end });
        HTMLInputElement.prototype.setRangeText.call(line, added, start, end, ...rest);
    };
    Object.defineProperty(line, 'value', {
        set(value) {
            window.line_edits.push({ added: value, start: 0, end: Infinity });
            Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(line, value);
        },
        get: () => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(line),
        configurable: true,
    });
}

// Each keydown's key and whether it was prevented, seen after the page's
// own handlers, as page.evaluate(() => window.keydowns).
function watch_keydowns(page) {
    return page.evaluate(() => {
        window.keydowns = [];
        window.addEventListener('keydown', (event) => {
            window.keydowns.push({ key: event.key, prevented: event.defaultPrevented });
        }, { capture: true });
    });
}

describe(`on a desktop, in ${engine}`, () => {
    test('the documented game plays exactly, with the line focused and no on-screen keys', timeout, async () => {
        const page = await open_game();
        assert.equal(await focused(page), 'line', 'the line has the focus from the start');
        assert.equal(await page.evaluate(() => document.getElementById('keys').checkVisibility()), false,
            'the on-screen keys stay out of the way');
        assert.equal(await game_over(page), false);
        await play_documented_game(page);
        assert.equal(await game_over(page), false, 'the key wait');
        await page.press('x');
        await wait_for_game_over(page);
        await expect_screen(page, transcript);
        assert.deepEqual(await focus_and_line(page), { focused: 'new-game', line_shown: false, keys: 'off' },
            'New game takes the focus from the line, which takes nothing more and goes, and so do the keys');
        await page.type('1');
        await expect_screen(page, transcript);
        assert.equal(await game_over(page), true);
        await page.close();
    });

    // The keys at the key wait: those that yield a character or are a
    // function, cursor or editing key end it, unechoed, doing nothing else
    // (Enter and Space do not go on to the New game that takes the focus),
    // and so does text that an input method composes; modifiers alone and
    // keys without a character pass.
    const ending_keys = ['F1', 'F5', 'F12', 'F13', 'F24', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End',
        'PageUp', 'PageDown', 'Insert', 'Delete', 'Enter', 'Tab', 'Backspace', 'Escape', 'x', '7', ' '];
    const passing_keys = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Dead', 'AudioVolumeUp'];
    const key_wait_cases = [
        ...ending_keys.map((key) => ({ name: JSON.stringify(key), key, ends: true })),
        ...passing_keys.map((key) => ({ name: JSON.stringify(key), key, ends: false })),
        { name: 'text composed by an input method', composed: 'x', ends: true },
    ];
    for (const { name, key, composed, ends } of key_wait_cases) {
        const skip = (composed ? cannot.cdp : cannot.press(key)) ?? false;
        test(`at the key wait, ${name} ${ends ? 'ends it, unechoed, with its default prevented, and New game takes the focus' : 'passes'}`,
            { ...timeout, skip }, async () => {
                const page = await open_game();
                await enter(page, '4 4 4 4', quick_win);
                await watch_keydowns(page);
                await (composed ? compose(page, composed) : page.press(key));
                if (ends) {
                    await wait_for_game_over(page);
                    await expect_screen(page, quick_win);
                    if (key) {
                        const keydowns = await page.evaluate(() => window.keydowns);
                        assert.deepEqual(keydowns.filter((keydown) => keydown.key === key),
                            [{ key, prevented: true }], 'nothing else is done with the key');
                    }
                    assert.equal(await game_over(page), true, 'the key starts no new game');
                    assert.equal(await focused(page), 'new-game');
                } else {
                    assert.equal(await game_over(page), false, `${key} alone passes`);
                    await page.press('x');
                    await wait_for_game_over(page);
                    await expect_screen(page, quick_win);
                }
                await page.close();
            });
    }

    // A key held at the key wait goes on as the keyboard repeats it, on the
    // New game that has the focus by then: Enter presses a button as it
    // goes down, Space as it comes up.  Only a new press starts a game.
    const held_keys = [
        { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
        { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
    ];
    for (const held of held_keys) {
        test(`at the key wait, ${JSON.stringify(held.key)} held down ends it, and its repeats start no new game`,
            { ...timeout, skip: cannot.cdp ?? false }, async () => {
                const page = await open_game();
                await enter(page, '4 4 4 4', quick_win);
                await page.cdp('Input.dispatchKeyEvent', { type: 'keyDown', ...held });
                await wait_for_game_over(page);
                for (let repeat = 0; repeat < 3; repeat += 1) {
                    await page.cdp('Input.dispatchKeyEvent', { type: 'keyDown', autoRepeat: true, ...held });
                }
                await page.cdp('Input.dispatchKeyEvent', { type: 'keyUp', ...held, text: undefined });
                await expect_screen(page, quick_win);
                assert.equal(await game_over(page), true, 'the held key starts no new game');
                assert.equal(await focused(page), 'new-game');
                await page.press(held.key);
                await expect_screen(page, first_screen);
                await page.close();
            });
    }

    // New game, which has the focus once the game has ended, by the mouse
    // and by the keys that press a button.
    const new_game_presses = [
        { by: 'a click', press: (page) => page.click('#new-game') },
        { by: 'Enter', press: (page) => page.press('Enter') },
        { by: 'Space', press: (page) => page.press(' ') },
    ];
    for (const { by, press } of new_game_presses) {
        test(`New game shows only after the end, with the focus and without the line; ${by} starts a game from the banner, its line focused`,
            timeout, async () => {
                const page = await open_game();
                await enter(page, '4 4 4', `${first_screen}4 4 4\n${three_answers}`);
                assert.equal(await game_over(page), false);
                await page.press('Control+D');
                await wait_for_game_over(page);
                assert.deepEqual(await focus_and_line(page), { focused: 'new-game', line_shown: false, keys: 'off' });
                await press(page);
                await expect_screen(page, first_screen);
                assert.equal(await game_over(page), false);
                assert.deepEqual(await focus_and_line(page), { focused: 'line', line_shown: true, keys: 'on' });
                await enter(page, '1', first_screen + took('1', 4, 16));
                await page.close();
            });
    }

    test('New game starts clean: nothing typed ahead for the last game plays in the next', timeout, async () => {
        const page = await open_game();
        await page.paste('4 4 4 4\n1\n2 2\n3');
        await wait_for_game_over(page);
        await page.click('#new-game');
        await expect_screen(page, first_screen);
        assert.equal(await game_over(page), false);
        assert.equal(await page.evaluate(() => document.getElementById('line').value), '');
        await page.close();
    });

    test('input waiting when the key wait begins ends it: four winning turns and a line, pasted at once',
        timeout, async () => {
            const page = await open_game();
            await page.paste('4 4 4 4\n1\n');
            await wait_for_game_over(page);
            await expect_screen(page, `${first_screen}4 4 4 4\n1\n${three_answers}${take(1)}${win}`);
            await page.close();
        });

    // A long paste keeps the page going: the game answers it in many tasks,
    // between which the browser runs its timers and draws, and what the log
    // shows is laid out in blocks of its own, so that it costs what is new,
    // not what is on the screen already.  How fast is the benchmark's.
    test('20,000 lines pasted at once are answered in 20 writes of the log at least, with timers and frames between them, in blocks of at most 100 lines, and the log keeps a terminal\'s scrollback at its end',
        timeout, async () => {
            const page = await open_game();
            await page.evaluate(watch_log_writes);
            await page.paste(`${'9\n'.repeat(19999)}1\n`);
            await expect_screen(page, `${first_screen}${'9\n'.repeat(19999)}1\n${`${invalid}${prompt(21)}`.repeat(19999)}${
                take(4)}${prompt(16)}`, { end: true });
            const writes = await page.evaluate(() => window.log_writes);
            // The first is the paste's echo.
            const answers = writes.slice(1);
            assert.ok(answers.length >= 20, `the game answered in ${answers.length} writes`);
            assert.ok(answers.at(-1).timers > answers[0].timers, 'no timer ran while the game answered');
            assert.ok(answers.at(-1).frames > answers[0].frames, 'no frame was drawn while the game answered');
            assert.deepEqual(writes.map((write) => write.longest_block).filter((lines) => lines > 100), [],
                'blocks of more than 100 lines');
            const lines = await page.evaluate(() => document.querySelector('#terminal [role="log"]').textContent
                .split('\n').length - 1);
            assert.ok(lines >= 10000 && lines < 11000, `the log keeps the last 10,000 lines, not ${lines}`);
            await page.wait_for(() => {
                const terminal = document.getElementById('terminal');
                return terminal.scrollTop + terminal.clientHeight >= terminal.scrollHeight - 1;
            });
            await page.close();
        });

    // What is typed costs what it changes on the line, however long the line.
    test('a line of 60,000 characters pasted with as many DELs after it is erased at once, and the next line answered',
        timeout, async () => {
            const page = await open_game();
            await page.evaluate(watch_line_edits);
            await page.paste(`${'x'.repeat(60000)}${'\x7f'.repeat(60000)}1\n`);
            await expect_screen(page, first_screen + took('1', 4, 16));
            const edits = await page.evaluate(() => window.line_edits);
            assert.ok(edits.length <= 1 && edits.every(({ added, start, end }) => added.length + end - start <= 1),
                `the line was edited as ${JSON.stringify(edits).slice(0, 200)}`);
            await page.close();
        });

    test('Backspace at the end of a line of 60,000 characters erases its last in place', timeout, async () => {
        const page = await open_game();
        await page.paste('x'.repeat(60000));
        await expect_screen(page, first_screen + 'x'.repeat(60000));
        await page.evaluate(watch_line_edits);
        await page.press('Backspace');
        await expect_screen(page, first_screen + 'x'.repeat(59999));
        assert.deepEqual(await page.evaluate(() => window.line_edits), [{ added: '', start: 59999, end: 60000 }]);
        await page.close();
    });

    // The read rules as at a console, each from the first prompt; a step is
    // a key, { paste } for pasted text or { composed } for text that an
    // input method composes.  screen is what follows the first prompt then,
    // and shown what follows it before the last step.
    const rejected = (typed, remaining) => `${typed}\n${invalid}${prompt(remaining)}`;
    const read_cases = [
        { name: 'Backspace edits the line', steps: ['5', 'Backspace', '1', 'Enter'], screen: took('1', 4, 16) },
        { name: 'Backspace erases on the screen too', steps: ['1', '2', 'Backspace', 'Enter'], shown: '1',
            screen: took('1', 4, 16) },
        { name: 'Backspace erases a whole character of two UTF-16 units',
            steps: [{ paste: '\u{1F600}' }, 'Backspace', '1', 'Enter'], screen: took('1', 4, 16) },
        { name: 'Backspace on an empty line does nothing', steps: ['Backspace', '2', 'Enter'],
            screen: took('2', 3, 16) },
        { name: 'a rejected value gets the same prompt', steps: ['0', 'Enter'], screen: rejected('0', 21) },
        { name: 'two numbers on one line play two turns', steps: ['2', ' ', '3', 'Enter'],
            screen: `${took('2 3', 3, 16)}${take(2)}${prompt(11)}` },
        { name: 'letters are rejected with their line', steps: ['a', 'b', 'c', ' ', '1', 'Enter'],
            screen: rejected('abc 1', 21) },
        { name: 'cursor and function keys edit nothing', steps: ['3', 'ArrowLeft', 'F2', 'Home', 'Delete', 'Enter'],
            screen: took('3', 2, 16) },
        { name: 'text composed by an input method is typed on the line', steps: [{ composed: '2' }, 'Enter'],
            screen: took('2', 3, 16) },
        { name: 'pasted lines are lines as typed', steps: [{ paste: '1\n2' }, 'Enter'], shown: `${took('1', 4, 16)}2`,
            screen: `${took('1', 4, 16)}${took('2', 3, 11)}` },
        // The game reads the page's input in pieces of 256 bytes: a line
        // that fills one is not the end of the input, and what lies beyond
        // one is read on, a character of two bytes across the edge too.
        { name: 'a line of 255 bytes', steps: [{ paste: `${spaces(253)}1\n` }], screen: took(`${spaces(253)}1`, 4, 16) },
        { name: 'a line of 256 bytes, one whole piece', steps: [{ paste: `${spaces(254)}1\n` }],
            screen: took(`${spaces(254)}1`, 4, 16) },
        { name: 'a line of 257 bytes, its second number at the piece\'s edge', steps: [{ paste: `${spaces(253)}1 2\n` }],
            screen: `${took(`${spaces(253)}1 2`, 4, 16)}${take(3)}${prompt(11)}` },
        { name: 'a line of 1000 bytes', steps: [{ paste: `${spaces(996)}1 2\n` }],
            screen: `${took(`${spaces(996)}1 2`, 4, 16)}${take(3)}${prompt(11)}` },
        { name: 'a character of two bytes across the piece\'s edge', steps: [{ paste: `${spaces(254)}2\u00e9 1\n` }],
            screen: `${took(`${spaces(254)}2\u00e9 1`, 3, 16)}${invalid}${prompt(16)}` },
        { name: 'Ctrl+D sends the line so far without a line break', steps: ['2', 'Control+D', '3', 'Enter'],
            screen: rejected('23', 21) },
        // The game ends its last line at the end of the input.
        { name: 'Ctrl+D after a part of a line, and again on the empty line, ends the input after the part',
            steps: ['2', 'Control+D', 'Control+D'], screen: `2${take(3)}${prompt(16)}\n`, ends: true },
    ];
    for (const { name, steps, shown, screen, ends } of read_cases) {
        const skip = steps.some((step) => step.composed) ? cannot.cdp ?? false : false;
        test(name, { ...timeout, skip }, async () => {
            const page = await open_game();
            for (const [index, step] of steps.entries()) {
                if (shown && index === steps.length - 1) {
                    await expect_screen(page, first_screen + shown);
                }
                if (step.paste !== undefined) {
                    await page.paste(step.paste);
                } else if (step.composed !== undefined) {
                    await compose(page, step.composed);
                } else {
                    await page.press(step);
                }
            }
            await expect_screen(page, first_screen + screen);
            if (ends) {
                await wait_for_game_over(page);
            } else {
                assert.equal(await game_over(page), false);
            }
            await page.close();
        });
    }

    test('Ctrl+D on an empty line writes a line break and ends the game, with no key wait', timeout, async () => {
        const page = await open_game();
        await page.press('Control+D');
        await wait_for_game_over(page);
        assert.equal(await read_screen(page), `${first_screen}\n`);
        await page.close();
    });

    test('what is typed while the game loads waits for its prompts', timeout, async () => {
        const page = await browser.open();
        const release = server.hold('/matchsticks.wasm');
        try {
            await page.goto(server.url, { until: 'domcontentloaded' });
            await page.wait_for(() => document.activeElement?.id === 'line');
            await page.type('1\n9\n');
            assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '');
        } finally {
            release();
        }
        await expect_screen(page, `1\n9\n${first_screen}${take(4)}${prompt(16)}${invalid}${prompt(16)}`);
        await page.close();
    });

    test('a screen reader gets the game\'s text as a log, not busy at the prompt, the line by its label, every control by its name, and the rules outside the console',
        timeout, async () => {
            const page = await open_game();
            await enter(page, '1', first_screen + took('1', 4, 16));
            // The screen may be whole before the game reads again: read the
            // log once the page has settled, at the prompt.
            assert.equal(await game_over(page), false, 'the page settles at the prompt, with the game going on');
            const read = await page.evaluate(() => {
                const name = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
                const logs = [...document.querySelectorAll('[role="log"]')];
                const line = document.getElementById('line');
                return {
                    lang: document.documentElement.lang,
                    title: document.title,
                    logs: logs.map((log) => ({ in_terminal: log.closest('#terminal') !== null,
                        busy: log.getAttribute('aria-busy'),
                        text: [...log.childNodes].filter((node) => node !== line)
                            .map((node) => node.textContent).join('') })),
                    line: { label: line.getAttribute('aria-label'), in_log: logs[0]?.contains(line) },
                    keys: name(document.getElementById('keys')),
                    buttons: [...document.querySelectorAll('button')].map(name),
                    texts: [...document.querySelectorAll('main p')].filter((text) => text.textContent
                        && text.checkVisibility() && !text.closest('#terminal')).map((text) => text.textContent),
                };
            });
            assert.equal(read.lang, 'en');
            assert.equal(read.title, 'Matchsticks');
            assert.deepEqual(read.logs, [{ in_terminal: true, busy: null, text: first_screen + took('1', 4, 16) }]);
            assert.equal(read.line.label, 'Your input');
            assert.equal(read.keys, 'Keys');
            assert.deepEqual(read.buttons, ['1', '2', '3', '4', 'Backspace', 'Enter', 'New game']);
            assert.deepEqual(read.texts,
                ['Take 1 to 4 matchsticks a turn; the one left to take the last matchstick loses.']);
            await page.close();
        });

    test('the page loads only from its own origin, requests nothing once loaded, and allows no inline script',
        timeout, async () => {
            const page = await open_game();
            // The worker keeps the site once it is up, having fetched it
            // whole; after that, a game costs no request.
            await expect_worker_registered(page);
            assert.equal(await page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), true,
                'the page\'s service worker is up');
            const requested = server.requests.length;
            await play_documented_game(page);
            await page.press('Enter');
            await wait_for_game_over(page);
            await page.click('#new-game');
            await expect_screen(page, first_screen);
            assert.deepEqual(server.requests.slice(requested), []);
            const origin = new URL(server.url).origin;
            const other_origins = await page.evaluate((own) => performance.getEntriesByType('resource')
                .map((entry) => entry.name).filter((name) => new URL(name).origin !== own), origin);
            assert.deepEqual(other_origins, []);
            if (!cannot.problems) {
                assert.deepEqual(page.problems, []);
            }
            const { policy, inline_scripts } = await page.evaluate(() => ({
                policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
                inline_scripts: document.querySelectorAll('script:not([src])').length,
            }));
            const directives = policy.split(';').map((part) => part.trim());
            assert.ok(directives.includes("script-src 'self' 'wasm-unsafe-eval'"), policy);
            assert.ok(directives.includes("default-src 'none'"), policy);
            assert.ok(directives.includes("style-src 'self'"), policy);
            assert.equal(inline_scripts, 0);
            await page.close();
        });

    // As the browser reads the attributes, which drops a value that it does
    // not know; WebKitGTK has no enterKeyHint to read it by.
    test('the line asks a phone\'s keyboard for digits, with a key that sends', timeout, async () => {
        const page = await open_game();
        assert.deepEqual(await page.evaluate(() => {
            const line = document.getElementById('line');
            return { mode: line.inputMode,
                enter: 'enterKeyHint' in line ? line.enterKeyHint : line.getAttribute('enterkeyhint') };
        }), { mode: 'numeric', enter: 'send' });
        await page.close();
    });

    test('the policy stops an inline script', timeout, async () => {
        const page = await open_game();
        const outcome = await page.evaluate(() => new Promise((resolve) => {
            document.addEventListener('securitypolicyviolation', (event) => resolve({
                directive: event.effectiveDirective, ran: document.body.dataset.ran ?? null,
            }));
            const script = document.createElement('script');
            script.textContent = 'document.body.dataset.ran = "yes";';
            // An inline script that is allowed runs as it is added.
            document.body.append(script);
            if (document.body.dataset.ran) {
                resolve({ directive: null, ran: document.body.dataset.ran });
            }
        }));
        assert.deepEqual(outcome, { directive: 'script-src-elem', ran: null });
        await page.close();
    });
});

describe(`on a phone, in ${engine}`, { skip: cannot.phone ?? false }, () => {
    // Every focus that the line takes, as page.evaluate(() => window.line_focused).
    const watch_line_focus = (page) => page.evaluate(() => {
        window.line_focused = 0;
        document.getElementById('line').addEventListener('focus', () => { window.line_focused += 1; });
    });
    const tap_key = (page, name) => page.tap(`#keys button:nth-child(${['1', '2', '3', '4', 'Backspace', 'Enter']
        .indexOf(name) + 1})`);

    test('the on-screen keys play a whole game, with the line never focused, so that the phone\'s keyboard stays down',
        timeout, async () => {
            const page = await open_game({ phone: true });
            await watch_line_focus(page);
            assert.notEqual(await focused(page), 'line');
            const names = await page.evaluate(() => [...document.querySelectorAll('#keys button')]
                .filter((button) => button.checkVisibility()).map((button) => button.textContent));
            assert.deepEqual(names, ['1', '2', '3', '4', 'Backspace', 'Enter']);
            const tapped_turns = [
                [['1', 'Enter'], took('1', 4, 16)],
                [['3', 'Backspace', '2', 'Enter'], took('2', 3, 11)],
                [['3', 'Enter'], took('3', 2, 6)],
                [['4', 'Enter'], `4\n${take(1)}${win}`],
            ];
            let screen = first_screen;
            for (const [keys, next] of tapped_turns) {
                for (const key of keys) {
                    await tap_key(page, key);
                }
                screen += next;
                await expect_screen(page, screen);
            }
            assert.equal(await game_over(page), false);
            await tap_key(page, '1');
            await wait_for_game_over(page);
            await expect_screen(page, screen);
            assert.equal(await page.evaluate(() => window.line_focused), 0, 'the line never took the focus');
            assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true,
                'the page fits the phone\'s width');
            await page.close();
        });

    test('at the end the line goes, and with its focus the phone\'s keyboard, and the keys are off; New game takes the focus, and the next game\'s line waits for a tap',
        timeout, async () => {
            const page = await open_game({ phone: true });
            await page.tap('#line');
            assert.equal(await focused(page), 'line');
            await enter(page, '4 4 4 4', quick_win);
            await tap_key(page, '1');
            await wait_for_game_over(page);
            assert.deepEqual(await focus_and_line(page), { focused: 'new-game', line_shown: false, keys: 'off' });
            await tap_key(page, '2');
            await expect_screen(page, quick_win);
            await page.tap('#new-game');
            await expect_screen(page, first_screen);
            const next = await focus_and_line(page);
            assert.equal(next.line_shown, true);
            assert.equal(next.keys, 'on');
            assert.notEqual(next.focused, 'line', 'the phone\'s keyboard stays down');
            await page.close();
        });

    test('a tap on the line gives it the focus, and the on-screen keys keep it there', timeout, async () => {
        const page = await open_game({ phone: true });
        await page.tap('#line');
        assert.equal(await focused(page), 'line');
        await tap_key(page, '2');
        assert.equal(await focused(page), 'line');
        await tap_key(page, 'Enter');
        await expect_screen(page, first_screen + took('2', 3, 16));
        assert.equal(await focused(page), 'line');
        await page.close();
    });
});

// Where the page cannot play it says why and what to do, in place of the
// console, the on-screen keys and the end; on a page that plays none of
// it shows (the screen reader's case above reads every text shown).
describe(`where it cannot play, in ${engine}`, () => {
    // The parts of the page shown, of the console's, the keys', the end's
    // and the reasons', with the reason's text and its links, and every
    // element still marked busy, which nothing will settle.
    const shown = (page) => page.evaluate(() => {
        const reasons = [...document.querySelectorAll('.reason')].filter((reason) => reason.checkVisibility());
        return {
            parts: ['terminal', 'keys', 'end'].filter((id) => document.getElementById(id).checkVisibility()),
            reasons: reasons.map((reason) => reason.id || 'no-script'),
            text: reasons.map((reason) => reason.textContent.replace(/\s+/g, ' ')).join(''),
            links: reasons.flatMap((reason) => [...reason.querySelectorAll('a')].map((link) => link.href)),
            busy: [...document.querySelectorAll('[aria-busy="true"]')].map((element) => element.outerHTML.slice(0, 40)),
        };
    });
    const phone = !cannot.phone;

    // Most browsers load no module from a file; one that does plays.
    test('opened from a file it plays, or says why and to serve its folder or play at the site', timeout, async (t) => {
        const page = await browser.open({ phone });
        const index = path.join(path.resolve(process.env.MATCHSTICKS_SITE), 'index.html');
        await page.goto(pathToFileURL(index).href);
        // Either says why, or the game writes.
        await page.wait_for(() => document.getElementById('from-file').checkVisibility()
            || document.querySelector('#terminal [role="log"]').textContent !== '');
        const seen = await shown(page);
        if (seen.reasons.length === 0) {
            t.diagnostic(`${engine} plays from a file`);
            await expect_screen(page, first_screen);
        } else {
            assert.deepEqual(seen.parts, [], 'the reason takes the place of the console, the keys and the end');
            assert.deepEqual(seen.reasons, ['from-file']);
            assert.deepEqual(seen.busy, [], 'nothing stays busy');
            assert.match(seen.text,
                /from a file.*any web server.*python3 -m http\.server.*http:\/\/localhost:8000\/; or play at https:\/\//);
            assert.equal(seen.links.length, 1);
            assert.match(seen.links[0], /^https:\/\/[^/]+\//, 'a link to the project\'s site');
        }
        await page.close();
    });

    test('with scripts off it says so in place of the console', { ...timeout, skip: cannot.scripts ?? false },
        async () => {
            const page = await browser.open({ phone, scripts: false });
            await page.goto(server.url);
            assert.deepEqual(await shown(page), { parts: [], reasons: ['no-script'], links: [], busy: [],
                text: 'The game is a script, and scripts are off in this browser: allow them for this page to play.' });
            await page.close();
        });

    test('without WebAssembly it says that the browser cannot run the game', { ...timeout, skip: cannot.cdp ?? false },
        async () => {
            const page = await browser.open({ phone });
            await page.cdp('Page.enable');
            await page.cdp('Page.addScriptToEvaluateOnNewDocument', { source: 'delete globalThis.WebAssembly;' });
            await page.goto(server.url);
            // The page's own script runs too, and gives up.
            await page.wait_for(() => document.getElementById('status').textContent !== '');
            const seen = await shown(page);
            assert.deepEqual(seen.parts, []);
            assert.deepEqual(seen.reasons, ['old-browser']);
            assert.match(seen.text, /needs JavaScript modules and WebAssembly: open the page in a current browser/);
            assert.deepEqual(seen.busy, [], 'nothing stays busy');
            await page.close();
        });

    // As where a deploy lost the game's WebAssembly: the page says so, and
    // nothing waits for a game that never comes.
    test('where the game\'s file is missing it says that the game could not be started, and nothing stays busy',
        timeout, async () => {
            const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'site-'));
            fs.cpSync(process.env.MATCHSTICKS_SITE, copy, { recursive: true });
            fs.rmSync(path.join(copy, 'matchsticks.wasm'));
            const without_game = await serve(copy);
            try {
                const page = await browser.open({ phone });
                await page.goto(without_game.url);
                await page.wait_for(() => document.getElementById('status').textContent !== '');
                const status = await page.evaluate(() => document.getElementById('status').textContent);
                assert.match(status, /^The game could not be started: /);
                assert.deepEqual((await shown(page)).busy, [], 'nothing stays busy');
                await page.close();
            } finally {
                await without_game.stop();
                fs.rmSync(copy, { recursive: true, force: true });
            }
        });
});
