// The page around the game: a console of its own, a log of the game's text
// with the line being typed right after it, wired to the line discipline
// and to the game's reads in slices; the key wait after the computer's win;
// the on-screen keys; a new game once one has ended; the log busy until the
// game is settled; and the service worker that keeps the page for offline.
// Each file is named with the site's version, set when the site is built, so
// that a browser's cache never mixes the files of two versions.

import load_game from './matchsticks.mjs?v=@VERSION@';
import { ends_key_wait, line_discipline } from './line_discipline.js?v=@VERSION@';
import { batched_output, read_in_slices } from './read_slices.js?v=@VERSION@';

const terminal = document.getElementById('terminal');
const output = document.getElementById('output');
const log_element = output.parentElement;
const line = document.getElementById('line');
const status = document.getElementById('status');
const new_game_button = document.getElementById('new-game');
const touch_screen = window.matchMedia('(pointer: coarse)');

// The log, in blocks of whole lines, each laid out on its own, and after
// them the line that the game writes, on which the typed line follows; so
// what is shown costs what is new, however long the log.  It keeps the
// last scrollback lines at least, as a terminal keeps its scrollback,
// dropping its oldest blocks beyond them, and it follows the game.
const scrollback = 10000;
const block_lines = 100;

function console_log() {
    // The blocks, oldest first, with how many lines each ends; the last is
    // the line being written, if it has begun.
    let blocks = [{ element: output, lines: 0 }];
    let writing = output;
    let lines = 0;

    function add_block(element, count) {
        line.before(element);
        blocks.push({ element, lines: count });
        lines += count;
    }

    function to_writing(text) {
        if (!writing) {
            writing = document.createElement('span');
            add_block(writing, 0);
        }
        writing.append(text);
        if (text.endsWith('\n')) {
            blocks.at(-1).lines += 1;
            lines += 1;
            writing = null;
        }
    }

    return {
        write(text) {
            // The line being written ends first; whole lines go in blocks.
            const first_end = writing ? text.indexOf('\n') + 1 : 0;
            const last_break = text.lastIndexOf('\n');
            if (first_end > 0) {
                to_writing(text.slice(0, first_end));
            }
            for (let start = first_end; start <= last_break;) {
                let end = start;
                let count = 0;
                while (count < block_lines && end <= last_break) {
                    end = text.indexOf('\n', end) + 1;
                    count += 1;
                }
                add_block(Object.assign(document.createElement('div'), { textContent: text.slice(start, end) }), count);
                start = end;
            }
            if (last_break + 1 < text.length) {
                to_writing(text.slice(last_break + 1));
            }
            while (lines - blocks[0].lines >= scrollback) {
                const oldest = blocks.shift();
                lines -= oldest.lines;
                if (oldest.element === output) {
                    output.textContent = '';
                } else {
                    oldest.element.remove();
                }
            }
            terminal.scrollTop = terminal.scrollHeight;
        },

        clear() {
            for (const { element } of blocks) {
                if (element !== output) {
                    element.remove();
                }
            }
            output.textContent = '';
            blocks = [{ element: output, lines: 0 }];
            writing = output;
            lines = 0;
        },
    };
}

const log = console_log();

// The log is busy, as a screen reader and the page's tests read it, until
// the game is settled: it waits for a line or a key, or has ended, all that
// it wrote is shown, and nothing typed waits for it.  It is busy from here,
// until the game's first read; a page whose script does not run, where the
// game cannot start, is never busy.
let settled = false;
log_element.setAttribute('aria-busy', 'true');
function show_settled() {
    const now = discipline.idle && batch.all_shown;
    if (now !== settled) {
        settled = now;
        if (settled) {
            log_element.removeAttribute('aria-busy');
        } else {
            log_element.setAttribute('aria-busy', 'true');
        }
    }
}

// What the game writes, and the lines echoed, shown in batches, and the
// game's reads in slices, each the next task of its own: a message, which a
// hidden page does not hold back as it does timers.
const decoder = new TextDecoder();
let shown_before = false;
const batch = batched_output((text) => {
    log.write(text);
    // Two frames on, the one that shows the first text is on the screen,
    // not only drawn.
    if (!shown_before) {
        shown_before = true;
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(after_first_text)));
    }
}, show_settled);

const discipline = line_discipline({
    echo: batch.add,
    // The caret stays at the line's end.
    edit_line: (kept, added) => line.setRangeText(added, kept, line.value.length, 'end'),
    changed: show_settled,
});

const next_slice = new MessageChannel();
const read_input = read_in_slices({
    input: discipline,
    output: batch,
    now: () => performance.now(),
    next_task: () => new Promise((resolve) => {
        next_slice.port1.onmessage = resolve;
        next_slice.port2.postMessage(null);
    }),
});

// The game waits, or has ended: all that it wrote is shown.
const game_waits = batch.release;

// Where the main pointer is a finger, the on-screen keys are the way in, and
// the line takes the focus only when tapped, so that the phone's keyboard
// stays down.
function take_focus() {
    if (!touch_screen.matches) {
        line.focus();
    }
}

// The key wait, wherever the focus is.  The key that ends it does nothing
// else: it is not typed, F5 does not reload, Tab does not move the focus.
window.addEventListener('keydown', (event) => {
    if (discipline.waiting_for_key && ends_key_wait(event.key)) {
        event.preventDefault();
        event.stopPropagation();
        discipline.key();
    }
}, { capture: true });

// The keys that edit the line as at a terminal; the caret stays at its end.
const keys_that_edit_nothing = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'Delete']);
line.addEventListener('keydown', (event) => {
    if (event.isComposing) {
        return;
    }
    if (event.key === 'Enter') {
        discipline.type('\n');
    } else if (event.key === 'Backspace') {
        discipline.type('\x7f');
    } else if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'd') {
        discipline.type('\x04');
    } else if (!keys_that_edit_nothing.has(event.key)) {
        return;
    }
    event.preventDefault();
});

// Characters, from a keyboard or a phone's, go through the discipline;
// what an input method composes is taken as it leaves the line.
line.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertText' && event.data !== null) {
        event.preventDefault();
        discipline.type(event.data);
    } else if (event.inputType === 'deleteContentBackward') {
        event.preventDefault();
        discipline.type('\x7f');
    } else if (event.inputType === 'insertFromPaste' || event.inputType === 'insertFromDrop') {
        event.preventDefault();
    }
});
line.addEventListener('input', (event) => {
    if (!event.isComposing) {
        discipline.replace_line(line.value);
    }
});
line.addEventListener('compositionend', () => discipline.replace_line(line.value));

// Pasted text is lines as typed, wherever the focus is.
document.addEventListener('paste', (event) => {
    event.preventDefault();
    discipline.type(event.clipboardData?.getData('text/plain') ?? '');
});

// A click in the console puts the focus on its line, as at a terminal, but
// for a selection of its text.
terminal.addEventListener('click', () => {
    if (window.getSelection().isCollapsed) {
        take_focus();
    }
});

// What the on-screen keys type, as the keyboard's keys do.  A tap keeps the
// focus where it was.
const on_screen_input = { Backspace: '\x7f', Enter: '\n' };
const on_screen_keys = document.querySelectorAll('#keys button');
for (const button of on_screen_keys) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
        const name = button.textContent;
        discipline.type(on_screen_input[name] ?? name);
    });
}

// The line takes nothing more, so it goes, and with its focus a phone's
// keyboard, and the on-screen keys are off; New game takes the focus, so
// that Enter or Space starts the next game, and is brought into view on a
// screen shorter than the page.
function game_over() {
    game_waits();
    discipline.close();
    status.textContent = 'The game is over.';
    line.blur();
    line.hidden = true;
    on_screen_keys.forEach((button) => { button.disabled = true; });
    new_game_button.hidden = false;
    new_game_button.scrollIntoView({ block: 'nearest' });
    new_game_button.focus({ preventScroll: true });
}

// The key that ended the key wait, held down, repeats on New game once it
// has the focus; only a new press starts a game.
new_game_button.addEventListener('keydown', (event) => {
    if (event.repeat) {
        event.preventDefault();
    }
});

// Once the game's first text is on the screen and the page has loaded,
// what only the browser needs: the manifest and the tab's icon, which would
// take connections from the game's own files on a slow network, and the
// worker that keeps the page for offline, whose cache holds one version
// whole.  Until then the page's icon is an empty one of its own, which
// costs no request, so that the browser does not ask the host for its
// favicon.ico.  Some browsers run the page's module only once the page has
// loaded.
function after_load() {
    document.head.append(Object.assign(document.createElement('link'),
        { rel: 'manifest', href: 'manifest.webmanifest?v=@VERSION@' }));
    Object.assign(document.querySelector('link[rel="icon"]'), { type: 'image/svg+xml', href: 'icon.svg?v=@VERSION@' });
    navigator.serviceWorker?.register('service_worker.js');
}

function after_first_text() {
    if (document.readyState === 'complete') {
        after_load();
    } else {
        window.addEventListener('load', after_load);
    }
}

take_focus();
try {
    const game = await load_game({
        // The game's files are the page's version too.
        locateFile: (file) => `${file}?v=@VERSION@`,
        read_input,
        write_output: (bytes) => batch.add(decoder.decode(bytes, { stream: true })),
        wait_for_key: () => {
            game_waits();
            return discipline.wait_for_key();
        },
        game_over,
    });
    new_game_button.addEventListener('click', () => {
        status.textContent = '';
        new_game_button.hidden = true;
        discipline.reset();
        log.clear();
        line.hidden = false;
        on_screen_keys.forEach((button) => { button.disabled = false; });
        take_focus();
        game._play_matchsticks();
    });
    // What was typed while the game loaded waits for its first read.
    game._play_matchsticks();
} catch (error) {
    status.textContent = `The game could not be started: ${error.message}`;
    // Nothing more comes.
    log_element.removeAttribute('aria-busy');
}
