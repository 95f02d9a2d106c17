// The key wait in a web page: the page (page.js) decides which key ends it,
// and none is echoed.

#include "console.h"

#include <emscripten/emscripten.h>

EM_ASYNC_JS(void, wait_for_page_key, (), { await Module.wait_for_key(); });

void wait_for_key()
{
    wait_for_page_key();
}
