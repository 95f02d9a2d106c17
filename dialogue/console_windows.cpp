// The key wait on Windows.

#include "console.h"

#include <conio.h>

void wait_for_key()
{
    // The C runtime's console key read takes one key from the console itself,
    // without echo and without Enter, with Ctrl+C as an ordinary key; where
    // there is no console it returns at once.
    _getch();
}
