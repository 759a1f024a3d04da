/*
 * Shows or hides a body below a clickable header. The header's checked state is the only record of
 * being expanded, so clicks and calls from code both end in `setExpanded`, which brings the arrow
 * and the body in line with it.
 */
#include "learnapp/screens/common/disclosure_group.hpp"

#include "learnapp/screens/common/style.hpp"

#include <QToolButton>
#include <QVBoxLayout>

namespace learnapp {

DisclosureGroup::DisclosureGroup(const char* objectName, const QString& title, QWidget* parent)
    : QWidget(parent), header_(new QToolButton), body_(new QWidget), content_(new QVBoxLayout(body_))
{
    setObjectName(QString::fromUtf8(objectName));
    header_->setObjectName(objectName + QStringLiteral(".header"));
    header_->setText(title);
    header_->setFont(style::font(13));
    header_->setCheckable(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setAutoRaise(true);
    header_->setCursor(Qt::PointingHandCursor);
    header_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"));
    content_->setContentsMargins(18, 6, 0, 0);
    content_->setSpacing(10);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_, 0, Qt::AlignLeft);
    column->addWidget(body_);
    connect(header_, &QToolButton::toggled, this, &DisclosureGroup::setExpanded);
    // The button starts unchecked, so this emits no signal; it is needed to set the first arrow
    // and hide the body.
    setExpanded(false);
}

bool DisclosureGroup::expanded() const { return header_->isChecked(); }

void DisclosureGroup::setExpanded(bool expanded)
{
    // `setChecked` emits `toggled`, which re-enters this method; the comparison is equal by then,
    // so the nested call goes no deeper.
    if (header_->isChecked() != expanded) header_->setChecked(expanded);
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(expanded);
}

} // namespace learnapp
