// How the host runs the programs the emulated DOS starts (function 4Bh): each on a pseudo-terminal
// drawn on the PC's text screen, while the PC keeps running around it.
//
// A request for the command interpreter itself ("/c command.com", as a program's system() asks for
// a nested COMMAND.COM) starts the program alone, which makes a Unix shell interactive; any other
// arguments go to the program as they are. Nothing is ever handed to another shell to parse.
#pragma once

#include "pc/dos.h"
#include "pc/machine.h"

namespace host {

// The exec handler for `machine`. While the program runs the call does not return: the PC's timer
// and hooks stay live, the keys of its BIOS buffer go to the program as a terminal sends them, and
// the program's terminal is copied onto the text screen. The answer is its exit status, or -1 at
// once when it cannot be started. A close request hangs the program up and then unwinds as usual.
pc::DosExecHandler shell_exec_handler(pc::Machine& machine);

}  // namespace host
