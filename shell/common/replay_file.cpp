// Replays as files: reading, writing whole, and keeping a finished game.
#include "shell/common/atomic_file.h"
#include "shell/common/replay.h"

// Decoding is skipped when reading fails, and `error` gets the path in front of whichever reason
// was set.
bool readReplayFile(const std::string& path, Replay& replay, std::string& error) {
    std::string bytes;
    std::string reason;
    if (!readWholeFile(path, bytes, reason) || !decodeReplay(bytes, replay, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

bool writeReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    return writeFileAtomically(path, encodeReplay(replay), error);
}

// Decides on the best replay from the replay's own hiScore, the stored high score when its game
// started, rather than from a separate argument.
bool keepGameReplays(const std::string& folder, const Replay& replay, std::string& error) {
    if (replay.course < COURSE_DIALUP || replay.course > COURSE_HIKARI) {
        error = "no course " + std::to_string(replay.course);
        return false;
    }
    if (!makeDirectories(folder)) {
        error = "cannot create the folder " + folder;
        return false;
    }
    if (!writeReplayFile(folder + "/" + latestReplayName(replay.course), replay, error)) {
        return false;
    }
    // Only a strictly higher score writes the best file; the latest file is already written by
    // then.
    if (replay.score > replay.hiScore &&
        !writeReplayFile(folder + "/" + bestReplayName(replay.course), replay, error)) {
        return false;
    }
    return true;
}
