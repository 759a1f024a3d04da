/*
 * Makes the account screen's text inputs and handles what is typed into the masked ones, with no
 * state beyond the fields themselves.
 */
#include "learnapp/screens/cloud/member_password.hpp"

#include "learnapp/screens/common/style.hpp"
#include "learnkit/support/text.hpp"

#include <QLineEdit>

namespace learnapp {

QLineEdit* textField(const char* objectName, const QString& placeholder)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromUtf8(objectName));
    field->setPlaceholderText(placeholder);
    field->setFont(style::font(13));
    field->setMinimumHeight(28);
    return field;
}

QLineEdit* passwordField(const char* objectName, const QString& placeholder)
{
    auto* field = textField(objectName, placeholder);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// Counts grapheme clusters, not bytes or UTF-16 units: an accented letter typed as two code points
// counts once, so ten such letters pass and nine fail.
bool memberPasswordLongEnough(const QString& password) { return learnkit::text::graphemeCount(password.toStdString()) >= 10; }

std::string takePassword(QLineEdit& field, bool loginCanBegin)
{
    auto password = field.text().toStdString();
    // The text is copied out above, before this empties the field.
    if (loginCanBegin) field.clear();
    return password;
}

} // namespace learnapp
