// SPDX-License-Identifier: MIT
// The board's HTTP client on libcurl. One request at a time, on the thread
// that sends the outbox; libcurl's multi interface, so that the deadline set
// from another thread (the window closed) ends a request within 50 ms.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "shell/sdl/board_http.h"
#include "velno_version.h"

namespace velno {
namespace {

// How long a request may take when no deadline is set, and at most.
constexpr long CONNECT_TIMEOUT_MS = 10000;
// Both limits apply as they stand when no deadline is set; with a deadline, send() lowers each to
// the time left but never raises it. The total limit also appears, in whole seconds, in the
// timeout message: 30000 ms reads "30 s".
constexpr long TOTAL_TIMEOUT_MS = 30000;
// The board's answers are a few hundred bytes.
constexpr std::size_t ANSWER_LIMIT = 64 * 1024;
// How often a running request looks at the deadline.
constexpr int POLL_MS = 50;

// Collects the reply body through keepAnswer. tooLarge records that the body would have passed
// ANSWER_LIMIT, and send() reports that in place of libcurl's own error.
struct Answer {
    std::string body;
    bool tooLarge = false;
};

// libcurl write callback. Returning fewer bytes than were handed in makes libcurl abort the
// transfer. A body already holding 65000 bytes that is offered another 1000 passes 65536, so it
// stops at 65000 with tooLarge set and nothing of the last chunk appended.
size_t keepAnswer(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    const size_t bytes = size * count;
    if (answer->body.size() + bytes > ANSWER_LIMIT) {
        answer->tooLarge = true;
        return 0;  // ends the transfer
    }
    answer->body.append(data, bytes);
    return bytes;
}

class CurlBoardSender final : public BoardSender {
public:
    // libcurl's global setup is tied to the sender's lifetime and paired with curl_global_cleanup
    // in the destructor.
    CurlBoardSender() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlBoardSender() override { curl_global_cleanup(); }

    // Checks the URL, derives the limits from the deadline, and runs one POST on a multi handle
    // that is polled every POLL_MS. It then maps the outcome to a BoardReply. Anything short of a
    // complete, small enough transfer becomes an error string; a complete one goes to
    // boardReplyFrom with the HTTP status and body.
    BoardReply send(const std::string& url, const std::string& replay, const std::string& name,
                    const std::string& token, const std::string& daily,
                    const SendDeadline& deadline) override {
        BoardReply reply;
        std::string reason;
        if (!isBoardUrl(url, reason)) {
            reply.error = reason;
            return reply;
        }
        long connectMs = CONNECT_TIMEOUT_MS;
        long totalMs = TOTAL_TIMEOUT_MS;
        // Whether a deadline existed at the start decides the wording later. With a deadline, a
        // libcurl timeout may come from the shortened limit rather than the fixed one.
        const bool deadlineAtStart = deadline.isSet();
        if (deadlineAtStart) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline.at() - SendDeadline::Clock::now())
                                  .count();
            // A deadline 40 ms away gives connect and total limits of 40 ms. A deadline already
            // past returns here, before any handle is made.
            if (left <= 0) {
                reply.error = "no time was left to send it";
                return reply;
            }
            connectMs = std::min<long>(connectMs, static_cast<long>(left));
            totalMs = std::min<long>(totalMs, static_cast<long>(left));
        }

        // Both handles are needed. If only one was created, it is freed before returning.
        CURL* easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        if (easy == nullptr || multi == nullptr) {
            if (easy != nullptr) curl_easy_cleanup(easy);
            if (multi != nullptr) curl_multi_cleanup(multi);
            reply.error = "cannot start an HTTP request";
            return reply;
        }
        const std::string address = runsAddress(url, name, daily);
        const std::string authorization = "Authorization: Bearer " + token;
        const std::string agent = "velno/" VELNO_VERSION;
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, authorization.c_str());
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Expect:");  // no wait for "100 Continue"
        Answer answer;
        char detail[CURL_ERROR_SIZE] = "";
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        // Limits libcurl to the http and https schemes for this transfer, whatever isBoardUrl
        // accepted.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Stops libcurl from using signals for its timeouts, which is required when it runs on a
        // thread other than the main one.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so `replay` must stay alive until the transfer ends.
        // It does, because it is a parameter held until send() returns.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, replay.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(replay.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        // On failure libcurl writes a message into `detail`, which the error branch below reads.
        // The buffer must live until the handles are freed.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
        curl_multi_add_handle(multi, easy);

        bool outOfTime = false;
        CURLcode result = CURLE_OK;
        bool finished = false;
        // Each pass performs the transfer and drains the completion messages. It stops when the
        // request is done, when nothing is running, or when the deadline has passed. Otherwise it
        // waits up to POLL_MS for socket activity, so a deadline set from another thread is
        // noticed within about 50 ms.
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    finished = true;
                }
            }
            // If running reaches 0 without a DONE message, finished stays false and the request is
            // reported as failed.
            if (finished || running == 0) break;
            // The deadline is read on every pass, not only at the start, because another thread
            // may set it while the request runs.
            if (deadline.passed()) {
                outOfTime = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr);
        }

        long status = 0;
        // The status is read before the easy handle is freed. It stays 0 when no response arrived.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // The easy handle leaves the multi handle before either is freed. The header list is freed
        // last, because libcurl uses it for as long as the easy handle exists.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        curl_slist_free_all(headers);

        // The order of checks matters. Timeouts come first. tooLarge is tested before result !=
        // CURLE_OK because keepAnswer's abort turns the result into a write error, which would
        // otherwise hide the size reason.
        if (outOfTime || (finished && result == CURLE_OPERATION_TIMEDOUT && deadlineAtStart)) {
            reply.error = "no answer from " + url + " in the time left";
        } else if (finished && result == CURLE_OPERATION_TIMEDOUT) {
            // With no deadline, totalMs is 30000 and the message ends "in 30 s".
            reply.error = "no answer from " + url + " in " + std::to_string(totalMs / 1000) + " s";
        } else if (!finished) {
            reply.error = "the request to " + url + " failed";
        } else if (answer.tooLarge) {
            reply.error = "the answer of " + url + " is larger than 64 KiB: not a board's";
        } else if (result != CURLE_OK) {
            reply.error = "cannot reach " + url + ": " +
                          (detail[0] != '\0' ? std::string(detail) : curl_easy_strerror(result));
        } else {
            return boardReplyFrom(status, answer.body);
        }
        return reply;
    }
};

}  // namespace

// The libcurl build can always attempt a request; the build without libcurl returns false here.
bool boardClientAvailable() { return true; }

std::shared_ptr<BoardSender> makeHttpBoardSender() { return std::make_shared<CurlBoardSender>(); }

}  // namespace velno
