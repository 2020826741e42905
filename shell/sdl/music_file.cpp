#include "shell/sdl/music_file.h"

#include <glib.h>
#include <smf.h>

#include <cstdio>

#include "shell/common/atomic_file.h"

namespace velno {
namespace {

// libsmf reports what it finds wrong through GLib's log; the first message
// is kept as the reason, and none reaches the terminal.
void keepFirstMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
    auto* first = static_cast<std::string*>(data);
    if (first->empty() && message != nullptr) *first = message;
}

std::string trimmed(std::string text) {
    const std::string prefix = "SMF warning: ";
    const std::string prefix2 = "SMF error: ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    if (text.rfind(prefix2, 0) == 0) text.erase(0, prefix2.size());
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
    return text;
}

// What is wrong with the header chunk, or an empty string. libsmf gives up
// on a header it cannot take without freeing what it allocated for the file,
// so the header is looked at here first, as strictly as libsmf does.
std::string headerProblem(const std::string& bytes) {
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) return "no MThd header";
    auto byte = [&bytes](std::size_t at) {
        return static_cast<unsigned long>(static_cast<unsigned char>(bytes[at]));
    };
    const unsigned long length = (byte(4) << 24) | (byte(5) << 16) | (byte(6) << 8) | byte(7);
    const unsigned long format = (byte(8) << 8) | byte(9);
    const unsigned long tracks = (byte(10) << 8) | byte(11);
    const unsigned long division = (byte(12) << 8) | byte(13);
    if (length != 6) return "an MThd header of " + std::to_string(length) + " bytes, not 6";
    if (format > 1) return "format " + std::to_string(format) + ", not 0 or 1";
    if (tracks == 0 || (format == 0 && tracks != 1)) {
        return std::to_string(tracks) + " tracks in a format " + std::to_string(format) + " file";
    }
    if (division == 0 || (division & 0x8000) != 0) return "a time division in SMPTE frames";
    return "";
}

bool isNoteOn(const smf_event_t* event) {
    return event->midi_buffer_length >= 3 && (event->midi_buffer[0] & 0xF0) == 0x90 &&
           event->midi_buffer[2] != 0;
}

}  // namespace

MusicFile readMusicFile(const std::string& path) {
    MusicFile result;
    std::string reason;
    switch (readRegularFile(path, MUSIC_FILE_LIMIT, result.bytes, reason)) {
        case ReadStatus::Missing:
            result.status = MusicStatus::Missing;
            return result;
        case ReadStatus::Failed:
            result.status = MusicStatus::Unplayable;
            result.reason = reason;
            return result;
        case ReadStatus::Ok:
            break;
    }
    result.status = MusicStatus::Unplayable;
    if (result.bytes.empty()) {
        result.reason = "the file is empty";
        return result;
    }
    const std::string header = headerProblem(result.bytes);
    if (!header.empty()) {
        result.reason = "not a standard MIDI file (" + header + ")";
        result.bytes.clear();
        return result;
    }
    std::string complaint;
    const guint handler = g_log_set_handler(
        "libsmf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        keepFirstMessage, &complaint);
    smf_t* smf = smf_load_from_memory(result.bytes.data(), static_cast<int>(result.bytes.size()));
    bool notes = false;
    double seconds = 0;
    if (smf != nullptr) {
        if (smf->number_of_tracks < smf->expected_number_of_tracks && complaint.empty()) {
            complaint = "tracks missing";
        }
        smf_event_t* event;
        while ((event = smf_get_next_event(smf)) != nullptr) {
            notes = notes || isNoteOn(event);
        }
        seconds = smf_get_length_seconds(smf);
        smf_delete(smf);
    }
    g_log_remove_handler("libsmf", handler);
    if (smf == nullptr || !complaint.empty()) {
        result.reason = "not a playable MIDI file (" +
                        (complaint.empty() ? std::string("unreadable") : trimmed(complaint)) + ")";
    } else if (!notes) {
        result.reason = "the tune holds no notes";
    } else if (seconds < MUSIC_SHORTEST_SECONDS) {
        char text[64];
        std::snprintf(text, sizeof text, "the tune plays for only %.2f s", seconds);
        result.reason = text;
    } else {
        result.status = MusicStatus::Playable;
        return result;
    }
    result.bytes.clear();
    return result;
}

}  // namespace velno
