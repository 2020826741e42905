// SPDX-License-Identifier: MIT
// New mails at the tops of the lanes, on a countdown that speeds up.
#include "core/game_state.h"

namespace {

struct KindEntry {
    int32_t kind;
    // Together with the course it sets the mail's fall speed in pixels per tick.
    int32_t speedOffset;  // added to the course
};

// Indexed by a random value mod 20.
constexpr KindEntry KIND_TABLE[20] = {
    {MAIL_RED, 2},    {MAIL_RED, 2},    {MAIL_RED, 2},    {MAIL_RED, 2},
    {MAIL_RED, 2},    {MAIL_RED, 2},    {MAIL_RED, 2},    {MAIL_RED, 2},
    {MAIL_PURPLE, 4}, {MAIL_PURPLE, 4}, {MAIL_PURPLE, 4}, {MAIL_PURPLE, 4},
    {MAIL_PURPLE, 4}, {MAIL_YELLOW, 2}, {MAIL_YELLOW, 2}, {MAIL_YELLOW, 2},
    {MAIL_CYAN, 4},   {MAIL_CYAN, 4},   {MAIL_CYAN, 4},   {MAIL_VIRUS, 3},
};

constexpr int32_t FIRST_VIRUS_FIRE_TIMER = 50;
constexpr int32_t MIN_SPAWN_INTERVAL = 10;

}  // namespace

void runSpawnCountdown() {
    GameState& g = gameState;
    // Decrementing first: the countdown of 120 set for a new game gives the first mail on the
    // 120th call.
    if (--g.spawnCountdown > 0) {
        return;
    }
    spawnMail();
    g.spawnCountdown = g.spawnInterval;
    // Each spawn shortens the next wait by one tick down to 10; with course 0 the waits run 100,
    // 99, ... 10.
    if (g.spawnInterval > MIN_SPAWN_INTERVAL) {
        --g.spawnInterval;
    }
}

void spawnMail() {
    // With every slot taken no mail appears, yet the countdown still restarts and the interval
    // still shrinks.
    for (Mail& mail : gameState.mails) {
        if (mail.kind != MAIL_NONE) {
            continue;
        }
        mail.turn = TURN_NONE;
        // Lane first, then kind: the two draws must stay in this order for a given seed to replay.
        mail.x = (randomNext() % 5 + 1) * LANE_SPACING;
        mail.y = MAIL_ENTRY_Y;
        // Of 20 draws, 8 give red, 5 purple, 3 yellow, 3 cyan and 1 a virus.
        const KindEntry& entry = KIND_TABLE[randomNext() % 20];
        mail.kind = entry.kind;
        mail.speed = gameState.course + entry.speedOffset;
        if (mail.kind == MAIL_VIRUS) {
            mail.fireTimer = FIRST_VIRUS_FIRE_TIMER;
        }
        return;
    }
}
