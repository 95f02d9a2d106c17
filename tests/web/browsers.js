// The browser engines that the page's tests play it in, behind one small
// interface: Chromium over CDP and Firefox over WebDriver BiDi, both with
// puppeteer-core (puppeteer.js), and WebKitGTK through its WebKitWebDriver,
// with selenium-webdriver, its MiniBrowser on an Xvfb display of its own
// (webkit.js); what they share is in driving.js.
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

const { patience, case_patience, Cannot, pause, cannot_in } = require('./driving.js');
const { launch_puppeteer, chromium_program, chromium_arguments } = require('./puppeteer.js');
const { launch_webkit } = require('./webkit.js');

const engines = ['chromium', 'firefox', 'webkit'];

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
