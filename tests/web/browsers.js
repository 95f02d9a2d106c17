// The browser engines that the page's tests play it in, behind one small
// interface: Chromium over CDP and Firefox over WebDriver BiDi, both with
// puppeteer-core, and WebKitGTK through its WebKitWebDriver, with
// selenium-webdriver, its MiniBrowser on an Xvfb display of its own.
//
//   const { engines, launch, cannot_in, Cannot, pause } = require('./browsers.js');
//   engines                       ['chromium', 'firefox', 'webkit']
//   const browser = await launch(engine)
//       Starts the engine (WebKit: its X server; each context starts a
//       driver and a MiniBrowser), or fails after patience.  Each program
//       is found on PATH or by its variable: MATCHSTICKS_CHROMIUM,
//       MATCHSTICKS_FIREFOX (the browsers), MATCHSTICKS_WEBKIT_DRIVER
//       (WebKitWebDriver, which finds its MiniBrowser itself, or by
//       MATCHSTICKS_WEBKIT_BROWSER), MATCHSTICKS_XVFB (Xvfb).
//   browser.engine                the engine's name
//   cannot_in(engine), browser.cannot
//                                 what the engine cannot do, each the reason
//                                 as a string, for node:test's skip, or null:
//       .phone                    emulate a phone (a touch screen whose
//                                 pointer is coarse)
//       .press(key)               press this key (null if it can)
//       .problems                 report the page's console errors and
//                                 uncaught exceptions
//       .scale                    emulate a device scale other than 1
//       .slow                     slow the network and the CPU
//       .offline                  take the page off the network
//       .scripts                  turn the page's scripts off
//       .cdp                      speak Chromium's own protocol
//   Cannot                        the error of a call that the engine cannot
//                                 make, its message the reason (as cannot's)
//   await pause(ms)               ms go by
//   patience                      how long, in ms, a call or a wait may take
//                                 before it fails: only a guard against a
//                                 hang, which a busy machine of two cores
//                                 stays well within
//   case_patience                 the same for a whole case, of many calls
//   browser.paste                 how paste() pastes: 'real' (Chromium,
//                                 Firefox: the text put on the clipboard and
//                                 Ctrl+V pressed, the browser's own paste) or
//                                 'event' (WebKit, whose clipboard takes no
//                                 write without a user's gesture: a paste
//                                 ClipboardEvent with a DataTransfer of the
//                                 text, dispatched at the focused element)
//   const context = await browser.context({ phone, private, scripts })
//       Storage of its own (caches, service workers) for the pages opened in
//       it, which share it as a browser's tabs do; private (the default) or,
//       if private is false, the browser's own profile, as Chromium wants
//       before it calls a page installable (WebKit's are all private).  On
//       a phone, if asked (Chromium by emulation; Firefox in a second
//       instance whose pointer is a touch screen's; WebKit: a Cannot); with
//       the pages' scripts off if scripts is false (Chromium by emulation;
//       Firefox in an instance with JavaScript off; WebKit: a Cannot).
//   const page = await context.open({ width, height, scale, slow })
//       A tab in it, its viewport 1280x800 CSS px at scale 1, or a Pixel
//       5's 393x851 at 2.75 with touch and a coarse pointer on a phone;
//       width and height in CSS px and the device scale in place of those;
//       slow: on Slow 4G with the CPU four times slower.  It fails with a
//       Cannot where the engine cannot (cannot.scale, cannot.slow), or
//       where WebKit's window cannot bring its viewport to the size (no
//       narrower than MiniBrowser's toolbar, some 450 px).
//   await context.close()         with its pages
//   const page = await browser.open({ phone, private, scripts, width, height, scale, slow })
//       A page in a context of its own, which page.close() closes.
//   await page.goto(url, { until })   until 'load' (the default) or
//                                     'domcontentloaded'
//   await page.reload()
//   await page.evaluate(fn, ...args)  fn's result in the page, awaited
//   await page.wait_for(fn, ...args)  until fn is true in the page, or fails
//                                     after patience
//   await page.press(key)         a key by its KeyboardEvent.key name, with
//                                 modifiers: 'x', 'Enter', 'F5',
//                                 'Control+D', 'Shift+Tab' (Firefox and
//                                 WebKit: only WebDriver's keys, F1 to F12
//                                 but no F13 to F24, Caps Lock, dead or
//                                 media keys: see cannot.press)
//   await page.type(text)         each character as its key, '\n' as Enter
//   await page.paste(text)        a paste of text, where the focus is
//   await page.tap(selector)      a touch on the element's middle
//   await page.click(selector)    a mouse click on it
//   await page.set_offline(offline)   the page off the network, or back on
//                                     (a Cannot where cannot.offline)
//   await page.cdp(method, params)    a CDP command's result (a Cannot
//                                     where cannot.cdp)
//   page.problems                 console errors and page errors so far (an
//                                 empty list where cannot.problems)
//   await page.close()
//   await browser.close()
// Every call fails after patience rather than wait for ever.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const engines = ['chromium', 'firefox', 'webkit'];
const patience = 60000;
const case_patience = 10 * patience;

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

const chromium_program = () => find_program('MATCHSTICKS_CHROMIUM', ['chromium', 'chromium-browser']);

// Chromium with nothing of its own on the network, and without its sandbox
// only as root, to whom it refuses the sandbox.
function chromium_arguments() {
    return ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];
}

// Chromium and Firefox, with puppeteer-core.
async function launch_puppeteer(engine) {
    const puppeteer = require('puppeteer-core');
    const chromium = engine === 'chromium';
    const executable = chromium
        ? chromium_program()
        : find_program('MATCHSTICKS_FIREFOX', ['firefox-esr', 'firefox']);
    // A fresh profile of its own in each; Chromium's sandbox is refused to
    // root.  Firefox is a phone only by its preferences, so a phone's pages
    // are in a Firefox of their own, whose pointer is a touch screen's, and
    // so are the pages without scripts (its WebDriver BiDi cannot turn them
    // off for a page).
    const start = ({ phone = false, scripts = true } = {}) => within(patience, `starting ${executable}`, puppeteer.launch({
        ...(chromium
            ? {
                browser: 'chrome',
                args: chromium_arguments(),
                pipe: true,
            }
            : {
                browser: 'firefox',
                extraPrefsFirefox: {
                    // The asynchronous clipboard without a user's gesture, for paste().
                    'dom.events.testing.asyncClipboard': true,
                    // No requests of its own, to find a captive portal.
                    'network.captive-portal-service.enabled': false,
                    ...(phone ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1,
                        'dom.w3c_touch_events.enabled': 1 } : {}),
                    ...(scripts ? {} : { 'javascript.enabled': false }),
                },
            }),
        executablePath: executable, headless: true, timeout: patience, protocolTimeout: patience,
    })).catch((error) => {
        throw new Error(`${executable} did not start: ${error.message}`);
    });
    const browsers = { desktop: await start() };
    const browser_for = async (phone, scripts) => {
        if (chromium || (!phone && scripts)) {
            return browsers.desktop;
        }
        const kind = `${phone ? 'phone' : 'desktop'}${scripts ? '' : ' without scripts'}`;
        browsers[kind] ??= start({ phone, scripts });
        return browsers[kind];
    };
    const cannot = cannot_in(engine);

    async function context({ phone = false, private: own = true, scripts = true } = {}) {
        const browser = await browser_for(phone, scripts);
        const storage = own ? await within(patience, 'a new context', browser.createBrowserContext())
            : browser.defaultBrowserContext();
        const pages = new Set();

        async function open({ width, height, scale, slow = false } = {}) {
            if (slow && cannot.slow) {
                throw new Cannot(cannot.slow);
            }
            const page = await within(patience, 'a new page', storage.newPage());
            pages.add(page);
            page.setDefaultTimeout(patience);
            const problems = [];
            page.on('console', (message) => {
                if (message.type() === 'error' || message.type() === 'warn') {
                    problems.push(message.text());
                }
            });
            page.on('pageerror', (error) => problems.push(error.message));
            const pixel = puppeteer.KnownDevices['Pixel 5'];
            const viewport = phone ? pixel.viewport : { width: 1280, height: 800, deviceScaleFactor: 1 };
            if (phone) {
                await page.setUserAgent(pixel.userAgent);
            }
            if (!scripts && chromium) {
                await page.setJavaScriptEnabled(false);
            }
            await page.setViewport({ ...viewport, width: width ?? viewport.width, height: height ?? viewport.height,
                deviceScaleFactor: scale ?? viewport.deviceScaleFactor });
            if (slow) {
                await page.emulateNetworkConditions(puppeteer.PredefinedNetworkConditions['Slow 4G']);
                await page.emulateCPUThrottling(4);
            }
            const cdp = chromium ? await page.createCDPSession() : null;
            const evaluate = (fn, ...args) => within(patience, 'evaluate', page.evaluate(fn, ...args));

            async function press_one(key) {
                try {
                    await page.keyboard.press(key);
                } catch (error) {
                    if (!chromium || !/Unknown key/.test(error.message)) {
                        throw error;
                    }
                    // A key that puppeteer's layout lacks, as a keyboard sends it.
                    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key });
                    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
                }
            }

            return {
                problems,
                goto: (url, { until = 'load' } = {}) => within(patience, `loading ${url}`,
                    page.goto(url, { waitUntil: until })),
                reload: () => within(patience, 'reloading', page.reload()),
                evaluate,
                wait_for: (fn, ...args) => poll(evaluate, fn, args),
                press: (keys) => within(patience, `pressing ${keys}`, (async () => {
                    const { modifiers, key } = split_keys(keys);
                    for (const modifier of modifiers) {
                        await page.keyboard.down(modifier);
                    }
                    await press_one(key);
                    for (const modifier of modifiers.reverse()) {
                        await page.keyboard.up(modifier);
                    }
                })()),
                type: (text) => within(patience, 'typing', (async () => {
                    for (const [index, part] of text.split('\n').entries()) {
                        if (index > 0) {
                            await page.keyboard.press('Enter');
                        }
                        await page.keyboard.type(part);
                    }
                })()),
                // The clipboard written in the page, and pasted as with the
                // keyboard: Chromium needs its permission for the page's
                // origin, and Ctrl+V there names its editing command.
                paste: (text) => within(patience, 'pasting', (async () => {
                    if (chromium) {
                        await storage.overridePermissions(new URL(page.url()).origin,
                            ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
                    }
                    await evaluate((pasted) => navigator.clipboard.writeText(pasted), text);
                    await page.keyboard.down('Control');
                    await page.keyboard.press(chromium ? 'KeyV' : 'v', chromium ? { commands: ['Paste'] } : {});
                    await page.keyboard.up('Control');
                })()),
                tap: (selector) => within(patience, `tapping ${selector}`, page.tap(selector)),
                click: (selector) => within(patience, `clicking ${selector}`, page.click(selector)),
                set_offline: (offline) => within(patience, 'going off the network', page.setOfflineMode(offline)),
                cdp: (method, params) => (cdp ? within(patience, method, cdp.send(method, params))
                    : Promise.reject(new Cannot(cannot.cdp))),
                close: () => {
                    pages.delete(page);
                    return within(patience, 'closing a page', page.close());
                },
            };
        }

        // The browser's own context stays, without the pages opened here.
        const close = own ? () => storage.close() : () => Promise.all([...pages].map((page) => page.close()));
        return { open, close: () => within(patience, 'closing a context', close()) };
    }

    return {
        engine,
        cannot,
        paste: 'real',
        context,
        open: (options) => open_in(context, options),
        close: () => within(patience, `closing ${engine}`,
            Promise.all(Object.values(browsers).map(async (browser) => (await browser).close()))),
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

// An X display of its own for WebKitGTK, on the first free number.
async function start_xvfb() {
    const xvfb = spawn(find_program('MATCHSTICKS_XVFB', ['Xvfb']), ['-displayfd', '3', '-screen', '0', '1280x1024x24',
        '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
    const display = await within(patience, 'starting Xvfb', new Promise((resolve, reject) => {
        let text = '';
        xvfb.stdio[3].on('data', (data) => {
            text += data;
            if (text.includes('\n')) {
                resolve(`:${text.trim()}`);
            }
        });
        xvfb.on('error', reject);
        xvfb.on('exit', (code) => reject(new Error(`Xvfb ended: ${code}`)));
    })).catch((error) => {
        kill(xvfb);
        throw error;
    });
    return { display, stop: () => kill(xvfb) };
}

// Ends a process that was started in a group of its own, with its children.
function kill(child) {
    try {
        process.kill(-child.pid, 'SIGKILL');
    } catch {
        // already ended
    }
}

async function free_port() {
    const net = require('node:net');
    const server = net.createServer();
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

// WebKitGTK, with selenium-webdriver: each page is a session of its own,
// a MiniBrowser with a fresh, ephemeral profile.
async function launch_webkit() {
    const { Builder, Key } = require('selenium-webdriver');
    const driver_program = find_program('MATCHSTICKS_WEBKIT_DRIVER', ['WebKitWebDriver']);
    const browser_program = process.env.MATCHSTICKS_WEBKIT_BROWSER;
    const xvfb = await start_xvfb();
    const children = new Set();
    const stop_all = () => {
        for (const child of children) {
            kill(child);
        }
        xvfb.stop();
    };
    // The X server and the drivers are in process groups of their own, so
    // that each ends with all of its children; they end with this process.
    const stop_on_signal = (signal) => {
        stop_all();
        process.kill(process.pid, signal);
    };
    process.once('exit', stop_all);
    process.once('SIGINT', stop_on_signal);
    process.once('SIGTERM', stop_on_signal);
    const keys = {
        Backspace: Key.BACK_SPACE, Tab: Key.TAB, Enter: Key.ENTER, Shift: Key.SHIFT, Control: Key.CONTROL,
        Alt: Key.ALT, Escape: Key.ESCAPE, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, End: Key.END,
        Home: Key.HOME, ArrowLeft: Key.ARROW_LEFT, ArrowUp: Key.ARROW_UP, ArrowRight: Key.ARROW_RIGHT,
        ArrowDown: Key.ARROW_DOWN, Insert: Key.INSERT, Delete: Key.DELETE, Meta: Key.META,
        ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, Key[`F${i + 1}`]])),
    };
    const key_value = (key) => ([...key].length === 1 ? key : keys[key]);
    const cannot = cannot_in('webkit');

    // A session of its own, whose pages are its windows.  Closing the
    // last would end the session, so a blank window takes its place.
    async function context({ phone = false, scripts = true } = {}) {
        if (phone || !scripts) {
            throw new Cannot(phone ? cannot.phone : cannot.scripts);
        }
        const port = await free_port();
        const child = spawn(driver_program, [`--port=${port}`], {
            stdio: 'ignore', detached: true, env: { ...process.env, DISPLAY: xvfb.display },
        });
        children.add(child);
        const options = { args: ['--automation'] };
        if (browser_program) {
            options.binary = browser_program;
        }
        const ended = new Promise((_, reject) => {
            child.once('error', reject);
            child.once('exit', (code, signal) => reject(new Error(`${driver_program} ended: ${signal ?? code}`)));
        });
        let running = true;
        ended.catch(() => { running = false; });
        const stop = () => {
            kill(child);
            children.delete(child);
        };
        let driver;
        try {
            driver = await within(patience, `starting ${driver_program}`, Promise.race([ended, (async () => {
                // The driver listens soon after it starts.
                const deadline = Date.now() + patience;
                for (;;) {
                    try {
                        return await new Builder().usingServer(`http://127.0.0.1:${port}`)
                            .withCapabilities({ browserName: 'MiniBrowser', pageLoadStrategy: 'eager',
                                'webkitgtk:browserOptions': options })
                            .build();
                    } catch (error) {
                        if (!running || !/ECONNREFUSED/.test(String(error)) || Date.now() > deadline) {
                            throw error;
                        }
                        await pause(50);
                    }
                }
            })()]));
            await driver.manage().setTimeouts({ script: patience, pageLoad: patience });
        } catch (error) {
            stop();
            throw error;
        }
        // The window that commands go to, and a blank one that no page has.
        let current = await driver.getWindowHandle();
        let spare = current;
        const switch_to = async (handle) => {
            if (current !== handle) {
                await driver.switchTo().window(handle);
                current = handle;
            }
        };

        // The window as large as the viewport asked for and its frame,
        // which its resizes take a moment to reach.
        async function size_window(width, height) {
            const window = driver.manage().window();
            await window.setRect({ width, height });
            let inner;
            for (let attempt = 0; attempt < 40; attempt += 1) {
                inner = await driver.executeScript('return [window.innerWidth, window.innerHeight];');
                if (inner[0] === width && inner[1] === height) {
                    return;
                }
                if (attempt % 4 === 3) {
                    const rect = await window.getRect();
                    await window.setRect({ width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
                }
                await pause(25);
            }
            throw new Cannot(`MiniBrowser's viewport comes to ${inner.join('x')}, not ${width}x${height}`);
        }

        async function open({ width = 1280, height = 800, scale = 1, slow = false } = {}) {
            if (scale !== 1 || slow) {
                throw new Cannot(slow ? cannot.slow : cannot.scale);
            }
            let handle = spare;
            spare = null;
            await within(patience, 'a new window', (async () => {
                if (handle) {
                    await switch_to(handle);
                } else {
                    await driver.switchTo().newWindow('window');
                    handle = await driver.getWindowHandle();
                    current = handle;
                }
            })());
            try {
                await within(patience, 'sizing the window', size_window(width, height));
            } catch (error) {
                spare = handle;
                throw error;
            }
            const run = (what, fn) => within(patience, what, (async () => {
                await switch_to(handle);
                return fn();
            })());
            const call = (fn, args) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
            const evaluate = (fn, ...args) => run('evaluate', () => call(fn, args));
            const element = (selector) => driver.findElement({ css: selector });
            // WebKitWebDriver now and then leaves the first command after a
            // navigation unanswered, waiting for a navigation that has
            // ended, or fails it with no message; those after it answer.  So
            // a command that only looks at the page is asked again if it has
            // no answer in 2 s or fails so, until what it looks for is so.
            const look = (command) => Promise.race([command.catch((error) => {
                if (error.name !== 'WebDriverError' || error.message !== '') {
                    throw error;
                }
            }), pause(2000)]);
            const ready_state = () => look(driver.executeScript('return document.readyState;'));
            // The session's navigation waits for the document only; the
            // load is its state.
            const load = (until) => until_so(`the page's ${until}`, async () => {
                const state = await ready_state();
                return state === 'complete' || (until !== 'load' && state === 'interactive');
            });
            // After a click that leaves the page: the session at the link's
            // address, its page loaded.
            const follow = (address) => until_so(`loading ${address}`,
                async () => await look(driver.getCurrentUrl()) === address && await ready_state() === 'complete');
            // WebKitWebDriver now and then fails a key sequence, with no
            // message, before any of its keys reaches the page.  Such a
            // sequence is sent once more; one of which a key arrived is not.
            const send_keys = async (sequence) => {
                const keys_arrived = () => driver.executeScript(`
                    if (window.keys_arrived === undefined) {
                        window.keys_arrived = 0;
                        addEventListener('keydown', () => { window.keys_arrived += 1; }, true);
                    }
                    return window.keys_arrived;`);
                const before = await keys_arrived();
                try {
                    await sequence(driver.actions()).perform();
                } catch (error) {
                    if (error.name !== 'WebDriverError' || error.message !== '' || await keys_arrived() !== before) {
                        throw error;
                    }
                    await driver.actions().clear();
                    await sequence(driver.actions()).perform();
                }
            };
            return {
                problems: [],
                goto: (url, { until = 'load' } = {}) => run(`loading ${url}`, async () => {
                    await driver.get(url);
                    await load(until);
                }),
                reload: () => run('reloading', async () => {
                    await driver.navigate().refresh();
                    await load('load');
                }),
                evaluate,
                wait_for: (fn, ...args) => poll((looked, ...with_args) => run('evaluate',
                    () => look(call(looked, with_args))), fn, args),
                press: (pressed) => run(`pressing ${pressed}`, async () => {
                    const { modifiers, key } = split_keys(pressed);
                    const reason = cannot.press(pressed);
                    if (reason) {
                        throw new Cannot(reason);
                    }
                    await send_keys((actions) => {
                        for (const modifier of modifiers) {
                            actions = actions.keyDown(keys[modifier]);
                        }
                        actions = actions.keyDown(key_value(key)).keyUp(key_value(key));
                        for (const modifier of [...modifiers].reverse()) {
                            actions = actions.keyUp(keys[modifier]);
                        }
                        return actions;
                    });
                }),
                type: (text) => run('typing', () => send_keys((actions) => {
                    for (const character of text) {
                        const value = character === '\n' ? Key.ENTER : character;
                        actions = actions.keyDown(value).keyUp(value);
                    }
                    return actions;
                })),
                paste: (text) => evaluate(dispatch_paste, text),
                tap: () => Promise.reject(new Cannot(cannot.phone)),
                click: (selector) => run(`clicking ${selector}`, async () => {
                    const address = await driver.executeScript(`
                        const link = document.querySelector(arguments[0]).closest('a[href]');
                        return link && link.href !== location.href ? link.href : null;`, selector);
                    await (await element(selector)).click();
                    if (address) {
                        await follow(address);
                    }
                }),
                set_offline: () => Promise.reject(new Cannot(cannot.offline)),
                cdp: () => Promise.reject(new Cannot(cannot.cdp)),
                close: () => run('closing a page', async () => {
                    if ((await driver.getAllWindowHandles()).length === 1) {
                        await driver.switchTo().newWindow('window');
                        spare = await driver.getWindowHandle();
                        await driver.switchTo().window(handle);
                    }
                    await driver.close();
                    current = null;
                }),
            };
        }

        return {
            open,
            close: async () => {
                await within(patience, 'ending a session', driver.quit()).catch(() => {});
                stop();
            },
        };
    }

    return {
        engine: 'webkit',
        cannot,
        paste: 'event',
        context,
        open: (options) => open_in(context, options),
        close: async () => {
            stop_all();
            process.off('exit', stop_all);
            process.off('SIGINT', stop_on_signal);
            process.off('SIGTERM', stop_on_signal);
        },
    };
}

// The engine, started.
function launch(engine) {
    if (engine === 'chromium' || engine === 'firefox') {
        return launch_puppeteer(engine);
    }
    if (engine === 'webkit') {
        return launch_webkit();
    }
    throw new Error(`no engine ${engine}: one of ${engines.join(', ')}`);
}

module.exports = { engines, launch, cannot_in, Cannot, patience, case_patience, pause, chromium_program, chromium_arguments };
