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

// The line that each text stands on, the first of two for the banner and
// the prompt.
const at_line = { banner: 1, prompt: 3, take: 5, invalid: 8 };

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
    const line_at = (number) => lines[number - 1];
    const count = line_at(at_line.prompt).match(/^(.*?)\d+$/);
    if (!count) {
        throw shape_error(`line ${at_line.prompt} does not end in the count: ${JSON.stringify(line_at(at_line.prompt))}`);
    }
    const typed = line_at(at_line.prompt + 1).match(/^(.*?)[+-]?\d+$/);
    if (!typed) {
        throw shape_error(`line ${at_line.prompt + 1} does not end in what the player typed: ${
            JSON.stringify(line_at(at_line.prompt + 1))}`);
    }
    const take = line_at(at_line.take).split(/\d+/);
    if (take.length !== 2) {
        throw shape_error(`line ${at_line.take} has ${take.length - 1} numbers, not the one of a take: ${
            JSON.stringify(line_at(at_line.take))}`);
    }
    const prompt_end = typed[1];
    // The second prompt's second line, before the rejection.
    if (!line_at(at_line.invalid - 1).startsWith(prompt_end)) {
        throw shape_error(`line ${at_line.invalid - 1} is not the second prompt's second line: ${
            JSON.stringify(line_at(at_line.invalid - 1))}`);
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
        [at_line.banner, escape(`${line_at(at_line.banner)}\n`)],
        [at_line.banner + 1, escape(`${line_at(at_line.banner + 1)}\n`)],
        [at_line.prompt, `${escape(count[1])}\\d+\n`],
        [at_line.prompt + 1, escape(prompt_end)],
        [at_line.take, `${escape(take[0])}\\d+${escape(take[1])}\n`],
        [at_line.invalid, escape(`${line_at(at_line.invalid)}\n`)],
        [lines.length, escape(`${lines.at(-1)}\n`)],
    ].map(([number, pattern]) => ({ number, pattern: new RegExp(pattern, 'y') }));
    const source = (expected, at) => {
        for (let start = 0; start <= at; start += 1) {
            for (const { number, pattern } of sources) {
                pattern.lastIndex = start;
                if (pattern.test(expected) && at < pattern.lastIndex) {
                    return `${path.relative(path.join(__dirname, '..', '..'), file)}:${number}: ${line_at(number)}`;
                }
            }
        }
        return null;
    };

    return {
        source,
        banner: `${line_at(at_line.banner)}\n${line_at(at_line.banner + 1)}\n`,
        prompt: (number) => `${count[1]}${number}\n${prompt_end}`,
        prompt_end,
        take: (number) => `${take.join(String(number))}\n`,
        invalid: `${line_at(at_line.invalid)}\n`,
        win: `${lines.at(-1)}\n`,
        transcript,
        turns,
    };
}

module.exports = read_documented_game();
