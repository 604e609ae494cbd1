#include "frame/entry.h"

#include "frame/main_loop.h"
#include "frame/program_load.h"
#include "frame/start_up.h"
#include "pc/lib/program.h"

int korvanta_main(int argc, char** argv) {
    program_load();
    uint8_t closed = 0;
    try {
        if (!start_up(argc, argv)) return 0;
        main_loop(command_handlers);
    } catch (const pc::CloseRequest&) {
        // The host window was closed, wherever the program was: it ends as Quit Program ends it.
        closed = 1;
    }
    shut_down(closed);
    return 0;
}
