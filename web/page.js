// The page around the game: a terminal that serves as the game's console,
// with the line editing of a terminal, the key wait after the computer's
// win, the on-screen keys, and a new game once one has ended.

import { Terminal } from './xterm.mjs';
import load_game from './matchsticks.mjs';

const end_of_input = new Uint8Array(0);
const columns_wanted = 60; // the game's longest line fits in one row
const largest_font = 16;
const smallest_font = 11;

// The keys that end the key wait, as at the Windows console: a key that
// yields a character (Enter, Tab, Backspace and Escape among them), or a
// cursor, editing or function key.  Shift, Ctrl, Alt, Meta and Caps Lock
// alone, and other keys without a character, pass.
const keys_ending_the_wait = new Set([
    'Enter', 'Tab', 'Backspace', 'Escape',
    'PageUp', 'PageDown', 'End', 'Home', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown',
    'Insert', 'Delete',
]);

function ends_key_wait(key) {
    return [...key].length === 1 || keys_ending_the_wait.has(key) || /^F([1-9]|1\d|2[0-4])$/.test(key);
}

// What the on-screen keys type, as the keyboard's keys do.
const on_screen_input = { Backspace: '\x7f', Enter: '\r' };

function cell_width(font_size) {
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${font_size}px monospace`;
    return context.measureText('0123456789').width / 10;
}

// The font as large as lets the game's lines fit the page's width, and as
// many columns as fit then, 80 at the most.
function layout(width) {
    const font_size = Math.max(smallest_font,
        Math.min(largest_font, Math.floor(largest_font * width / (columns_wanted * cell_width(largest_font)))));
    const columns = Math.min(80, Math.floor(width / cell_width(font_size)) - 1);
    return { font_size, columns };
}

const terminal_element = document.getElementById('terminal');
const status = document.getElementById('status');
const new_game_button = document.getElementById('new-game');

const { font_size, columns } = layout(terminal_element.clientWidth);
const terminal = new Terminal({
    cols: columns,
    rows: 24,
    fontSize: font_size,
    fontFamily: 'monospace',
    convertEol: true,
    screenReaderMode: true,
});
terminal.open(terminal_element);
terminal.focus();
// A phone turned on its side gets a larger font or more columns.
window.addEventListener('resize', () => {
    const resized = layout(terminal_element.clientWidth);
    terminal.options.fontSize = resized.font_size;
    terminal.resize(resized.columns, terminal.rows);
});

// The line discipline of a terminal: what is typed is echoed and edited on
// its line until Enter sends it, with its line break, to what the game
// reads.  Ctrl+D sends the line without a line break, and on an empty line
// ends the input.  Lines typed ahead wait for the game's reads, also while
// the game loads; once it has ended, typing does nothing.
let playing = true;
let line = '';
let sent = [];
let waiting_read = null;
let waiting_key = null;

function send(bytes) {
    sent.push(bytes);
    if (waiting_read) {
        const read = waiting_read;
        waiting_read = null;
        read();
    }
}

// Ends the key wait, if the game waits for a key, and says whether it did.
function end_key_wait() {
    const key = waiting_key;
    waiting_key = null;
    key?.();
    return key !== null;
}

function type(data) {
    if (!playing || end_key_wait()) {
        return;
    }
    // Cursor, function and Alt keys come as escape sequences: no editing
    // of a line here.
    if (data.startsWith('\x1b')) {
        return;
    }
    for (const character of data) {
        if (character === '\r') {
            terminal.write('\r\n');
            send(new TextEncoder().encode(`${line}\n`));
            line = '';
        } else if (character === '\x7f' || character === '\b') {
            if (line) {
                line = [...line].slice(0, -1).join('');
                terminal.write('\b \b');
            }
        } else if (character === '\x04') {
            send(line ? new TextEncoder().encode(line) : end_of_input);
            line = '';
        } else if (character >= ' ' || character === '\t') {
            line += character;
            terminal.write(character);
        }
    }
}

// The next of the sent bytes, at most size of them, once there are any.
async function read_input(size) {
    if (sent.length === 0) {
        await new Promise((resolve) => { waiting_read = resolve; });
    }
    const next = sent[0];
    if (next.length <= size) {
        sent.shift();
        return next;
    }
    sent[0] = next.subarray(size);
    return next.subarray(0, size);
}

function wait_for_key() {
    return new Promise((resolve) => { waiting_key = resolve; });
}

terminal.onData(type);
// During the key wait no key reaches the terminal: the one that ends it is
// not echoed, and F5 does not reload the page.  What a touch screen's
// keyboard types comes as data, and ends it there.
terminal.attachCustomKeyEventHandler((event) => {
    if (!waiting_key) {
        return true;
    }
    if (event.type === 'keydown' && ends_key_wait(event.key)) {
        event.preventDefault();
        end_key_wait();
    }
    return false;
});

for (const button of document.querySelectorAll('#keys button')) {
    // The terminal keeps the focus, so that a keyboard types on.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
        const name = button.textContent;
        type(on_screen_input[name] ?? name);
    });
}

function game_over() {
    playing = false;
    status.textContent = 'The game is over.';
    new_game_button.hidden = false;
}

try {
    const game = await load_game({
        read_input,
        write_output: (bytes) => terminal.write(bytes),
        wait_for_key,
        game_over,
    });
    const play = () => {
        status.textContent = '';
        new_game_button.hidden = true;
        playing = true;
        line = '';
        sent = [];
        terminal.reset();
        terminal.focus();
        game._play_matchsticks();
    };
    new_game_button.addEventListener('click', play);
    // What was typed while the game loaded waits for its first read.
    game._play_matchsticks();
} catch (error) {
    status.textContent = `The game could not be started: ${error.message}`;
}
