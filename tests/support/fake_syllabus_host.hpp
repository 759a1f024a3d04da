#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/http.hpp"
#include "support/loopback_server.hpp"

#include <map>
#include <mutex>
#include <string>

namespace testsupport {

// The exam board's website answered from 127.0.0.1 over HTTPS: GET replies scripted per path,
// reached through a session that sends the board's host to this server and trusts the test
// authority. Keeps the requests it receives.
class FakeSyllabusHost {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location; // sent as Location when not empty
    };

    FakeSyllabusHost()
    {
        server_.routes().Get(".*", [this](const httplib::Request& request, httplib::Response& out) {
            log_.record(request);
            const std::lock_guard lock(mutex_);
            const auto found = replies_.find(request.path);
            if (found == replies_.end()) {
                out.status = 404;
                return;
            }
            out.status = found->second.status;
            if (!found->second.location.empty()) out.set_header("Location", found->second.location);
            out.set_content(found->second.body, "application/pdf");
        });
        server_.start();
    }

    // The path of a course's syllabus on the board's website.
    static std::string path(const std::string& courseCode)
    {
        const auto& source = learnkit::CambridgeCurriculum::courseWithID(courseCode)->source;
        return source.substr(("https://" + std::string(learnkit::CambridgeCurriculum::syllabusHost)).size());
    }

    void answer(const std::string& path, Reply reply)
    {
        const std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }
    int requests() const { return log_.count(); }
    const RequestLog& log() const { return log_; }

    learnkit::http::Session session() const
    {
        learnkit::http::Session s;
        s.extraCertificateAuthority = TestCertificates::shared().authority;
        s.connectTo
            = {std::string(learnkit::CambridgeCurriculum::syllabusHost) + ":443:127.0.0.1:" + std::to_string(server_.port())};
        return s;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    RequestLog log_;
    LoopbackServer server_{LoopbackServer::Scheme::https}; // last: stopped first
};

} // namespace testsupport
