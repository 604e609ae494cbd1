// How a program starts and ends on the emulated PC.
#pragma once

namespace pc {

// The program's entry, as DOS starts it: the argument count and vector; the result is the exit status.
using ProgramEntry = int (*)(int argc, char** argv);

// Thrown at an interrupt point once the host asked to close (the window's close button): the
// program unwinds to its frame and shuts down as Quit Program would. Delivered once.
struct CloseRequest {};

// Thrown when the program ends through DOS (function 4Ch, or a critical error answered abort).
struct ProgramExit {
    int status;
};

}  // namespace pc
