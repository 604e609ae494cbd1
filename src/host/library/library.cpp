/*
 * Runs the library subcommand from its arguments to its exit status. run_library parses the line,
 * makes the folders, opens the catalogue and then the session, going on only while nothing has
 * failed, and hands library_job to Session::run. The job scans, fetches the entries under the
 * folders and prints them or writes the sheet. It is a plain function that gets just the session,
 * so the line and the catalogue reach it through job_now. Results go to standard output,
 * statistics and failures to standard error.
 */
#include "host/library/library.h"

#include <cstdio>
#include <filesystem>

#include "host/cli/subcommand_line.h"
#include "host/cli/subcommands.h"
#include "host/library/contact_sheet.h"
#include "host/library/library_output.h"
#include "host/library/library_scan.h"
#include "host/run.h"

namespace host {

namespace {

namespace fs = std::filesystem;

void fail(const std::string& reason) {
    std::fprintf(stderr, "korvanta: %s\n", reason.c_str());
}

// The run's line and catalogue, for the job that Session::run calls.
struct LibraryJob {
    const LibraryLine* line;
    Catalogue* catalogue;
};
// Points at a local of run_library, so it is set just before Session::run and cleared right after;
// library_job uses it without a null check.
LibraryJob* job_now = nullptr;

void show(const LibraryLine& line, const std::vector<LibraryEntry>& entries) {
    switch (line.show) {
        case LibraryLine::Show::Dupes:
            print_dupes(entries, stdout);
            break;
        case LibraryLine::Show::Find:
            print_found(entries, line.find, stdout);
            break;
        case LibraryLine::Show::Json:
            print_json(entries, stdout);
            break;
        case LibraryLine::Show::Catalogue:
            print_catalogue(entries, stdout);
            break;
        // library_job writes the sheet itself and does not come here for it; the case keeps the
        // switch complete.
        case LibraryLine::Show::Sheet:
            break;
    }
}

int library_job(Session& session) {
    const LibraryLine& line = *job_now->line;
    ScanStats stats;
    std::string error;
    std::vector<LibraryEntry> entries;
    // The entries are fetched from the catalogue after the scan, because the scan itself gathers
    // just the new and changed files; the unchanged ones are known from their rows alone.
    if (!scan(session, *job_now->catalogue, line, stats, error) ||
        !job_now->catalogue->entries_under(line.dirs, entries, error)) {
        fail(line.db + ": " + error);
        return EXIT_FAILED;
    }
    std::fprintf(stderr, "%s\n", stats_line(stats).c_str());
    if (line.show != LibraryLine::Show::Sheet) {
        show(line, entries);
        return EXIT_DONE;
    }
    if (!write_sheet(session, line.sheet, entries, error)) {
        fail(error);
        return EXIT_FAILED;
    }
    std::printf("%s/index.html\n", line.sheet.c_str());
    return EXIT_DONE;
}

// The folders of the run, each a drive of the emulated PC; the catalogue's and the sheet's made.
std::string make_folders(const LibraryLine& line, SubcommandLine& sub) {
    for (const std::string& d : line.dirs) sub.files.push_back(d + "/");
    // line.db is absolute, so it has a parent to make. create_directories makes missing parents
    // too and reports no error for a folder that is already there.
    std::vector<std::string> made = {fs::path(line.db).parent_path().string()};
    if (!line.sheet.empty()) {
        made.push_back(sheet_work_folder(line.sheet));
        sub.files.push_back(sheet_work_folder(line.sheet) + "/");
    }
    for (const std::string& folder : made) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return folder + ": " + ec.message();
    }
    return {};
}

}  // namespace

bool is_library_line(const std::vector<std::string>& args) {
    const std::optional<size_t> word = subcommand_word(args);
    return word && args[*word] == "library";
}

int run_library(const std::vector<std::string>& args, char** envp) {
    std::vector<std::string> environment;
    for (char** e = envp; e && *e; ++e) environment.emplace_back(*e);
    std::error_code ec;
    std::vector<std::string> rest = args;
    // The word must be there: the optional is used unchecked, so is_library_line has to have said
    // yes. Only the word is taken out, and what stood before it is parsed together with what
    // follows.
    rest.erase(rest.begin() + static_cast<ptrdiff_t>(*subcommand_word(args)));
    const ParsedLibrary parsed = parse_library(rest, fs::current_path(ec).string(), environment);
    if (!parsed.error.empty()) {
        fail(parsed.error);
        return EXIT_BAD_USAGE;
    }
    if (parsed.line.help) {
        std::fputs(library_usage().c_str(), stdout);
        return EXIT_DONE;
    }
    SubcommandLine sub;
    sub.name = "library";
    sub.quiet = parsed.line.quiet;
    // Also fills sub.files, so it has to run before Session::open gets `sub`.
    std::string error = make_folders(parsed.line, sub);
    std::unique_ptr<Catalogue> catalogue = error.empty() ? Catalogue::open(parsed.line.db, error) : nullptr;
    std::unique_ptr<Session> session = catalogue ? Session::open(sub, false, error) : nullptr;
    if (!session) {
        fail(error);
        return EXIT_FAILED;
    }
    LibraryJob job{&parsed.line, catalogue.get()};
    job_now = &job;
    const int status = session->run(library_job);
    job_now = nullptr;
    return status;
}

}  // namespace host
