// Chromium over CDP and Firefox over WebDriver BiDi, both with
// puppeteer-core, behind browsers.js's interface.  A launch's state is
// { engine, chromium, puppeteer, executable, cannot, browsers }, browsers
// each instance started, by its kind; a context's is the launch's with its
// storage and its pages, { launch, phone, scripts, storage, pages }.

const {
    patience, within, find_program, split_keys, Cannot, poll, cannot_in, open_in,
} = require('./driving.js');

const chromium_program = () => find_program('MATCHSTICKS_CHROMIUM', ['chromium', 'chromium-browser']);

// Chromium with nothing of its own on the network, and without its sandbox
// only as root, to whom it refuses the sandbox.
function chromium_arguments() {
    return ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])];
}

async function launch_puppeteer(engine) {
    const chromium = engine === 'chromium';
    const launch = {
        engine,
        chromium,
        puppeteer: require('puppeteer-core'),
        executable: chromium ? chromium_program() : find_program('MATCHSTICKS_FIREFOX', ['firefox-esr', 'firefox']),
        cannot: cannot_in(engine),
        browsers: {},
    };
    launch.browsers.desktop = await start_browser(launch);
    const context = (options) => open_context(launch, options);
    return {
        engine,
        cannot: launch.cannot,
        paste: 'real',
        context,
        open: (options) => open_in(context, options),
        close: () => within(patience, `closing ${engine}`,
            Promise.all(Object.values(launch.browsers).map(async (browser) => (await browser).close()))),
    };
}

// A fresh profile of its own in each; Chromium's sandbox is refused to
// root.  Firefox is a phone only by its preferences, so a phone's pages are
// in a Firefox of their own, whose pointer is a touch screen's, and so are
// the pages without scripts (its WebDriver BiDi cannot turn them off for a
// page).
function start_browser({ chromium, puppeteer, executable }, { phone = false, scripts = true } = {}) {
    const options = chromium
        ? { browser: 'chrome', args: chromium_arguments(), pipe: true }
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
        };
    const launching = puppeteer.launch({
        ...options, executablePath: executable, headless: true, timeout: patience, protocolTimeout: patience,
    });
    return within(patience, `starting ${executable}`, launching).catch((error) => {
        // One that starts after all, on a busy machine, is closed, so that
        // it does not keep the tests' process running once they are done.
        launching.then((browser) => browser.close(), () => {});
        throw new Error(`${executable} did not start: ${error.message}`);
    });
}

// The instance for such pages, started once it is first asked for.
function browser_for(launch, phone, scripts) {
    if (launch.chromium || (!phone && scripts)) {
        return launch.browsers.desktop;
    }
    const kind = `${phone ? 'phone' : 'desktop'}${scripts ? '' : ' without scripts'}`;
    launch.browsers[kind] ??= start_browser(launch, { phone, scripts });
    return launch.browsers[kind];
}

async function open_context(launch, { phone = false, private: own = true, scripts = true } = {}) {
    const browser = await browser_for(launch, phone, scripts);
    const storage = own ? await within(patience, 'a new context', browser.createBrowserContext())
        : browser.defaultBrowserContext();
    const context = { launch, phone, scripts, storage, pages: new Set() };
    // The browser's own context stays, without the pages opened here.
    const close = own ? () => storage.close() : () => Promise.all([...context.pages].map((page) => page.close()));
    return {
        open: (options) => open_page(context, options),
        close: () => within(patience, 'closing a context', close()),
    };
}

async function open_page(context, { width, height, scale, slow = false } = {}) {
    const { launch: { chromium, puppeteer, cannot }, phone, scripts, storage, pages } = context;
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
    const tab = { page, chromium, storage, cdp: chromium ? await page.createCDPSession() : null };
    const evaluate = (fn, ...args) => within(patience, 'evaluate', page.evaluate(fn, ...args));
    return {
        problems,
        goto: (url, { until = 'load' } = {}) => within(patience, `loading ${url}`, page.goto(url, { waitUntil: until })),
        reload: () => within(patience, 'reloading', page.reload()),
        evaluate,
        wait_for: (fn, ...args) => poll(evaluate, fn, args),
        press: (keys) => within(patience, `pressing ${keys}`, press(tab, keys)),
        type: (text) => within(patience, 'typing', type_text(page, text)),
        paste: (text) => within(patience, 'pasting', paste(tab, text)),
        tap: (selector) => within(patience, `tapping ${selector}`, page.tap(selector)),
        click: (selector) => within(patience, `clicking ${selector}`, page.click(selector)),
        set_offline: (offline) => within(patience, 'going off the network', page.setOfflineMode(offline)),
        cdp: (method, params) => (tab.cdp ? within(patience, method, tab.cdp.send(method, params))
            : Promise.reject(new Cannot(cannot.cdp))),
        close: () => {
            pages.delete(page);
            return within(patience, 'closing a page', page.close());
        },
    };
}

async function press(tab, keys) {
    const { modifiers, key } = split_keys(keys);
    for (const modifier of modifiers) {
        await tab.page.keyboard.down(modifier);
    }
    await press_one(tab, key);
    for (const modifier of modifiers.reverse()) {
        await tab.page.keyboard.up(modifier);
    }
}

async function press_one({ page, chromium, cdp }, key) {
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

async function type_text(page, text) {
    for (const [index, part] of text.split('\n').entries()) {
        if (index > 0) {
            await page.keyboard.press('Enter');
        }
        await page.keyboard.type(part);
    }
}

// The clipboard written in the page, and pasted as with the keyboard:
// Chromium needs its permission for the page's origin, and Ctrl+V there
// names its editing command.
async function paste({ page, chromium, storage }, text) {
    if (chromium) {
        await storage.overridePermissions(new URL(page.url()).origin,
            ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
    await within(patience, 'evaluate', page.evaluate((pasted) => navigator.clipboard.writeText(pasted), text));
    await page.keyboard.down('Control');
    await page.keyboard.press(chromium ? 'KeyV' : 'v', chromium ? { commands: ['Paste'] } : {});
    await page.keyboard.up('Control');
}

module.exports = { launch_puppeteer, chromium_program, chromium_arguments };
