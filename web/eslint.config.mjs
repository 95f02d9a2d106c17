// ESLint's checks for the page's script, and for the tests and the
// benchmark that drive it in Chromium from Node.
import js from '@eslint/js';
import globals from 'globals';

export default [
    js.configs.recommended,
    {
        files: ['web/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.browser },
    },
    // Run where the page's module cannot be, in browsers that may have
    // nothing newer than ECMAScript 5.
    {
        files: ['web/cannot_play.js'],
        languageOptions: { ecmaVersion: 5, sourceType: 'script', globals: globals.browser },
    },
    {
        files: ['web/service_worker.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: globals.serviceworker },
    },
    {
        files: ['tests/web/**/*.mjs'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: globals.node },
    },
    {
        files: ['tests/web/**/*.js', 'bench/**/*.js'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
    },
];
