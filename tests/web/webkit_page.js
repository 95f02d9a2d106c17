// A page of a WebKitGTK session (webkit.js): a window of its MiniBrowser,
// and the commands to it through WebKitWebDriver.  A page's state is
// { session, handle }, its session's { webkit, driver, current, spare }.

const { patience, within, split_keys, dispatch_paste, Cannot, pause, until_so, poll } = require('./driving.js');

// The keys by the names that the tests use, as WebDriver's actions send them.
function webdriver_key_values(Key) {
    return {
        Backspace: Key.BACK_SPACE, Tab: Key.TAB, Enter: Key.ENTER, Shift: Key.SHIFT, Control: Key.CONTROL,
        Alt: Key.ALT, Escape: Key.ESCAPE, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, End: Key.END,
        Home: Key.HOME, ArrowLeft: Key.ARROW_LEFT, ArrowUp: Key.ARROW_UP, ArrowRight: Key.ARROW_RIGHT,
        ArrowDown: Key.ARROW_DOWN, Insert: Key.INSERT, Delete: Key.DELETE, Meta: Key.META,
        ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, Key[`F${i + 1}`]])),
    };
}

const key_value = (keys, key) => ([...key].length === 1 ? key : keys[key]);

async function switch_to(session, handle) {
    if (session.current !== handle) {
        await session.driver.switchTo().window(handle);
        session.current = handle;
    }
}

// The page's window: the spare one, or a new one.
async function take_window(page) {
    const { session } = page;
    if (page.handle) {
        await switch_to(session, page.handle);
    } else {
        await session.driver.switchTo().newWindow('window');
        page.handle = await session.driver.getWindowHandle();
        session.current = page.handle;
    }
}

// The window as large as the viewport asked for and its frame, which its
// resizes take a moment to reach.
async function size_window(driver, width, height) {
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

async function open_window(session, { width = 1280, height = 800, scale = 1, slow = false } = {}) {
    const { driver, webkit } = session;
    const { cannot } = webkit;
    if (scale !== 1 || slow) {
        throw new Cannot(slow ? cannot.slow : cannot.scale);
    }
    const page = { session, handle: session.spare };
    session.spare = null;
    await within(patience, 'a new window', take_window(page));
    try {
        await within(patience, 'sizing the window', size_window(driver, width, height));
    } catch (error) {
        session.spare = page.handle;
        throw error;
    }
    const evaluate = (fn, ...args) => run(page, 'evaluate', () => call(driver, fn, args));
    const look_at = (fn, ...args) => run(page, 'evaluate', () => look(call(driver, fn, args)));
    return {
        problems: [],
        goto: (url, { until = 'load' } = {}) => run(page, `loading ${url}`, async () => {
            await driver.get(url);
            await load(driver, until);
        }),
        reload: () => run(page, 'reloading', async () => {
            await driver.navigate().refresh();
            await load(driver, 'load');
        }),
        evaluate,
        wait_for: (fn, ...args) => poll(look_at, fn, args),
        press: (pressed) => run(page, `pressing ${pressed}`, () => press(webkit, driver, pressed)),
        type: (text) => run(page, 'typing', () => type_keys(webkit, driver, text)),
        paste: (text) => evaluate(dispatch_paste, text),
        tap: () => Promise.reject(new Cannot(cannot.phone)),
        click: (selector) => run(page, `clicking ${selector}`, () => click(driver, selector)),
        set_offline: () => Promise.reject(new Cannot(cannot.offline)),
        cdp: () => Promise.reject(new Cannot(cannot.cdp)),
        close: () => run(page, 'closing a page', () => close_window(page)),
    };
}

// fn in the page's window, or an error naming what after patience.
function run(page, what, fn) {
    return within(patience, what, switch_to(page.session, page.handle).then(() => fn()));
}

const call = (driver, fn, args) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);

// WebKitWebDriver now and then leaves the first command after a
// navigation unanswered, waiting for a navigation that has ended, or fails
// it with no message; those after it answer.  So a command that only looks
// at the page is asked again if it has no answer in 2 s or fails so, until
// what it looks for is so: here it gives undefined then.
function look(command) {
    return Promise.race([command.catch((error) => {
        if (error.name !== 'WebDriverError' || error.message !== '') {
            throw error;
        }
    }), pause(2000)]);
}

const ready_state = (driver) => look(driver.executeScript('return document.readyState;'));

// The session's navigation waits for the document only; the load is its
// state.
function load(driver, until) {
    return until_so(`the page's ${until}`, async () => {
        const state = await ready_state(driver);
        return state === 'complete' || (until !== 'load' && state === 'interactive');
    });
}

// After a click that leaves the page: the session at the link's address,
// its page loaded.
function follow(driver, address) {
    return until_so(`loading ${address}`,
        async () => await look(driver.getCurrentUrl()) === address && await ready_state(driver) === 'complete');
}

// WebKitWebDriver now and then fails a key sequence, with no message,
// before any of its keys reaches the page.  Such a sequence is sent once
// more; one of which a key arrived is not.
async function send_keys(driver, sequence) {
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
}

function press({ keys, cannot }, driver, pressed) {
    const { modifiers, key } = split_keys(pressed);
    const reason = cannot.press(pressed);
    if (reason) {
        throw new Cannot(reason);
    }
    return send_keys(driver, (actions) => {
        for (const modifier of modifiers) {
            actions = actions.keyDown(keys[modifier]);
        }
        actions = actions.keyDown(key_value(keys, key)).keyUp(key_value(keys, key));
        for (const modifier of [...modifiers].reverse()) {
            actions = actions.keyUp(keys[modifier]);
        }
        return actions;
    });
}

function type_keys({ Key }, driver, text) {
    return send_keys(driver, (actions) => {
        for (const character of text) {
            const value = character === '\n' ? Key.ENTER : character;
            actions = actions.keyDown(value).keyUp(value);
        }
        return actions;
    });
}

async function click(driver, selector) {
    const address = await driver.executeScript(`
        const link = document.querySelector(arguments[0]).closest('a[href]');
        return link && link.href !== location.href ? link.href : null;`, selector);
    await (await driver.findElement({ css: selector })).click();
    if (address) {
        await follow(driver, address);
    }
}

// Closing the last window would end the session, so a blank one takes its
// place.
async function close_window({ session, handle }) {
    const { driver } = session;
    if ((await driver.getAllWindowHandles()).length === 1) {
        await driver.switchTo().newWindow('window');
        session.spare = await driver.getWindowHandle();
        await driver.switchTo().window(handle);
    }
    await driver.close();
    session.current = null;
}

module.exports = { open_window, webdriver_key_values };
