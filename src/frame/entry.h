// The program's entry, called by the host once the machine is built and bound.
#pragma once

int korvanta_main(int argc, char** argv);
