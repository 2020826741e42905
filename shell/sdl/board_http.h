// SPDX-License-Identifier: MIT
// The game's HTTP client for the high-score board (server/README.md): one
// POST /api/v1/runs per replay, through libcurl (http and https), with
// bounded waits and a bounded answer. A build without libcurl has a sender
// that sends nothing and says so.
#pragma once

#include <memory>
#include <string>

#include "shell/common/board_outbox.h"

namespace velno {

// Whether this build can reach a board at all.
bool boardClientAvailable();

// The sender of this build.
std::shared_ptr<BoardSender> makeHttpBoardSender();

// An answer of the board as the outbox sees it: the rank, score and course
// of a 201, the reason ("error") of anything else; a body that is not the
// board's JSON still gives the status.
BoardReply boardReplyFrom(long status, const std::string& body);

// The address of the POST: `url` (its trailing slashes dropped), the path
// and the query, the name percent-encoded.
std::string runsAddress(const std::string& url, const std::string& name,
                        const std::string& daily);

}  // namespace velno
