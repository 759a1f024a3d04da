/*
 * Drives the account sheet against a fake cloud server, from the login form through sync, backups,
 * conflicts and an expired login. A test sets up the server and a signed-out or signed-in model,
 * shows the sheet over it, then acts through widgets or straight through the controller and
 * compares texts and enabled states. Server replies can be scripted or held back, which makes
 * refusals and the busy state repeatable. Requests have to be finished with cloudIdle() or a
 * helper, and the view settled, before texts that depend on the reply are read.
 */
#include "learnapp/screens/cloud/cloud_account_view.hpp"

#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "screen_fixture.hpp"
#include "support/cloud_test_support.hpp"
#include "support/held_secret_store.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace testsupport;
using learnapp::CloudAccountView;

QLineEdit* field(const QWidget& view, const char* name) { return find<QLineEdit>(view, name); }

// Replaces the whole text of the field instead of adding to it, so successive calls don't build on
// each other.
void type(const QWidget& view, const char* name, const QString& text)
{
    field(view, name)->setText(text);
    settle();
}

// The account sheet over a member's controller, shown as the root view presents it.
struct Sheet {
    // The view works on the caller's model, so the model has to outlive the Sheet; tests declare
    // it first. With entry set, the sheet is the start screen, which offers local work in place of
    // a close button.
    explicit Sheet(learnapp::AppModel& model, bool entry = false) : view(model, entry)
    {
        view.show();
        settle();
    }
    CloudAccountView view;
};

} // namespace

TEST(CloudAccountView, TheLoginFormAsksForANameAndTenCharacters)
{
    FakeCloudServer server;
    Member m(server);
    Sheet sheet(*m);
    const auto& view = sheet.view;
    EXPECT_EQ(text(view, "cloud.title"), "FocusDesk · 会员登录");
    EXPECT_TRUE(shown(view, "cloud.close"));
    EXPECT_FALSE(shown(view, "cloud.member"));
    // Asks for existence, not visibility: outside the start screen the local work button isn't
    // created at all.
    EXPECT_EQ(all<QWidget>(view, "cloud.useLocal").size(), 0u);
    // The address is filled in although its group starts collapsed.
    EXPECT_FALSE(shown(view, "cloud.endpoint"));
    EXPECT_EQ(field(view, "cloud.endpoint")->text().toStdString(), server.endpoint());

    struct Case {
        QString username, password;
        bool valid;
    };
    // Nine characters fail and ten pass, with a name required as well. The Chinese pair shows that
    // characters are counted, not bytes: the nine-character one already takes 27 bytes in UTF-8
    // and is still too short.
    for (const auto& c :
         {Case{"mei", "123456789", false}, Case{"mei", "1234567890", true}, Case{"", "1234567890", false},
          Case{"mei", QStringLiteral("密码密码密码密码密码"), true}, Case{"mei", QStringLiteral("密码密码密码密码密"), false}}) {
        type(view, "cloud.username", c.username);
        type(view, "cloud.password", c.password);
        EXPECT_EQ(enabled(view, "cloud.login"), c.valid) << c.username.toStdString() << " " << c.password.toStdString();
    }
}

TEST(CloudAccountView, LoggingInFromTheSheetEmptiesThePasswordAndClosesIt)
{
    FakeCloudServer server;
    Member m(server);
    // Makes the account sheet count as visible in the controller, so the test can see it stay open
    // after the refusal and close after the success.
    m.cloud().openCloudAccount();
    Sheet sheet(*m);
    const auto& view = sheet.view;
    type(view, "cloud.username", FakeCloudServer::username);
    type(view, "cloud.password", FakeCloudServer::password + QStringLiteral("x"));
    find<QCheckBox>(view, "cloud.importLocal")->setChecked(false);
    // Has to come before the click. Otherwise the reply could arrive before the checks on the
    // locked form, and the busy state would be missed.
    server.holdRequests();
    click(view, "cloud.login");
    // The password goes as soon as the login is sent, before the server has answered, while the
    // name stays for another try.
    EXPECT_TRUE(field(view, "cloud.password")->text().isEmpty());
    EXPECT_EQ(field(view, "cloud.username")->text(), FakeCloudServer::username);
    // While it runs: the form is locked, the sheet cannot be closed, the spinner turns.
    EXPECT_TRUE(shown(view, "cloud.busy"));
    EXPECT_FALSE(enabled(view, "cloud.username"));
    EXPECT_FALSE(enabled(view, "cloud.close"));
    EXPECT_FALSE(enabled(view, "cloud.login"));
    server.release();
    ASSERT_TRUE(cloudIdle(*m));
    settle();
    // The wrong password (one character too many) is refused with the service's own words.
    EXPECT_EQ(text(view, "cloud.status"), "登录未完成：用户名或密码错误。原有本地资料未替换。");
    EXPECT_TRUE(m.cloud().cloudVisible());

    type(view, "cloud.password", FakeCloudServer::password + QStringLiteral("!!"));
    // This login goes through the controller with the right password, so the text just typed into
    // the form isn't what is sent. The sheet has to follow a login that it didn't start itself.
    m.cloud().loginCloud(server.endpoint(), FakeCloudServer::username, FakeCloudServer::password, false);
    ASSERT_TRUE(cloudIdle(*m));
    settle();
    EXPECT_FALSE(m.cloud().cloudVisible());
    // The view object is still there after the controller has closed the sheet, and it has
    // switched from the login form to the member's page.
    EXPECT_EQ(text(view, "cloud.title"), "会员账号与云端备份");
    EXPECT_EQ(text(view, "cloud.member"), QStringLiteral("当前会员：mei"));
    EXPECT_TRUE(shown(view, "cloud.lastSync"));
    EXPECT_FALSE(shown(view, "cloud.busy"));
}

// Pressed before this machine's records are read, the login waits for them instead of being refused; a login
// refused for any reason leaves the password typed.
TEST(CloudAccountView, TheLoginWaitsForTheRecordsAndARefusalKeepsThePassword)
{
    const auto typed = FakeCloudServer::password + QStringLiteral("x"); // long enough for the form
    FakeCloudServer server;
    AppModelTestBed bed;
    useCloud(bed, server);
    auto keyring = std::make_shared<HeldSecretStore>(); // nobody signed in here, said only once released
    auto environment = bed.environment();
    // Together with the held keyring, these two settings let the model be constructed while its
    // records are still loading, which is the state the first half needs.
    environment.localRecords = false;
    environment.loadRecordsInBackground = true;
    environment.cloudCredentials = std::make_shared<learnapp::CloudCredentialStore>(
        "com.focusdesk.mac.cloud", std::make_shared<learnapp::BoundedSecretStore>(
                                       keyring, learnapp::BoundedSecretStore::Limits{std::chrono::milliseconds(60000), {}}));
    learnapp::AppModel model(environment);
    ASSERT_TRUE(model.recordsLoading());
    {
        Sheet sheet(model, true);
        const auto& view = sheet.view;
        type(view, "cloud.username", FakeCloudServer::username);
        type(view, "cloud.password", typed);
        // Checked again after typing: the form is complete and loading still runs, so loading is
        // what keeps the button disabled.
        ASSERT_TRUE(model.recordsLoading());
        EXPECT_FALSE(enabled(view, "cloud.login"));
        EXPECT_EQ(text(view, "cloud.login"), QStringLiteral("正在读取学习记录…"));

        keyring->release();
        ASSERT_TRUE(waitUntil([&] { return !model.recordsLoading(); }, 60000));
        settle();
        EXPECT_EQ(text(view, "cloud.login"), QStringLiteral("登录并同步资料"));
        // The end of loading refreshes the button's text but mustn't clear what was typed
        // meanwhile.
        EXPECT_EQ(field(view, "cloud.password")->text(), typed);
        click(view, "cloud.login");
        EXPECT_TRUE(field(view, "cloud.password")->text().isEmpty());
        ASSERT_TRUE(cloudIdle(model));
        settle();
        // Sent to the service this time, which refuses the password one character too long.
        EXPECT_EQ(text(view, "cloud.status"), "登录未完成：用户名或密码错误。原有本地资料未替换。");
    }

    Member m(server);
    m->records().change([](learnapp::RecordsEdit& s) {
        auto unfinished = cloudSessionRecord(7, std::nullopt, 780000000);
        // A session without an end counts as study still in progress, which makes the controller
        // refuse the login.
        unfinished.endedAt.reset();
        s.sessions.push_back(unfinished);
    });
    Sheet sheet(*m);
    type(sheet.view, "cloud.username", FakeCloudServer::username);
    type(sheet.view, "cloud.password", typed);
    click(sheet.view, "cloud.login");
    EXPECT_EQ(text(sheet.view, "cloud.status"), QStringLiteral("请先完成学习、批改和同步，再登录或切换账号。"));
    // Compare the first half: a login that goes out empties the field, while one refused
    // beforehand leaves it, so the user can finish the session and press again without retyping.
    EXPECT_EQ(field(sheet.view, "cloud.password")->text(), typed);
    EXPECT_FALSE(m->cloudSession());
}

TEST(CloudAccountView, ServiceTextsAreShownAsTheyCame)
{
    FakeCloudServer server;
    Member m(server);
    Sheet sheet(*m);
    server.script(serviceError(401, "invalid_credentials", "<b>错误</b>"));
    // The helper reports that the login ran to its end, not that it was accepted: it holds here
    // although the reply is a 401. The same goes for the sync with a 503 below.
    ASSERT_TRUE(login(*m, server));
    settle();
    auto* status = find<QLabel>(sheet.view, "cloud.status");
    // A QLabel's default format detects tags and would render this text as bold. Its text()
    // returns the raw string either way, so the format has to be checked separately.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), QStringLiteral("登录未完成：<b>错误</b>。原有本地资料未替换。"));

    // The scripted reply served one request only, so this second login gets the server's normal
    // answer and succeeds.
    ASSERT_TRUE(login(*m, server));
    settle();
    server.script(serviceError(503, "unavailable", "<i>维护</i>"));
    ASSERT_TRUE(sync(*m));
    settle();
    EXPECT_EQ(find<QLabel>(sheet.view, "cloud.memberStatus")->textFormat(), Qt::PlainText);
    EXPECT_EQ(text(sheet.view, "cloud.memberStatus"), QStringLiteral("同步暂未完成：<i>维护</i>。本机记录保留，联网后重试。"));
}

TEST(CloudAccountView, TheStartScreenOffersLocalWorkAndNoClose)
{
    FakeCloudServer server;
    Member m(server);
    Sheet sheet(*m, true);
    EXPECT_FALSE(shown(sheet.view, "cloud.close"));
    ASSERT_TRUE(shown(sheet.view, "cloud.useLocal"));
    click(sheet.view, "cloud.useLocal");
    EXPECT_TRUE(m->cloudLocalMode());
}

TEST(CloudAccountView, BackupsArePickedAndRestoredAfterConfirmation)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    // Adds a revision with student 5, so that a backup from before it exists and restoring that
    // one has a visible effect.
    m.addStudentAndSync(5, "小红");
    Sheet sheet(*m);
    const auto& view = sheet.view;
    EXPECT_FALSE(shown(view, "cloud.backupPicker"));
    EXPECT_FALSE(shown(view, "cloud.restore"));
    EXPECT_FALSE(shown(view, "cloud.restoreNote"));
    EXPECT_TRUE(shown(view, "cloud.lastSync"));

    click(view, "cloud.backups");
    ASSERT_TRUE(cloudIdle(*m));
    settle();
    auto* picker = find<QComboBox>(view, "cloud.backupPicker");
    ASSERT_TRUE(shown(view, "cloud.backupPicker"));
    // Entry 0 is the prompt, so backup n sits at index n + 1. While the prompt is selected there
    // is nothing to restore and the button stays disabled.
    ASSERT_EQ(picker->count(), 1 + static_cast<int>(m.cloud().cloudBackups().size()));
    EXPECT_EQ(picker->itemText(0), QStringLiteral("请选择备份"));
    const auto& first = m.cloud().cloudBackups().front();
    EXPECT_EQ(picker->itemText(1),
              QStringLiteral("版本 %1 · %2").arg(first.revision).arg(QString::fromStdString(first.updatedAt)));
    EXPECT_FALSE(enabled(view, "cloud.restore"));

    picker->setCurrentIndex(1);
    settle();
    click(view, "cloud.restore");
    ASSERT_TRUE(shown(view, "cloud.restoreConfirmation"));
    EXPECT_EQ(text(view, "cloud.restoreTitle"), QStringLiteral("恢复云端备份？"));
    click(view, "cloud.restoreCancel");
    EXPECT_FALSE(shown(view, "cloud.restoreConfirmation"));
    // Cancelling keeps the selection, which is why the restore button can be clicked again below
    // without picking anew.
    EXPECT_EQ(picker->currentIndex(), 1);
    const auto head = server.currentRevision();

    click(view, "cloud.restore");
    click(view, "cloud.restoreConfirm");
    ASSERT_TRUE(cloudIdle(*m));
    // A restore is written as a new revision on top of the current one; the number doesn't go back
    // to that of the backup.
    EXPECT_EQ(server.currentRevision(), head + 1);
    // An empty name means that student 5 is gone, as in the state before the student was added.
    EXPECT_EQ(m.studentName(5), "");
}

TEST(CloudAccountView, AConflictIsResolvedFromTheAccountScreen)
{
    TwoMachines machines;
    machines.conflict();
    auto& home = machines.home;
    // Opened when the conflict already exists, so the view has to show it from its first state and
    // not only on a change.
    Sheet sheet(*home);
    const auto& view = sheet.view;
    EXPECT_FALSE(enabled(view, "cloud.sync"));
    EXPECT_TRUE(shown(view, "cloud.conflictNote"));
    // The icon is checked through the widget's "symbol" property, which names the picture it
    // shows.
    EXPECT_EQ(find(view, "cloud.statusSymbol")->property("symbol").toString(), QStringLiteral("exclamationmark.icloud"));

    click(view, "cloud.keepLocal");
    ASSERT_TRUE(cloudIdle(*home));
    settle();
    EXPECT_EQ(text(view, "cloud.memberStatus"), QStringLiteral("已保留所选版本 · 双方原始副本仍有备份"));
    EXPECT_FALSE(shown(view, "cloud.conflictNote"));
    EXPECT_TRUE(enabled(view, "cloud.sync"));
    EXPECT_EQ(find(view, "cloud.statusSymbol")->property("symbol").toString(), QStringLiteral("icloud"));
    // The choice made at home has to reach the server: the other machine syncs without a choice of
    // its own and receives the name set at home.
    ASSERT_TRUE(sync(*machines.school));
    EXPECT_EQ(machines.school.studentName(3), "家里改的");
}

TEST(CloudAccountView, AnExpiredLoginIsRenewedWithThePasswordAlone)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    // The 401 answers a sync here, not a login, so it is shown as an expired login and the
    // member's page stays.
    server.script(serviceError(401, "unauthorized", "登录已过期，请重新登录。"));
    ASSERT_TRUE(sync(*m));
    Sheet sheet(*m);
    const auto& view = sheet.view;
    EXPECT_EQ(text(view, "cloud.memberStatus"), QStringLiteral("登录已过期 · 本机记录保留，请在会员账号中重新登录后同步"));

    // The password field sits in a group that is opened by its header.
    find<QAbstractButton>(view, "cloud.reloginGroup.header")->click();
    type(view, "cloud.reloginPassword", "123456789");
    EXPECT_FALSE(enabled(view, "cloud.relogin"));
    // The added character is a zero-width space. Qt doesn't class it as white space, so trimming
    // would leave it in and the text still differs from the real password.
    type(view, "cloud.reloginPassword", QString::fromUtf8(FakeCloudServer::password) + QStringLiteral("\u200b"));
    ASSERT_TRUE(enabled(view, "cloud.relogin"));
    // The service refuses this password (it has an extra character); the field is emptied all the same.
    click(view, "cloud.relogin");
    EXPECT_TRUE(field(view, "cloud.reloginPassword")->text().isEmpty());
    ASSERT_TRUE(cloudIdle(*m));
    // A refused renewal doesn't sign the member out; the session stays, and the password can be
    // tried again.
    EXPECT_TRUE(m.cloud().cloudSession());
}
