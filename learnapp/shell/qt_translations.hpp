#pragma once

#include <QTranslator>

#include <memory>

namespace learnapp {

// Installs Qt's own texts (standard buttons, the file chooser) in the interface's language,
// Chinese, in the user's Chinese variant when the locale names one. Null when the translations
// are not installed; the texts are removed again when the result is destroyed.
std::unique_ptr<QTranslator> installQtTranslations();

} // namespace learnapp
