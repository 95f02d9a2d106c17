// Where the game cannot start, says why and what to do in place of the
// console: opened from a file, whose modules most browsers do not load, or
// in a browser without modules or WebAssembly.  A classic script, run
// before the page's module and written for browsers that have none, so
// that it runs where the module cannot; the page says the same without
// scripts by itself.
(function () {
    var game = document.querySelector('script[type="module"]');
    function cannot_play(reason) {
        document.documentElement.className += ' cannot-play';
        document.getElementById(reason).removeAttribute('hidden');
    }
    if (!('noModule' in game) || typeof WebAssembly !== 'object') {
        cannot_play('old-browser');
    } else if (location.protocol === 'file:') {
        game.addEventListener('error', function () {
            cannot_play('from-file');
        });
    }
}());
