// The game's texts, taken from the documented game (tests/documented_game.txt,
// a whole game as at a terminal) by their places in it and by its numbers,
// so that no test writes a text of the game.  With "\r" removed, its line 1
// and line 2 are the banner; the prompt for a count is line 3 with its count
// (the digits that end it) as the count, and line 4 without what the player
// typed (the digits, with a sign or not, that end it); line 5, with its one
// number as the count, reports a take; line 8, after the second prompt,
// rejects a value; the last line is the win.  Each text ends with its line
// break, but the prompt, on whose second line the player types.  A file of
// another shape fails as this module loads.
//
//   banner, prompt(count), take(count), invalid, win    the texts
//   prompt_end      the prompt's second line, after which the player types
//   transcript      the documented game as the screen shows it at the end
//   turns           each line that the player typed, with its line break,
//                   and the screen up to the next prompt, or to the end
//   source(expected, at)
//                   where the text that expected, written with these texts,
//                   holds at its character at is kept: 'tests/documented_game.txt:5:
//                   ' and that line, or null where no text of the game is there

const fs = require('node:fs');
const path = require('node:path');

const file = path.join(__dirname, '..', 'documented_game.txt');

function shape_error(what) {
    return new Error(`${file}: ${what}`);
}

function read_documented_game() {
    const lines = fs.readFileSync(file, 'utf8').replaceAll('\r', '').split('\n');
    if (lines.at(-1) === '') {
        lines.pop();
    }
    if (lines.length < 8) {
        throw shape_error(`${lines.length} lines, not the 8 at least of a banner, two prompts and a rejection`);
    }
    const count = lines[2].match(/^(.*?)\d+$/);
    if (!count) {
        throw shape_error(`line 3 does not end in the count: ${JSON.stringify(lines[2])}`);
    }
    const typed = lines[3].match(/^(.*?)[+-]?\d+$/);
    if (!typed) {
        throw shape_error(`line 4 does not end in what the player typed: ${JSON.stringify(lines[3])}`);
    }
    const take = lines[4].split(/\d+/);
    if (take.length !== 2) {
        throw shape_error(`line 5 has ${take.length - 1} numbers, not the one of a take: ${JSON.stringify(lines[4])}`);
    }
    const prompt_end = typed[1];
    if (!lines[6].startsWith(prompt_end)) {
        throw shape_error(`line 7 is not the second prompt's second line: ${JSON.stringify(lines[6])}`);
    }
    const transcript = lines.map((line) => `${line}\n`).join('');

    // Where each typed value starts in the transcript, and its line.
    const typed_values = [];
    let offset = 0;
    for (const line of lines) {
        if (line.startsWith(prompt_end)) {
            typed_values.push({ at: offset + prompt_end.length, text: `${line.slice(prompt_end.length)}\n` });
        }
        offset += line.length + 1;
    }
    const turns = typed_values.map(({ text }, turn) => ({
        typed: text,
        screen: transcript.slice(0, typed_values[turn + 1]?.at ?? transcript.length),
    }));

    // Each text with the line that it stands on, as a pattern of the
    // screen, its count as any number.
    const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const sources = [
        [1, escape(`${lines[0]}\n`)],
        [2, escape(`${lines[1]}\n`)],
        [3, `${escape(count[1])}\\d+\n`],
        [4, escape(prompt_end)],
        [5, `${escape(take[0])}\\d+${escape(take[1])}\n`],
        [8, escape(`${lines[7]}\n`)],
        [lines.length, escape(`${lines.at(-1)}\n`)],
    ].map(([line, pattern]) => ({ line, pattern: new RegExp(pattern, 'y') }));
    const source = (expected, at) => {
        for (let start = 0; start <= at; start += 1) {
            for (const { line, pattern } of sources) {
                pattern.lastIndex = start;
                if (pattern.test(expected) && at < pattern.lastIndex) {
                    return `${path.relative(path.join(__dirname, '..', '..'), file)}:${line}: ${lines[line - 1]}`;
                }
            }
        }
        return null;
    };

    return {
        source,
        banner: `${lines[0]}\n${lines[1]}\n`,
        prompt: (number) => `${count[1]}${number}\n${prompt_end}`,
        prompt_end,
        take: (number) => `${take.join(String(number))}\n`,
        invalid: `${lines[7]}\n`,
        win: `${lines.at(-1)}\n`,
        transcript,
        turns,
    };
}

module.exports = read_documented_game();
