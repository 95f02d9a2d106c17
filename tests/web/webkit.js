// WebKitGTK through its WebKitWebDriver, with selenium-webdriver, its
// MiniBrowser on an Xvfb display of its own, behind browsers.js's
// interface.  Each context is a session of its own, a driver and a
// MiniBrowser with a fresh, ephemeral profile, whose pages are its windows.
// A launch's state is webkit, { Builder, Key, keys, driver_program,
// browser_program, xvfb, children, cannot }; a session's is { webkit,
// driver, current, spare }, current the window that commands go to and
// spare a blank one that no page has (webkit_page.js has its pages).

const { spawn } = require('node:child_process');
const net = require('node:net');
const { patience, within, find_program, Cannot, pause, cannot_in, open_in } = require('./driving.js');
const { open_window, webdriver_key_values } = require('./webkit_page.js');

async function launch_webkit() {
    const { Builder, Key } = require('selenium-webdriver');
    const webkit = {
        Builder,
        Key,
        keys: webdriver_key_values(Key),
        driver_program: find_program('MATCHSTICKS_WEBKIT_DRIVER', ['WebKitWebDriver']),
        browser_program: process.env.MATCHSTICKS_WEBKIT_BROWSER,
        xvfb: await start_xvfb(),
        children: new Set(),
        cannot: cannot_in('webkit'),
    };
    const stop = end_with_this_process(webkit);
    const context = (options) => open_session(webkit, options);
    return {
        engine: 'webkit',
        cannot: webkit.cannot,
        paste: 'event',
        context,
        open: (options) => open_in(context, options),
        close: async () => stop(),
    };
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

function stop_processes({ children, xvfb }) {
    for (const child of children) {
        kill(child);
    }
    xvfb.stop();
}

// The X server and the drivers are in process groups of their own, so
// that each ends with all of its children; they end with this process, or
// at the function returned, which ends them now.
function end_with_this_process(webkit) {
    const stop_all = () => stop_processes(webkit);
    const stop_on_signal = (signal) => {
        stop_all();
        process.kill(process.pid, signal);
    };
    process.once('exit', stop_all);
    process.once('SIGINT', stop_on_signal);
    process.once('SIGTERM', stop_on_signal);
    return () => {
        stop_all();
        process.off('exit', stop_all);
        process.off('SIGINT', stop_on_signal);
        process.off('SIGTERM', stop_on_signal);
    };
}

async function free_port() {
    const server = net.createServer();
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const { port } = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

async function open_session(webkit, { phone = false, scripts = true } = {}) {
    if (phone || !scripts) {
        throw new Cannot(phone ? webkit.cannot.phone : webkit.cannot.scripts);
    }
    const { driver, stop } = await start_driver(webkit);
    const first = await driver.getWindowHandle();
    const session = { webkit, driver, current: first, spare: first };
    return {
        open: (options) => open_window(session, options),
        close: async () => {
            await within(patience, 'ending a session', driver.quit()).catch(() => {});
            stop();
        },
    };
}

// A driver of its own and its session, or an error once the driver has
// ended or after patience.
async function start_driver(webkit) {
    const port = await free_port();
    const child = spawn(webkit.driver_program, [`--port=${port}`], {
        stdio: 'ignore', detached: true, env: { ...process.env, DISPLAY: webkit.xvfb.display },
    });
    webkit.children.add(child);
    const stop = () => {
        kill(child);
        webkit.children.delete(child);
    };
    const ended = new Promise((_, reject) => {
        child.once('error', reject);
        child.once('exit', (code, signal) => reject(new Error(`${webkit.driver_program} ended: ${signal ?? code}`)));
    });
    const driving = { running: true };
    ended.catch(() => { driving.running = false; });
    try {
        const driver = await within(patience, `starting ${webkit.driver_program}`,
            Promise.race([ended, new_session(webkit, port, driving)]));
        await driver.manage().setTimeouts({ script: patience, pageLoad: patience });
        return { driver, stop };
    } catch (error) {
        stop();
        throw error;
    }
}

// The driver listens soon after it starts: its connection is asked for
// again while it refuses it, and the driver runs.
async function new_session(webkit, port, driving) {
    const options = { args: ['--automation'] };
    if (webkit.browser_program) {
        options.binary = webkit.browser_program;
    }
    const deadline = Date.now() + patience;
    for (;;) {
        try {
            return await new webkit.Builder().usingServer(`http://127.0.0.1:${port}`)
                .withCapabilities({ browserName: 'MiniBrowser', pageLoadStrategy: 'eager',
                    'webkitgtk:browserOptions': options })
                .build();
        } catch (error) {
            if (!driving.running || !/ECONNREFUSED/.test(String(error)) || Date.now() > deadline) {
                throw error;
            }
            await pause(50);
        }
    }
}

module.exports = { launch_webkit };
