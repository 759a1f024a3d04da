#include "learnapp/screens/common/style.hpp"

#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace learnapp::style {
namespace {

QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

QString buttonSheet(const QColor& fill, const QColor& text, const QColor& border, int radius, int vertical, int horizontal)
{
    const QColor white(Qt::white);
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                          " padding: %5px %6px; }"
                          " QPushButton:hover { background-color: %7; }"
                          " QPushButton:pressed { background-color: %8; }"
                          " QPushButton:disabled { background-color: %9; color: %10; border-color: %9; }")
        .arg(rgba(fill), rgba(text), rgba(border))
        .arg(radius)
        .arg(vertical)
        .arg(horizontal)
        .arg(rgba(fill.lighter(115)), rgba(fill.darker(115)), rgba(palette::faded(fill, fill.alphaF() * 0.45)),
             rgba(palette::faded(text, 0.45)));
}

} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont title() { return font(22); }
QFont title2() { return font(17); }
QFont headline() { return font(13, QFont::DemiBold); }
QFont callout() { return font(12); }
QFont caption() { return font(10); }

QLabel* label(const char* objectName, const QFont& font, const QColor& colour, bool wrap)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromUtf8(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    setTextColour(label, colour);
    return label;
}

QLabel* addText(QBoxLayout& column, const char* objectName, const QFont& font, const QColor& colour, const QString& text)
{
    auto* line = label(objectName, font, colour, true);
    line->setText(text);
    column.addWidget(line);
    return line;
}

QLabel* heading(const char* objectName, const QString& text)
{
    auto* heading = label(objectName, headline());
    heading->setText(text);
    return heading;
}

QLabel* note(const char* objectName, const QString& text)
{
    auto* note = label(objectName, caption(), palette::muted(), true);
    note->setText(text);
    return note;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    // Inside a button a label draws with the button's text role.
    colours.setColor(QPalette::ButtonText, colour);
    widget->setPalette(colours);
}

QPushButton* button(const char* objectName, ButtonStyle style)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font(13));
    button->setCursor(Qt::PointingHandCursor);
    if (style == ButtonStyle::prominent)
        button->setStyleSheet(buttonSheet(palette::accent(), palette::canvas(), palette::accent(), 6, 5, 14));
    else
        button->setStyleSheet(buttonSheet(palette::faded(Qt::white, 0.1), Qt::white, palette::faded(Qt::white, 0.14), 6, 5, 12));
    return button;
}

QPushButton* plainButton(const char* objectName, const QColor& colour, const QFont& font)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 2px 0px;"
                       " text-align: left; }"
                       " QPushButton:hover { color: %2; }"
                       " QPushButton:pressed { color: %3; }"
                       " QPushButton:disabled { color: %4; }")
            .arg(rgba(colour), rgba(colour.lighter(120)), rgba(colour.darker(120)), rgba(palette::faded(colour, 0.45))));
    return button;
}

QPushButton* actionButton(const char* objectName, int horizontalPadding, int verticalPadding)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font(14, QFont::Bold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        buttonSheet(palette::accent(), palette::canvas(), palette::accent(), 12, verticalPadding, horizontalPadding));
    // Right to left puts the arrow after the text.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setIcon(icons::icon("arrow.right", palette::canvas(), 14));
    button->setIconSize(QSize(14, 14));
    return button;
}

QWidget* baselineRow(QLabel* large, QLabel* small, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(large, 0, Qt::AlignBottom);
    layout->addWidget(small, 0, Qt::AlignBottom);
    layout->addStretch(1);
    // Bottom-aligned, the baselines differ by the difference of the descents.
    const int lift = QFontMetrics(large->font()).descent() - QFontMetrics(small->font()).descent();
    small->setContentsMargins(0, 0, 0, std::max(0, lift));
    return row;
}

QWidget* row(std::initializer_list<QWidget*> items, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) layout->setSpacing(spacing);
    for (QWidget* item : items) {
        if (item)
            layout->addWidget(item);
        else
            layout->addStretch(1);
    }
    return row;
}

QScrollArea* scrollArea(const char* objectName, QWidget* content)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromUtf8(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return scroll;
}

QCheckBox* toggle(const char* objectName, const QString& text, ToggleStyle style)
{
    auto* toggle = new QCheckBox(text);
    toggle->setObjectName(QString::fromUtf8(objectName));
    toggle->setFont(font(13));
    toggle->setCursor(Qt::PointingHandCursor);
    const bool switchBox = style == ToggleStyle::switchBox;
    toggle->setStyleSheet(QStringLiteral("QCheckBox { color: white; spacing: 8px; }"
                                         " QCheckBox::indicator { width: %1px; height: %2px; border-radius: %3px;"
                                         " border: 1px solid %4; background-color: %5; }"
                                         " QCheckBox::indicator:checked { background-color: %6; border-color: %6; }"
                                         " QCheckBox:disabled { color: %7; }")
                              .arg(switchBox ? 30 : 14)
                              .arg(switchBox ? 17 : 14)
                              .arg(switchBox ? 8 : 3)
                              .arg(rgba(palette::faded(Qt::white, 0.3)), rgba(palette::faded(Qt::white, switchBox ? 0.16 : 0.0)),
                                   rgba(palette::accent()), rgba(palette::faded(Qt::white, 0.4))));
    return toggle;
}

QProgressBar* progressBar(const char* objectName)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QString::fromUtf8(objectName));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; }"
                                      " QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
                           .arg(palette::faded(Qt::white, 0.12).name(QColor::HexArgb), palette::accent().name()));
    return bar;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* endsRow(QWidget* leading, QWidget* trailing)
{
    auto* row = new QHBoxLayout;
    row->addWidget(leading);
    row->addStretch(1);
    row->addWidget(trailing);
    return row;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(rgba(palette::faded(Qt::white, 0.12))));
    return line;
}

QString windowSheet()
{
    return QStringLiteral("QLineEdit { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                          " padding: 3px 7px; selection-background-color: %3; selection-color: %1; }"
                          " QLineEdit:focus { border-color: %3; }"
                          " QLineEdit:disabled { color: %4; border-color: %5; }"
                          " QComboBox { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                          " padding: 3px 7px; }"
                          " QComboBox:focus { border-color: %3; }"
                          " QComboBox QAbstractItemView { background-color: %1; color: white; border: 1px solid %2;"
                          " selection-background-color: %3; selection-color: %1; }"
                          " QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                          " QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 30px; }"
                          " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(rgba(palette::canvas()), rgba(palette::faded(Qt::white, 0.18)), rgba(palette::accent()),
             rgba(palette::faded(Qt::white, 0.4)), rgba(palette::faded(Qt::white, 0.08)));
}

} // namespace learnapp::style
