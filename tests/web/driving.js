// What the drivers of the browser engines share (see browsers.js): the
// patience of every call, the engines' limits, the keys as the tests name
// them, and the waits that ask again until something is so.

const fs = require('node:fs');
const path = require('node:path');

// A call or a wait that fails only when it hangs: a wrong screen fails at
// once (game_screen.js), so patience costs nothing but on a hang, and is
// generous for a loaded machine, where a browser or its driver may take
// more than a minute to start.  A whole case stays well within ctest's
// time for a suite.
const patience = 120000;
const case_patience = 600000;

// promise, or an error naming what after ms.
function within(ms, what, promise) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: no answer in ${ms} ms`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The program by its variable, else the first of names on PATH.
function find_program(variable, names) {
    if (process.env[variable]) {
        return process.env[variable];
    }
    for (const directory of (process.env.PATH ?? '').split(path.delimiter)) {
        for (const name of names) {
            const file = path.join(directory, name);
            try {
                fs.accessSync(file, fs.constants.X_OK);
                return file;
            } catch {
                // not here
            }
        }
    }
    throw new Error(`no ${names[0]}: put it on PATH or name it in ${variable}`);
}

// 'Control+D' as its modifiers and key; a letter with Control, Alt or Meta
// is the letter that such a key yields, in lower case.
function split_keys(keys) {
    const parts = keys.length > 1 ? keys.split('+') : [keys];
    const modifiers = parts.slice(0, -1);
    let key = parts.at(-1) || '+';
    if (modifiers.some((modifier) => modifier !== 'Shift') && /^[A-Z]$/.test(key)) {
        key = key.toLowerCase();
    }
    return { modifiers, key };
}

// The text pasted as a browser pastes it: a paste event at the focused
// element, whose clipboardData holds the text.
function dispatch_paste(text) {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    const target = document.activeElement ?? document.body;
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true,
        composed: true }));
}

// A call that the engine cannot make; its message says why.
class Cannot extends Error {}

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// What seen() gives, asked again until it is true, or an error naming what
// after patience.
async function until_so(what, seen) {
    const deadline = Date.now() + patience;
    let last;
    do {
        last = await seen();
        if (last) {
            return last;
        }
        await pause(20);
    } while (Date.now() < deadline);
    throw new Error(`not so in ${patience / 1000} s: ${what}`);
}

const poll = (evaluate, fn, args) => until_so(fn, () => evaluate(fn, ...args));

// The keys that WebDriver's key actions have names for, but for characters.
const webdriver_keys = new Set(['Backspace', 'Tab', 'Enter', 'Shift', 'Control', 'Alt', 'Escape', 'PageUp',
    'PageDown', 'End', 'Home', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'Insert', 'Delete', 'Meta',
    ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`)]);

// What the engine cannot do, each as the reason, or null where it can.
function cannot_in(engine) {
    const webkit = engine === 'webkit';
    return {
        phone: webkit ? 'WebKitGTK emulates no touch screen, and its WebDriver has no touch actions' : null,
        problems: webkit ? 'WebKitWebDriver reports no console messages' : null,
        scale: webkit ? 'WebKitGTK\'s WebDriver cannot set the device scale' : null,
        slow: { firefox: 'WebDriver BiDi slows neither the network nor the CPU',
            webkit: 'WebKitWebDriver slows neither the network nor the CPU' }[engine] ?? null,
        offline: webkit ? 'WebKitWebDriver cannot take the browser off the network' : null,
        scripts: webkit ? 'WebKitWebDriver drives no page whose scripts are off' : null,
        cdp: engine === 'chromium' ? null : 'CDP is Chromium\'s own',
        press(keys) {
            const { key } = split_keys(keys);
            // Chromium takes any name, through CDP where puppeteer lacks it.
            if (engine === 'chromium' || [...key].length === 1 || webdriver_keys.has(key)) {
                return null;
            }
            return `WebDriver's key actions have no ${key}`;
        },
    };
}

// A page in a context of its own, which closes with it.
async function open_in(context, options = {}) {
    const own = await context(options);
    try {
        return { ...await own.open(options), close: own.close };
    } catch (error) {
        await own.close().catch(() => {});
        throw error;
    }
}


module.exports = {
    patience, case_patience, within, find_program, split_keys, dispatch_paste, Cannot, pause, until_so, poll,
    cannot_in, open_in,
};
