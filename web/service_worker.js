// Keeps the page for offline: every file of the site, of one version, in a
// cache named after that version, and served from it first.  The version
// and the list of files are set when the site is built; the version changes
// whenever any of the site's files does.  A new version's worker fills its
// own cache straight from the server, past the browser's HTTP cache, and
// takes over only once no page of the old version is open (it does not
// skip waiting), so that no page ever runs the files of two versions.

const version = '@VERSION@';
const cache_name = `matchsticks-${version}`;
const files = ['@FILES@'];

// The page itself, as the start of the site and by its name; the stored
// copy must be of this version, or the server has moved on since this
// worker was fetched, and it is not installed.
const start = new URL('./', self.registration.scope).href;
const pages = new Set([start, new URL('index.html', start).href]);

async function fill_cache() {
    const cache = await caches.open(cache_name);
    await Promise.all(files.map(async (file) => {
        const response = await fetch(new Request(file, { cache: 'reload' }));
        if (!response.ok) {
            throw new Error(`${file}: ${response.status}`);
        }
        if (file === './' && !(await response.clone().text()).includes(`data-version="${version}"`)) {
            throw new Error('the page is of another version');
        }
        await cache.put(file, response);
    }));
}

async function delete_other_versions() {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith('matchsticks-') && name !== cache_name)
        .map((name) => caches.delete(name)));
}

async function answer(request) {
    const cache = await caches.open(cache_name);
    const url = new URL(request.url);
    url.search = '';
    const stored = request.mode === 'navigate' && pages.has(url.href)
        ? await cache.match('./')
        : await cache.match(request);
    return stored ?? fetch(request);
}

self.addEventListener('install', (event) => event.waitUntil(fill_cache()));
self.addEventListener('activate', (event) => event.waitUntil(delete_other_versions()));
self.addEventListener('fetch', (event) => {
    if (event.request.method === 'GET') {
        event.respondWith(answer(event.request));
    }
});
