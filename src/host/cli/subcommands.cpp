#include "host/cli/subcommands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "frame/subcommand_entry.h"
#include "host/cli/import_report.h"
#include "host/cli/info_print.h"
#include "host/cli/progress.h"
#include "host/cli/scratch_folder.h"
#include "host/cli/subcommand_line.h"
#include "host/cli/subcommand_session.h"
#include "host/run.h"
#include "host/signals.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// What crosses the wire: a send's settings and wave dumps; a fetch's requests and handshakes out
// (889 bytes) and its dumps in (65465).
constexpr uint64_t SEND_BYTES = 64590, FETCH_BYTES = 66354;
// The samples of the S612's store.

void fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "korvanta: %s%s%s\n", file.c_str(), file.empty() ? "" : ": ", reason.c_str());
}

// Why a file could not be read, in the host's words where it knows more than the program said.
std::string read_failure(const std::string& file) {
    constexpr uintmax_t FILE_612_BYTES = 48448;
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (!ec && upper_extension(file) == ".612" && size != FILE_612_BYTES)
        return std::to_string(FILE_612_BYTES) + " bytes expected, " + std::to_string(size) + " found";
    return subcommand_reason();
}

// The sample file into memory; false, told, when it could not be read. A sound file's import is
// told in a line unless -q.
bool read_file(Session& s, const std::string& file) {
    const std::optional<std::string> dos = s.dos_path(file);
    if (!dos) {
        fail(file, s.path_error(file));
        return false;
    }
    if (!subcommand_read(dos->c_str())) {
        fail(file, read_failure(file));
        return false;
    }
    const ImportFacts& facts = s.import_facts();
    if (facts.opened && !s.line().quiet)
        std::fprintf(stderr, "%s\n",
                     import_report(fs::path(file).filename().string(), facts, SUBCOMMAND_SAMPLES,
                                   s.line().host.machine.sound_rate)
                         .c_str());
    return true;
}

constexpr const char* KEPT = "exists; kept (--no-clobber)";

// The sample in memory into `file`, written whole under a new name and moved over the old one;
// with -n only while no file has the name, however late one came.
bool write_file(Session& s, const std::string& file) {
    const std::string reason = s.line().no_clobber ? s.write_new(file) : s.write(file);
    if (reason.empty()) return true;
    fail(file, reason == Session::EXISTS ? KEPT : reason);
    return false;
}

// A transfer with its progress; false, told, when it failed.
bool transfer(Session& s, const std::string& file, bool sending) {
    Progress progress(sending ? "send" : "fetch", sending ? SEND_BYTES : FETCH_BYTES,
                      Progress::style_for_stderr(s.line().quiet), stderr);
    const Session::LineMark mark = s.line_mark();
    const bool ok = s.with_progress(progress, sending ? ProgressLink::Count::Sent : ProgressLink::Count::Both,
                                    sending ? subcommand_send : subcommand_fetch);
    const std::string trouble = s.line_trouble(mark, sending);
    if (!ok || !trouble.empty()) fail(file, trouble.empty() ? subcommand_reason() : trouble);
    return ok && trouble.empty();
}

int send(Session& s) {
    const std::string& file = s.line().files[0];
    return read_file(s, file) && s.channel_ready() && transfer(s, file, true) ? EXIT_DONE : EXIT_FAILED;
}

// -n: an existing output is told and kept.
bool kept_by_no_clobber(const SubcommandLine& line, const std::string& output) {
    std::error_code ec;
    if (!line.no_clobber || !fs::exists(output, ec)) return false;
    fail(output, KEPT);
    return true;
}

// A fetch into `file`; told before the transfer rather than after it when it cannot be written.
bool fetched_for(Session& s, const std::string& file) {
    const std::string refusal = s.write_refusal(file);
    if (!refusal.empty()) {
        fail(file, refusal);
        return false;
    }
    return transfer(s, file, false);
}

// The fetched sample under the pattern's first free number from `number` on: a name another
// process took while the fetch ran is passed over. The name written; empty, told, when none was.
std::string save_in_series(Session& s, unsigned& number) {
    for (;; ++number) {
        const std::string file = s.free_series_name(number);
        const std::string reason = s.write_new(file);
        if (reason.empty()) return file;
        if (reason == Session::EXISTS) continue;
        fail(file, reason);
        return {};
    }
}

// Waits for Enter (true) or q, the end of the input or a signal (false).
bool next_wanted() {
    std::string answer;
    for (;;) {
        if (!readable_unless_closed(STDIN_FILENO)) return false;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return answer.find_first_not_of(" \t\r") == std::string::npos;
        answer += c;
    }
}

void tell_saved(const std::vector<std::string>& saved) {
    std::fprintf(stderr, "korvanta: %zu saved", saved.size());
    for (size_t i = 0; i < saved.size(); ++i) std::fprintf(stderr, "%s%s", i ? ", " : ": ", saved[i].c_str());
    std::fputc('\n', stderr);
}

// One sample after another into the pattern's free numbers, each saved whole before the next; the
// files saved are told however it ends, a signal in the middle of a transfer too.
int fetch_series(Session& s) {
    std::vector<std::string> saved;
    int status = EXIT_DONE;
    unsigned number = 1;
    try {
        for (;;) {
            const std::string file =
                fetched_for(s, s.free_series_name(number)) ? save_in_series(s, number) : "";
            if (file.empty()) {
                status = EXIT_FAILED;
                break;
            }
            saved.push_back(fs::path(file).filename().string());
            std::fprintf(stderr, "Saved %s. Load the next sample on the S612 and press Enter (q to stop)\n",
                         saved.back().c_str());
            std::fflush(stderr);
            if (!next_wanted()) break;
        }
    } catch (const pc::CloseRequest&) {
        tell_saved(saved);
        throw;
    }
    tell_saved(saved);
    if (CloseSignals::received()) throw pc::CloseRequest{};
    return status;
}

int fetch(Session& s) {
    if (!s.channel_ready()) return EXIT_FAILED;
    if (!s.line().series.empty()) return fetch_series(s);
    const std::string& file = s.line().files[0];
    if (kept_by_no_clobber(s.line(), file)) return EXIT_FAILED;
    return fetched_for(s, file) && write_file(s, file) ? EXIT_DONE : EXIT_FAILED;
}

// The extension in the case of the input's name: "A.612" gives "A.SYX", "kick.wav" "kick.612".
std::string extension_like(const std::string& input, const std::string& ext) {
    const std::string name = fs::path(input).filename().string();
    const bool upper =
        std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c); }) &&
        std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); });
    std::string out = "." + ext;
    if (upper)
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// Beside the input, or in -o's folder, with the new extension; or -o's one file.
std::string output_of(const SubcommandLine& line, const std::string& input) {
    if (!line.output.empty() && !line.output_folder) return line.output;
    fs::path out = line.output_folder ? fs::path(line.output) / fs::path(input).filename() : fs::path(input);
    return out.replace_extension(extension_like(input, line.to)).lexically_normal().string();
}

// Two inputs that would be written to one output: told, and nothing is written.
bool outputs_collide(const SubcommandLine& line) {
    std::map<std::string, std::string> by_output;
    for (const std::string& input : line.files) {
        const std::string output = output_of(line, input);
        if (output == STANDARD_STREAM) continue;
        const auto [at, fresh] = by_output.emplace(output, input);
        if (fresh) continue;
        fail("convert",
             at->second + " and " + input + " would both be written to " + output + "; nothing written");
        return true;
    }
    return false;
}

// The sample in memory on standard output, written through a file of our own.
bool write_stdout(Session& s, const std::string& ext) {
    const fs::path folder = s.scratch_folder();
    const std::string file = (folder / ("stdout." + ext)).string();
    if (!write_file(s, file)) return false;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    std::error_code ec;
    fs::remove(file, ec);
    if (whole && flushed) return true;
    fail(STANDARD_STREAM, std::string("standard output could not be written: ") + std::strerror(reason));
    return false;
}

bool convert_one(Session& s, const std::string& input) {
    const std::string output = output_of(s.line(), input);
    if (output == STANDARD_STREAM) return read_file(s, input) && write_stdout(s, s.line().to);
    std::error_code ec;
    if (fs::equivalent(input, output, ec)) {
        fail(output, "is the input; it is not written over");
        return false;
    }
    if (kept_by_no_clobber(s.line(), output)) return false;
    return read_file(s, input) && write_file(s, output);
}

int convert(Session& s) {
    if (outputs_collide(s.line())) return EXIT_BAD_USAGE;
    int status = EXIT_DONE;
    for (const std::string& input : s.line().files)
        if (!convert_one(s, input)) status = EXIT_FAILED;
    return status;
}

int info(Session& s) {
    int status = EXIT_DONE;
    for (const std::string& file : s.line().files) {
        if (!read_file(s, file)) {
            status = EXIT_FAILED;
            continue;
        }
        SubcommandInfo levels;
        subcommand_info(&levels);
        const std::string shown =
            s.line().json ? info_json(file, levels, s.import_facts(), s.line().host.machine.sound_rate)
                          : info_text(file, levels, s.import_facts(), s.line().host.machine.sound_rate);
        std::fputs(shown.c_str(), stdout);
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

// One row a subcommand.
constexpr Job JOBS[] = {
    {"send", send, true},  {"fetch", fetch, true}, {"convert", convert, false},
    {"info", info, false}, {"play", play, false},  {"detect", detect, true},
};

int run_job(const SubcommandLine& line) {
    for (const Job& job : JOBS) {
        if (line.name != job.name) continue;
        std::string error;
        std::unique_ptr<Session> session = Session::open(line, job.uses_midi, error);
        if (!session) {
            fail("", error);
            return EXIT_BAD_USAGE;
        }
        return session->run(job.run);
    }
    return EXIT_BAD_USAGE;
}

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
    StandardInput input;
    for (std::string& file : parsed.line.files) {
        if (file != STANDARD_STREAM) continue;
        if (!input.take()) {
            if (CloseSignals::received()) return stopped_status();
            fail("-", input.error());
            return EXIT_FAILED;
        }
        file = input.path();
    }
    return run_job(parsed.line);
}

int run_command_line(const std::vector<std::string>& args, char** envp, int (*window)()) {
    const std::optional<size_t> word = subcommand_word(args);
    if (!word) return window();
    const std::string& name = args[*word];
    if (!is_subcommand(name)) {
        const std::string near = nearest_subcommand(name);
        fail("",
             "unknown subcommand '" + name + "'" + (near.empty() ? "" : " (did you mean '" + near + "'?)"));
        return EXIT_BAD_USAGE;
    }
    std::vector<std::string> ordered{name};
    for (size_t i = 0; i < args.size(); ++i)
        if (i != *word) ordered.push_back(args[i]);
    return run_subcommand(ordered, envp);
}

}  // namespace host
