/*
 * Builds a caption and a row of checkable buttons, and leaves the choice to an exclusive button
 * group. The group's ids are the segments' indexes, so no index is stored beside it: current() and
 * setCurrent() go straight to the group. The constructor chooses the first segment once all of
 * them are in the group.
 */
#include "learnapp/screens/common/segmented_picker.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace learnapp {
namespace {

QString segmentSheet()
{
    const auto rgba = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
    // The placeholders go by number, so accent (%3) and its faded form (%6) each fill two places.
    // The rule for checked and disabled names both states and so outweighs the plain disabled
    // rule.
    return QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %2; padding: 4px 14px; }"
                          " QPushButton:checked { background-color: %3; color: %4; border-color: %3; }"
                          " QPushButton:disabled { color: %5; }"
                          // The chosen segment stays readable while the picker waits.
                          " QPushButton:checked:disabled { background-color: %6; color: white; border-color: %6; }")
        .arg(rgba(palette::faded(Qt::white, 0.08)), rgba(palette::faded(Qt::white, 0.14)), rgba(palette::accent()),
             rgba(palette::canvas()), rgba(palette::faded(Qt::white, 0.4)), rgba(palette::faded(palette::accent(), 0.35)));
}

} // namespace

SegmentedPicker::SegmentedPicker(const char* objectName, const QString& label, const std::vector<Segment>& segments,
                                 QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    setObjectName(QString::fromUtf8(objectName));
    auto* caption = style::label("", style::font(13));
    caption->setText(label);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(caption);
    row->addSpacing(10);
    const QString sheet = segmentSheet();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto* segment = new QPushButton(segments[i].text);
        segment->setObjectName(QString::fromUtf8(segments[i].objectName));
        segment->setCheckable(true);
        segment->setFont(style::font(12));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(sheet);
        // The index serves as the button's id, which is what lets checkedId() and button(index)
        // work without a lookup table.
        group_->addButton(segment, static_cast<int>(i));
        row->addWidget(segment);
    }
    row->addStretch(1);
    setCurrent(0);
}

// Gives -1 when no segment is checked, as after setCurrent() with an index outside the row.
int SegmentedPicker::current() const { return group_->checkedId(); }

// Checking a button makes the group uncheck the former one. With three segments, setCurrent(3)
// finds no button and clears the choice, so current() then gives -1.
void SegmentedPicker::setCurrent(int index)
{
    if (auto* segment = group_->button(index)) {
        segment->setChecked(true);
        return;
    }
    // No segment: an exclusive group keeps one checked, so it lets go for a moment.
    if (auto* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

} // namespace learnapp
