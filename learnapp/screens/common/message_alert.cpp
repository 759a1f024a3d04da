/*
 * Shows the navigation's current message on a card with one button. The message lives in the
 * navigation controller, not here: its `changed` signal leads to `refresh`, which copies the text
 * into the label, and the button asks the controller to dismiss it. The card does not hide itself.
 */
#include "learnapp/screens/common/message_alert.hpp"

#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

MessageAlert::MessageAlert(NavigationController& navigation, QWidget* parent)
    : Card(palette::panel().lighter(125), 12, parent), navigation_(navigation),
      text_(style::label("alert.text", style::font(13), Qt::white, true))
{
    setObjectName("alert");
    setFixedWidth(360);
    setOutline(palette::faded(Qt::white, 0.1));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* title = style::label("alert.title", style::headline());
    title->setText(QStringLiteral("FocusDesk"));
    auto* ok = style::button("alert.ok", style::ButtonStyle::prominent);
    ok->setText(QStringLiteral("知道了"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { navigation_.dismissMessage(); });
    // Focus given to the card lands on the button, so the keyboard can dismiss the alert at once.
    setFocusProxy(ok);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(text_);
    column->addSpacing(4);
    column->addWidget(ok);

    (new VisibleRefresh(*this, "alert.refresh", [this] { refresh(); }))
        ->follow(navigation_, &NavigationController::changed)
        .drawNow();
}

// With no message the label becomes empty, so old text does not linger.
void MessageAlert::refresh() { text_->setText(QString::fromStdString(navigation_.message().value_or(""))); }

} // namespace learnapp
