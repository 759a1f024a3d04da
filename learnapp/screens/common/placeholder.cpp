#include "learnapp/screens/common/placeholder.hpp"

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

QWidget* placeholderScreen(const char* objectName, const QString& title)
{
    auto* label = style::label(objectName, style::title2(), palette::muted());
    label->setText(title);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The card is created without a parent, so the caller has to place it in a widget tree or delete
// it.
QWidget* placeholderSheet(const char* objectName, const QString& title, QSize size, std::function<void()> close)
{
    auto* sheet = new Card(palette::panel(), 12);
    sheet->setObjectName(QString::fromUtf8(objectName));
    sheet->setFixedSize(size);
    sheet->setOutline(palette::faded(Qt::white, 0.1));

    auto* heading = style::label("placeholder.title", style::title2());
    heading->setText(title);
    auto* done = style::button("placeholder.close", style::ButtonStyle::bordered);
    done->setText(QStringLiteral("关闭"));
    // With the sheet as context object, the connection ends when the sheet is destroyed.
    QObject::connect(done, &QPushButton::clicked, sheet, std::move(close));
    sheet->setFocusProxy(done);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(30, 30, 30, 30);
    column->addWidget(heading);
    // The stretch takes the spare height, keeping the heading at the top and the button at the
    // bottom.
    column->addStretch(1);
    column->addWidget(done, 0, Qt::AlignRight);
    return sheet;
}

} // namespace learnapp
