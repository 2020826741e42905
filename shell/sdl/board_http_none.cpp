// SPDX-License-Identifier: MIT
// A build without libcurl: nothing reaches a board.
#include "shell/sdl/board_http.h"

namespace velno {

// Lets callers know ahead of time that every request would fail.
bool boardClientAvailable() { return false; }

std::shared_ptr<BoardSender> makeHttpBoardSender() {
    class NoSender final : public BoardSender {
    public:
        // Each send fails at once without contacting anything, and does not set `answered`.
        BoardReply send(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&, const SendDeadline&) override {
            BoardReply reply;
            reply.error = "this build of velno has no HTTP client";
            return reply;
        }
    };
    return std::make_shared<NoSender>();
}

}  // namespace velno
