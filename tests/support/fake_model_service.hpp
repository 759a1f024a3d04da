#pragma once

#include "support/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A model service on 127.0.0.1 speaking both chat dialects: requests to "/api/chat" get Ollama
// replies, any other POST path chat-completions replies. Replies are scripted (a queue, or a
// function of the request), every request is recorded, and a gate can hold replies back so tests
// can count the requests in flight.
class FakeModelService {
public:
    using Scheme = LoopbackServer::Scheme;

    struct Reply {
        int status = 200;
        std::optional<std::string> content; // the model's text; absent: null content
        std::string finishReason = "stop";  // chat completions
        bool emptyChoices = false;          // chat completions: "choices": []
        bool done = true;                   // Ollama
        std::optional<std::string> doneReason = "stop";
        std::optional<std::string> body; // sent as it is instead of a dialect reply
        std::string location;            // sent as Location when not empty
        std::chrono::milliseconds delay{0};
    };

    struct Request {
        std::string path;
        httplib::Headers headers;
        std::string body;
        nlohmann::json json() const { return nlohmann::json::parse(body); }
        std::string header(const std::string& name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::string("<absent>") : found->second;
        }
        bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
        // The user message's text, in either dialect and with or without an image.
        std::string userText() const
        {
            const auto body = json();
            const auto& content = body["messages"][1]["content"];
            return content.is_string() ? content.get<std::string>() : content[0]["text"].get<std::string>();
        }
        std::string systemText() const { return json()["messages"][0]["content"].get<std::string>(); }
        std::string model() const { return json()["model"].get<std::string>(); }
    };

    static Reply content(std::string text)
    {
        Reply reply;
        reply.content = std::move(text);
        return reply;
    }

    explicit FakeModelService(Scheme scheme = Scheme::http) : server_(scheme)
    {
        server_.routes().Post(".*", [this](const httplib::Request& request, httplib::Response& out) { answer(request, out); });
        server_.start();
    }
    ~FakeModelService() { release(); }

    std::string url(const std::string& path) const { return server_.url(path); }
    int port() const { return server_.port(); }

    void enqueue(Reply reply)
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(reply));
    }
    void enqueue(const std::vector<std::string>& contents)
    {
        for (const auto& text : contents) enqueue(content(text));
    }
    // Answers every request not served by the queue.
    void respond(std::function<Reply(const Request&)> responder)
    {
        const std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }

    // Replies wait until release(); requests still arrive and are counted.
    void hold()
    {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits (generously) until this many requests are being answered at once; false on time-out.
    bool waitForInFlight(int count, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return inFlight_ >= count; });
    }
    int maxInFlight() const
    {
        const std::lock_guard lock(mutex_);
        return maxInFlight_;
    }

    std::vector<Request> requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    Request lastRequest() const
    {
        const std::lock_guard lock(mutex_);
        return requests_.empty() ? Request{} : requests_.back();
    }
    std::size_t requestCount() const
    {
        const std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    void answer(const httplib::Request& request, httplib::Response& out)
    {
        Reply reply;
        {
            std::unique_lock lock(mutex_);
            requests_.push_back({request.path, request.headers, request.body});
            ++inFlight_;
            maxInFlight_ = std::max(maxInFlight_, inFlight_);
            changed_.notify_all();
            const Request recorded = requests_.back();
            if (!queue_.empty()) {
                reply = std::move(queue_.front());
                queue_.pop_front();
            } else if (responder_) {
                const auto responder = responder_;
                lock.unlock();
                reply = responder(recorded);
                lock.lock();
            } else {
                reply.status = 500;
                reply.body = "{}";
            }
            changed_.wait(lock, [&] { return !held_; });
        }
        if (reply.delay.count() > 0) server_.hold(reply.delay);
        out.status = reply.status;
        if (!reply.location.empty()) out.set_header("Location", reply.location);
        out.set_content(reply.body ? *reply.body : dialectBody(request.path == "/api/chat", reply), "application/json");
        {
            const std::lock_guard lock(mutex_);
            --inFlight_;
        }
        changed_.notify_all();
    }

    static std::string dialectBody(bool ollama, const Reply& reply)
    {
        const nlohmann::json content = reply.content ? nlohmann::json(*reply.content) : nlohmann::json(nullptr);
        if (ollama) {
            nlohmann::json body
                = {{"model", "fake"}, {"message", {{"role", "assistant"}, {"content", content}}}, {"done", reply.done}};
            if (reply.doneReason) body["done_reason"] = *reply.doneReason;
            return body.dump();
        }
        nlohmann::json choices = nlohmann::json::array();
        if (!reply.emptyChoices)
            choices.push_back({{"index", 0},
                               {"finish_reason", reply.finishReason},
                               {"message", {{"role", "assistant"}, {"content", content}}}});
        return nlohmann::json{{"id", "fake"}, {"object", "chat.completion"}, {"choices", choices}}.dump();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Reply> queue_;
    std::function<Reply(const Request&)> responder_;
    std::vector<Request> requests_;
    bool held_ = false;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
    LoopbackServer server_; // last: stopped first, while the script still exists
};

} // namespace testsupport
