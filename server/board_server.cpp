// SPDX-License-Identifier: MIT
#include "server/board_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/game_state.h"
#include "server/metrics.h"
#include "server/names.h"
#include "server/store.h"
#include "server/verify.h"
#include "shell/common/daily_seed.h"
#include "velno_version.h"

namespace velno::board {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Builds an ISO 8601 UTC timestamp with millisecond precision from microseconds since the epoch.
// The date part comes from utcDateOf and formatDate, and the time of day is worked out from the
// seconds left over within the day. For example, 1500 s plus 250000 µs gives 00:25:00.250Z on the
// epoch's date.
std::string isoTime(int64_t micros) {
    const int64_t seconds = micros / 1000000;
    const CivilDate date = utcDateOf(seconds);
    // The double modulo keeps the second of the day in 0..86399 even when `seconds` is negative,
    // because C++ `%` keeps the sign of the left operand.
    const int64_t inDay = ((seconds % 86400) + 86400) % 86400;
    char text[40];
    // The text buffer is 40 bytes, room enough for the date, the 14 characters of "Thh:mm:ss.mmmZ"
    // and the terminator. snprintf truncates rather than overruns if the date text were ever
    // longer.
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03dZ", formatDate(date).c_str(),
                  static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                  static_cast<int>(inDay % 60), static_cast<int>(micros / 1000 % 1000));
    return text;
}

// Percent-decoding ('+' as a space in a query); false on a bad escape.
bool urlDecode(std::string_view in, std::string& out, bool plusIsSpace) {
    // `out` is cleared first, so on a false return it holds only a partial decode and callers must
    // not use it.
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // A '%' needs two more characters after it. For "%4" at the end, i + 2 equals the size
            // and the escape is refused. For "%41" it is decoded to the byte 0x41.
            if (i + 2 >= in.size()) return false;
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            const int hi = hex(in[i + 1]);
            const int lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // The two hex digits combine high nibble first, so "%2F" gives 2 * 16 + 15 = 47, a
            // '/'. A decoded slash is not treated as a separator again, because decoding happens
            // after the split at '?' and '&'.
            out.push_back(static_cast<char>(hi * 16 + lo));
            // The loop's own ++i then steps past the second hex digit, so the three characters of
            // the escape are consumed together.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// A request target split into its decoded path and query parameters. `ok` is false if any part
// held a malformed percent escape.
struct Target {
    std::string path;  // decoded
    // For each key this holds only the first value seen. Later duplicates are ignored by
    // parseTarget.
    std::unordered_map<std::string, std::string> query;
    bool ok = true;
};

// Splits at the first '?'. The path is decoded with '+' kept literal, while query keys and values
// decode '+' as a space. Pairs are split on '&' and then on the first '=', so "a=b=c" gives key
// "a" and value "b=c". A key with no '=' gets an empty value.
Target parseTarget(std::string_view target) {
    Target t;
    const std::size_t q = target.find('?');
    t.ok = urlDecode(target.substr(0, q), t.path, false);
    if (q == std::string_view::npos) return t;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        std::string key;
        std::string value;
        // `t.ok && ...` short-circuits, so once one escape has failed the remaining pairs are
        // split but no longer decoded.
        t.ok = t.ok && urlDecode(pair.substr(0, eq), key, true);
        if (eq != std::string_view::npos) t.ok = t.ok && urlDecode(pair.substr(eq + 1), value, true);
        // Empty keys, as from "&&" or "=x", are dropped. The first occurrence of a key wins, so
        // "?limit=5&limit=9" keeps 5.
        if (!key.empty() && !t.query.count(key)) t.query.emplace(std::move(key), std::move(value));
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return t;
}

// Splits a path into its non-empty pieces between slashes, so repeated, leading and trailing
// slashes vanish. "/api//v1/" gives ["api", "v1"]. The views point into `path`, which must outlive
// the result.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t j = path.find('/', i);
        // When no further slash exists, the rest of the string is the last segment. Otherwise the
        // segment ends just before the slash at j.
        out.push_back(path.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
        if (j == std::string_view::npos) break;
        // i lands on the slash, which the next iteration skips.
        i = j;
    }
    return out;
}

// Maps a file's extension to the Content-Type header sent with it. Extensions are matched
// case-sensitively, so "logo.PNG" is not matched, and it gets application/octet-stream like any
// unknown extension.
const char* contentTypeOf(const std::filesystem::path& file) {
    // A function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe for the io threads.
    static const std::unordered_map<std::string, const char*> types = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".ogg", "audio/ogg"},
        {".mid", "audio/midi"},
        {".txt", "text/plain; charset=utf-8"},
        {".vrp", "application/octet-stream"},
    };
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Tokens of one address, refilled at `perMinute` a minute up to `perMinute`.
class RateLimiter {
public:
    // A non-positive `perMinute` turns the limiter off: allow() then always returns true and no
    // buckets are kept.
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // One call takes one token from the caller address's bucket. A new address starts with a full
    // bucket of perMinute tokens. Otherwise, the time since its last call refills tokens pro rata,
    // up to perMinute. For example, with 10 a minute, a bucket emptied 30 s ago has 5 tokens
    // again.
    bool allow(const std::string& address) {
        if (perMinute_ <= 0) return true;
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        // Stale buckets are swept only once the map exceeds 100000 addresses, which bounds its
        // growth without a sweep on every call. A bucket idle for two minutes is full again
        // anyway, so dropping it changes no answer.
        if (buckets_.size() > 100000) prune(now);
        // try_emplace inserts only if the address is absent. `fresh` tells whether the full
        // initial bucket was just created, in which case no refill is computed.
        auto [it, fresh] = buckets_.try_emplace(address, Bucket{double(perMinute_), now});
        Bucket& b = it->second;
        if (!fresh) {
            // The elapsed time is measured in fractional minutes so that refill is continuous. 6 s
            // is 0.1 minute, or 1 token at 10 a minute.
            const double minutes = std::chrono::duration<double>(now - b.last).count() / 60.0;
            b.tokens = std::min(double(perMinute_), b.tokens + minutes * perMinute_);
            b.last = now;
        }
        // A refused call leaves the refilled tokens and the updated `last` in place, so refusals
        // do not push back the next allowed call.
        if (b.tokens < 1.0) return false;
        b.tokens -= 1.0;
        return true;
    }

private:
    // `tokens` is fractional so that partial refills add up across calls. `last` is the time of
    // the latest call for this address.
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void prune(Clock::time_point now) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            // erase returns the next iterator, which keeps the loop valid while it removes
            // entries.
            it = now - it->second.last > std::chrono::minutes(2) ? buckets_.erase(it) : std::next(it);
        }
    }
    int perMinute_;
    std::mutex mutex_;
    // This is keyed by the textual client address, so every connection from one address shares a
    // bucket.
    std::unordered_map<std::string, Bucket> buckets_;
};

using Request = http::request<http::string_body>;

// Everything a handler decides about a response, turned into an HTTP message by Session::send.
// `body` and `file` are alternatives: when `file` is set, the file's contents are sent and `body`
// and `headers` are not used.
struct Answer {
    http::status status = http::status::ok;
    std::string body;
    std::string contentType = "application/json";
    // Extra headers, applied last in send so that they override the defaults set there.
    std::vector<std::pair<std::string, std::string>> headers;
    // A label used only to group requests in the metrics.
    std::string route = "other";
    std::optional<std::filesystem::path> file;  // a static file instead of body
    // Readable by a page from any origin (the API's answers): no cookies or
    // other credentials are ever taken, so any origin is safe.
    bool anyOrigin = false;
};

// Serialises with no indentation. The replace handler turns invalid UTF-8 in strings, such as a
// user-supplied name, into replacement characters instead of throwing. A trailing newline is added
// for readers on a terminal.
Answer jsonAnswer(http::status status, const json& value, std::string route) {
    Answer a;
    a.status = status;
    a.body = value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    a.route = std::move(route);
    return a;
}

// Every error body has the shape {"error": message}.
Answer errorAnswer(http::status status, const std::string& message, std::string route) {
    return jsonAnswer(status, json{{"error", message}}, std::move(route));
}

}  // namespace

// Owns the listening socket, the io_context run by the io threads, the storage, the verifier pool
// and the thread pool for submissions. Sessions call handle() for each parsed request. run()
// builds everything and blocks until a signal has stopped it and the requests in flight have been
// answered.
class BoardServer : public std::enable_shared_from_this<BoardServer> {
public:
    // The constructor only builds io objects on `ioc_`. The store, the verifiers and the job pool
    // stay null until run() creates them, so handle() must not be reached before run().
    explicit BoardServer(const ServerConfig& config)
        : config_(config),
          ioc_(config.ioThreads),
          acceptor_(ioc_),
          signals_(ioc_, SIGTERM, SIGINT),
          stopTimer_(ioc_),
          limiter_(config.runsPerMinute) {}

    // Returns 0 after a clean stop, or 1 when the site folder, the storage, the address or the
    // listening socket cannot be set up.
    int run();

    // Everything a request may do, on the io threads; a submission goes on
    // to the verifiers' threads and `done` runs when it is answered.
    void handle(Request req, const std::string& address, std::function<void(Answer)> done);

    Metrics& metrics() { return metrics_; }
    // Read by Session::send to stop keeping connections alive once shutdown has begun.
    bool stopping() const { return stopping_; }
    const ServerConfig& config() const { return config_; }
    // The count of requests that have been read in full but not yet answered. Sessions raise it
    // and lower it, and stopWhenIdle waits for it to reach zero before stopping the io_context.
    std::atomic<int> inFlight{0};

private:
    void accept();
    void beginStop();
    void stopWhenIdle();
    Answer submit(const Request& req, const Target& target, const std::string& address,
                  std::function<void(Answer)>& done, bool& deferred);
    Answer boardAnswer(int32_t course, const std::string& daily, const Target& target,
                       const std::string& route);
    Answer siteAnswer(const Request& req, const std::string& path);

    ServerConfig config_;
    net::io_context ioc_;
    // Opened and bound in run(). beginStop closes it, which ends the accept loop.
    tcp::acceptor acceptor_;
    net::signal_set signals_;
    // Re-armed every 10 ms by stopWhenIdle while requests are still in flight.
    net::steady_timer stopTimer_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<VerifierPool> verifiers_;
    std::unique_ptr<net::thread_pool> jobs_;
    // The count of submissions posted to `jobs_` that have not yet been answered. It is checked
    // against config_.queueLimit before a new one is taken.
    std::atomic<int> queued_{0};
    Metrics metrics_;
    // Shared by all io threads. RateLimiter guards its map with its own mutex.
    RateLimiter limiter_;
    std::atomic<bool> stopping_{false};
    // The canonical path of the static site folder. It stays empty when config_.site is empty, and
    // siteAnswer is reached only when it is set.
    std::filesystem::path siteRoot_;
    // Boards as last answered, for config_.boardCacheMs; a run accepted
    // here empties it (a run taken by another server shows within that time).
    struct CachedBoard {
        // The serialised JSON body exactly as it was first sent.
        std::string body;
        Clock::time_point at;
        // The value of generation_ when this entry's data was read. An entry whose generation
        // differs from the current one is not served.
        uint64_t generation = 0;
    };
    std::mutex cacheMutex_;
    // Keyed by "course/date/limit", with an empty date for the all-time board: for example
    // "1//100" or "1/DATE/50".
    std::unordered_map<std::string, CachedBoard> cache_;
    // Raised after each run that this server stores, which invalidates every cached board at once
    // without touching the map.
    std::atomic<uint64_t> generation_{0};
};

namespace {

// One TCP connection, handling one request at a time: read the header, optionally answer
// 100-continue, read the body, hand the request to BoardServer::handle, write the answer, then
// read the next header or close. Each async step holds a shared_ptr to the session, so the session
// lives as long as an operation is pending. All of its handlers run on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The peer address is read once, at construction, for rate limiting and for stored runs. If
    // the socket has already failed, "unknown" is used, so all such clients share one rate bucket.
    Session(tcp::socket&& socket, BoardServer& server)
        : stream_(std::move(socket)), timer_(stream_.get_executor()), server_(server) {
        beast::error_code ec;
        const auto endpoint = stream_.socket().remote_endpoint(ec);
        address_ = ec ? "unknown" : endpoint.address().to_string();
    }

    void start() { readHeader(); }

private:
    void readHeader() {
        // A request_parser serves only one message, so a fresh one is made for every request on a
        // kept-alive connection. The limits must be set before reading starts.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.config().maxHeader));
        parser_->body_limit(server_.config().maxBody);
        // The header timeout is also what ends an idle kept-alive connection, since the next
        // header is awaited under it.
        stream_.expires_after(std::chrono::milliseconds(server_.config().headerTimeoutMs));
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::onHeader, shared_from_this()));
    }

    void onHeader(beast::error_code ec, std::size_t) {
        // Clean ends and timeouts close the connection without an answer: the client has gone, or
        // never started a request.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset ||
            ec == net::error::eof) {
            return close();
        }
        // The request's timing for metrics starts once a header has arrived, so time spent idle
        // between requests is not counted.
        started_ = Clock::now();
        if (ec == http::error::header_limit) {
            return fail(http::status::request_header_fields_too_large,
                        "the request's header is larger than " +
                            std::to_string(server_.config().maxHeader) + " bytes");
        }
        // A body_limit error can already appear while reading the header, since Beast checks the
        // declared Content-Length against the limit there.
        if (ec == http::error::body_limit) {
            server_.metrics().refused("too_large");
            return fail(http::status::payload_too_large, tooLarge());
        }
        if (ec) return fail(http::status::bad_request, "not an HTTP request the board understands");
        const auto& header = parser_->get();
        // This checks the declared length again as a second guard, so an oversized upload is
        // refused before any of its body is read.
        if (parser_->content_length() && *parser_->content_length() > server_.config().maxBody) {
            server_.metrics().refused("too_large");
            return fail(http::status::payload_too_large, tooLarge());
        }
        // This is the timeout for the 100-continue write below. readBody then replaces it with its
        // own timer.
        stream_.expires_after(std::chrono::milliseconds(server_.config().bodyTimeoutMs));
        // A client that sent "Expect: 100-continue" waits for this interim response before sending
        // its body. Without it, such clients would stall until their own timeout.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto self = shared_from_this();
            // The response is held in a shared_ptr captured by the handler, because async_write
            // needs it alive until the write completes.
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            http::async_write(stream_, *cont, [self, cont](beast::error_code wec, std::size_t) {
                if (wec) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    std::string tooLarge() const {
        return "the replay is larger than the board's limit of " +
               std::to_string(server_.config().maxBody) + " bytes";
    }

    // The body has its own time, kept by a timer (the stream's own timeout
    // would close the socket before a 408 could be sent).
    void readBody() {
        // The stream's timeout is turned off so that it cannot close the socket. Only the timer
        // below bounds the body.
        stream_.expires_never();
        bodyTimedOut_ = false;
        timer_.expires_after(std::chrono::milliseconds(server_.config().bodyTimeoutMs));
        auto self = shared_from_this();
        // When the timer fires, the socket's pending read is cancelled and the flag is set, so
        // onBody can tell a timeout from other errors and send a 408. If the read finishes first,
        // timer_.cancel() makes the wait end with operation_aborted, and `ec` makes it return.
        timer_.async_wait([self](beast::error_code ec) {
            if (ec) return;
            self->bodyTimedOut_ = true;
            beast::error_code ignored;
            // cancel only aborts pending operations and leaves the socket open for the 408 answer.
            self->stream_.socket().cancel(ignored);
        });
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::onBody, shared_from_this()));
    }

    void onBody(beast::error_code ec, std::size_t) {
        // The timer is cancelled first, whatever the outcome, so that it cannot fire later and
        // cancel a read of the next request.
        timer_.cancel();
        if (ec == http::error::body_limit) {
            server_.metrics().refused("too_large");
            return fail(http::status::payload_too_large, tooLarge());
        }
        // When the body timer fired, the read ended with an abort error. This check comes before
        // the generic error handling so the client gets a 408 rather than a silent close.
        if (bodyTimedOut_) {
            return fail(http::status::request_timeout, "the request's body came too slowly");
        }
        // Errors from Beast's HTTP category mean a malformed body, such as bad chunk encoding, and
        // get a 400. partial_message means the peer closed mid-body, so there is no one to answer
        // and the connection is just closed.
        if (ec && ec.category() == http::make_error_code(http::error::bad_chunk).category() &&
            ec != http::error::partial_message) {
            return fail(http::status::bad_request, "the request's body is malformed");
        }
        if (ec) return close();
        // Counted from here until onWrite or close, so a shutdown waits for this request's answer.
        // `counted_` makes sure it is decremented only once.
        ++server_.inFlight;
        counted_ = true;
        stream_.expires_never();  // the server's own work is bounded on its side
        Request req = parser_->release();
        // These are copied before the request is moved into handle(), because send() and onWrite()
        // need them after it is gone.
        keepAlive_ = req.keep_alive();
        version_ = req.version();
        head_ = req.method() == http::verb::head;
        auto self = shared_from_this();
        // `done` may be called on a job thread once a submission is verified. Posting to the
        // stream's executor runs send() on this connection's strand, alongside the session's other
        // handlers.
        server_.handle(std::move(req), address_, [self](Answer answer) {
            net::post(self->stream_.get_executor(),
                      [self, answer = std::move(answer)]() mutable { self->send(std::move(answer)); });
        });
    }

    // Answers and closes: the rest of the request is not read.
    void fail(http::status status, const std::string& message) {
        // The unread rest of the request would be parsed as the next request, so the connection
        // must close after this answer.
        keepAlive_ = false;
        linger_ = true;
        // Refusals can happen before the request's version is known, so they are always answered
        // as HTTP/1.1.
        version_ = 11;
        Answer answer = errorAnswer(status, message, "refused");
        answer.anyOrigin = true;  // a page sending a run reads why it was refused
        send(std::move(answer));
    }

    // Builds the response, as a file body or as a string body, and writes it. Keep-alive is
    // honoured only while the server is not stopping, so connections close during shutdown once
    // their answer is sent.
    void send(Answer answer) {
        const bool keep = keepAlive_ && !server_.stopping();
        // The lambda returns the response inside a message_generator, which erases its body type.
        // That lets a file response, a HEAD header-only response and a string response share one
        // async_write.
        http::message_generator message = [&]() -> http::message_generator {
            if (answer.file) {
                http::response<http::file_body> res{answer.status, version_};
                beast::error_code fec;
                // If the file cannot be opened, because it vanished or was unreadable after
                // siteAnswer checked it, the code falls through to a JSON 404 instead.
                res.body().open(answer.file->c_str(), beast::file_mode::scan, fec);
                if (!fec) {
                    res.set(http::field::content_type, answer.contentType);
                    res.set(http::field::server, "velno-board");
                    res.set("X-Content-Type-Options", "nosniff");
                    res.keep_alive(keep);
                    res.prepare_payload();
                    // For HEAD, the prepared header, including the file's Content-Length, is
                    // copied onto an empty body, so the headers match what a GET would return but
                    // no bytes follow.
                    if (head_) {
                        http::response<http::empty_body> h{answer.status, version_};
                        h.base() = res.base();
                        return h;
                    }
                    return res;
                }
                // The route is kept so the failed file request still counts under "site" in the
                // metrics.
                answer = errorAnswer(http::status::not_found, "no such file", answer.route);
            }
            http::response<http::string_body> res{answer.status, version_};
            if (!answer.contentType.empty()) res.set(http::field::content_type, answer.contentType);
            res.set(http::field::server, "velno-board");
            // Only string-body answers get no-store. Static files are sent without a Cache-Control
            // header.
            res.set(http::field::cache_control, "no-store");
            res.set("X-Content-Type-Options", "nosniff");
            if (answer.anyOrigin) res.set(http::field::access_control_allow_origin, "*");
            // These are applied after the defaults so a handler can override them, for example
            // Content-Disposition on a replay download or Location after a submit.
            for (const auto& [k, v] : answer.headers) res.set(k, v);
            res.keep_alive(keep);
            res.body() = std::move(answer.body);
            res.prepare_payload();
            // prepare_payload has already set Content-Length from the full body. Clearing the body
            // afterwards keeps the length a GET would report, as HEAD requires.
            if (head_) res.body().clear();
            return res;
        }();
        // Saved for onWrite's metrics, because `answer` is moved into the message.
        route_ = answer.route;
        // This bounds the write so that a client that stops reading cannot hold the session
        // forever.
        stream_.expires_after(std::chrono::milliseconds(server_.config().bodyTimeoutMs));
        beast::async_write(stream_, std::move(message),
                           beast::bind_front_handler(&Session::onWrite, shared_from_this(), keep));
    }

    void onWrite(bool keep, beast::error_code ec, std::size_t) {
        // Every answered request is recorded, including refusals, with its time measured from when
        // the header arrived.
        server_.metrics().request(route_, std::chrono::duration<double>(Clock::now() - started_).count());
        if (counted_) {
            counted_ = false;
            --server_.inFlight;
        }
        // After a refusal, the connection lingers instead of closing at once, even if keep-alive
        // was asked for.
        if (!ec && linger_) return linger();
        if (ec || !keep) return close();
        // Reset so that the next request on this connection is not treated as HEAD unless it is
        // one.
        head_ = false;
        readHeader();
    }

    // After a refusal that left the request unread: the answer is sent,
    // what the client still sends is read and dropped for a moment, so that
    // closing does not reset the connection before the client reads it.
    void linger() {
        beast::error_code ec;
        // Half-closing sends the client EOF after the answer while the socket can still read, so
        // the client sees the response before the connection goes.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Lingering lasts at most 2 s, enforced by the stream's timeout, which ends the pending
        // read with an error and leads to close().
        stream_.expires_after(std::chrono::milliseconds(2000));
        drainBuffer_.resize(64 * 1024);
        drain(0);
    }

    // Reads and discards in 64 KiB chunks until the client stops, an error or the 2 s timeout
    // occurs, or 64 MiB has been drained in all, then closes.
    void drain(std::size_t total) {
        auto self = shared_from_this();
        stream_.async_read_some(net::buffer(drainBuffer_),
                                [self, total](beast::error_code ec, std::size_t n) {
                                    if (ec || total + n > (64u << 20)) return self->close();
                                    self->drain(total + n);
                                });
    }

    // Can be reached with the request still counted, for example when the write of the answer
    // failed, so the in-flight count is released here as well.
    void close() {
        if (counted_) {
            counted_ = false;
            --server_.inFlight;
        }
        beast::error_code ec;
        // Errors from shutdown are ignored: the peer may already have gone, and the socket is
        // closed next in either case.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    // A tcp_stream is used so that expires_after can bound each read and write.
    beast::tcp_stream stream_;
    // This timer only bounds the body read. See readBody.
    net::steady_timer timer_;
    bool bodyTimedOut_ = false;
    beast::flat_buffer buffer_;
    // Wrapped in optional so readHeader can build a fresh parser for each request.
    std::optional<http::request_parser<http::string_body>> parser_;
    // A plain reference: the BoardServer must outlive every session, which run() ensures by
    // returning only after the io threads have finished.
    BoardServer& server_;
    std::string address_;
    Clock::time_point started_ = Clock::now();
    std::string route_ = "other";
    bool keepAlive_ = true;
    bool head_ = false;
    bool counted_ = false;
    bool linger_ = false;
    std::vector<char> drainBuffer_;
    // 11 means HTTP/1.1, Beast's encoding of major * 10 + minor.
    unsigned version_ = 11;
};

}  // namespace

// Each accepted socket gets its own strand, so one session's handlers never run at the same time
// on different io threads.
void BoardServer::accept() {
    acceptor_.async_accept(net::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            // An error while the acceptor is still open, such as running out of file descriptors,
            // does not end the loop: accepting is tried again. Only a closed acceptor, from
            // beginStop, stops it.
            if (!acceptor_.is_open()) return;
        } else {
            // The session keeps itself alive through the shared_ptrs captured by its pending
            // operations, so no reference is kept here.
            std::make_shared<Session>(std::move(socket), *this)->start();
        }
        if (acceptor_.is_open()) accept();
    });
}

void BoardServer::beginStop() {
    // exchange makes only the first signal start the shutdown. Later signals return at once.
    if (stopping_.exchange(true)) return;
    beast::error_code ec;
    // With the acceptor closed, no new connections are taken. Sessions already open still get
    // their answers.
    acceptor_.close(ec);
    // Runs that were taken go on to their answer; then the server stops.
    stopWhenIdle();
}

void BoardServer::stopWhenIdle() {
    // Once nothing is in flight, stopping the io_context makes every ioc_.run() in run() return.
    // Connections that are idle but still open are dropped by that.
    if (inFlight.load() == 0) {
        ioc_.stop();
        return;
    }
    // There is no event when the in-flight count reaches zero, so this polls every 10 ms.
    stopTimer_.expires_after(std::chrono::milliseconds(10));
    stopTimer_.async_wait([this](beast::error_code) { stopWhenIdle(); });
}

// Routes on the decoded path's segments. Every branch ends with exactly one call to `done`, except
// a taken submission, whose answer submit delivers later from a job thread. Storage errors become
// 503 and other exceptions become 500, both logged to stderr.
void BoardServer::handle(Request req, const std::string& address, std::function<void(Answer)> done) {
    const Target target = parseTarget(std::string_view(req.target().data(), req.target().size()));
    // A bad escape anywhere in the path or query refuses the whole request before routing.
    if (!target.ok) {
        return done(errorAnswer(http::status::bad_request, "the address has a bad % escape", "other"));
    }
    const auto parts = segments(target.path);
    const http::verb method = req.method();
    // HEAD is routed like GET. send() then strips the body.
    const bool get = method == http::verb::get || method == http::verb::head;
    try {
        // Under /api/v1, `done` is wrapped so that every API answer, errors included, carries
        // Access-Control-Allow-Origin: *.
        if (parts.size() >= 2 && parts[0] == "api" && parts[1] == "v1") {
            // The API answers pages of any origin (a page elsewhere pointed
            // at this board).
            done = [done = std::move(done)](Answer a) {
                a.anyOrigin = true;
                done(std::move(a));
            };
            // POST /api/v1/runs, and the browser's question before a page
            // of another origin posts one (its token and its body's type
            // are not what a plain form sends).
            if (parts.size() == 3 && parts[2] == "runs") {
                // This answers a CORS preflight with no body and no content type. The browser may
                // cache the permission for 86400 s, one day.
                if (method == http::verb::options) {
                    Answer a;
                    a.status = http::status::no_content;
                    a.contentType.clear();
                    a.headers = {{"Access-Control-Allow-Methods", "POST"},
                                 {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                                 {"Access-Control-Max-Age", "86400"}};
                    a.route = "submit";
                    return done(std::move(a));
                }
                if (method != http::verb::post) {
                    return done(errorAnswer(http::status::method_not_allowed, "runs are sent with POST", "submit"));
                }
                // submit sets `deferred` when it has moved `done` into a queued job, and then its
                // returned Answer is empty and must not be sent.
                bool deferred = false;
                Answer a = submit(req, target, address, done, deferred);
                if (!deferred) done(std::move(a));
                return;
            }
            // Everything else under the API is read-only.
            if (!get) {
                return done(errorAnswer(http::status::method_not_allowed, "only GET here", "other"));
            }
            // GET /api/v1/daily
            if (parts.size() == 3 && parts[2] == "daily") {
                // Today is the UTC date. The answer maps each course's slug to its daily seed for
                // that date.
                const CivilDate today = utcDateOf(nowMicros() / 1000000);
                json seeds = json::object();
                for (int32_t c = 0; c < COURSE_COUNT; ++c) {
                    seeds[std::string(courseSlug(c))] = dailySeed(today, c);
                }
                return done(jsonAnswer(http::status::ok, {{"date", formatDate(today)}, {"seeds", seeds}}, "daily"));
            }
            // GET /api/v1/boards/COURSE[/daily/DATE]
            if ((parts.size() == 4 || parts.size() == 6) && parts[2] == "boards") {
                // Course names come from the path segment as written, so an unknown slug gets a
                // 404 listing the accepted ones.
                const auto course = courseFromSlug(parts[3]);
                if (!course) {
                    return done(errorAnswer(http::status::not_found,
                                            "no such course: the courses are dialup, isdn, adsl and hikari",
                                            "board"));
                }
                if (parts.size() == 4) return done(boardAnswer(*course, "", target, "board"));
                // parseDate is given the segment text, and on success formatDate turns it back
                // into the canonical form used for the store and the cache key.
                const auto date = parseDate(parts[5]);
                if (parts[4] != "daily" || !date) {
                    return done(errorAnswer(http::status::not_found,
                                            "a daily board's address ends in /daily/YYYY-MM-DD", "daily_board"));
                }
                return done(boardAnswer(*course, formatDate(*date), target, "daily_board"));
            }
            // GET /api/v1/runs/ID/replay
            if (parts.size() == 5 && parts[2] == "runs" && parts[4] == "replay") {
                int64_t id = 0;
                const std::string_view digits = parts[3];
                // At most 18 digits always fits in int64_t, whose maximum has 19 digits, so stoll
                // cannot throw out_of_range here. Any non-digit makes the id invalid, and the
                // request gets the same 404 as an id that is not stored.
                bool ok = !digits.empty() && digits.size() <= 18;
                for (char c : digits) ok = ok && c >= '0' && c <= '9';
                if (ok) id = std::stoll(std::string(digits));
                const auto bytes = ok ? store_->replay(id) : std::nullopt;
                if (!bytes) return done(errorAnswer(http::status::not_found, "no such run", "replay"));
                Answer a;
                a.body = *bytes;
                a.contentType = "application/octet-stream";
                // The filename has only digits from the id, so it needs no quoting beyond the
                // surrounding double quotes.
                a.headers.emplace_back("Content-Disposition",
                                       "attachment; filename=\"velno-run-" + std::to_string(id) + ".vrp\"");
                a.route = "replay";
                return done(std::move(a));
            }
            return done(errorAnswer(http::status::not_found, "no such address in the board's API", "other"));
        }
        if (parts.size() == 1 && parts[0] == "healthz" && get) {
            // The result is not used. The call exists so that a store that cannot answer throws
            // StoreError, and the health check then reports 503 instead of "ok".
            store_->schemaVersion();  // the storage answers
            return done(jsonAnswer(http::status::ok, {{"status", "ok"}, {"engine", store_->engine()}}, "health"));
        }
        if (parts.size() == 1 && parts[0] == "metrics" && get) {
            Answer a;
            a.body = metrics_.text();
            a.contentType = "text/plain; version=0.0.4; charset=utf-8";
            a.route = "metrics";
            return done(std::move(a));
        }
        // Any other GET falls through to the static site when one is configured.
        if (!config_.site.empty() && get) return done(siteAnswer(req, target.path));
        return done(errorAnswer(http::status::not_found, "not found", "other"));
    } catch (const StoreError& e) {
        std::fprintf(stderr, "velno-board: %s\n", e.what());
        return done(errorAnswer(http::status::service_unavailable,
                                "the board's storage cannot be reached; try again later", "other"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velno-board: %s\n", e.what());
        return done(errorAnswer(http::status::internal_server_error, "the server failed", "other"));
    }
}

// Serves one board as JSON, from the cache if an entry for the same course, date and limit was
// made within boardCacheMs and no run has been stored here since. Otherwise it queries the store
// and caches the serialised body.
Answer BoardServer::boardAnswer(int32_t course, const std::string& daily, const Target& target,
                                const std::string& route) {
    int limit = 100;
    if (const auto it = target.query.find("limit"); it != target.query.end()) {
        const std::string& v = it->second;
        // At most 4 digits keeps stoi well inside int range, for example "9999", and the range
        // check then allows only 1 to 1000. "0", "1001" and "12a" all get the 400.
        bool ok = !v.empty() && v.size() <= 4;
        for (char c : v) ok = ok && c >= '0' && c <= '9';
        if (!ok || std::stoi(v) < 1 || std::stoi(v) > 1000) {
            return errorAnswer(http::status::bad_request, "limit is a number from 1 to 1000", route);
        }
        limit = std::stoi(v);
    }
    // For example, course 2's all-time board with the default limit is cached under "2//100".
    const std::string key = std::to_string(course) + "/" + daily + "/" + std::to_string(limit);
    // The generation is read before the store is queried. If a run is stored meanwhile, the entry
    // written below already carries an old generation and is never served.
    const uint64_t generation = generation_.load();
    const auto now = Clock::now();
    if (config_.boardCacheMs > 0) {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        const auto it = cache_.find(key);
        // A hit needs both a matching generation and an age under boardCacheMs. Runs stored by
        // another server sharing the database show once the entry's age runs out.
        if (it != cache_.end() && it->second.generation == generation &&
            now - it->second.at < std::chrono::milliseconds(config_.boardCacheMs)) {
            Answer a;
            a.body = it->second.body;
            a.route = route;
            return a;
        }
    }
    json runs = json::array();
    for (const BoardRow& row : store_->board(course, daily, limit)) {
        runs.push_back({{"rank", row.rank},
                        {"name", row.name},
                        {"score", row.score},
                        {"ticks", row.ticks},
                        {"id", row.id},
                        {"submitted", isoTime(row.submittedUs)}});
    }
    json body = {{"course", std::string(courseSlug(course))}};
    if (!daily.empty()) {
        body["date"] = daily;
        // `daily` here is always text made by formatDate from a parsed date, so parsing it again
        // succeeds.
        body["seed"] = dailySeed(*parseDate(daily), course);
    }
    body["runs"] = std::move(runs);
    Answer a = jsonAnswer(http::status::ok, body, route);
    // A zero boardCacheMs turns the cache off both for lookups and for stores.
    if (config_.boardCacheMs > 0) {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // When over 4096 keys, the whole cache is emptied rather than evicting entries one by one,
        // which bounds its memory.
        if (cache_.size() > 4096) cache_.clear();
        cache_[key] = CachedBoard{a.body, now, generation};
    }
    return a;
}

// Checks a submission on the io thread in a fixed order: rate limit, token, name, daily date,
// non-empty body, name ownership, queue room. Any failure returns a refusal at once. A submission
// that passes is posted to `jobs_` for verification and storage, `deferred` is set, and `done` is
// moved into the job, so the caller must not use either afterwards.
Answer BoardServer::submit(const Request& req, const Target& target, const std::string& address,
                           std::function<void(Answer)>& done, bool& deferred) {
    // Each refusal is also counted in the metrics under a short reason label.
    auto refuse = [this](http::status status, const std::string& reason, const std::string& message) {
        metrics_.refused(reason);
        return errorAnswer(status, message, "submit");
    };
    // The limit is checked first, so malformed submissions also spend the address's tokens.
    if (!limiter_.allow(address)) {
        return refuse(http::status::too_many_requests, "rate_limited",
                      "too many runs from this address: at most " +
                          std::to_string(config_.runsPerMinute) + " a minute");
    }
    const std::string_view auth(req[http::field::authorization].data(),
                                req[http::field::authorization].size());
    std::string token;
    // The scheme name is matched case-insensitively. A header of just "Bearer " or with another
    // scheme leaves the token empty, which checkToken then refuses.
    if (auth.size() > 7 && beast::iequals(auth.substr(0, 7), "Bearer ")) token = std::string(auth.substr(7));
    if (!checkToken(token)) {
        Answer a = refuse(http::status::unauthorized, "bad_token",
                          "a run needs 'Authorization: Bearer TOKEN', a token of 16 to 128 "
                          "letters, digits, '-', '_', '.' or '~' that the game keeps");
        a.headers.emplace_back("WWW-Authenticate", "Bearer");
        return a;
    }
    std::string name;
    std::string reason;
    const auto nameIt = target.query.find("name");
    // checkName is given the raw query value, or an empty one when there is none, and on success
    // writes the name to store into `name`.
    if (!checkName(nameIt == target.query.end() ? "" : nameIt->second, name, reason)) {
        return refuse(http::status::bad_request, "bad_name", reason);
    }
    std::optional<CivilDate> daily;
    if (const auto it = target.query.find("daily"); it != target.query.end()) {
        daily = parseDate(it->second);
        if (!daily) return refuse(http::status::bad_request, "bad_date", "daily is a date, YYYY-MM-DD");
    }
    if (req.body().empty()) {
        return refuse(http::status::bad_request, "bad_replay", "the body is empty: send the replay file");
    }
    // Only the token's hash is compared and stored. A name belongs to whoever's token hash the
    // store has for it.
    const std::string tokenHash = hashToken(token);
    // This is an early check so a taken name is refused before costly verification. addRun checks
    // again, since another submission may claim the name meanwhile.
    if (const auto owner = store_->nameOwner(name); owner && *owner != tokenHash) {
        return refuse(http::status::conflict, "name_taken",
                      "the name '" + name + "' belongs to another player");
    }
    // queueLimit bounds the runs waiting for or in verification. Once it is reached, further runs
    // get a 503 until some finish.
    if (queued_.load() >= config_.queueLimit) {
        return refuse(http::status::service_unavailable, "busy", "the board is busy: try again in a moment");
    }
    ++queued_;
    metrics_.runBegins();
    deferred = true;
    auto run = std::make_shared<NewRun>();
    run->name = std::move(name);
    run->tokenHash = tokenHash;
    run->address = address;
    // The body is copied into the shared NewRun because the request belongs to the session and is
    // gone once this function returns.
    run->replay = req.body();
    // The job captures `this`, which run() keeps valid by joining `jobs_` before returning. Every
    // path through the job decrements queued_, ends the run in the metrics and calls done exactly
    // once.
    net::post(*jobs_, [this, run, daily, done = std::move(done)]() {
        Answer a;
        try {
            const auto began = Clock::now();
            // This runs the replay through the verifier pool and blocks this job thread until a
            // verdict comes back.
            const Verification v = verifiers_->verify(run->replay);
            metrics_.verification(std::chrono::duration<double>(Clock::now() - began).count());
            auto refuse = [this](http::status status, const std::string& reason, const std::string& message) {
                metrics_.refused(reason);
                return errorAnswer(status, message, "submit");
            };
            // The time is taken after verification, so a run that was verified across midnight UTC
            // is judged against the new day.
            const int64_t now = nowMicros();
            const int64_t today = daysFromCivil(utcDateOf(now / 1000000));
            std::optional<int64_t> dailyDay;
            // Verdicts are mapped to answers in order: a body that is not a replay gets 400, and a
            // refused, unfinished or unverifiable game gets 422. Only a finished, accepted game
            // goes on to the daily checks.
            if (v.verdict == Verdict::NotReplay) {
                a = refuse(http::status::bad_request, "bad_replay", v.reason);
            } else if (v.verdict == Verdict::Refused) {
                a = refuse(http::status::unprocessable_entity, "mismatch", v.reason);
            } else if (v.verdict == Verdict::Unfinished) {
                a = refuse(http::status::unprocessable_entity, "unfinished", v.reason);
            } else if (v.verdict == Verdict::Failed) {
                a = refuse(http::status::unprocessable_entity, "unverifiable", v.reason);
            } else if (daily && dailySeed(*daily, v.course) != v.seed) {
                a = refuse(http::status::unprocessable_entity, "daily_seed",
                           "the game's seed is not the " + formatDate(*daily) +
                               " challenge's seed for its course");
            } else if (daily && daysFromCivil(*daily) > today) {
                a = refuse(http::status::unprocessable_entity, "daily_early",
                           "the " + formatDate(*daily) + " challenge has not begun (UTC)");
            } else if (daily && today > daysFromCivil(*daily) + 1) {
                a = refuse(http::status::unprocessable_entity, "daily_late",
                           "too late for the " + formatDate(*daily) +
                               " challenge: it takes runs until the end of the next day (UTC)");
            } else {
                // Without an explicit daily, a game whose seed is today's or yesterday's challenge
                // seed for its course is filed under that day's board too. Today is tried first.
                if (daily) {
                    dailyDay = daysFromCivil(*daily);
                } else {
                    // A game of today's or yesterday's challenge counts there too.
                    for (int64_t day : {today, today - 1}) {
                        if (dailySeed(civilFromDays(day), v.course) == v.seed) {
                            dailyDay = day;
                            break;
                        }
                    }
                }
                run->course = v.course;
                run->seed = v.seed;
                run->score = v.score;
                run->ticks = v.ticks;
                // An empty daily text means the run belongs only to the all-time board.
                run->daily = dailyDay ? formatDate(civilFromDays(*dailyDay)) : "";
                run->submittedUs = now;
                // addRun reports a name that was claimed by another token since the early check,
                // instead of storing the run.
                const AddedRun added = store_->addRun(*run);
                if (added.nameTaken) {
                    a = refuse(http::status::conflict, "name_taken",
                               "the name '" + run->name + "' belongs to another player");
                } else {
                    // Raising the generation makes every cached board stale, so this server's next
                    // board answers include the new run.
                    ++generation_;
                    metrics_.accepted();
                    // "daily" is null unless the run was filed under a daily board, in which case
                    // it holds the date and the daily rank.
                    json body = {{"id", added.id},
                                 {"course", std::string(courseSlug(run->course))},
                                 {"score", run->score},
                                 {"ticks", run->ticks},
                                 {"rank", added.rank},
                                 {"daily", nullptr}};
                    if (!run->daily.empty()) {
                        body["daily"] = {{"date", run->daily}, {"rank", added.dailyRank}};
                    }
                    a = jsonAnswer(http::status::created, body, "submit");
                    // Location points to the stored replay's download address, as served by the
                    // replay route in handle().
                    a.headers.emplace_back("Location",
                                           "/api/v1/runs/" + std::to_string(added.id) + "/replay");
                }
            }
        } catch (const std::exception& e) {
            // Any exception in verification or storage ends in a 503 that says the run was not
            // stored, and it is counted as "storage".
            std::fprintf(stderr, "velno-board: %s\n", e.what());
            metrics_.refused("storage");
            a = errorAnswer(http::status::service_unavailable,
                            "the board's storage cannot be reached; the run is not stored, try again later",
                            "submit");
        }
        // Released before `done`, so the queue has room again by the time the client reads the
        // answer.
        --queued_;
        metrics_.runEnds();
        done(std::move(a));
    });
    // This empty Answer is ignored by handle() because `deferred` is set.
    return Answer{};
}

// Maps a URL path to a regular file under the site folder, using index.html for a directory. Every
// refusal is a plain 404, so the answers do not reveal which files exist.
Answer BoardServer::siteAnswer(const Request&, const std::string& path) {
    namespace fs = std::filesystem;
    // Safe paths only: no "..", no hidden files, nothing outside the site.
    for (const auto part : segments(path)) {
        // A segment starting with '.' covers both "." and "..", and hidden files. Backslashes and
        // NUL bytes, which can arrive through percent-decoding, are refused too.
        if (part.empty() || part[0] == '.' || part.find('\\') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos) {
            return errorAnswer(http::status::not_found, "not found", "site");
        }
    }
    fs::path file = siteRoot_;
    for (const auto part : segments(path)) file /= std::string(part);
    std::error_code ec;
    // A path naming a directory, including the root path "/" itself, is served from its
    // index.html.
    if (fs::is_directory(file, ec)) file /= "index.html";
    // weakly_canonical resolves symbolic links. The prefix check below therefore also refuses
    // links that point outside the site folder.
    const fs::path real = fs::weakly_canonical(file, ec);
    // The trailing slash keeps a sibling folder whose name starts the same, such as "site2" next
    // to "site", from passing the prefix check.
    const std::string root = siteRoot_.string() + "/";
    if (ec || real.string().rfind(root, 0) != 0 || !fs::is_regular_file(real, ec)) {
        return errorAnswer(http::status::not_found, "not found", "site");
    }
    Answer a;
    // Only the path is returned. Session::send opens the file when it writes the answer.
    a.file = real;
    a.contentType = contentTypeOf(real);
    a.route = "site";
    return a;
}

// Setup runs in order, and each failure is reported on stderr with exit code 1: the site folder,
// then the store, then parsing and binding the address. The verifiers, the job pool, the signal
// handler and the accept loop follow. The calling thread then serves as one of the ioThreads io
// threads until stopped.
int BoardServer::run() {
    namespace fs = std::filesystem;
    if (!config_.site.empty()) {
        std::error_code ec;
        // The root is made canonical once, so siteAnswer's prefix check compares it with canonical
        // file paths.
        siteRoot_ = fs::canonical(config_.site, ec);
        if (ec || !fs::is_directory(siteRoot_)) {
            std::fprintf(stderr, "velno-board: --site: '%s' is not a folder\n", config_.site.c_str());
            return 1;
        }
    }
    // A non-positive verifiers setting means one verifier per hardware thread.
    // hardware_concurrency may return 0, so at least 1 is used.
    const int verifiers = config_.verifiers > 0
                              ? config_.verifiers
                              : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    try {
        // The store is given the count of threads that may call it at once: the job threads that
        // store runs plus the io threads that read boards. For example, 4 verifiers and 2 io
        // threads give 6.
        store_ = openStore(config_.database, verifiers + config_.ioThreads);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "velno-board: %s\n", e.what());
        return 1;
    }
    beast::error_code ec;
    // Only a literal IP address is accepted. Host names are not resolved.
    const auto address = net::ip::make_address(config_.host, ec);
    if (ec) {
        std::fprintf(stderr, "velno-board: --listen: '%s' is not an IP address\n", config_.host.c_str());
        return 1;
    }
    const tcp::endpoint endpoint(address, config_.port);
    // Each step runs only if the previous one succeeded, so `ec` ends up holding the first failure
    // and the message names it.
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "velno-board: cannot listen on %s:%u: %s\n", config_.host.c_str(),
                     config_.port, ec.message().c_str());
        return 1;
    }
    verifiers_ = std::make_unique<VerifierPool>(config_.program, verifiers, config_.maxTicks,
                                                config_.verifyTimeoutMs);
    // There is one job thread per verifier, so at most that many submissions are verified at once.
    // The rest wait in the pool's queue, bounded by queueLimit.
    jobs_ = std::make_unique<net::thread_pool>(static_cast<std::size_t>(verifiers));
    // The first SIGTERM or SIGINT starts the shutdown. The handler is not re-armed, so later
    // signals are not handled by this set.
    signals_.async_wait([this](beast::error_code, int) { beginStop(); });
    // The first accept is posted before any thread runs the io_context, so there is work queued
    // when run() starts.
    accept();
    // The bound endpoint is printed rather than the configured one, so a port of 0 shows the port
    // the system chose.
    const auto bound = acceptor_.local_endpoint();
    std::printf("velno-board %s: listening on http://%s:%u (%s, %d verifiers)\n", VELNO_VERSION,
                bound.address().to_string().c_str(), bound.port(), store_->engine().c_str(), verifiers);
    std::fflush(stdout);
    std::vector<std::thread> threads;
    // The calling thread counts as one io thread, so ioThreads 1 starts no extra threads.
    for (int i = 1; i < config_.ioThreads; ++i) threads.emplace_back([this] { ioc_.run(); });
    // Returns only after beginStop has seen the in-flight count reach zero and stopped the
    // io_context.
    ioc_.run();
    for (auto& t : threads) t.join();
    // The io threads are joined first, then any submission still running finishes on the job
    // threads before the server is torn down.
    jobs_->join();
    std::printf("velno-board: stopped\n");
    std::fflush(stdout);
    return 0;
}

// SIGPIPE is ignored so that writing to a socket whose peer has closed returns an error to Beast
// instead of ending the process. The server is held in a shared_ptr because BoardServer derives
// from enable_shared_from_this.
int runServer(const ServerConfig& config) {
    ::signal(SIGPIPE, SIG_IGN);
    auto server = std::make_shared<BoardServer>(config);
    return server->run();
}

}  // namespace velno::board
