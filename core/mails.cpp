// SPDX-License-Identifier: MIT
// Mails falling down the ladder, following the rungs, and reaching the
// mailboxes; burst and delivered-message frames counting down.
#include "core/game_state.h"
#include "core/host.h"

namespace {

// A burst advances one frame per tick from MAIL_BURST and clears on the fifth tick, when the kind
// passes MAIL_BURST + 4.
constexpr int32_t LAST_BURST_FRAME = MAIL_BURST + 4;
// A delivered message likewise clears on the tenth tick after it is shown.
constexpr int32_t LAST_DELIVERED_FRAME = MAIL_DELIVERED + 9;

void invalidate(const Rect& r) {
    invalidateArea(r.left, r.top, r.right, r.bottom);
}

void arriveAtMailbox(Mail& mail) {
    GameState& g = gameState;
    // Lanes sit at LANE_SPACING times 1 to 5 and a falling mail is always on one of them, so lane
    // k maps to mailbox k - 1.
    uint8_t& destroyed = g.mailboxDestroyed[mail.x / LANE_SPACING - 1];
    const bool good = mail.kind == MAIL_YELLOW || mail.kind == MAIL_CYAN;
    // A mail that reaches a destroyed mailbox vanishes with no score, sound or lost life.
    if (destroyed) {
        mail.kind = MAIL_NONE;
        return;
    }
    if (good) {
        playEffect(SFX_DELIVERED, false);
        // The reward grows with the numeric value of the mail's kind.
        g.score += static_cast<uint32_t>(20 * mail.kind + 90);
        invalidate(HUD_RECT);
        mail.kind = MAIL_DELIVERED;
    } else {
        // Lives never go below zero; the score area is repainted only when a life is really taken.
        if (g.lives > 0) {
            invalidate(HUD_RECT);
            --g.lives;
        }
        mail.kind = MAIL_BURST;
        // Marks the mailbox so that every later mail reaching it just vanishes.
        destroyed = 1;
        playEffect(SFX_BLAST, false);
    }
}

// A falling mail that crossed rung heights between y0 and y1 takes the first
// rung, in slot order, that joins its lane.
void testRungs(Mail& mail, int32_t y0, int32_t y1) {
    for (const Rung& rung : gameState.rungs) {
        // A lane of 0 marks an empty rung slot; both bounds are inclusive, so a rung at the old
        // height y0 also counts.
        if (rung.lane == 0 || rung.y < y0 || rung.y > y1) {
            continue;
        }
        // A rung with lane k joins the lanes at k and k + 1 times LANE_SPACING, so a mail on the
        // left end turns right.
        if (mail.x == LANE_SPACING * rung.lane) {
            mail.y = rung.y;
            mail.turn = TURN_RIGHT;
            mail.x += 1;
            return;
        }
        if (mail.x == LANE_SPACING * (rung.lane + 1)) {
            mail.y = rung.y;
            mail.turn = TURN_LEFT;
            // Moving off the lane by one puts x / LANE_SPACING on the lane to the left; from
            // exactly (k + 1) * LANE_SPACING the first step would already look like a crossing and
            // end the turn.
            mail.x -= 1;
            return;
        }
    }
}

// Moves a live mail; returns false when it reached the mailbox row.
bool moveMail(Mail& mail) {
    switch (mail.turn) {
    case TURN_NONE: {
        const int32_t y0 = mail.y;
        mail.y += mail.speed;
        // Arrival is tested before the rungs, so rungs crossed on the step that reaches the
        // mailbox row are ignored.
        if (mail.y >= MAILBOX_Y) {
            arriveAtMailbox(mail);
            return false;
        }
        testRungs(mail, y0, mail.y);
        break;
    }
    case TURN_RIGHT: {
        const int32_t next = mail.x + mail.speed;
        // The turn ends once the step crosses a multiple of LANE_SPACING; x then snaps exactly
        // onto that lane.
        if (next / LANE_SPACING == mail.x / LANE_SPACING) {
            mail.x = next;
        } else {
            mail.x = next / LANE_SPACING * LANE_SPACING;
            mail.turn = TURN_NONE;
            // One pixel down puts the rung's height below the next y0, so the mail is not caught
            // again by the rung it just left.
            mail.y += 1;
        }
        break;
    }
    case TURN_LEFT: {
        const int32_t next = mail.x - mail.speed;
        if (next / LANE_SPACING == mail.x / LANE_SPACING) {
            mail.x = next;
        } else {
            mail.x = (next / LANE_SPACING + 1) * LANE_SPACING;
            mail.turn = TURN_NONE;
            mail.y += 1;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

}  // namespace

void updateMails() {
    for (Mail& mail : gameState.mails) {
        if (mail.kind == MAIL_NONE) {
            continue;
        }
        // The old position is repainted before anything changes.
        invalidateArea(mail.x - 32, mail.y - 32, mail.x + 32, mail.y + 32);
        if (mail.kind >= MAIL_BURST && mail.kind <= LAST_BURST_FRAME) {
            if (++mail.kind > LAST_BURST_FRAME) {
                mail.kind = MAIL_NONE;
            }
            continue;
        }
        if (mail.kind >= MAIL_DELIVERED && mail.kind <= LAST_DELIVERED_FRAME) {
            if (++mail.kind > LAST_DELIVERED_FRAME) {
                mail.kind = MAIL_NONE;
            }
            // Delivered frames need a larger area, repainted at the same position after the frame
            // advances.
            invalidateArea(mail.x - 60, mail.y - 60, mail.x + 60, mail.y + 60);
            continue;
        }
        if (mail.kind < MAIL_YELLOW || mail.kind > MAIL_VIRUS) {
            continue;
        }
        // A virus fires only while it is still falling; on arrival its kind has already changed.
        if (moveMail(mail) && mail.kind == MAIL_VIRUS) {
            updateVirusFire(mail);
        }
    }
}
