// The game's reads and writes against the browser's event loop, with no
// DOM: the page hands in its clock, its way to a task of its own and what
// shows text.  The game reads the lines sent ahead without waiting, in
// slices of a few milliseconds and a thousand reads at most; between them
// what it wrote is shown, and the browser draws and takes the player's
// keys, so that a long paste keeps the page going, and what a slice shows
// is bounded on the fastest machine too.

const slice_time = 10;
const slice_reads = 1000;

// batched_output(write, changed): what the game writes, and the lines
// echoed, gathered until the game waits, so that write(text), the log and a
// screen reader, gets whole texts.  add(text) gathers, and what is gathered
// is written in a microtask, so that what a task writes goes as one, unless
// it is held, as while the game reads on through a slice; release() writes
// it at once and holds no more.  all_shown says whether all was written,
// and changed() is called whenever that changes.
export function batched_output(write, changed = () => {}) {
    let unshown = '';
    let held = false;

    function write_unshown() {
        if (held || !unshown) {
            return;
        }
        const text = unshown;
        unshown = '';
        write(text);
        changed();
    }

    return {
        get all_shown() {
            return !unshown;
        },
        add(text) {
            if (!text) {
                return;
            }
            const was_shown = !unshown;
            unshown += text;
            if (was_shown) {
                queueMicrotask(write_unshown);
                changed();
            }
        },
        hold() {
            held = true;
        },
        release() {
            held = false;
            write_unshown();
        },
    };
}

// read_in_slices({ input, output, now, next_task }): the game's read(size)
// of input (the line discipline) in slices, which hold output (a
// batched_output) while they last; now() is the clock in milliseconds and
// next_task() a promise that resolves in a task of its own.  A read that
// ends a slice releases the output; if lines are waiting still the next
// slice begins in the next task, else at the read that the player's next
// line answers, its time counted from then.
export function read_in_slices({ input, output, now, next_task }) {
    let slice_end = 0;
    let reads_left = 0;

    return async function read(size) {
        if (input.input_waiting && reads_left > 0 && now() < slice_end) {
            reads_left -= 1;
            output.hold();
            return input.read(size);
        }
        output.release();
        if (input.input_waiting) {
            await next_task();
        }
        const bytes = await input.read(size);
        slice_end = now() + slice_time;
        reads_left = slice_reads - 1;
        return bytes;
    };
}
