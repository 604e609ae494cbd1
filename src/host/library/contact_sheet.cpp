/*
 * Builds the contact sheet: entries are grouped by store hash, a group becomes a card, and a card
 * yields a picture, a preview and a section of one HTML page. write_sheet is the way in; it lets
 * write_pages go through the cards in name order, then clears the work folder whatever the
 * outcome. Output is written in the work folder first and renamed into the sheet, the page last,
 * so a new index.html arrives after the files it points to. The sample in the program's memory is
 * shared state: a card's file must be read in before its waveform is drawn and its WAV written.
 */
#include "host/library/contact_sheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "frame/subcommand_entry.h"
#include "host/cli/info_print.h"
#include "host/library/library_output.h"
#include "host/library/library_scan.h"
#include "host/png.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// The pointers lead into the caller's entries, which must outlive the cards and stay unchanged
// meanwhile. `files` is not empty, since sample_groups makes a group just when it has an entry to
// put in it; the code below takes files[0] without a check.
struct Card {
    std::string name;  // the first file's name, the card's place in the sheet
    std::vector<const LibraryEntry*> files;
    int width = 0, height = 0;  // of the waveform picture
};

// Covers element text and double-quoted attributes. The apostrophe passes as it is, so the result
// must not go into a single-quoted attribute.
std::string html_text(const std::string& s) {
    std::string out;
    for (char c : valid_utf8(s)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::vector<Card> cards_by_name(const std::vector<LibraryEntry>& entries) {
    std::vector<Card> cards;
    for (auto& group : sample_groups(entries)) {
        // The file whose lower-case name sorts first gives the card its title: of Snare.wav and
        // kick.wav, kick.wav. For equal names in different folders the order is left open, as
        // std::sort is not stable.
        std::sort(group.begin(), group.end(), [](const LibraryEntry* a, const LibraryEntry* b) {
            return name_key(a->path) < name_key(b->path);
        });
        cards.push_back({fs::path(group[0]->path).filename().string(), group});
    }
    // Stable, so cards whose names differ in case alone keep the order of sample_groups.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const Card& a, const Card& b) { return name_key(a.name) < name_key(b.name); });
    return cards;
}

// The view's band of the screen the program drew.
pc::Frame band_of(const pc::Frame& screen, int top, int bottom) {
    pc::Frame band;
    band.width = screen.width;
    // Both rows count, so top 10 and bottom 19 give 10 rows. A bottom past the screen is cut to
    // its last row, and one above top gives 0 rows. `top` is used as it stands and must lie
    // between 0 and the screen's height.
    band.height = std::max(0, std::min(bottom, screen.height - 1) - top + 1);
    band.pixels.assign(screen.pixels.begin() + static_cast<ptrdiff_t>(top) * screen.width,
                       screen.pixels.begin() + static_cast<ptrdiff_t>(top + band.height) * screen.width);
    return band;
}

// A file written whole in the work folder takes its place in the sheet in one step.
bool move_in(const std::string& folder, const std::string& name, std::string& error) {
    std::error_code ec;
    // A rename cannot cross file systems; with the work folder inside the sheet's, both names are
    // normally on one. An older file of that name is replaced.
    fs::rename(sheet_work_folder(folder) + "/" + name, folder + "/" + name, ec);
    if (ec) error = folder + "/" + name + ": " + ec.message();
    return !ec;
}

// A card's two files from an earlier sheet: they are named by the store's hash, and a file is only
// ever moved into the sheet whole.
bool kept_from_before(const std::string& folder, Card& card) {
    const std::string base = folder + "/" + card.files[0]->store_hash;
    std::error_code ec;
    if (!fs::exists(base + ".wav", ec)) return false;
    // Decoded, not just looked for, because the page needs its width and height; a picture that
    // does not decode makes the card be drawn anew.
    const std::optional<pc::Frame> picture = read_png(base + ".png");
    if (!picture) return false;
    card.width = picture->width;
    card.height = picture->height;
    return true;
}

// The picture and the preview of the card's sample, from the first of its files that still reads,
// written in the work folder (few files: DOS lists a folder for every file it makes) and moved in.
bool card_files(Session& session, const std::string& folder, Card& card, std::string& error) {
    if (kept_from_before(folder, card)) return true;
    // The search has a side effect: read_again loads the file into the program, and find_if stops
    // at the first success, so the sample then in memory is that file's. The files of a card share
    // one store hash, so whichever reads can stand for it.
    const auto reads = std::find_if(card.files.begin(), card.files.end(),
                                    [&](const LibraryEntry* e) { return read_again(session, e->path); });
    if (reads == card.files.end()) {
        error = card.files[0]->path + ": " + subcommand_reason();
        return false;
    }
    int16_t top = 0, bottom = 0;
    subcommand_waveform(&top, &bottom);
    const pc::Frame band = band_of(session.machine().render(false), top, bottom);
    card.width = band.width;
    card.height = band.height;
    // Named by files[0] even when another file was read: the hash is the same for the group, and
    // kept_from_before looks for this name.
    const std::string hash = card.files[0]->store_hash, work = sheet_work_folder(folder);
    if (!write_png(work + "/" + hash + ".png", band, error)) return false;
    error = session.write(work + "/" + hash + ".wav");
    if (!error.empty()) {
        // Tells the file's place in the sheet, since the work folder is gone by the time the user
        // reads the message.
        error = folder + "/" + hash + ".wav: " + error;
        return false;
    }
    // The WAV goes in last, and kept_from_before asks for it first: a run stopped between the two
    // moves leaves a card that the next run makes again.
    return move_in(folder, hash + ".png", error) && move_in(folder, hash + ".wav", error);
}

std::string card_html(const Card& card, uint32_t rate) {
    const LibraryEntry& first = *card.files[0];
    const std::string hash = first.store_hash;
    // The scan writes the hash as 16 hex digits, so it needs no escaping. The s before it gives
    // the id a letter to start with, as a plain CSS id selector requires.
    std::string html =
        "<section class=\"card\" id=\"s" + hash + "\">\n<h2>" + html_text(card.name) + "</h2>\n";
    html += "<img src=\"" + hash + ".png\" width=\"" + std::to_string(card.width) + "\" height=\"" +
            std::to_string(card.height) + "\" alt=\"waveform of " + html_text(card.name) + "\">\n";
    char facts[160];
    // A longer line would be cut at 159 characters. `rate` is a divisor and must not be 0; 8000
    // samples at 16000 Hz give 0.500 s.
    std::snprintf(facts, sizeof facts, "%u samples, %.3f s at %u Hz; peak %s, rms %s", first.samples,
                  static_cast<double>(first.samples) / rate, rate, dbfs_text(first.peak_dbfs).c_str(),
                  dbfs_text(first.rms_dbfs).c_str());
    html += "<p class=\"facts\">" + html_text(facts) + "</p>\n<ul>\n";
    for (const LibraryEntry* e : card.files)
        html += "<li><span class=\"format\">" + html_text(e->format) + "</span> " + html_text(e->path) +
                "</li>\n";
    html += "</ul>\n<audio controls preload=\"metadata\" src=\"" + hash + ".wav\"></audio>\n</section>\n";
    return html;
}

constexpr const char* PAGE_HEAD =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<title>Korvanta library</title>\n<style>\n"
    "body { font-family: sans-serif; background: #222; color: #ddd; margin: 1em; }\n"
    ".card { background: #333; border-radius: 6px; padding: 0.5em 1em 1em; margin: 0 0 1em; max-width: "
    "660px; }\n"
    ".card h2 { font-size: 1.1em; margin: 0.3em 0; }\n"
    ".card img { display: block; max-width: 100%; height: auto; image-rendering: pixelated; }\n"
    ".card ul { margin: 0.3em 0; padding-left: 1.2em; font-size: 0.9em; }\n"
    ".format { font-weight: bold; color: #f5f; }\n"
    "</style>\n</head>\n<body>\n";

}  // namespace

// Shared with make_folders, which creates this folder; both sides must take the name from here.
std::string sheet_work_folder(const std::string& folder) {
    return folder + "/.writing";
}

namespace {

bool write_pages(Session& session, const std::string& folder, const std::vector<LibraryEntry>& entries,
                 std::string& error) {
    std::vector<Card> cards = cards_by_name(entries);
    std::string page = PAGE_HEAD;
    page += "<h1>Korvanta library: " + std::to_string(cards.size()) + " samples</h1>\n";
    for (Card& card : cards) {
        // Must come before card_html, which uses the width and height set here. The first failure
        // ends the sheet, but cards already moved in stay there for a later run to keep.
        if (!card_files(session, folder, card, error)) return false;
        page += card_html(card, session.machine().config().sound_rate);
    }
    page += "</body>\n</html>\n";
    std::ofstream out(sheet_work_folder(folder) + "/index.html", std::ios::binary | std::ios::trunc);
    out << page;
    // Closed before the test, because buffered bytes may reach the disk only now and a full disk
    // would show up here.
    out.close();
    if (!out) error = folder + "/index.html: cannot be written";
    return out && move_in(folder, "index.html", error);
}

}  // namespace

bool write_sheet(Session& session, const std::string& folder, const std::vector<LibraryEntry>& entries,
                 std::string& error) {
    const bool ok = write_pages(session, folder, entries, error);
    // Whatever was half made stays out of the sheet.
    std::error_code ec;
    // A work folder that cannot be removed does not change the result; `ec` keeps remove_all from
    // throwing.
    fs::remove_all(sheet_work_folder(folder), ec);
    return ok;
}

}  // namespace host
