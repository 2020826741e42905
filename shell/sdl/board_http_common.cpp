// SPDX-License-Identifier: MIT
// What the HTTP client of either build shares: the board's answers read and
// the request's address made.
#include <nlohmann/json.hpp>

#include "shell/sdl/board_http.h"

namespace velno {
namespace {

// Returns the member only when it is present and an integer. A float such as 3.0 or a string such
// as "3" gives nullopt.
std::optional<int64_t> integerField(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

}  // namespace

// Every status counts as answered, even when the body is not JSON. Parsing with exceptions off
// gives a discarded value instead of throwing, so a malformed body leaves only the status.
BoardReply boardReplyFrom(long status, const std::string& body) {
    BoardReply reply;
    reply.answered = true;
    reply.status = static_cast<int>(status);
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    const bool object = !json.is_discarded() && json.is_object();
    // A 201 never carries an error. Each of its fields is optional, so a 201 with an empty or
    // non-object body gives a reply holding only the status.
    if (status == 201) {
        if (object) {
            reply.rank = integerField(json, "rank");
            reply.score = integerField(json, "score");
            if (const auto it = json.find("course"); it != json.end() && it->is_string()) {
                reply.course = it->get<std::string>();
            }
            if (const auto it = json.find("daily"); it != json.end() && it->is_object()) {
                reply.dailyRank = integerField(*it, "rank");
            }
        }
        return reply;
    }
    if (object) {
        if (const auto it = json.find("error"); it != json.end() && it->is_string()) {
            reply.error = it->get<std::string>();
        }
    }
    // A 500 with an HTML body gives "the answer gave no reason (HTTP 500)".
    if (reply.error.empty()) {
        reply.error = "the answer gave no reason (HTTP " + std::to_string(status) + ")";
    }
    // A reason is one line of plain words; anything longer is not the board's.
    if (reply.error.size() > 300) reply.error.resize(300);
    // Control characters, newlines and tabs among them, become spaces so the reason stays on one
    // line. Bytes of 0x80 and above are kept.
    for (char& c : reply.error) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return reply;
}

std::string runsAddress(const std::string& url, const std::string& name,
                        const std::string& daily) {
    std::string address = url;
    while (!address.empty() && address.back() == '/') address.pop_back();
    address += "/api/v1/runs?name=";
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            address += c;
        } else {
            address += '%';
            address += HEX[u >> 4];
            address += HEX[u & 15];
        }
    }
    if (!daily.empty()) address += "&daily=" + daily;
    return address;
}

}  // namespace velno
