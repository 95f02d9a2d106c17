// The page as a site that a phone keeps: a first visit logs no error, after
// one visit it plays with no network, a browser can install it, a new build
// replaces the old one whole and a broken one does not replace it, and it
// fits the screens of phones and desktops.  MATCHSTICKS_SITE is the built
// site, MATCHSTICKS_ENGINE the engine that plays it (chromium, the default,
// firefox or webkit), MATCHSTICKS_CMAKE the cmake that builds sites anew
// (else cmake on PATH).  The site is served under a folder of the host, as
// a project's pages are, and the host answers 404 for what it lacks.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');
const { Cannot, case_patience, cannot_in, launch } = require('./browsers.js');
const { serve } = require('./static_server.js');
const { expect_screen, expect_game_over, expect_worker_registered } = require('./game_screen.js');
const { banner, prompt, invalid, turns } = require('./documented_game.js');

const engine = process.env.MATCHSTICKS_ENGINE ?? 'chromium';
const cannot = cannot_in(engine);
// Which engines report no layout shifts to the page.
const no_layout_shift = {
    firefox: 'Firefox reports no layout-shift entries',
    webkit: 'WebKit reports no layout-shift entries',
}[engine];
const site = path.resolve(process.env.MATCHSTICKS_SITE);
const sources = path.join(__dirname, '..', '..', 'web');
const folder = 'games/matchsticks/';

const timeout = { timeout: case_patience };
let browser;
const temporary = fs.mkdtempSync(path.join(os.tmpdir(), 'matchsticks-site-'));

before(async () => {
    browser = await launch(engine);
});

after(async () => {
    await browser?.close();
    fs.rmSync(temporary, { recursive: true, force: true });
});

// A host's root, a folder of its own, with a copy of the site in its folder.
function host(name) {
    const root = fs.mkdtempSync(path.join(temporary, `${name}-`));
    fs.cpSync(site, path.join(root, folder), { recursive: true });
    return root;
}

// The project's addresses and release, as the sites built here name them.
const project = { HOMEPAGE: 'https://an-owner.github.io/a-name/', SOURCE_URL: 'https://github.com/An-Owner/a-name',
    REPOSITORY: 'An-Owner/a-name', RELEASE: '7.5' };

// The built site's files, which the site is made of: not its folder of
// pictures, which the page neither loads nor keeps.
const site_files = fs.readdirSync(site).filter((file) => fs.statSync(path.join(site, file)).isFile());

// The page's scripts that the site has not on their own, but written into
// the scripts that import them.
const joined = fs.readdirSync(sources).filter((file) => file.endsWith('.js') && !fs.existsSync(path.join(site, file)));

// A host's root with a site built anew in its folder, as the build makes
// it (site.cmake), of the page's sources and the built site's other files
// (the game, the icons), each as change(name, contents) gives it, or as it
// is where that gives undefined, and the project's values.
function build(name, change = () => undefined, values = project) {
    const root = fs.mkdtempSync(path.join(temporary, `${name}-`));
    const inputs = `${root}-inputs`;
    fs.mkdirSync(inputs);
    const files = [...site_files, ...joined].map((file) => {
        const source = fs.existsSync(path.join(sources, file)) ? path.join(sources, file) : path.join(site, file);
        const contents = fs.readFileSync(source);
        fs.writeFileSync(path.join(inputs, file), change(file, contents) ?? contents);
        return path.join(inputs, file);
    });
    execFileSync(process.env.MATCHSTICKS_CMAKE ?? 'cmake', [`-DINPUTS=${files.join(';')}`,
        `-DSITE=${path.join(root, folder)}`, `-DJOINED=${joined.join(';')}`,
        ...Object.entries(values).map(([name, value]) => `-D${name}=${value}`),
        '-P', path.join(sources, 'site.cmake')], { stdio: 'pipe' });
    return root;
}

// A build marked as build: its script and its style say which it is.
function marked_build(build_name) {
    return build(`build-${build_name}`, (file, contents) => ({
        'page.js': `${contents}\ndocument.documentElement.dataset.build = '${build_name}';\n`,
        'page.css': `${contents}\n:root {\n  --build: ${build_name};\n}\n`,
    })[file]);
}

// The site's version, as its page names it.
function version_of(root) {
    const page = fs.readFileSync(path.join(root, folder, 'index.html'), 'utf8');
    const version = page.match(/data-version="([0-9a-f]{12})"/)?.[1];
    assert.ok(version, 'the page names its version');
    return version;
}

function expect_first_prompt(tab) {
    return expect_screen(tab, banner + prompt(21));
}

// The documented game from its first prompt to its end, typed where the
// line is.
async function play_documented_game(tab) {
    await expect_first_prompt(tab);
    await tab.evaluate(() => document.querySelector('#line').focus());
    for (const { typed, screen } of turns) {
        await tab.type(typed);
        await expect_screen(tab, screen);
    }
    await tab.press('x');
    await expect_game_over(tab);
}

// Once the page's service worker is active, and done with its activation;
// a page that registers none fails at once.
async function worker_ready(tab) {
    await expect_worker_registered(tab);
    return tab.evaluate(() => navigator.serviceWorker.ready.then(({ active }) => active.state === 'activated'
        || new Promise((resolve) => {
            active.addEventListener('statechange', () => resolve(active.state === 'activated'));
        })));
}

// Has the page's worker look for a new version on the server, and says
// whether the worker that it finds installed (it may then wait, or take
// over at once where no page is the old one's), once it has or has failed.
// The reload before may have found it already: the browser looks for a
// new worker at each navigation, and on a slow machine that one may be
// installed, and waiting, before this asks.
function update_installed(tab) {
    return tab.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const found = new Promise((resolve) => {
            registration.addEventListener('updatefound', () => resolve(registration.installing), { once: true });
        });
        await registration.update().catch(() => {});
        const worker = registration.installing ?? registration.waiting ?? await found;
        while (worker.state === 'installing') {
            await new Promise((resolve) => { worker.addEventListener('statechange', resolve, { once: true }); });
        }
        return worker.state !== 'redundant';
    });
}

// The build that the tab shows, of builds (each build's version by its
// name), failing unless it is one whole.
async function build_shown(tab, builds, when) {
    await expect_first_prompt(tab);
    const shown = await tab.evaluate(() => ({
        page: document.documentElement.dataset.version,
        script: document.documentElement.dataset.build,
        style: getComputedStyle(document.documentElement).getPropertyValue('--build').trim(),
    }));
    const whole = builds[shown.script] === shown.page && shown.style === shown.script;
    assert.ok(whole, `${when}: one build whole, not the page of ${shown.page}, its script of ${
        shown.script} and its style of ${shown.style}`);
    return shown.script;
}

describe(`the site in ${engine}`, () => {
    test('a first visit logs no error, nor do two games, on a host that answers 404 for what it lacks',
        { ...timeout, skip: cannot.problems ?? false }, async () => {
            const server = await serve(host('first-visit'));
            const context = await browser.context();
            try {
                const tab = await context.open();
                await tab.goto(server.url + folder);
                await play_documented_game(tab);
                assert.equal(await worker_ready(tab), true, 'the page has an active service worker');
                await tab.press('Enter');
                await play_documented_game(tab);
                assert.deepEqual(tab.problems, []);
            } finally {
                await context.close();
                await server.stop();
            }
        });

    // Two copies of the site, each of its own version, on one origin, one
    // in a folder of the other, as a staging copy may be: each is visited
    // once, the inner one first, and each then plays with no network.
    test('two copies of the site on one origin, one within the other, each play with no network after one visit',
        timeout, async (t) => {
            const root = host('two-copies');
            fs.cpSync(path.join(marked_build('staging'), folder), path.join(root, folder, 'staging'), { recursive: true });
            const server = await serve(root);
            const context = await browser.context();
            const copies = [`${folder}staging/`, folder];
            try {
                for (const copy of copies) {
                    const tab = await context.open();
                    await tab.goto(server.url + copy);
                    await expect_first_prompt(tab);
                    assert.equal(await worker_ready(tab), true, `${copy}: an active service worker`);
                    await tab.close();
                }
                await server.stop();
                if (cannot.offline) {
                    t.diagnostic(`only the server is stopped: ${cannot.offline}`);
                }
                for (const copy of copies) {
                    const tab = await context.open();
                    if (!cannot.offline) {
                        await tab.set_offline(true);
                    }
                    await tab.goto(server.url + copy);
                    await play_documented_game(tab);
                    await tab.close();
                }
            } finally {
                await context.close();
                await server.stop().catch(() => {});
            }
        });

    // The page opened offline by each address that leads to it: its folder,
    // its name, and with a query, as a shared link may have.
    for (const address of ['', 'index.html', '?from=a-shared-link']) {
        test(`after one visit it loads by ${JSON.stringify(folder + address)} and plays the documented game with no network`,
            timeout, async (t) => {
                const server = await serve(host('offline'));
                const context = await browser.context();
                try {
                    const tab = await context.open();
                    await tab.goto(server.url + folder);
                    await expect_first_prompt(tab);
                    assert.equal(await worker_ready(tab), true, 'the page has an active service worker');
                    await server.stop();
                    if (cannot.offline) {
                        t.diagnostic(`only the server is stopped: ${cannot.offline}`);
                    } else {
                        await tab.set_offline(true);
                    }
                    await tab.goto(server.url + folder + address);
                    await play_documented_game(tab);
                } finally {
                    await context.close();
                    await server.stop().catch(() => {});
                }
            });
    }

    test('a browser can install it: its manifest, icons, touch icon and theme colour', timeout, async () => {
        const server = await serve(host('install'));
        // Chromium installs nothing from a private window.
        const context = await browser.context({ private: false });
        try {
            const tab = await context.open();
            const start = server.url + folder;
            await tab.goto(start);
            await expect_first_prompt(tab);
            // The page names its manifest once the game shows.
            await tab.wait_for(() => document.querySelector('link[rel="manifest"]') !== null);
            if (!cannot.cdp) {
                // Chromium's own verdict, once the worker is up.
                assert.equal(await worker_ready(tab), true, 'the page has an active service worker');
                const { installabilityErrors } = await tab.cdp('Page.getInstallabilityErrors');
                assert.deepEqual(installabilityErrors, [], 'Chromium finds no installability error');
            }
            const found = await tab.evaluate(async () => {
                const link = document.querySelector('link[rel="manifest"]');
                const manifest_url = new URL(link.href).href;
                const manifest = await (await fetch(manifest_url)).json();
                // A colour as the browser computes it.
                const colour = (value) => {
                    const probe = document.createElement('i');
                    probe.style.color = value;
                    document.body.append(probe);
                    const computed = getComputedStyle(probe).color;
                    probe.remove();
                    return computed;
                };
                const decode = async (url) => {
                    const image = new Image();
                    image.src = url;
                    try {
                        await image.decode();
                        return { width: image.naturalWidth, height: image.naturalHeight };
                    } catch (error) {
                        return { error: String(error) };
                    }
                };
                const icons = [];
                for (const icon of manifest.icons ?? []) {
                    icons.push({ ...icon, ...await decode(new URL(icon.src, manifest_url).href) });
                }
                const touch_icon = document.querySelector('link[rel="apple-touch-icon"]');
                const theme = document.querySelector('meta[name="theme-color"]')?.content;
                return {
                    manifest,
                    start_url: new URL(manifest.start_url ?? '', manifest_url).href,
                    scope: new URL(manifest.scope ?? '', manifest_url).href,
                    background: colour(manifest.background_color),
                    theme: colour(manifest.theme_color),
                    page_background: getComputedStyle(document.body).backgroundColor,
                    page_theme: theme === undefined ? undefined : colour(theme),
                    icons,
                    touch_icon: touch_icon ? await decode(touch_icon.href) : undefined,
                };
            });
            const { manifest } = found;
            assert.equal(manifest.name, 'Matchsticks');
            assert.equal(typeof manifest.short_name, 'string');
            assert.ok(manifest.short_name.length > 0 && manifest.short_name.length <= 12, 'a short name');
            assert.ok(typeof manifest.description === 'string' && manifest.description.length > 0, 'a description');
            assert.equal(found.start_url, start, 'it starts at the site\'s own folder');
            assert.equal(found.scope, start, 'its scope is the site\'s own folder');
            assert.equal(manifest.display, 'standalone');
            assert.ok(found.page_theme, 'the page has a theme-color meta');
            assert.equal(found.background, found.page_background, 'background_color is the page\'s');
            assert.equal(found.theme, found.page_theme, 'theme_color is the page\'s');
            const shown = found.icons.map(({ src, type, sizes, width, height, error }) =>
                ({ file: src.replace(/\?.*/, ''), type, sizes, width, height, error }));
            const icon = (file) => shown.find((entry) => entry.file === file);
            assert.deepEqual(icon('icon-192.png'),
                { file: 'icon-192.png', type: 'image/png', sizes: '192x192', width: 192, height: 192, error: undefined });
            assert.deepEqual(icon('icon-512.png'),
                { file: 'icon-512.png', type: 'image/png', sizes: '512x512', width: 512, height: 512, error: undefined });
            const svg = icon('icon.svg');
            assert.equal(svg?.type, 'image/svg+xml');
            assert.ok(svg.width > 0 && svg.height > 0 && !svg.error, `the SVG icon decodes: ${JSON.stringify(svg)}`);
            assert.ok(shown.every((entry) => !entry.error), `every icon decodes: ${JSON.stringify(shown)}`);
            assert.ok(found.touch_icon?.width >= 180, `an apple-touch-icon of 180 px or more: ${
                JSON.stringify(found.touch_icon)}`);
        } finally {
            await context.close();
            await server.stop();
        }
    });

    // A build of the site is another version whenever the contents of any
    // one of its files change, and no other.
    test('the site\'s version changes with the contents of any one file, and only then', timeout, () => {
        const version = version_of(build('version'));
        assert.equal(version_of(build('version-again')), version, 'the same files make the same version');
        const names = site_files;
        const unchanged = names.filter((name) => version_of(build(`version-${name}`,
            (file, contents) => (file === name ? Buffer.concat([contents, Buffer.from('\n')]) : undefined))) === version);
        assert.deepEqual(unchanged, [], 'files whose change leaves the version as it was');
        const other_values = Object.keys(project).filter((name) => version_of(build(`version-${name}`, undefined,
            { ...project, [name]: `${project[name]}1` })) === version);
        assert.deepEqual(other_values, [], 'the project\'s values whose change leaves the version as it was');
    });

    // The page on installing, as a first visitor meets it by the game's
    // page: each system's commands with the project's addresses, the
    // downloads, the way back to the game, no script, nothing loaded from
    // elsewhere, the site's style; once the game's page has been visited,
    // with no network too, and on a phone's width (a tab of its own).
    test('the game\'s page links to how to install the game on each system, a page that needs no script and opens offline',
        timeout, async (t) => {
            const server = await serve(build('install'));
            const context = await browser.context();
            const site_url = project.HOMEPAGE;
            const expected = {
                title: 'How to install Matchsticks',
                commands: [
                    `sudo curl -fsSL -o /usr/share/keyrings/matchsticks-archive-keyring.gpg ${site_url}matchsticks.gpg\n`
                        + `sudo curl -fsSL -o /etc/apt/sources.list.d/matchsticks.sources ${site_url}matchsticks.sources\n`
                        + 'sudo apt update && sudo apt install matchsticks matchsticks-archive-keyring',
                    `sudo curl -fsSL -o /etc/yum.repos.d/matchsticks.repo ${site_url}matchsticks.repo\n`
                        + 'sudo dnf install matchsticks',
                    `sudo zypper addrepo ${site_url}matchsticks.repo && sudo zypper install matchsticks`,
                    'yay -S matchsticks',
                    'brew install An-Owner/matchsticks/matchsticks',
                    'winget install --id An-Owner.matchsticks',
                    'scoop bucket add matchsticks https://github.com/An-Owner/scoop-matchsticks\n'
                        + 'scoop install matchsticks/matchsticks',
                    'podman run --rm -it ghcr.io/an-owner/matchsticks',
                    'gpg --verify SHA256SUMS.asc SHA256SUMS\nsha256sum -c SHA256SUMS --ignore-missing',
                    'gh attestation verify matchsticks_7.5_amd64.deb --bundle matchsticks-7.5.sigstore.json'
                        + ' --repo An-Owner/a-name --source-ref refs/tags/v7.5'
                        + ' --cert-identity https://github.com/An-Owner/a-name/.github/workflows/release.yml@refs/tags/v7.5'
                        + ' --deny-self-hosted-runners',
                ],
                downloads: ['matchsticks_7.5_amd64.deb', 'matchsticks-7.5-1.x86_64.rpm',
                    'matchsticks-7.5-Linux-amd64.tar.gz', 'matchsticks-7.5-win64.zip', 'matchsticks-7.5-macos.tar.gz',
                    'matchsticks-7.5-web.zip', 'matchsticks-7.5.oci.tar',
                    'matchsticks-7.5.tar.gz'],
                links: [server.url + folder, 'https://github.com/An-Owner/a-name/releases', server.url + folder],
                scripts: 0,
                other_origins: [],
                background: 'rgb(30, 30, 30)',
                smallest_text: 16,
                too_wide: false,
            };
            const read = (tab) => tab.evaluate(() => ({
                title: document.querySelector('h1').textContent,
                commands: [...document.querySelectorAll('pre')].map((pre) => pre.textContent),
                downloads: [...document.querySelectorAll('td:first-child > code:first-child')]
                    .map((code) => code.textContent),
                links: [...document.querySelectorAll('a')].map((link) => link.href),
                scripts: document.scripts.length,
                other_origins: performance.getEntriesByType('resource').map((entry) => entry.name)
                    .filter((name) => new URL(name).origin !== location.origin),
                background: getComputedStyle(document.body).backgroundColor,
                smallest_text: Math.min(...[...document.querySelectorAll('p, td, pre, a')]
                    .map((element) => parseFloat(getComputedStyle(element).fontSize))),
                too_wide: document.documentElement.scrollWidth > innerWidth,
            }));
            try {
                const tab = await context.open();
                await tab.goto(server.url + folder);
                await expect_first_prompt(tab);
                assert.equal(await worker_ready(tab), true, 'the page has an active service worker');
                await tab.click('a[href="install.html"]');
                await tab.wait_for(() => document.querySelector('h1')?.textContent === 'How to install Matchsticks'
                    && document.readyState === 'complete');
                assert.deepEqual(await read(tab), expected);
                // With no network, in a tab of its own, as narrow as a
                // phone.  WebKit cannot be taken off the network, and
                // its MiniBrowser, driven by WebKitWebDriver, opens this page
                // from the worker in a second load in most runs but hangs in
                // some (the game's page it opens every time), so it has only
                // the first.
                if (cannot.offline) {
                    t.diagnostic(`only online: ${cannot.offline}`);
                    return;
                }
                await server.stop();
                const offline = await context.open({ width: 320, height: 568 });
                await offline.set_offline(true);
                await offline.goto(`${server.url + folder}install.html`);
                assert.deepEqual(await read(offline), expected, 'with no network, on a phone\'s width');
            } finally {
                await context.close();
                await server.stop().catch(() => {});
            }
        });

    // Two builds, a and b, for one address with max-age=600, b as spoil(b's
    // folder, a's folder) leaves it: a served and visited once in a context
    // of its own, until its worker is active; then run({ deploy_b, context,
    // url, first, builds }), deploy_b serving b in a's place.
    async function with_two_builds(run, spoil = () => {}) {
        const root_a = marked_build('a');
        const root_b = marked_build('b');
        const builds = { a: version_of(root_a), b: version_of(root_b) };
        spoil(path.join(root_b, folder), path.join(root_a, folder));
        const server = await serve(root_a, { cache_control: 'max-age=600' });
        const context = await browser.context();
        try {
            const url = server.url + folder;
            const first = await context.open();
            await first.goto(url);
            assert.equal(await build_shown(first, builds, 'the first visit'), 'a');
            assert.equal(await worker_ready(first), true, 'the page has an active service worker');
            await run({ deploy_b: () => server.serve_from(root_b), context, url, first, builds });
        } finally {
            await context.close();
            await server.stop();
        }
    }

    test('a new build deployed to the same address loads whole, and once the page is reopened',
        timeout, async () => {
            await with_two_builds(async ({ deploy_b, context, url, first, builds }) => {
                // Caches as the versions that named them by the version
                // alone left them, this copy's and another's.
                const other_start = new URL('../another-copy/', url).href;
                await first.evaluate(async (starts) => {
                    for (const [name, start] of starts) {
                        await (await caches.open(name)).put(start, new Response('an old version'));
                    }
                }, [['matchsticks-000000000000', url], ['matchsticks-111111111111', other_start]]);
                await first.reload();
                assert.equal(await build_shown(first, builds, 'a reload'), 'a');

                deploy_b();
                await first.reload();
                assert.equal(await build_shown(first, builds, 'a reload once the new build is out'), 'a');
                assert.equal(await update_installed(first), true, 'the new build\'s worker installs');
                await first.reload();
                assert.equal(await build_shown(first, builds, 'a reload with the new build installed'), 'a',
                    'an open page keeps its build until every tab of it is closed');
                const second = await context.open();
                await second.goto(url);
                assert.equal(await build_shown(second, builds, 'a second tab'), 'a',
                    'a second tab, with the first still open, opens the build of the first');

                await first.close();
                await second.close();
                const reopened = await context.open();
                await reopened.goto(url);
                assert.equal(await build_shown(reopened, builds, 'the page reopened'), 'b',
                    'the page reopened is the new build');
                await reopened.reload();
                assert.equal(await build_shown(reopened, builds, 'a reload of the reopened page'), 'b');
                assert.deepEqual((await reopened.evaluate(() => caches.keys())).sort(),
                    [`matchsticks ${url} ${builds.b}`, 'matchsticks-111111111111'],
                    'the caches of the old builds of this copy are gone, and another copy\'s are kept');
            });
        });

    // A deploy caught half done, which the worker must not install: a file
    // of the new build answers 404, or the page or a script is still the
    // old build's.
    const broken_deploys = [
        { name: 'a file answers 404', spoil: (copy) => fs.rmSync(path.join(copy, 'matchsticks.wasm')) },
        { name: 'the page is of the old build',
            spoil: (copy, old_copy) => fs.copyFileSync(path.join(old_copy, 'index.html'), path.join(copy, 'index.html')) },
        { name: 'a script is of the old build',
            spoil: (copy, old_copy) => fs.copyFileSync(path.join(old_copy, 'page.js'), path.join(copy, 'page.js')) },
    ];
    for (const { name, spoil } of broken_deploys) {
        test(`a new build of which ${name} is not installed, and the build in use goes on`, timeout, async () => {
            await with_two_builds(async ({ deploy_b, context, url, first, builds }) => {
                deploy_b();
                assert.equal(await update_installed(first), false, 'the new build\'s worker is not installed');
                await first.close();
                const reopened = await context.open();
                await reopened.goto(url);
                assert.equal(await build_shown(reopened, builds, 'the page reopened'), 'a');
                await play_documented_game(reopened);
            }, spoil);
        });
    }
});

// The screens that the page must fit: phones upright and on their side,
// a desktop, and a desktop at 200% zoom (640x400 CSS px at twice the
// pixels).  one_line_rejection where the rejection fits on one line;
// shorter_than_page where the page cannot fit the screen's height, as a
// phone on its side with its keyboard up, and scrolls.
const screens = [
    { name: 'a 320 px phone', width: 320, height: 568, scale: 2, phone: true },
    { name: 'a 390 px phone', width: 390, height: 844, scale: 3, phone: true },
    { name: 'a phone on its side', width: 844, height: 390, scale: 3, phone: true, one_line_rejection: true },
    { name: 'a phone on its side with its keyboard up', width: 844, height: 170, scale: 3, phone: true,
        one_line_rejection: true, shorter_than_page: true },
    { name: 'a desktop', width: 1280, height: 800, scale: 1, one_line_rejection: true },
    { name: 'a desktop at 200% zoom', width: 640, height: 400, scale: 2 },
];

// The words of the element's text (the console's, the rules) that lie on
// more than one line, and the lines of the rejection, the game's text.  A
// word may span text nodes: its rects then share their line.
function text_lines(selector, rejection) {
    const characters = [];
    const walker = document.createTreeWalker(document.querySelector(selector), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let offset = 0; offset < node.data.length; offset += 1) {
            characters.push([node, offset]);
        }
    }
    const text = characters.map(([node, offset]) => node.data[offset]).join('');
    const line_count = (start, length) => {
        const range = document.createRange();
        range.setStart(...characters[start]);
        const [node, offset] = characters[start + length - 1];
        range.setEnd(node, offset + 1);
        const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);
        const lines = [];
        for (const rect of rects.sort((a, b) => a.top - b.top)) {
            if (lines.length === 0 || rect.top >= lines.at(-1).bottom - 1) {
                lines.push(rect);
            }
        }
        return lines.length;
    };
    const broken = [...text.matchAll(/\S+/g)]
        .filter((match) => line_count(match.index, match[0].length) > 1)
        .map((match) => match[0]);
    const at = text.indexOf(rejection);
    return { broken, rejection_lines: at < 0 ? 0 : line_count(at, rejection.length) };
}

// What is too small or wider than the viewport.
function fitting() {
    const size = (element) => parseFloat(getComputedStyle(element).fontSize);
    const wide = [];
    for (const element of document.body.querySelectorAll('*')) {
        const rect = element.getBoundingClientRect();
        if (rect.width > 0 && (rect.left < -0.5 || rect.right > innerWidth + 0.5
            || element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'visible')) {
            wide.push(`${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}`);
        }
    }
    return {
        text_size: size(document.querySelector('#terminal [role="log"]')),
        line_size: size(document.querySelector('#line')),
        rules_size: size(document.querySelector('#rules')),
        page_width: document.documentElement.scrollWidth,
        viewport_width: innerWidth,
        wide,
    };
}

// Whether each of the elements is in the viewport, whole.
function in_view(selectors) {
    return selectors.every((selector) => {
        const rect = document.querySelector(selector).getBoundingClientRect();
        return rect.width > 0 && rect.height > 0 && rect.top >= 0 && rect.left >= 0
            && rect.bottom <= innerHeight && rect.right <= innerWidth;
    });
}

// Where the elements are, for a message.
const where = (tab, selectors) => tab.evaluate((all) => all.map((selector) => {
    const { top, right, bottom, left } = document.querySelector(selector).getBoundingClientRect();
    return { top, right, bottom, left };
}), selectors).then(JSON.stringify);

// Whether the console's last line shows, in the console and the viewport,
// and the page's height and the viewport's.
function newest_in_view() {
    const log = document.querySelector('#terminal [role="log"]');
    const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
    let last = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.data.trim() !== '') {
            last = node;
        }
    }
    const end = last.data.trimEnd().length;
    const range = document.createRange();
    range.setStart(last, end - 1);
    range.setEnd(last, end);
    const rect = range.getBoundingClientRect();
    const box = document.querySelector('#terminal').getBoundingClientRect();
    return {
        newest: rect.top >= Math.max(box.top, 0) - 1 && rect.bottom <= Math.min(box.bottom, innerHeight) + 1,
        page_height: document.documentElement.scrollHeight,
        viewport_height: innerHeight,
    };
}

describe(`the page's layout in ${engine}`, () => {
    let server;
    before(async () => {
        server = await serve(host('layout'));
    });
    after(() => server?.stop());

    for (const screen of screens) {
        test(`on ${screen.name} (${screen.width}x${screen.height}) it is legible, wraps at spaces, fits, shows the rules, and keeps the newest line and the end in view`,
            timeout, async (t) => {
                // Where the engine has no phone or scale, a window of the
                // screen's size, as near as it comes.
                const context = await browser.context({ phone: screen.phone && !cannot.phone });
                try {
                    let tab;
                    try {
                        tab = await context.open({ width: screen.width, height: screen.height,
                            scale: cannot.scale ? 1 : screen.scale });
                    } catch (error) {
                        if (!(error instanceof Cannot)) {
                            throw error;
                        }
                        t.skip(error.message);
                        return;
                    }
                    if (screen.phone && cannot.phone) {
                        t.diagnostic(`a window of the phone's size: ${cannot.phone}`);
                    }
                    if (screen.scale !== 1 && cannot.scale) {
                        t.diagnostic(`at a scale of 1: ${cannot.scale}`);
                    }
                    await tab.goto(server.url + folder);
                    await expect_first_prompt(tab);
                    assert.equal(await tab.evaluate(in_view, ['#rules']), true,
                        `the rules are in view: ${await where(tab, ['#rules'])}`);
                    await play_documented_game(tab);
                    const fit = await tab.evaluate(fitting);
                    assert.ok(fit.text_size >= 16, `the console's text is ${fit.text_size} px`);
                    assert.ok(fit.line_size >= 16, `the line's text is ${fit.line_size} px`);
                    assert.ok(fit.rules_size >= 16, `the rules' text is ${fit.rules_size} px`);
                    assert.equal(fit.viewport_width, screen.width, 'the viewport is the screen\'s width, not zoomed out');
                    assert.ok(fit.page_width <= fit.viewport_width, `the page is ${fit.page_width} px wide`);
                    assert.deepEqual(fit.wide, [], 'nothing is wider than the viewport');
                    const { broken, rejection_lines } = await tab.evaluate(text_lines, '#terminal [role="log"]',
                        invalid.trimEnd());
                    assert.deepEqual(broken, [], 'no word is broken across lines');
                    assert.deepEqual((await tab.evaluate(text_lines, '#rules', invalid.trimEnd())).broken, [],
                        'no word of the rules is broken across lines');
                    if (screen.one_line_rejection) {
                        assert.equal(rejection_lines, 1, 'the rejection is one line');
                    }
                    const newest = await tab.evaluate(newest_in_view);
                    assert.equal(newest.page_height > newest.viewport_height, Boolean(screen.shorter_than_page),
                        `the page is ${newest.page_height} px tall, in ${newest.viewport_height}`);
                    assert.equal(newest.newest, true, 'the console\'s newest line is in view');
                    const end = ['#status', '#new-game'];
                    const end_in_view = await tab.wait_for(in_view, end).then(() => true, () => false);
                    assert.equal(end_in_view, true, `the status and New game are in view: ${await where(tab, end)} in ${
                        screen.width}x${screen.height}`);
                } finally {
                    await context.close();
                }
            });
    }

    test('nothing moves while a phone loads the page', { ...timeout, skip: no_layout_shift },
        async () => {
            const context = await browser.context({ phone: true });
            try {
                const tab = await context.open({ width: 390, height: 844, scale: 3, slow: true });
                await tab.goto(server.url + folder);
                await expect_first_prompt(tab);
                await new Promise((resolve) => { setTimeout(resolve, 500); });
                const shifts = await tab.evaluate(() => new Promise((resolve) => {
                    const found = [];
                    new PerformanceObserver((list) => {
                        found.push(...list.getEntries().filter((entry) => !entry.hadRecentInput)
                            .map((entry) => entry.value));
                    }).observe({ type: 'layout-shift', buffered: true });
                    setTimeout(() => resolve(found), 200);
                }));
                const total = shifts.reduce((sum, value) => sum + value, 0);
                assert.ok(total < 0.01, `layout shift ${total} (${shifts.join(', ')})`);
            } finally {
                await context.close();
            }
        });
});
