/*
 * Edits how marks are displayed, as a style picker beside four threshold fields, and hands the raw
 * input back without judging it. Position is what ties everything together: index 0 is letter A in
 * the name tables, in the field array, in the scale's boundaries and in the returned texts, while
 * a picker index is an index into the list of grade styles. Changing the order in one place
 * therefore means changing it in the others.
 */
#include "learnapp/screens/settings/grade_display_group.hpp"

#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnkit/support/numbers.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// Read in step with the two name tables below: entry i of each describes the same column, so index
// 2 gives "C", settings.thresholdC and settings.thresholdLabelC.
constexpr std::array<const char*, 4> letters{"A", "B", "C", "D"};
constexpr std::array<const char*, 4> fieldNames{"settings.thresholdA", "settings.thresholdB", "settings.thresholdC",
                                                "settings.thresholdD"};
constexpr std::array<const char*, 4> captionNames{"settings.thresholdLabelA", "settings.thresholdLabelB",
                                                  "settings.thresholdLabelC", "settings.thresholdLabelD"};

// One segment per grade style, in declaration order; the raw value is the label.
constexpr std::array<const char*, 2> styleNames{"settings.style.percentage", "settings.style.letters"};
// Adding a grade style without a segment name stops the build here; otherwise styleSegments()
// would leave it out and the picker could not show it. Only the count is checked, not the order.
static_assert(styleNames.size() == learnkit::allGradeStyles.size());

std::vector<SegmentedPicker::Segment> styleSegments()
{
    std::vector<SegmentedPicker::Segment> segments;
    for (std::size_t i = 0; i < styleNames.size(); ++i) {
        const auto label = learnkit::rawValue(learnkit::allGradeStyles[i]);
        // The label's length is passed explicitly, so the conversion does not rely on a
        // terminating zero.
        segments.push_back({styleNames[i], QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))});
    }
    return segments;
}

} // namespace

GradeDisplayGroup::GradeDisplayGroup(QWidget* parent)
    : QWidget(parent), style_(new SegmentedPicker("settings.style", QStringLiteral("评分形式"), styleSegments()))
{
    auto* heading = style::heading("settings.gradeHeading", QStringLiteral("评分显示"));

    auto* boundaries = new QHBoxLayout;
    boundaries->setSpacing(12);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        auto* caption = style::note(captionNames[i], QString::fromUtf8(letters[i]) + QStringLiteral(" ≥"));
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromUtf8(fieldNames[i]));
        field->setPlaceholderText(QStringLiteral("分数"));
        field->setFixedWidth(80);
        // Storing by loop index is what makes thresholds() return A first.
        thresholds_[i] = field;

        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(caption);
        column->addWidget(field);
        boundaries->addLayout(column);
    }
    // E has no field because it has no minimum of its own: it takes whatever falls below D.
    auto* lowest = style::note("settings.thresholdLabelE", QStringLiteral("E：低于 D"));
    boundaries->addWidget(lowest, 0, Qt::AlignBottom);
    boundaries->addStretch(1);

    auto* note = style::note("settings.gradeNote",
                             QStringLiteral("等级边界可调整。这里是练习等级，后续按考试局、科目、考期及试卷接入正式规则。"));

    auto* column = style::column(this, 12);
    column->addWidget(heading);
    column->addWidget(style_);
    column->addLayout(boundaries);
    column->addWidget(note);
}

void GradeDisplayGroup::load(const learnkit::GradeScale& scale, learnkit::GradeStyle style)
{
    // A stored fraction shows rounded; saving again stores the rounded value.
    for (std::size_t i = 0; i < thresholds_.size(); ++i) {
        // A scale with fewer than four boundaries leaves the remaining fields empty instead of
        // reading past its end: with three, A to C are filled and D is blank. A minimum of 79.6
        // shows as 80.
        const auto text = i < scale.boundaries.size() ? learnkit::numbers::fixed(scale.boundaries[i].minimum, 0) : std::string();
        thresholds_[i]->setText(QString::fromStdString(text));
    }
    // The position of the style in the list is also its segment number, since styleSegments()
    // builds them in that order. If no entry matches, the picker keeps its current choice.
    for (std::size_t i = 0; i < learnkit::allGradeStyles.size(); ++i)
        if (learnkit::allGradeStyles[i] == style) style_->setCurrent(static_cast<int>(i));
}

// Empty and non-numeric texts are returned too, so there is one entry per field and a position
// still identifies its letter.
std::vector<std::string> GradeDisplayGroup::thresholds() const
{
    std::vector<std::string> texts;
    for (const auto* field : thresholds_) texts.push_back(field->text().toStdString());
    return texts;
}

learnkit::GradeStyle GradeDisplayGroup::style() const
{
    // The checked at() turns an index outside the list, including a negative one made huge by the
    // cast, into an exception rather than a bad read. SettingsView::save() calls this inside its
    // try block, so it would appear as an error there.
    return learnkit::allGradeStyles.at(static_cast<std::size_t>(style_->current()));
}

} // namespace learnapp
