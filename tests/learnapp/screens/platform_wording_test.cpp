// The screens name Linux, not the other platform, and show the one version of the build.
#include "learnapp/screens/cloud/cloud_account_view.hpp"
#include "learnapp/screens/dashboard/dashboard_view.hpp"
#include "learnapp/screens/dashboard/start_panel.hpp"
#include "learnapp/screens/settings/settings_view.hpp"

#include "screen_fixture.hpp"

#include <QRegularExpression>

namespace {

using namespace testsupport;

// Every text a label or button of the tree shows.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    // findChildren descends through the whole tree and text() ignores visibility, so labels and
    // buttons that are currently hidden are collected too. The root itself is not among its own
    // children.
    for (const auto* label : root.findChildren<QLabel*>()) texts << label->text();
    for (const auto* button : root.findChildren<QAbstractButton*>()) texts << button->text();
    return texts;
}

class PlatformWordingTest : public ScreenTest {};

TEST_F(PlatformWordingTest, TheBadgeShowsLinuxAndTheBuildsVersion)
{
    const learnapp::DashboardView dashboard(learnapp::dashboardPartsOf(*model));
    EXPECT_EQ(text(dashboard, "dashboard.badgeText"), QStringLiteral("Linux 原生版 · ") + QStringLiteral(FOCUSDESK_VERSION));
    // Exactly three dotted numbers: 1.2.3 would pass, while 1.2 or 1.2.3-beta would not.
    EXPECT_TRUE(QStringLiteral(FOCUSDESK_VERSION).contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))));
}

TEST_F(PlatformWordingTest, NoScreenNamesTheOtherPlatform)
{
    // Matching ignores case, so the short name needs word boundaries or a word such as "machine"
    // would match. Those boundaries also keep it from matching inside the longer system name,
    // which is therefore listed separately.
    const QRegularExpression otherPlatform(QStringLiteral("\\bMAC\\b|macOS|Apple|Dock|菜单栏|程序坞|钥匙串"),
                                           QRegularExpression::CaseInsensitiveOption);
    const learnapp::DashboardView dashboard(learnapp::dashboardPartsOf(*model));
    const learnapp::StartPanel start(learnapp::dashboardPartsOf(*model));
    const learnapp::SettingsView settings(learnapp::settingsPartsOf(*model));
    const learnapp::CloudAccountView login(model->cloud(), model->records(), true);
    // The list's type is spelled out because four pointers to different widget classes would not
    // deduce to a common one.
    for (const QWidget* screen : std::initializer_list<const QWidget*>{&dashboard, &start, &settings, &login})
        for (const QString& shown : shownTexts(*screen)) EXPECT_FALSE(shown.contains(otherPlatform)) << shown.toStdString();
}

} // namespace
