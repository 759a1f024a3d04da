// Dates in the interface's Chinese whatever the locale, and Qt's own texts in that language.
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/learning/study_date_text.hpp"
#include "learnapp/shell/qt_translations.hpp"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment {
public:
    // Saves all three variables before touching any. LC_ALL is then removed because it overrides
    // both LC_TIME and LANG, and a value inherited from the shell would make the test cases
    // meaningless. A null time removes LC_TIME, so LANG alone decides.
    LocaleEnvironment(const char* lang, const char* time)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (qEnvironmentVariableIsSet(names[i])) saved[i] = qgetenv(names[i]);
        qunsetenv("LC_ALL");
        qputenv("LANG", lang);
        if (time)
            qputenv("LC_TIME", time);
        else
            qunsetenv("LC_TIME");
    }
    ~LocaleEnvironment()
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // An empty optional means the variable was not set at all, which differs from being
            // set to an empty string; each state is restored as it was.
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
    // A copy would restore the same variables a second time, possibly over a newer setting.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr std::array<const char*, 3> names{"LC_ALL", "LC_TIME", "LANG"};
    std::array<std::optional<QByteArray>, 3> saved;
};

TEST(LocaleTexts, DatesAreWrittenInChineseWhateverTheEnvironmentsLocale)
{
    const learnkit::Date moment(819'000'000); // mid-December 2026
    // A default-constructed QLocale is a copy of the current default, kept so that later tests get
    // it back.
    const QLocale previous;
    struct Case {
        const char* lang;
        const char* time;
        QLocale qtDefault;
    };
    // The second case sets LC_TIME against LANG; the others leave LANG to decide. Qt's default
    // locale is set separately, as changing the environment does not update it.
    for (const auto& c : {Case{"C.UTF-8", nullptr, QLocale::c()}, Case{"C.UTF-8", "en_US.UTF-8", QLocale::c()},
                          Case{"zh_CN.UTF-8", nullptr, QLocale(QLocale::Chinese, QLocale::China)},
                          Case{"en_GB.UTF-8", nullptr, QLocale(QLocale::English, QLocale::UnitedKingdom)},
                          Case{"de_DE.UTF-8", nullptr, QLocale(QLocale::German, QLocale::Germany)}}) {
        const LocaleEnvironment environment(c.lang, c.time);
        QLocale::setDefault(c.qtDefault);
        const QString text = learnapp::dateTimeText(moment, learnapp::TimeStyle::shortened);
        // Only the shape and the days 10 to 19 are fixed, so the machine's time zone, which may
        // shift the hour or even the day, does not matter.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026年12月1\\d日 \\d{2}:\\d{2}$")).match(text).hasMatch())
            << c.lang << " " << (c.time ? c.time : "-") << ": " << text.toStdString();
        const QString day = learnapp::studyDateText(moment, "Asia/Shanghai");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026年12月1\\d日$")).match(day).hasMatch())
            << c.lang << ": " << day.toStdString();
    }
    QLocale::setDefault(previous);
}

TEST(LocaleTexts, QtsStandardButtonsSpeakChinese)
{
    // Installed before the button box is built and held until its texts are read, since Qt drops a
    // translator when it is destroyed.
    const auto translations = learnapp::installQtTranslations();
    ASSERT_NE(translations, nullptr) << "qt6-translations-l10n is not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("打开"));
}

} // namespace
