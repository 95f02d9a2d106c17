// The line discipline of the page's console, as a terminal's: what is typed
// is edited on its line until Enter sends it, with its line break, to what
// the game reads, and is echoed to the screen then.  Ctrl+D sends the line
// without a line break, and on an empty line ends the input.  Lines sent
// ahead wait for the game's reads, which take at most a piece of the bytes
// at a time.  At the key wait after the game, the next key ends the wait,
// and so does input that is waiting when it begins.  It says whether the
// game waits for the player, which the page tells a screen reader.
// Nothing here knows of the page: the page hands in what is typed and shows
// what it is told to.

const encoder = new TextEncoder();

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

// A character that the line takes: not a control character, but Tab.
const on_a_line = (character) => character >= ' ' || character === '\t';

// The line being edited, as its characters (code points), which tells
// edit_line(kept, added) what changed at its end since it was last told,
// at show().
function edited_line(edit_line) {
    let characters = [];
    // Its length in UTF-16 units.  The page was last told of the line when
    // it was told units long; since then it has been kept units long at its
    // shortest, its first kept_characters characters.
    let units = 0;
    let told = 0;
    let kept = 0;
    let kept_characters = 0;

    // The page has been told of the whole line.
    function told_all() {
        told = units;
        kept = units;
        kept_characters = characters.length;
    }

    return {
        get empty() {
            return characters.length === 0;
        },

        // A character typed at the line's end, unless the line does not take it.
        add(character) {
            if (on_a_line(character)) {
                characters.push(character);
                units += character.length;
            }
        },

        erase() {
            units -= characters.pop()?.length ?? 0;
            if (units < kept) {
                kept = units;
                kept_characters = characters.length;
            }
        },

        // The line's text, which leaves it empty.
        take() {
            const text = characters.join('');
            characters = [];
            units = 0;
            kept = 0;
            kept_characters = 0;
            return text;
        },

        show() {
            if (kept < told || kept_characters < characters.length) {
                edit_line(kept, characters.slice(kept_characters).join(''));
            }
            told_all();
        },

        // In place of the line, the characters of text that it takes.
        set(text) {
            characters = [...text].filter(on_a_line);
            units = characters.join('').length;
        },

        // The page shows text as the line: it is told the whole line where
        // that is not the line.
        shown_as(text) {
            const shown = characters.join('');
            if (shown !== text) {
                edit_line(0, shown);
            }
            told_all();
        },
    };
}

// What was sent, for the game's reads: the pieces from the first that the
// game has not read whole, each as its text until the game reads it, then
// as the bytes that it has not read yet.  No text is the end of the input.
// changed() is called as a read begins to wait for more.
function sent_input(changed) {
    let sent = [];
    let first = 0;
    let waiting_read = null;

    return {
        get waiting() {
            return first < sent.length;
        },

        // A read waits for more to be sent.
        get read_waiting() {
            return waiting_read !== null;
        },

        send(text) {
            sent.push(text);
            const read = waiting_read;
            waiting_read = null;
            read?.();
        },

        // The next of the sent bytes, at most size of them, once there are
        // any; none at the end of the input.
        async read(size) {
            if (first === sent.length) {
                const sent_more = new Promise((resolve) => { waiting_read = resolve; });
                changed();
                await sent_more;
            }
            const next = typeof sent[first] === 'string' ? encoder.encode(sent[first]) : sent[first];
            if (next.length > size) {
                sent[first] = next.subarray(size);
                return next.subarray(0, size);
            }
            first += 1;
            if (first === sent.length) {
                sent = [];
                first = 0;
            }
            return next;
        },

        // Nothing sent is left.
        drop() {
            sent = [];
            first = 0;
        },

        // The read that waits, of a game that has ended, gets nothing more.
        forget_read() {
            waiting_read = null;
        },
    };
}

// line_discipline({ echo, edit_line, changed }): echo(text) is called with
// the text that the screen gains when a line or a part of one is sent,
// edit_line(kept, added) whenever the line being edited changes: the line
// is then its first kept UTF-16 units as they were, and added after them,
// and changed() whenever whether the game waits for the player may have
// changed.  Each costs what it changes, whatever the line's length.
export function line_discipline({ echo, edit_line, changed = () => {} }) {
    const line = edited_line(edit_line);
    const input = sent_input(changed);
    let waiting_key = null;
    let reading = true;

    // Sends the text, echoed, to what the game reads; no text is the end
    // of the input.
    function send(text) {
        if (text) {
            echo(text);
        }
        input.send(text);
    }

    // Ends the key wait, if the game waits for a key, and says whether it did.
    function end_key_wait() {
        const key = waiting_key;
        waiting_key = null;
        key?.();
        if (key) {
            changed();
        }
        return key !== null;
    }

    function add(text) {
        for (const character of text) {
            if (character === '\n') {
                send(`${line.take()}\n`);
            } else if (character === '\x7f' || character === '\b') {
                line.erase();
            } else if (character === '\x04') {
                send(line.take());
            } else {
                line.add(character);
            }
        }
        line.show();
    }

    // Nothing sent is left for the game, and the line is empty.
    function drop_input() {
        input.drop();
        line.take();
        line.show();
    }

    return {
        get waiting_for_key() {
            return waiting_key !== null;
        },

        // Whether what was sent waits for the game's reads.
        get input_waiting() {
            return input.waiting;
        },

        // Whether the game waits for the player, with nothing sent left to
        // read: for a line, or for a key, or it has ended.
        get idle() {
            return !reading || waiting_key !== null || input.read_waiting;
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
            changed();
        },

        // The line as an input method left it, which the page shows, in
        // place of the line.
        replace_line(text) {
            if (!end_key_wait() && reading) {
                line.set(text);
            }
            line.shown_as(text);
        },

        // A key that ends the key wait, if the game waits for one; says
        // whether it did.
        key: end_key_wait,

        // The game's read: the next of the sent bytes, at most size of them,
        // once there are any; none at the end of the input.
        read: input.read,

        // The game's key wait, which input already waiting ends at once.
        wait_for_key() {
            if (input.waiting || !line.empty) {
                drop_input();
                return Promise.resolve();
            }
            const key = new Promise((resolve) => { waiting_key = resolve; });
            changed();
            return key;
        },

        // The game has ended: what is typed from now on does nothing.
        close() {
            reading = false;
            drop_input();
            changed();
        },

        // A new game: nothing of the last one is left.
        reset() {
            reading = true;
            waiting_key = null;
            input.forget_read();
            drop_input();
            changed();
        },
    };
}
