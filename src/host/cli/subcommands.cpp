#include "host/cli/subcommands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "frame/subcommand_entry.h"
#include "host/cli/progress.h"
#include "host/cli/subcommand_line.h"
#include "host/cli/subcommand_session.h"
#include "host/run.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// The settings dump and the wave dump, as a .SYX file holds them: a send's bytes, about a fetch's.
// What crosses the wire: a send's settings and wave dumps; a fetch's requests and handshakes out
// (889 bytes) and its dumps in (65465).
constexpr uint64_t SEND_BYTES = 64590, FETCH_BYTES = 66354;

void fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "korvanta: %s%s%s\n", file.c_str(), file.empty() ? "" : ": ", reason.c_str());
}

// The sample file into memory; false, told, when it could not be read.
bool read_file(Session& s, const std::string& file) {
    const std::optional<std::string> dos = s.dos_path(file);
    if (!dos) {
        fail(file, s.path_error(file));
        return false;
    }
    if (subcommand_read(dos->c_str())) return true;
    fail(file, subcommand_reason());
    return false;
}

// The sample in memory into `file`, written whole under a new name and moved over the old one.
bool write_file(Session& s, const std::string& file) {
    const std::string reason = s.write(file);
    if (reason.empty()) return true;
    fail(file, reason);
    return false;
}

// A transfer with its progress; false, told, when it failed.
bool transfer(Session& s, const std::string& file, bool sending) {
    Progress progress(sending ? "send" : "fetch", sending ? SEND_BYTES : FETCH_BYTES,
                      Progress::style_for_stderr(s.line().quiet), stderr);
    const bool ok = s.with_progress(progress, sending ? ProgressLink::Count::Sent : ProgressLink::Count::Both,
                                    sending ? subcommand_send : subcommand_fetch);
    if (!ok) fail(file, subcommand_reason());
    return ok;
}

int send(Session& s) {
    const std::string& file = s.line().files[0];
    return read_file(s, file) && s.channel_ready() && transfer(s, file, true) ? EXIT_DONE : EXIT_FAILED;
}

int fetch(Session& s) {
    const std::string& file = s.line().files[0];
    // Told before the transfer rather than after it.
    const std::string refusal = s.write_refusal(file);
    if (!refusal.empty()) {
        fail(file, refusal);
        return EXIT_FAILED;
    }
    return s.channel_ready() && transfer(s, file, false) && write_file(s, file) ? EXIT_DONE : EXIT_FAILED;
}

// Beside the input, with the new extension.
std::string output_of(const SubcommandLine& line, const std::string& input) {
    if (!line.output.empty()) return line.output;
    return fs::path(input).replace_extension(line.to).string();
}

int convert(Session& s) {
    int status = EXIT_DONE;
    for (const std::string& input : s.line().files) {
        const std::string output = output_of(s.line(), input);
        std::error_code ec;
        bool ok = false;
        if (fs::equivalent(input, output, ec)) {
            fail(output, "is the input; it is not written over");
        } else {
            ok = read_file(s, input) && write_file(s, output);
        }
        if (!ok) status = EXIT_FAILED;
    }
    return status;
}

void info_print(const std::string& file) {
    SubcommandInfo info;
    subcommand_info(&info);
    std::printf("%s\n  format     %s\n  settings  ", file.c_str(), upper_extension(file).c_str());
    for (uint8_t b : info.settings) std::printf(" %02X", b);
    constexpr double FULL_SCALE = 2048;
    std::printf(
        "\n  length     %u samples\n  peak       %u (%.1f %%)\n  rms        %.1f (%.1f %%)\n"
        "  dc offset  %.2f\n",
        info.samples, info.peak, 100.0 * info.peak / FULL_SCALE, info.rms, 100.0 * info.rms / FULL_SCALE,
        info.dc_offset);
}

int info(Session& s) {
    int status = EXIT_DONE;
    for (const std::string& file : s.line().files) {
        if (read_file(s, file))
            info_print(file);
        else
            status = EXIT_FAILED;
    }
    return status;
}

int play(Session& s) {
    return read_file(s, s.line().files[0]) && s.listen() ? EXIT_DONE : EXIT_FAILED;
}

int detect(Session& s) {
    if (!s.detect()) return EXIT_FAILED;
    std::printf("%d\n", subcommand_channel() + 1);
    return EXIT_DONE;
}

struct Job {
    const char* name;
    int (*run)(Session& s);
    bool uses_midi;
};

constexpr Job JOBS[] = {
    {"send", send, true},  {"fetch", fetch, true}, {"convert", convert, false},
    {"info", info, false}, {"play", play, false},  {"detect", detect, true},
};

}  // namespace

int run_subcommand(const std::vector<std::string>& args, char** envp) {
    std::vector<std::string> environment;
    for (char** e = envp; e && *e; ++e) environment.emplace_back(*e);
    std::error_code ec;
    ParsedSubcommand parsed = parse_subcommand(args, fs::current_path(ec).string(), std::move(environment));
    if (!parsed.error.empty()) {
        fail("", parsed.error);
        return EXIT_BAD_USAGE;
    }
    if (parsed.line.help) {
        std::fputs(subcommand_usage(parsed.line.name).c_str(), stdout);
        return EXIT_DONE;
    }
    for (const Job& job : JOBS) {
        if (parsed.line.name != job.name) continue;
        std::string error;
        std::unique_ptr<Session> session = Session::open(parsed.line, job.uses_midi, error);
        if (!session) {
            fail("", error);
            return EXIT_FAILED;
        }
        return session->run(job.run);
    }
    return EXIT_BAD_USAGE;
}

}  // namespace host
