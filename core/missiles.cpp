// SPDX-License-Identifier: MIT
// The viruses' missiles: aimed once at the craft, flying straight, bursting
// on a hit.
#include "core/game_state.h"
#include "core/host.h"
#include "core/trig.h"

namespace {

void invalidate(const Rect& r) {
    invalidateArea(r.left, r.top, r.right, r.bottom);
}

void invalidateAround(int32_t x, int32_t y, int32_t half) {
    invalidateArea(x - half, y - half, x + half, y + half);
}

// A missile burst clears on the fifth tick, after MISSILE_BURST + 4.
constexpr int32_t LAST_BURST_STATE = MISSILE_BURST + 4;

}  // namespace

void updateVirusFire(Mail& mail) {
    // Decrementing first means a timer of 1 fires on this call; the 50 set at spawn gives a first
    // shot on the 50th move.
    if (--mail.fireTimer > 0) {
        return;
    }
    // The next interval is 90 to 119 ticks, less 20 per course; with course 1 it is 70 to 99.
    mail.fireTimer = randomNext() % 30 - 20 * gameState.course + 90;
    // With no free missile slot nothing is fired, but the sound still plays and the timer is still
    // reset.
    fireMissile(mail.x, mail.y);
    playEffect(SFX_VIRUS_FIRE, false);
}

void fireMissile(int32_t x, int32_t y) {
    const GameState& g = gameState;
    for (Missile& missile : gameState.missiles) {
        if (missile.state != MISSILE_NONE) {
            continue;
        }
        missile.x = x;
        missile.y = y;
        // Speed is 3 pixels per tick plus 2 per course; the angle below stays fixed for the whole
        // flight.
        missile.speed = 2 * g.course + 3;
        missile.state = MISSILE_FLYING;
        // Aimed at the centre of the craft, with integer differences.
        const int32_t dy = g.playerY + 16 - y;
        const int32_t dx = g.playerX + 16 - x;
        missile.angle = portableAtan2(static_cast<double>(dy), static_cast<double>(dx));
        return;
    }
}

void updateMissiles() {
    GameState& g = gameState;
    for (Missile& missile : g.missiles) {
        if (missile.state == MISSILE_FLYING) {
            // The old position is repainted, truncated to whole pixels.
            invalidateAround(static_cast<int32_t>(missile.x), static_cast<int32_t>(missile.y), 8);
            missile.x += portableCos(missile.angle) * missile.speed;
            missile.y += portableSin(missile.angle) * missile.speed;
            const int32_t x = static_cast<int32_t>(missile.x);
            const int32_t y = static_cast<int32_t>(missile.y);
            invalidateAround(x, y, 8);
            // The hit box is the craft less 3 pixels on every side, tested
            // with the exact position at the end of the step.
            if (g.playerX + 3 <= missile.x && missile.x <= g.playerX + 29 &&
                g.playerY + 3 <= missile.y && missile.y <= g.playerY + 29) {
                // The hit test comes before the bounds test, so a hit at the edge still bursts.
                playEffect(SFX_BLAST, false);
                missile.state = MISSILE_BURST;
                if (g.lives > 0) {
                    --g.lives;
                    invalidate(HUD_RECT);
                }
                continue;
            }
            // A missile off the client area is freed without a burst; coordinates equal to the
            // width or height still count as inside.
            if (x < 0 || y < 0 || x > CLIENT_WIDTH || y > CLIENT_HEIGHT) {
                missile.state = MISSILE_NONE;
            }
        } else if (missile.state >= MISSILE_BURST && missile.state <= LAST_BURST_STATE) {
            // Bursts repaint a 64-pixel square each frame.
            invalidateAround(static_cast<int32_t>(missile.x), static_cast<int32_t>(missile.y), 32);
            if (++missile.state > LAST_BURST_STATE) {
                missile.state = MISSILE_NONE;
            }
        }
    }
}
