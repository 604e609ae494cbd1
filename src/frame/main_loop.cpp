/*
 * Each pass takes one mouse snapshot and one key, then offers both to the handlers in order until
 * one consumes them or quits.
 */
#include "frame/main_loop.h"

void main_loop(const CommandHandler* handlers) {
    MouseSnapshot snapshot;
    for (;;) {
        mouse_snapshot(&snapshot);
        const KeyCode key = key_read(0);
        for (const CommandHandler* h = handlers; *h; ++h) {
            const int16_t answer = (*h)(&snapshot, key);
            if (answer == QUIT) return;
            if (answer == CONSUMED) break;
        }
    }
}
