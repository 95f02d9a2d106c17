// Keeps the page for offline: every file of the site, of one version, in a
// cache named after that version and this copy's scope, and served from it
// first.  The version and the list of files are set when the site is
// built; the version changes whenever any of the site's files does.  A new
// version's worker fills its own cache straight from the server, past the
// browser's HTTP cache, with only the files whose contents are the
// version's, and takes over only once no page of the old version is open
// (it does not skip waiting), so that no page ever runs the files of two
// versions.

const version = '@VERSION@';
// Every file that it keeps, with the SHA-256 of its contents in hex.
const files = ['@FILES@'];

// The page itself, as the start of the site and by its name.
const start = new URL('./', self.registration.scope).href;
const pages = new Set([start, new URL('index.html', start).href]);

// Other copies of the site may share its origin, as two project pages of
// one owner do, or a staging copy: each names, and deletes, only caches of
// its own scope.  The versions that named theirs by the version alone
// (matchsticks-VERSION) were this copy's if they hold its page.
const own_caches = `matchsticks ${start} `;
const cache_name = own_caches + version;

async function is_own_cache(name) {
    return name.startsWith(own_caches)
        || /^matchsticks-[0-9a-f]{12}$/.test(name) && await (await caches.open(name)).match(start) !== undefined;
}

// A SHA-256 in hex as Subresource Integrity names it.
function integrity(sha256) {
    const bytes = sha256.match(/../g).map((pair) => parseInt(pair, 16));
    return `sha256-${btoa(String.fromCharCode(...bytes))}`;
}

// Each file as this version has it, or the version is not installed, and
// nothing of it is kept: a file of a deploy half done, or of a server that
// has moved on since this worker was fetched, fails its integrity.
async function fill_cache() {
    const cache = await caches.open(cache_name);
    try {
        await Promise.all(files.map(async ([file, sha256]) => {
            const response = await fetch(new Request(file, { cache: 'reload', integrity: integrity(sha256) }));
            if (!response.ok) {
                throw new Error(`${file}: ${response.status}`);
            }
            await cache.put(file, response);
        }));
    } catch (error) {
        await caches.delete(cache_name);
        throw error;
    }
}

async function delete_other_versions() {
    const names = await caches.keys();
    await Promise.all(names.map(async (name) => {
        if (name !== cache_name && await is_own_cache(name)) {
            await caches.delete(name);
        }
    }));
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
