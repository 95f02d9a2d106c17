// The game's reads in slices and its output in batches, without a browser:
// wired as the page wires them, around the line discipline, with a clock
// that moves only as the game spends it and the browser's tasks run only
// when the case runs them, so that where each slice ends is exact.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { line_discipline } from '../../web/line_discipline.js';
import { batched_output, read_in_slices } from '../../web/read_slices.js';

const decoder = new TextDecoder();
// All that the microtasks queued so far go on to do is done.
const settle = () => new Promise(setImmediate);

// The page's console with what happens in it, in order, as events: 'write'
// for each write to the screen (whose texts are writes), 'read' for each
// read that the game is answered, and 'task' as the browser runs the task
// that a slice waits for.  run_tasks() runs those tasks, one at a time,
// until none is left.  settled lists each change of whether the game is
// settled, as the page hears of them: it waits for the player with all
// that it wrote shown.
function page_console() {
    const events = [];
    const writes = [];
    const clock = { now: 0 };
    const tasks = [];
    const settled = [false];
    const changed = () => {
        const now = discipline.idle && output.all_shown;
        if (now !== settled.at(-1)) {
            settled.push(now);
        }
    };
    const output = batched_output((text) => {
        events.push('write');
        writes.push(text);
    }, changed);
    const discipline = line_discipline({ echo: output.add, edit_line: () => {}, changed });
    const read = read_in_slices({
        input: discipline, output, now: () => clock.now,
        next_task: () => new Promise((resolve) => { tasks.push(resolve); }),
    });
    async function run_tasks() {
        await settle();
        while (tasks.length > 0) {
            events.push('task');
            tasks.shift()();
            await settle();
        }
    }
    return { events, writes, clock, settled, discipline, output, read, run_tasks };
}

// The game: each line that it reads answered, each answer costing cost ms.
async function play(game_console, cost) {
    for (let line = 1; ; line += 1) {
        const bytes = await game_console.read(256);
        if (bytes.length === 0) {
            return;
        }
        game_console.events.push('read');
        game_console.clock.now += cost;
        game_console.output.add(`answer to ${decoder.decode(bytes)}`);
    }
}

// Events with each run of reads as one, 'read×count'.
function runs(events) {
    const collapsed = [];
    for (const event of events) {
        const last = collapsed.at(-1);
        if (event === 'read' && last?.startsWith('read×')) {
            collapsed[collapsed.length - 1] = `read×${Number(last.slice(5)) + 1}`;
        } else {
            collapsed.push(event === 'read' ? 'read×1' : event);
        }
    }
    return collapsed;
}

const numbered_lines = (first, count) => Array.from({ length: count }, (_, index) => `${first + index}\n`);

describe('lines sent ahead at once', () => {
    // waited: how long the game waited for the paste, which no slice counts.
    const floods = [
        { name: '2,500 lines that cost no time: slices of 1,000 reads', lines: 2500, cost: 0,
            slices: [1000, 1000, 500] },
        { name: '1,000 lines: one slice', lines: 1000, cost: 0, slices: [1000] },
        { name: '1,001 lines: a slice and a read', lines: 1001, cost: 0, slices: [1000, 1] },
        { name: '25 lines of 1 ms each: slices of 10 ms', lines: 25, cost: 1, slices: [10, 10, 5] },
        { name: '7 lines of 4 ms each: a slice ends at its first read at 10 ms', lines: 7, cost: 4,
            slices: [3, 3, 1] },
        { name: '3 lines, each longer than a slice: a slice each', lines: 3, cost: 25, slices: [1, 1, 1] },
        { name: '25 lines of 1 ms each, pasted after a second of waiting: slices of 10 ms from the first read',
            lines: 25, cost: 1, waited: 1000, slices: [10, 10, 5] },
    ];
    for (const { name, lines, cost, waited = 0, slices } of floods) {
        test(`${name}, a task between them, each slice's answers one write, all in order`, async () => {
            const game_console = page_console();
            play(game_console, cost);
            await settle();
            game_console.clock.now += waited;
            game_console.discipline.type(numbered_lines(1, lines).join(''));
            await game_console.run_tasks();
            assert.deepEqual(runs(game_console.events), ['write',
                ...slices.flatMap((count, index) => [...(index > 0 ? ['task'] : []), `read×${count}`, 'write'])]);
            let first = 1;
            const answers = slices.map((count) => {
                const answered = numbered_lines(first, count).map((line) => `answer to ${line}`).join('');
                first += count;
                return answered;
            });
            assert.deepEqual(game_console.writes, [numbered_lines(1, lines).join(''), ...answers],
                'the echo, then each slice\'s answers');
        });
    }
});

// What a screen reader and the page's tests wait for: the game settled
// only once it waits for the player, with all that it wrote shown.
describe('the game settled', () => {
    test('at each prompt, and not from a line typed until its answer is shown and the game waits again',
        async () => {
            const game_console = page_console();
            play(game_console, 1);
            await settle();
            assert.deepEqual(game_console.settled, [false, true], 'at the first read');
            for (const line of ['1\n', '9\n']) {
                game_console.discipline.type(line);
                assert.equal(game_console.settled.at(-1), false, 'as the line is sent');
                await game_console.run_tasks();
            }
            assert.deepEqual(game_console.settled, [false, true, false, true, false, true]);
        });

    test('not from a paste of 2,500 lines until the last is answered and shown, between its slices too',
        async () => {
            const game_console = page_console();
            play(game_console, 0);
            await settle();
            game_console.discipline.type(numbered_lines(1, 2500).join(''));
            await game_console.run_tasks();
            assert.deepEqual(runs(game_console.events),
                ['write', 'read×1000', 'write', 'task', 'read×1000', 'write', 'task', 'read×500', 'write']);
            assert.deepEqual(game_console.settled, [false, true, false, true], 'settled only at the first read and the last');
        });

    test('what is written is shown only once its microtask writes it, or at once when released', async () => {
        const seen = [];
        const output = batched_output(() => {}, () => seen.push(output.all_shown));
        assert.equal(output.all_shown, true);
        output.add('a');
        output.add('b');
        assert.deepEqual(seen, [false]);
        await settle();
        output.hold();
        output.add('c');
        await settle();
        assert.equal(output.all_shown, false, 'held');
        output.release();
        assert.deepEqual(seen, [false, true, false, true]);
    });
});

test('lines typed one at a time: each echoed, and answered as the game waits again, with no task taken', async () => {
    const game_console = page_console();
    play(game_console, 1);
    await settle();
    for (const line of ['1\n', '9\n', '2\n']) {
        game_console.discipline.type(line);
        await game_console.run_tasks();
    }
    assert.deepEqual(game_console.events, ['write', 'read', 'write', 'write', 'read', 'write', 'write', 'read', 'write']);
    assert.deepEqual(game_console.writes, ['1\n', 'answer to 1\n', '9\n', 'answer to 9\n', '2\n', 'answer to 2\n']);
});

describe('the output', () => {
    // Steps: a string is added, 'tick' lets the microtasks run, 'mark'
    // puts a | among the writes, the others call the output's own.
    const cases = [
        { name: 'what a task adds is one write, once its microtasks run', steps: ['a', 'b', 'mark', 'tick', 'c', 'tick'],
            writes: ['|', 'ab', 'c'] },
        { name: 'held, it writes nothing, however long, until its release writes all at once, in order',
            steps: ['hold', 'a', 'tick', 'b', 'tick', 'mark', 'release', 'mark'], writes: ['|', 'ab', '|'] },
        { name: 'a release with nothing gathered writes nothing, and after it what is added goes in a microtask',
            steps: ['release', 'hold', 'release', 'a', 'mark', 'tick'], writes: ['|', 'a'] },
    ];
    for (const { name, steps, writes } of cases) {
        test(name, async () => {
            const written = [];
            const output = batched_output((text) => written.push(text));
            for (const step of steps) {
                if (step === 'tick') {
                    await settle();
                } else if (step === 'mark') {
                    written.push('|');
                } else if (step === 'hold' || step === 'release') {
                    output[step]();
                } else {
                    output.add(step);
                }
            }
            await settle();
            assert.deepEqual(written, writes);
        });
    }
});
