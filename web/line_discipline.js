// The line discipline of the page's console, as a terminal's: what is typed
// is edited on its line until Enter sends it, with its line break, to what
// the game reads, and is echoed to the screen then.  Ctrl+D sends the line
// without a line break, and on an empty line ends the input.  Lines sent
// ahead wait for the game's reads, which take at most a piece of the bytes
// at a time.  At the key wait after the game, the next key ends the wait,
// and so does input that is waiting when it begins.  Nothing here knows of
// the page: the page hands in what is typed and shows what it is told to.

const encoder = new TextEncoder();
const end_of_input = new Uint8Array(0);

// The keys that end the key wait, as at the Windows console: a key that
// yields a character (Enter, Tab, Backspace and Escape among them), or a
// cursor, editing or function key, by the browser's names of keys.  Shift,
// Ctrl, Alt, Meta and Caps Lock alone, and other keys without a
// character, pass.
const keys_ending_the_wait = new Set([
    'Enter', 'Tab', 'Backspace', 'Escape',
    'PageUp', 'PageDown', 'End', 'Home', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown',
    'Insert', 'Delete',
]);

export function ends_key_wait(key) {
    return [...key].length === 1 || keys_ending_the_wait.has(key) || /^F([1-9]|1\d|2[0-4])$/.test(key);
}

// line_discipline({ echo, show_line }): echo(text) is called with the text
// that the screen gains when a line or a part of one is sent, show_line(line)
// whenever the line being edited changes.
export function line_discipline({ echo, show_line }) {
    let line = '';
    let sent = [];
    let waiting_read = null;
    let waiting_key = null;
    let reading = true;

    function show() {
        show_line(line);
    }

    // Sends the text, echoed, to what the game reads; no text is the end
    // of the input.
    function send(text) {
        if (text) {
            echo(text);
        }
        sent.push(text ? encoder.encode(text) : end_of_input);
        line = '';
        const read = waiting_read;
        waiting_read = null;
        read?.();
    }

    // Ends the key wait, if the game waits for a key, and says whether it did.
    function end_key_wait() {
        const key = waiting_key;
        waiting_key = null;
        key?.();
        return key !== null;
    }

    function add(text) {
        for (const character of text) {
            if (character === '\n') {
                send(`${line}\n`);
            } else if (character === '\x7f' || character === '\b') {
                line = [...line].slice(0, -1).join('');
            } else if (character === '\x04') {
                send(line);
            } else if (character >= ' ' || character === '\t') {
                line += character;
            }
        }
        show();
    }

    return {
        // The line being edited.
        get line() {
            return line;
        },

        get waiting_for_key() {
            return waiting_key !== null;
        },

        // Characters typed or pasted, control characters as a terminal takes
        // them: a line break (CR, LF or both) sends the line, DEL or BS
        // erases a character, EOT is Ctrl+D, and others are dropped.  At the
        // key wait they end it instead; once the game has ended they do
        // nothing.
        type(text) {
            if (end_key_wait() || !reading) {
                return;
            }
            add(text.replace(/\r\n?/g, '\n'));
        },

        // The line as an input method left it, in place of the line.
        replace_line(text) {
            if (!end_key_wait() && reading) {
                line = [...text].filter((character) => character >= ' ' || character === '\t').join('');
            }
            show();
        },

        // A key that ends the key wait, if the game waits for one; says
        // whether it did.
        key: end_key_wait,

        // The game's read: the next of the sent bytes, at most size of them,
        // once there are any; none at the end of the input.
        async read(size) {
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
        },

        // The game's key wait, which input already waiting ends at once.
        wait_for_key() {
            if (sent.length > 0 || line) {
                sent = [];
                line = '';
                show();
                return Promise.resolve();
            }
            return new Promise((resolve) => { waiting_key = resolve; });
        },

        // The game has ended: what is typed from now on does nothing.
        close() {
            reading = false;
            sent = [];
            line = '';
            show();
        },

        // A new game: nothing of the last one is left.
        reset() {
            reading = true;
            sent = [];
            waiting_read = null;
            waiting_key = null;
            line = '';
            show();
        },
    };
}
