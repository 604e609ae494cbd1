/*
 * Turns a script's text into a list of commands, or into one error message that names the line at
 * fault. parse_script cuts the source into lines, splits each into a command word and the rest,
 * and hands both to parse_command, which picks the operation and fills the fields it uses. The
 * small converters for numbers, keys and buttons report bad input by throwing LineError. Only
 * parse_script catches it, so the error type stays inside this code and the first bad line ends
 * the parse. Nothing is run here.
 */
#include "host/script/script.h"

#include <charconv>
#include <optional>

#include "host/cp437.h"

namespace host {

namespace {

constexpr uint32_t DEFAULT_WAIT_LIMIT_MS = 10000;

struct LineError {
    std::string message;
};

std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The pieces are views into `s`, so they last only as long as the text behind it. A run of blanks
// counts as one separator, since the rest is trimmed again on each round.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        const size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        s = end == std::string_view::npos ? std::string_view() : s.substr(end);
    }
    return out;
}

// The whole of `s` must be the number: "12x" stops short of the end and "5000000000" overflows a
// uint32_t, and both give nullopt. No blanks or plus sign are accepted, and no minus sign for an
// unsigned T.
template <typename T>
std::optional<T> number(std::string_view s) {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

uint32_t milliseconds(std::string_view s) {
    const auto ms = number<uint32_t>(s);
    if (!ms) throw LineError{"'" + std::string(s) + "' is not a number of milliseconds"};
    return *ms;
}

// Only the lower bound is checked; a coordinate beyond the picture's edge passes.
int coordinate(std::string_view s) {
    const auto v = number<int>(s);
    if (!v || *v < 0) throw LineError{"'" + std::string(s) + "' is not a pixel coordinate"};
    return *v;
}

void expect_count(const std::vector<std::string_view>& args, size_t min, size_t max, const char* form) {
    if (args.size() < min || args.size() > max) throw LineError{std::string("expected: ") + form};
}

// A button left out means the left one. `at` is the index the button would have, so the caller
// checks the number of arguments first.
pc::MouseButton button(const std::vector<std::string_view>& args, size_t at) {
    if (args.size() <= at || args[at] == "left") return pc::MouseButton::Left;
    if (args[at] == "right") return pc::MouseButton::Right;
    throw LineError{"unknown button '" + std::string(args[at]) + "' (left or right)"};
}

BiosKey key(std::string_view name) {
    const std::optional<KeyPress> press = parse_key_name(name);
    if (!press) throw LineError{"unknown key '" + std::string(name) + "'"};
    const std::optional<BiosKey> code = bios_key(*press);
    if (!code) throw LineError{"the BIOS gives no key code for '" + std::string(name) + "'"};
    return *code;
}

// Gives one key for each decoded character, blanks included. A single character without a code
// fails the whole line, so a text is never typed in part.
std::vector<BiosKey> typed(std::string_view text) {
    if (text.empty()) throw LineError{"expected: type TEXT"};
    std::vector<BiosKey> keys;
    for (const char32_t c : decode_utf8(text)) {
        const std::optional<uint16_t> code = bios_code_for_character(c);
        if (!code) {
            std::string shown;
            append_utf8(shown, c);
            throw LineError{"'" + shown + "' is not in code page 437"};
        }
        keys.push_back({*code, false});
    }
    return keys;
}

// TEXT [MS], TEXT perhaps in double quotes.
void text_and_limit(std::string_view rest, ScriptCommand& c) {
    c.ms = DEFAULT_WAIT_LIMIT_MS;
    if (rest.starts_with('"')) {
        // The first quote after the opening one closes the text; there is no escape, so a quoted
        // text cannot hold a double quote.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) throw LineError{"the text has no closing '\"'"};
        c.text = rest.substr(1, close - 1);
        const std::string_view after = trim(rest.substr(close + 1));
        // Whatever follows the closing quote must be a number as a whole; anything else fails the
        // line instead of joining the text.
        if (!after.empty()) c.ms = milliseconds(after);
    } else {
        // Without quotes the last word is the limit if it reads as a number: "Channel 5" waits 5
        // ms for "Channel", while "Channel 5a" keeps the default limit and the whole text. This
        // relies on `rest` coming in trimmed, as a trailing blank would leave an empty last word.
        const size_t space = rest.find_last_of(" \t");
        const std::string_view last = space == std::string_view::npos ? rest : rest.substr(space + 1);
        const std::optional<uint32_t> ms = number<uint32_t>(last);
        // A lone word is the text even when it is all digits, so "100" waits for "100" with the
        // default limit.
        if (space != std::string_view::npos && ms) {
            c.ms = *ms;
            rest = trim(rest.substr(0, space));
        }
        c.text = rest;
    }
    // Catches both a missing text and an empty pair of quotes.
    if (c.text.empty()) throw LineError{"expected: TEXT [MS]"};
}

struct CommandName {
    const char* name;
    ScriptOp op;
};

constexpr CommandName COMMANDS[] = {
    {"wait", ScriptOp::Wait},         {"key", ScriptOp::Key},
    {"type", ScriptOp::Type},         {"move", ScriptOp::Move},
    {"press", ScriptOp::Press},       {"release", ScriptOp::Release},
    {"click", ScriptOp::Click},       {"dblclick", ScriptOp::DoubleClick},
    {"waittext", ScriptOp::WaitText}, {"waitgone", ScriptOp::WaitGone},
    {"log", ScriptOp::Log},           {"screenshot", ScriptOp::Screenshot},
    {"dump", ScriptOp::Dump},         {"close", ScriptOp::Close},
    {"drop", ScriptOp::Drop},
};

// The match is exact and case counts, so "Wait" is unknown.
ScriptOp op_of(std::string_view name) {
    for (const CommandName& c : COMMANDS) {
        if (name == c.name) return c.op;
    }
    throw LineError{"unknown command '" + std::string(name) + "'"};
}

// `rest` is the line after the command word and the one blank that ends it.
ScriptCommand parse_command(std::string_view name, std::string_view rest) {
    ScriptCommand c;
    c.op = op_of(name);
    const std::vector<std::string_view> args = words(rest);
    switch (c.op) {
        case ScriptOp::Wait:
            expect_count(args, 1, 1, "wait MS");
            c.ms = milliseconds(args[0]);
            break;
        case ScriptOp::Key:
            expect_count(args, 1, 1, "key K");
            c.keys.push_back(key(args[0]));
            break;
        case ScriptOp::Type:
            // Takes `rest` rather than `args`, because splitting into words would lose the blanks
            // that are to be typed.
            c.keys = typed(rest);
            break;
        case ScriptOp::Move:
        case ScriptOp::Click:
        case ScriptOp::DoubleClick:
        case ScriptOp::Press:
            // Press shares the coordinates below with the other three but alone takes a button;
            // for those, c.button keeps its default, the left one.
            if (c.op == ScriptOp::Press) {
                expect_count(args, 2, 3, "press X Y [left|right]");
                c.button = button(args, 2);
            } else {
                expect_count(args, 2, 2, "X Y");
            }
            c.x = coordinate(args[0]);
            c.y = coordinate(args[1]);
            break;
        case ScriptOp::Release:
            expect_count(args, 0, 1, "release [left|right]");
            c.button = button(args, 0);
            break;
        case ScriptOp::WaitText:
        case ScriptOp::WaitGone:
            text_and_limit(trim(rest), c);
            break;
        case ScriptOp::Log:
            // Kept untrimmed, and allowed to be empty.
            c.text = rest;
            break;
        case ScriptOp::Screenshot:
        case ScriptOp::Dump:
        case ScriptOp::Drop:
            // The trimmed rest is one name, so a path may hold blanks and needs no quotes.
            if (trim(rest).empty()) throw LineError{"expected: " + std::string(name) + " FILE"};
            c.text = trim(rest);
            break;
        case ScriptOp::Close:
            expect_count(args, 0, 0, "close");
            break;
    }
    return c;
}

}  // namespace

// The result is all or nothing: on an error the commands already read are dropped. An empty source
// gives no commands and no error.
ParsedScript parse_script(std::string_view source) {
    ParsedScript script;
    int line_number = 0;
    while (!source.empty()) {
        const size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number agrees with an
        // editor's.
        ++line_number;
        // trim does not count a carriage return as a blank; left in place, it would become part of
        // the last word or text.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (trim(line).empty() || trim(line).starts_with('#')) continue;
        // Blanks at the end belong to the text of type and log.
        const std::string_view content = line.substr(line.find_first_not_of(" \t"));
        const size_t space = content.find_first_of(" \t");
        const std::string_view name = content.substr(0, space);
        // Drops exactly one blank after the command word: "type  a" with two blanks types a blank
        // and then "a".
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : content.substr(space + 1);
        try {
            ScriptCommand command = parse_command(name, rest);
            command.line = line_number;
            script.commands.push_back(std::move(command));
        } catch (const LineError& e) {
            script.commands.clear();
            script.error = "line " + std::to_string(line_number) + ": " + e.message;
            return script;
        }
    }
    return script;
}

}  // namespace host
