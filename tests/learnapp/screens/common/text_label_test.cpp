/*
 * Checks that a TextLabel forgets the heights it has worked out once something that shapes its
 * text changes. Each change is applied to two labels set up alike, one already asked for its
 * heights and one not, and their answers are compared at three widths, so no pixel height is
 * written down here.
 */
#include "learnapp/screens/common/text_label.hpp"

#include "../screen_fixture.hpp"

#include <QFont>

#include <functional>

namespace {

// Each change is made to a label that has answered already and to a fresh one: their heights agree.
TEST(TextLabelTest, AHeightIsMeasuredAgainAfterWhatShapesTheText)
{
    const QString text = QStringLiteral("已测 12 / 40 个考点 · 30% 覆盖。这一行足够长，在窄处会折成几行。");
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> changes{
        {"text", [](QLabel& l) { l.setText(QStringLiteral("短")); }},
        {"longer text", [&](QLabel& l) { l.setText(text + text); }},
        {"font", [](QLabel& l) { l.setFont(QFont(l.font().family(), 24)); }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(0, 20, 0, 20); }},
        {"indent", [](QLabel& l) { l.setIndent(40); }},
        {"style", [](QLabel& l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 30px; padding: 8px; }")); }},
    };
    for (const auto& [name, change] : changes) {
        learnapp::TextLabel kept;
        kept.setWordWrap(true);
        kept.setText(text);
        // The answers are thrown away; asking is what gives the label heights that the change then
        // has to make stale.
        for (const int width : {80, 160, 320}) (void)kept.heightForWidth(width);
        change(kept);

        learnapp::TextLabel fresh;
        fresh.setWordWrap(true);
        fresh.setText(text);
        change(fresh);
        for (const int width : {80, 160, 320})
            EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width)) << name << " " << width;
    }
}

} // namespace
