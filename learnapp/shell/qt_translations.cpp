#include "learnapp/shell/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace learnapp {

std::unique_ptr<QTranslator> installQtTranslations()
{
    const QLocale user;
    const QLocale chinese = user.language() == QLocale::Chinese ? user : QLocale(QLocale::Chinese, QLocale::China);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace learnapp
