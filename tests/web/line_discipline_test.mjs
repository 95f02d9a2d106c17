// The page console's line discipline, without a browser: what is typed
// against what the screen gets and what the game reads, in the pieces that
// the game's reads take.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { ends_key_wait, line_discipline } from '../../web/line_discipline.js';

const piece = 256; // what the game's input buffer takes at a time
const decoder = new TextDecoder();

// A discipline with what it echoed, the line as its edits leave it and the
// edits, and the game's reads of it: reads() gives all that they get while
// nothing more is typed, each piece, null for the end of the input, and
// nothing for a read that waits, which the next reads() goes on with, as
// the game does.
function console_with_screen() {
    const screen = { echoed: '', line: '', edits: [] };
    const discipline = line_discipline({
        echo: (text) => { screen.echoed += text; },
        edit_line: (kept, added) => {
            assert.ok(kept <= screen.line.length, `${kept} units kept of ${screen.line.length}`);
            screen.line = screen.line.slice(0, kept) + added;
            screen.edits.push({ kept, added });
        },
    });
    let waiting = null;
    async function reads() {
        const pieces = [];
        for (;;) {
            waiting ??= discipline.read(piece);
            const next = await Promise.race([waiting, new Promise((resolve) => setImmediate(resolve))]);
            if (next === undefined) {
                return pieces;
            }
            waiting = null;
            pieces.push(next.length === 0 ? null : next);
            if (next.length === 0) {
                return pieces;
            }
        }
    }
    return { discipline, screen, reads };
}

const text_of = (pieces) => pieces.map((bytes) => (bytes === null ? null : decoder.decode(bytes)));
const spaces = (count) => ' '.repeat(count);

describe('what is typed, against what is echoed and what the game reads', () => {
    const cases = [
        { name: 'Enter sends the line with its line break', typed: '1\n', echoed: '1\n', read: ['1\n'] },
        { name: 'Backspace erases the last character', typed: '12\x7f\n', echoed: '1\n', read: ['1\n'] },
        { name: 'Backspace as BS too', typed: '12\b\n', echoed: '1\n', read: ['1\n'] },
        { name: 'Backspace on an empty line does nothing', typed: '\x7f2\n', echoed: '2\n', read: ['2\n'] },
        { name: 'Backspace erases a whole character, not half of one', typed: '\u{1f600}\x7f1\n', echoed: '1\n',
            read: ['1\n'] },
        { name: 'two lines sent ahead are two reads', typed: '1\n9\n', echoed: '1\n9\n', read: ['1\n', '9\n'] },
        { name: 'pasted lines with CR LF are lines, as typed', typed: '1\r\n2\r\n', echoed: '1\n2\n',
            read: ['1\n', '2\n'] },
        { name: 'a lone CR ends a line', typed: '3\r', echoed: '3\n', read: ['3\n'] },
        { name: 'Ctrl+D sends the line so far without a line break', typed: '2\x04', echoed: '2', read: ['2'] },
        { name: 'Ctrl+D on an empty line ends the input', typed: '\x04', echoed: '', read: [null] },
        { name: 'Ctrl+D after a part of a line, and again, ends the input after the part', typed: '2\x04\x04',
            echoed: '2', read: ['2', null] },
        { name: 'other control characters are dropped; Tab stays', typed: '\x1b1\x07\t2\n', echoed: '1\t2\n',
            read: ['1\t2\n'] },
        { name: 'a line of 255 bytes and its line break is one whole piece, not the end',
            typed: `${spaces(254)}1\n`, echoed: `${spaces(254)}1\n`, read: [`${spaces(254)}1\n`] },
        { name: 'a line of 256 bytes and its line break loses nothing beyond the piece',
            typed: `${spaces(254)}1 2\n`, echoed: `${spaces(254)}1 2\n`, read: [`${spaces(254)}1 `, '2\n'] },
        { name: 'a line of some 1000 bytes comes in whole pieces', typed: `${spaces(996)}1 2\n`,
            echoed: `${spaces(996)}1 2\n`, read: [spaces(256), spaces(256), spaces(256), `${spaces(228)}1 2\n`] },
    ];
    for (const { name, typed, echoed, read } of cases) {
        test(name, async () => {
            const { discipline, screen, reads } = console_with_screen();
            discipline.type(typed);
            assert.equal(screen.echoed, echoed);
            assert.equal(screen.line, '');
            assert.deepEqual(text_of(await reads()), read);
        });
    }

    test('a character of several bytes that straddles a piece\'s edge reaches the game whole', async () => {
        const { discipline, reads } = console_with_screen();
        const typed = `${spaces(255)}\u00e91\n`;
        discipline.type(typed);
        const pieces = await reads();
        assert.deepEqual(pieces.map((bytes) => bytes.length), [256, 3]);
        assert.deepEqual(Buffer.concat(pieces), Buffer.from(typed));
    });

    test('the line shows what is typed, as it is edited, until it is sent', () => {
        const { discipline, screen } = console_with_screen();
        const shown = [];
        for (const character of '12\x7f3') {
            discipline.type(character);
            shown.push(screen.line);
        }
        assert.deepEqual(shown, ['1', '12', '1', '13']);
        assert.equal(screen.echoed, '');
    });

    test('the page is told only what a key changes at the line\'s end, however long the line', () => {
        const { discipline, screen } = console_with_screen();
        const long = 'x'.repeat(50000);
        discipline.type(long);
        const steps = [
            ['\x7f', { kept: 49999, added: '' }],
            ['\u{1f600}', { kept: 49999, added: '\u{1f600}' }],
            ['\x7f', { kept: 49999, added: '' }],
            ['ab\x7f\x7fc', { kept: 49999, added: 'c' }],
            ['\x7f\x7fyz', { kept: 49998, added: 'yz' }],
        ];
        for (const [typed, edit] of steps) {
            const before = screen.edits.length;
            discipline.type(typed);
            assert.deepEqual(screen.edits.slice(before), [edit], JSON.stringify(typed));
        }
        assert.equal(screen.line, `${long.slice(0, -2)}yz`);
    });

    // Each erased character costs the same whatever the line's length.  The
    // page is told what a piece typed at once leaves on the line, in one
    // change, and of each key's own change, a character, when typed a key at
    // a time.  The lines are long enough that a cost of the square of their
    // length would not end: the time-out that guards against a hang fails
    // it.
    const length = 2000000;
    const long_lines = [
        { name: 'a long line and as many DELs', typed: `${'x'.repeat(length)}${'\x7f'.repeat(length)}1`, line: '1' },
        { name: 'a long line of characters of two UTF-16 units and as many DELs, each erasing a whole one',
            typed: `${'\u{1f600}'.repeat(length)}${'\x7f'.repeat(length - 1)}`, line: '\u{1f600}' },
        { name: 'a long line with a character typed and erased after it, over and over',
            typed: `${'x'.repeat(length)}${'y\x7f'.repeat(length)}`, line: 'x'.repeat(length) },
    ];
    for (const { name, typed, line } of long_lines) {
        test(`${name}, typed at once: one change, to the line that it leaves`, () => {
            const { discipline, screen } = console_with_screen();
            discipline.type(typed);
            assert.equal(screen.edits.length, 1);
            assert.ok(screen.edits[0].kept === 0 && screen.edits[0].added === line,
                'the page is told of the line that it leaves, whole');
        });
    }

    test('a long line typed and erased a key at a time: each key changes one character at the line\'s end', () => {
        const edits = [];
        let echoed = '';
        const discipline = line_discipline({
            echo: (text) => { echoed += text; },
            edit_line: (kept, added) => edits.push({ kept, added }),
        });
        const keys = 50000;
        for (const key of [...'x'.repeat(keys), '\u{1f600}', ...'\x7f'.repeat(keys)]) {
            discipline.type(key);
        }
        const expected = [
            ...Array.from({ length: keys }, (_, units) => ({ kept: units, added: 'x' })),
            { kept: keys, added: '\u{1f600}' },
            { kept: keys, added: '' },
            ...Array.from({ length: keys - 1 }, (_, erased) => ({ kept: keys - 1 - erased, added: '' })),
        ];
        assert.equal(edits.length, expected.length);
        assert.deepEqual(edits.filter((edit, index) => edit.kept !== expected[index].kept
            || edit.added !== expected[index].added).slice(0, 3), []);
        discipline.type('\n');
        assert.equal(echoed, 'x\n');
    });

    test('a read that finds nothing waits for the next line', async () => {
        const { discipline, reads } = console_with_screen();
        assert.deepEqual(await reads(), []);
        discipline.type('4\n');
        assert.deepEqual(text_of(await reads()), ['4\n']);
    });
});

// What an input method composes is on the page's line before the
// discipline hears of it, which then takes the line as it is left.
describe('the line as an input method leaves it', () => {
    const cases = [
        { name: 'is the line, which keys edit on and send', composed: '\u{1f600}12', typed: '\x7f\n', line: '',
            echoed: '\u{1f600}1\n', read: ['\u{1f600}1\n'] },
        { name: 'loses its control characters, and the page is told so', composed: '1\x072', typed: '', line: '12',
            echoed: '', read: [] },
        { name: 'is undone once the game has ended', closed: true, composed: '3', typed: '\n', line: '', echoed: '',
            read: [] },
    ];
    for (const { name, closed = false, composed, typed, line, echoed, read } of cases) {
        test(name, async () => {
            const { discipline, screen, reads } = console_with_screen();
            if (closed) {
                discipline.close();
            }
            screen.line = composed;
            discipline.replace_line(composed);
            discipline.type(typed);
            assert.equal(screen.line, line);
            assert.equal(screen.echoed, echoed);
            assert.deepEqual(text_of(await reads()), read);
        });
    }
});

describe('the key wait', () => {
    test('ends at the next key or typed character, which is not typed', async () => {
        const { discipline, screen } = console_with_screen();
        let ended = false;
        const wait = discipline.wait_for_key().then(() => { ended = true; });
        await new Promise(setImmediate);
        assert.equal(ended, false);
        assert.equal(discipline.waiting_for_key, true);
        discipline.type('x');
        await wait;
        assert.equal(screen.line, '');
        assert.equal(discipline.waiting_for_key, false);
        assert.equal(discipline.key(), false, 'a key after the wait ends nothing');
    });

    for (const [name, typed] of [['a line sent ahead', '1\n'], ['a part of a line', '1'], ['the end of the input', '\x04']]) {
        test(`ends at once with ${name} waiting`, async () => {
            const { discipline } = console_with_screen();
            discipline.type(typed);
            await discipline.wait_for_key();
            assert.equal(discipline.waiting_for_key, false);
        });
    }

    test('keys that end it and keys that pass', () => {
        const ending = ['a', 'Z', '1', ' ', '\u00e9', 'Enter', 'Tab', 'Backspace', 'Escape', 'ArrowLeft', 'ArrowUp',
            'ArrowRight', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F1', 'F9', 'F10',
            'F12', 'F19', 'F24'];
        const passing = ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Dead', 'Unidentified', 'AudioVolumeUp',
            'MediaPlayPause', 'NumLock', 'F25', 'F0', 'Fn', 'Process'];
        assert.deepEqual(ending.filter((key) => !ends_key_wait(key)), []);
        assert.deepEqual(passing.filter((key) => ends_key_wait(key)), []);
    });
});

describe('after the game', () => {
    test('typing does nothing once it has ended', async () => {
        const { discipline, screen, reads } = console_with_screen();
        discipline.close();
        discipline.type('1\n');
        assert.equal(screen.echoed, '');
        assert.deepEqual(await reads(), []);
    });

    test('a new game reads only its own lines, though the last one read a part of those sent ahead', async () => {
        const { discipline, reads } = console_with_screen();
        discipline.type('4 4 4 4\n1\n2\n');
        assert.equal(decoder.decode(await discipline.read(piece)), '4 4 4 4\n');
        await discipline.wait_for_key();
        discipline.close();
        discipline.reset();
        discipline.type('3\n');
        assert.deepEqual(text_of(await reads()), ['3\n']);
    });

    test('a new game starts clean: nothing typed for the last one is read', async () => {
        const { discipline, screen, reads } = console_with_screen();
        discipline.type('4 4 4 4\n1\n2');
        discipline.close();
        discipline.reset();
        assert.equal(screen.line, '');
        assert.deepEqual(await reads(), []);
        discipline.type('3\n');
        assert.deepEqual(text_of(await reads()), ['3\n']);
    });
});

// Whether the game waits for the player, which the page shows as the log
// no longer busy: the page hears of it only at changed(), so what it last
// heard must be so after every step.  A step is typed text, 'read' (the
// game's read, which takes what is sent or waits), 'key wait', 'key',
// 'close' or 'reset'; idle is whether the game then waits, after each.
describe('whether the game waits for the player', () => {
    const cases = [
        { name: 'not before its first read, and while it reads none; once a read waits for a line, and while a line is typed',
            steps: ['read', '1', '\x7f', '2'], idle: [false, true, true, true, true] },
        { name: 'not once a line is sent, until the game has read it and waits for the next',
            steps: ['read', '1\n', 'read', 'read'], idle: [false, true, false, false, true] },
        { name: 'not with two lines sent ahead, until both are read', steps: ['read', '1\n2\n', 'read', 'read', 'read'],
            idle: [false, true, false, false, false, true] },
        { name: 'not once the input ends, until the game has ended', steps: ['read', '\x04', 'read', 'close'],
            idle: [false, true, false, false, true] },
        { name: 'at the key wait, and not once a key ends it', steps: ['key wait', 'key', 'close'],
            idle: [false, true, false, true] },
        { name: 'not once a typed character ends the key wait', steps: ['key wait', 'x'], idle: [false, true, false] },
        { name: 'not at a key wait that a line sent ahead ends at once', steps: ['1\n', 'key wait'],
            idle: [false, false, false] },
        { name: 'once the game has ended, and not once a new one starts, until its read waits',
            steps: ['read', 'close', '1\n', 'reset', 'read'], idle: [false, true, true, true, false, true] },
    ];
    for (const { name, steps, idle } of cases) {
        test(name, async () => {
            let told = null;
            const discipline = line_discipline({ echo: () => {}, edit_line: () => {},
                changed: () => { told = discipline.idle; } });
            const seen = [discipline.idle];
            let waiting = null;
            for (const step of steps) {
                if (step === 'read') {
                    waiting ??= discipline.read(piece);
                    // What the read gets, once it has it.
                    const got = await Promise.race([waiting, new Promise((resolve) => setImmediate(resolve))]);
                    if (got !== undefined) {
                        waiting = null;
                    }
                } else if (step === 'key wait') {
                    discipline.wait_for_key();
                } else if (step === 'key') {
                    discipline.key();
                } else if (step === 'close') {
                    discipline.close();
                } else if (step === 'reset') {
                    // The new game reads anew; the last game's read is forgotten.
                    discipline.reset();
                    waiting = null;
                } else {
                    discipline.type(step);
                }
                seen.push(discipline.idle);
                if (told !== null) {
                    assert.equal(told, discipline.idle, `the page was last told otherwise, after ${JSON.stringify(step)}`);
                }
            }
            assert.deepEqual(seen, idle);
        });
    }
});
