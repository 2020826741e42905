// SPDX-License-Identifier: MIT
#include "shell/common/invariants.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Writes the broken rule only when the buffer has room, where vsnprintf truncates to size and
// terminates the text. It returns false so that each check can end with return fail(...).
bool fail(char* message, std::size_t size, const char* format, ...) {
    if (size > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, size, format, args);
        va_end(args);
    }
    return false;
}

// The speed a moving mail of each kind must have on course c. Red and yellow mails move at c + 2,
// a virus at c + 3, and any other kind at c + 4, so course 1 gives 3, 4 and 5.
int32_t mailSpeed(int32_t kind, int32_t course) {
    switch (kind) {
    case MAIL_RED:
    case MAIL_YELLOW:
        return course + 2;
    case MAIL_VIRUS:
        return course + 3;
    default:
        return course + 4;
    }
}

// A mail moving sideways must be on a rung of exactly this lane and y.
bool onRung(const GameState& s, int32_t lane, int32_t y) {
    for (const Rung& rung : s.rungs) {
        if (rung.lane == lane && rung.y == y) {
            return true;
        }
    }
    return false;
}

// Checks one mail slot. A delivered mail must rest at a mailbox. A mail of kind yellow through
// virus must have its course speed and lie on a lane or a rung. Any other kind passes after the
// range check.
bool checkMail(const GameState& s, int slot, char* message, std::size_t size) {
    const Mail& m = s.mails[slot];
    const int32_t c = s.course;
    // Valid kinds run from MAIL_NONE to MAIL_DELIVERED + 9. Every code from MAIL_DELIVERED upward
    // is treated as delivered.
    if (m.kind < MAIL_NONE || m.kind > MAIL_DELIVERED + 9) {
        return fail(message, size, "mail %d has kind %d", slot, m.kind);
    }
    if (m.kind >= MAIL_DELIVERED) {
        // A delivered mail sits over a lane, with x a multiple of LANE_SPACING from 100 to 500,
        // and with y from MAILBOX_Y to MAILBOX_Y + 6.
        if (m.x % LANE_SPACING != 0 || m.x < 100 || m.x > 500 || m.y < MAILBOX_Y ||
            m.y > MAILBOX_Y + 6) {
            return fail(message, size, "delivered message %d at (%d, %d) is not at a mailbox",
                        slot, m.x, m.y);
        }
        return true;
    }
    if (m.kind < MAIL_YELLOW || m.kind > MAIL_VIRUS) {
        return true;
    }
    if (m.speed != mailSpeed(m.kind, c)) {
        return fail(message, size, "mail %d of kind %d has speed %d", slot, m.kind, m.speed);
    }
    if (m.kind == MAIL_VIRUS) {
        // A virus's fire timer may reach 119 - 20c but never less than 50. Course 1 allows 1..99,
        // and course 4 gives 39, which is raised to 50.
        const int32_t most = 119 - 20 * c > 50 ? 119 - 20 * c : 50;
        if (m.fireTimer < 1 || m.fireTimer > most) {
            return fail(message, size, "virus %d has fire timer %d", slot, m.fireTimer);
        }
    }
    switch (m.turn) {
    case TURN_NONE:
        // A mail falling straight must be on a lane line. It must also be between its entry height
        // and, but not at, the mailbox row.
        if (m.x % LANE_SPACING != 0 || m.x < 100 || m.x > 500) {
            return fail(message, size, "falling mail %d is off the lanes at x %d", slot, m.x);
        }
        if (m.y < MAIL_ENTRY_Y || m.y >= MAILBOX_Y) {
            return fail(message, size, "falling mail %d is at y %d", slot, m.y);
        }
        return true;
    case TURN_RIGHT: {
        // Integer division gives the lane to the left of x, which must be 1..4. A mail moving
        // right must not sit exactly on a lane line.
        const int32_t lane = m.x / LANE_SPACING;
        if (lane < 1 || lane > 4 || m.x % LANE_SPACING == 0) {
            return fail(message, size, "mail %d moving right is at x %d", slot, m.x);
        }
        if (!onRung(s, lane, m.y)) {
            return fail(message, size, "mail %d moving right at (%d, %d) is on no rung", slot,
                        m.x, m.y);
        }
        return true;
    }
    case TURN_LEFT: {
        // Unlike moving right, x may sit exactly on a lane line here, so only the lane range and
        // the rung are checked.
        const int32_t lane = m.x / LANE_SPACING;
        if (lane < 1 || lane > 4) {
            return fail(message, size, "mail %d moving left is at x %d", slot, m.x);
        }
        if (!onRung(s, lane, m.y)) {
            return fail(message, size, "mail %d moving left at (%d, %d) is on no rung", slot,
                        m.x, m.y);
        }
        return true;
    }
    default:
        return fail(message, size, "mail %d has turn %d", slot, m.turn);
    }
}

}  // namespace

// Copies the three things later checks compare against. The rung array is copied byte for byte so
// that checkInvariants can memcmp it.
InvariantBaseline captureBaseline(const GameState& state) {
    InvariantBaseline baseline{};
    std::memcpy(baseline.rungs, state.rungs, sizeof baseline.rungs);
    baseline.course = state.course;
    baseline.storedHiScore = state.hiScore;
    return baseline;
}

bool checkInvariants(const GameState& s, const InvariantBaseline& baseline, char* message,
                     std::size_t size) {
    // A passing check then leaves an empty message, when the buffer has room for one.
    if (size > 0) {
        message[0] = '\0';
    }
    const int32_t c = s.course;
    // Many limits below are derived from c, so the course is checked first.
    if (c != baseline.course || c < COURSE_DIALUP || c > COURSE_HIKARI) {
        return fail(message, size, "course is %d", c);
    }
    // The rungs are compared byte for byte with the copy taken by captureBaseline.
    if (std::memcmp(s.rungs, baseline.rungs, sizeof s.rungs) != 0) {
        return fail(message, size, "the rungs changed after the new game");
    }
    switch (s.phase) {
    case PHASE_READY:
    case PHASE_GO:
        if (s.phaseTimer < 0 || s.phaseTimer > 39) {
            return fail(message, size, "phase %d has timer %d", s.phase, s.phaseTimer);
        }
        break;
    case PHASE_PLAY:
        if (s.phaseTimer != 0) {
            return fail(message, size, "play has phase timer %d", s.phaseTimer);
        }
        break;
    case PHASE_MISFIRE:
        // The misfire timer must be even and at most 118.
        if (s.phaseTimer < 0 || s.phaseTimer > 118 || s.phaseTimer % 2 != 0) {
            return fail(message, size, "misfire has phase timer %d", s.phaseTimer);
        }
        break;
    case PHASE_GAMEOVER:
        if (s.phaseTimer < 0 || s.phaseTimer > 160) {
            return fail(message, size, "game over has phase timer %d", s.phaseTimer);
        }
        break;
    default:
        return fail(message, size, "phase is %d", s.phase);
    }
    if (s.lives < 0 || s.lives > 5) {
        return fail(message, size, "lives is %d", s.lives);
    }
    if (s.score % 10 != 0) {
        return fail(message, size, "score %u is not a multiple of 10", s.score);
    }
    // The high score may rise during play but never fall below the value stored at the start.
    if (s.hiScore < baseline.storedHiScore) {
        return fail(message, size, "high score %u fell below the stored %u", s.hiScore,
                    baseline.storedHiScore);
    }
    // The spawn interval runs from 10 to 100 - 10c, for example 10..90 on course 1.
    if (s.spawnInterval < 10 || s.spawnInterval > 100 - 10 * c) {
        return fail(message, size, "spawn interval is %d", s.spawnInterval);
    }
    // The countdown may reach whichever is larger of spawnInterval + 1 and 120. With an interval
    // of 90 the limit is 120.
    const int32_t longestCountdown = s.spawnInterval + 1 > 120 ? s.spawnInterval + 1 : 120;
    if (s.spawnCountdown < 1 || s.spawnCountdown > longestCountdown) {
        return fail(message, size, "spawn countdown is %d", s.spawnCountdown);
    }
    // The cooldown stays below 20 - 5c, for example 0..14 on course 1.
    if (s.fireCooldown < 0 || s.fireCooldown >= 20 - 5 * c) {
        return fail(message, size, "fire cooldown is %d", s.fireCooldown);
    }
    if (s.misfirePicture < 0 || s.misfirePicture > 2) {
        return fail(message, size, "misfire picture is %d", s.misfirePicture);
    }
    // The player stays on row PLAYER_Y and on a 6-unit grid from 6 to 576.
    if (s.playerY != PLAYER_Y || s.playerX < 6 || s.playerX > 576 || s.playerX % 6 != 0) {
        return fail(message, size, "player is at (%d, %d)", s.playerX, s.playerY);
    }
    for (int lane = 0; lane < LANE_COUNT; ++lane) {
        // Flags above 1 fail. The message numbers mailboxes from 1.
        if (s.mailboxDestroyed[lane] > 1) {
            return fail(message, size, "mailbox %d has flag %d", lane + 1,
                        s.mailboxDestroyed[lane]);
        }
    }
    // checkMail has already written the message of the first failing mail.
    for (int i = 0; i < MAX_MAILS; ++i) {
        if (!checkMail(s, i, message, size)) {
            return false;
        }
    }
    for (int i = 0; i < MAX_SHOTS; ++i) {
        const Shot& shot = s.shots[i];
        // A speed of 0 marks an empty shot slot.
        if (shot.speed == 0) {
            continue;
        }
        // A live shot moves at 2c + 8. Its x is a player position plus 15, from 21 to 591, on the
        // same 6-unit grid.
        if (shot.speed != 2 * c + 8) {
            return fail(message, size, "shot %d has speed %d", i, shot.speed);
        }
        if (shot.y < 8 || shot.y > PLAYER_Y - 3 - shot.speed || shot.x < 21 || shot.x > 591 ||
            (shot.x - 15) % 6 != 0) {
            return fail(message, size, "shot %d is at (%d, %d)", i, shot.x, shot.y);
        }
    }
    for (int i = 0; i < MAX_MISSILES; ++i) {
        const Missile& m = s.missiles[i];
        if (m.state == MISSILE_NONE) {
            continue;
        }
        if (m.state != MISSILE_FLYING && (m.state < MISSILE_BURST || m.state > MISSILE_BURST + 4)) {
            return fail(message, size, "missile %d has state %d", i, m.state);
        }
        // Casting NaN or infinity to int is undefined, so these values are rejected before the
        // casts below.
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.angle)) {
            return fail(message, size, "missile %d has a position or angle that is not finite", i);
        }
        if (m.state == MISSILE_FLYING) {
            const int32_t x = static_cast<int32_t>(m.x);
            const int32_t y = static_cast<int32_t>(m.y);
            // A flying missile moves at 2c + 3, for example 5 on course 1. Bursting missiles have
            // no speed or position check.
            if (m.speed != 2 * c + 3) {
                return fail(message, size, "missile %d has speed %g", i, m.speed);
            }
            if (x < 0 || y < 0 || x > CLIENT_WIDTH || y > CLIENT_HEIGHT) {
                return fail(message, size, "missile %d flies outside the field at (%g, %g)", i,
                            m.x, m.y);
            }
        }
    }
    return true;
}
