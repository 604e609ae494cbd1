#include <unistd.h>

#include "frame/entry.h"
#include "host/run.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, environ, korvanta_main);
}
