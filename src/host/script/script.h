// The script language of the headless runner, one command a line:
//   # comment                  wait MS
//   key K                      K: a key name with any of ctrl+ alt+ shift+ in front
//   type TEXT                  the rest of the line, a key a character
//   move X Y                   press X Y [left|right]      release [left|right]
//   click X Y                  dblclick X Y                (pixels of the current mode)
//   waittext TEXT [MS]         waitgone TEXT [MS]          (default 10000 ms)
//   log TEXT                   screenshot FILE             dump FILE          close
//   drop PATH                  a host file dropped on the window
// A TEXT to wait for may stand in double quotes; it must, if it ends in a word of digits that is
// not a timeout ("waittext "Channel 5"").
// Input commands come a moment after the command before them, as a person reacts; a key goes in
// once the program has taken the one before. The end of the script closes the program as the
// window's close button would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/bios_keys.h"
#include "pc/mouse_driver.h"

namespace host {

enum class ScriptOp : uint8_t {
    Wait,
    Key,
    Type,
    Move,
    Press,
    Release,
    Click,
    DoubleClick,
    WaitText,
    WaitGone,
    Log,
    Screenshot,
    Dump,
    Close,
    Drop,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Close;
    int line = 0;
    uint32_t ms = 0;            // wait; the time limit of waittext and waitgone
    std::vector<BiosKey> keys;  // key: one; type: one a character
    std::string text;           // waittext, waitgone, log; the file of screenshot, dump and drop
    int x = 0, y = 0;
    pc::MouseButton button = pc::MouseButton::Left;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: ..."; empty when the script is good
};

ParsedScript parse_script(std::string_view source);

}  // namespace host
