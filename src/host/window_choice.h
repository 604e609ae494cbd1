// How the window shows the screen, as the command line chose.
#pragma once

namespace host {

enum class Scaling {
    Sharp,    // nearest to the largest whole multiple that fits, then smoothly to the exact 4:3 size
    Nearest,  // every pixel as it is, edges uneven where the size is no whole multiple
    Linear,   // smooth all the way, soft edges
};

struct WindowChoice {
    Scaling scaling = Scaling::Sharp;
    bool fullscreen = false;
    // Given on the command line: it wins over what the window remembers of its last run.
    bool scaling_given = false;
    bool fullscreen_given = false;
};

}  // namespace host
