/*
 * Composes the title bar's text from its non-empty parts and finds a free, time-stamped file name
 * for a screenshot.
 */
#include "host/window/window_title.h"

namespace host {

std::string window_title(const std::string& sample, bool playing, const std::string& notice) {
    std::string title = "Korvanta";
    if (!sample.empty()) title += " - " + sample;
    if (playing) title += " - playing";
    if (!notice.empty()) title += " - " + notice;
    return title;
}

std::string screenshot_name(std::time_t when, bool (*taken)(const std::string& name)) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "korvanta-%Y%m%d-%H%M%S", &local);
    std::string name = std::string(stamp) + ".png";
    // The plain name counts as the first, so a second screenshot within the same second gets "-2".
    for (int n = 2; taken(name); ++n) name = std::string(stamp) + "-" + std::to_string(n) + ".png";
    return name;
}

}  // namespace host
