#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace learnapp {

// A rounded text field of the account screen, and its masked form for member passwords.
QLineEdit* textField(const char* objectName, const QString& placeholder);
QLineEdit* passwordField(const char* objectName, const QString& placeholder);
// At least ten user-perceived characters.
bool memberPasswordLongEnough(const QString& password);
// The typed password, emptying the field before anything is sent; a login that cannot begin (and is refused)
// leaves what was typed.
std::string takePassword(QLineEdit& field, bool loginCanBegin);

} // namespace learnapp
