/*
 * Signs in to the service, fetches its current snapshot and counts how many of the given answers
 * are in it. The requests run in order, since the token from the sign-in authorises the second
 * one. Errors on the way do not leave the function as exceptions but end up as text in the result.
 */
#include "bench/service_answers.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

namespace benchfixture {

namespace {

// The lambda takes an unsigned char because toupper is undefined for negative values.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The body of a 200 reply; throws naming the request otherwise.
std::string body(const httplib::Result& result, const char* request)
{
    // No reply at all and a reply with another status are told apart in the message.
    if (!result) throw std::runtime_error(std::string(request) + ": " + httplib::to_string(result.error()));
    if (result->status != 200) throw std::runtime_error(std::string(request) + ": status " + std::to_string(result->status));
    return result->body;
}

} // namespace

ServiceAnswers answersOnService(const std::string& endpoint, const std::string& username, const std::string& password,
                                const std::vector<std::string>& attemptIDs)
{
    ServiceAnswers answers;
    answers.given = attemptIDs.size();
    try {
        httplib::Client client(endpoint);
        // The service encodes a whole snapshot for the reply.
        client.set_read_timeout(600, 0);
        const auto login = nlohmann::json::parse(
            body(client.Post("/v1/auth/login", nlohmann::json{{"username", username}, {"password", password}}.dump(),
                             "application/json"),
                 "sign-in"));
        const httplib::Headers bearer{{"Authorization", "Bearer " + login.at("token").get<std::string>()}};
        const auto current = nlohmann::json::parse(body(client.Get("/v1/snapshot", bearer), "the snapshot"));
        answers.revision = current.at("revision").get<std::int64_t>();
        // A reply without a snapshot is no failure: the revision is kept, `held` stays 0 and
        // `failure` stays empty.
        if (!current.contains("snapshot")) return answers;
        std::set<std::string> held;
        for (const auto& attempt : current.at("snapshot").at("learning").at("attempts"))
            held.insert(upper(attempt.at("id").get<std::string>()));
        // Counted over the given IDs and without regard to case, so "ab-1" finds "AB-1". An ID
        // given twice counts twice, as it does in `given`.
        answers.held = static_cast<std::size_t>(
            std::count_if(attemptIDs.begin(), attemptIDs.end(), [&](const auto& id) { return held.contains(upper(id)); }));
    } catch (const std::exception& e) {
        answers.failure = e.what();
    }
    return answers;
}

} // namespace benchfixture
