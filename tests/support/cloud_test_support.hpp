#pragma once

#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/support/json.hpp"
#include "support/cloud_fixtures.hpp"
#include "support/member_cloud.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// What the cloud tests look at: the member cache, the service's log, file permissions.
namespace testsupport {

// The member cache as the next launch reads it: the file with the changes logged beside it.
inline learnkit::CloudLocalCache memberCache(const learnapp::AppModel& model)
{
    const auto file = model.records().directory() / "account.json";
    auto cache = learnkit::json::decode<learnkit::CloudLocalCache>(*learnapp::readFileIfPresent(file));
    learnapp::replayLogged(file, cache.snapshot.learning);
    return cache;
}

inline learnkit::CloudAccount fakeAccount()
{
    return {*learnkit::Uuid::parse(FakeCloudServer::accountID), FakeCloudServer::username};
}

// The member folder of the fake service's account in the test bed's data folder.
inline std::filesystem::path memberFolder(const AppModelTestBed& bed, const FakeCloudServer& server)
{
    return learnapp::accountDirectory(bed.root, server.endpoint(), fakeAccount());
}

inline std::vector<RequestLog::Entry> requests(FakeCloudServer& server, const std::string& method)
{
    std::vector<RequestLog::Entry> found;
    for (auto& entry : server.log().all())
        if (entry.method == method) found.push_back(std::move(entry));
    return found;
}

inline unsigned permissions(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

inline std::vector<std::string> conflictFiles(const learnapp::AppModel& model)
{
    std::vector<std::string> names;
    const auto folder = model.records().directory() / "conflicts";
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The service's reply to a pull of its current revision, for scripting a sequence of replies.
inline FakeCloudServer::Reply currentRevisionReply(FakeCloudServer& server)
{
    nlohmann::json revision{{"revision", server.currentRevision()}, {"updatedAt", "2026-12-14T08:00:00Z"}};
    if (const auto snapshot = server.currentSnapshot(); !snapshot.empty()) revision["snapshot"] = nlohmann::json::parse(snapshot);
    return {200, revision.dump()};
}

inline FakeCloudServer::Reply serviceError(int status, const std::string& code, const std::string& message)
{
    return {status, nlohmann::json{{"code", code}, {"message", message}}.dump()};
}

// A member signed in on a fresh data folder against `server`.
struct Member {
    explicit Member(FakeCloudServer& server) : server(server)
    {
        useCloud(bed, server);
        model = bed.launch();
    }
    learnapp::AppModel& operator*() { return *model; }
    learnapp::AppModel* operator->() { return model.get(); }
    learnapp::CloudAccountController& cloud() { return model->cloud(); }

    // Adds a student as an edit of this machine's records.
    void addStudent(int n, std::string name)
    {
        model->records().change(
            [&](learnapp::RecordsEdit& s) { s.students.push_back(cloudStudent(n, 780000000, std::move(name))); });
    }
    // A change of this machine's records, sent with a sync.
    void addStudentAndSync(int n, std::string name)
    {
        addStudent(n, std::move(name));
        ASSERT_TRUE(sync(*model));
    }
    // A practice session running, as a locked session leaves it.
    void enterPractice()
    {
        const learnkit::SessionRecord record({"c1"}, "练习", "focus", bed.bootIdentifier);
        AppModelTestBed::enterSession(*model, record, choiceQuestion());
    }
    void renameStudent(int n, const std::string& name)
    {
        model->records().change([&](learnapp::RecordsEdit& s) {
            for (std::size_t i = 0; i < s.students.size(); ++i)
                if (s.students.at(i).id == fixedID(n)) s.students[i].name = name;
        });
    }
    std::string studentName(int n) const
    {
        for (const auto& student : model->records().store().students)
            if (student.id == fixedID(n)) return student.name;
        return {};
    }

    FakeCloudServer& server;
    AppModelTestBed bed;
    std::unique_ptr<learnapp::AppModel> model;
};

// Two installations of one member: each its own data folder, one service.
struct TwoMachines {
    FakeCloudServer server;
    Member home{server};
    Member school{server};

    // Both in step, then each renames the same student its own way; school syncs first.
    void conflict()
    {
        ASSERT_TRUE(login(*home, server));
        home.addStudentAndSync(3, "小华");
        ASSERT_TRUE(login(*school, server));
        ASSERT_EQ(school.studentName(3), "小华");
        school.renameStudent(3, "学校改的");
        home.renameStudent(3, "家里改的");
        ASSERT_TRUE(sync(*school));
        ASSERT_TRUE(sync(*home));
    }
};

} // namespace testsupport
