/*
 * Mirrors the records controller's audit write failure in a single row. refresh() asks for the
 * failure anew each time, shows its text and hides the card when there is none. The retry button
 * asks the controller to save and does not call refresh() itself.
 */
#include "learnapp/screens/audit/audit_banner.hpp"

#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace learnapp {

AuditBanner::AuditBanner(RecordsController& records, QWidget* parent)
    : Card(palette::panel(), 0, parent), records_(records),
      text_(style::label("root.auditFailure", style::font(12), palette::orange(), true)),
      retry_(style::button("root.retrySave", style::ButtonStyle::bordered))
{
    setObjectName("root.auditBanner");
    retry_->setText(QStringLiteral("重试保存记录"));
    connect(retry_, &QPushButton::clicked, this, &AuditBanner::retry);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(6);
    row->addWidget(icons::symbol("root.auditFailureSymbol", "exclamationmark.triangle.fill", palette::orange(), 12));
    row->addWidget(text_, 1);
    row->addWidget(retry_);
    // Comes last so that the banner starts with the right text and visibility.
    refresh();
}

void AuditBanner::refresh()
{
    const auto& failure = records_.auditWriteFailure();
    // With no failure the text is emptied, so no old message is left in the hidden label.
    text_->setText(QString::fromStdString(failure.value_or("")));
    setVisible(failure.has_value());
}

void AuditBanner::retry()
{
    // The failure may have been resolved since the banner was drawn.
    if (records_.auditWriteFailure()) records_.saveKeeping();
}

} // namespace learnapp
