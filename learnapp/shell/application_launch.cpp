#include "learnapp/shell/application_launch.hpp"

#include "learnapp/screens/common/interface_locale.hpp"
#include "learnapp/shell/qt_translations.hpp"

#include <QApplication>
#include <QThreadPool>

#include <utility>

namespace learnapp {

namespace {

std::unique_ptr<QTranslator> prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("FocusDesk"));
    QApplication::setApplicationVersion(QStringLiteral(FOCUSDESK_VERSION));
    // The window never closes; the application ends only through the quit guard.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's painter splits each large fill among the threads of Qt's global pool and waits for them.
    // A window's fills are small: waking several threads costs more than the split saves. Our own
    // work runs on a pool of its own.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Qt's texts in the user's Chinese variant, if any; then also the windows of their own (About,
    // the file dialogs) write dates and numbers as the interface does.
    auto qtTexts = installQtTranslations();
    QLocale::setDefault(interfaceLocale());
    return qtTexts;
}

// The window shows at once; a long history is read and decoded meanwhile.
AppModel::Environment readingInBackground(AppModel::Environment environment)
{
    environment.loadRecordsInBackground = true;
    return environment;
}

} // namespace

ApplicationLaunch::ApplicationLaunch(AppModel::Environment environment)
    : qtTexts_(prepareApplication()), delegate_(readingInBackground(std::move(environment)))
{
    delegate_.applicationDidFinishLaunching();
}

} // namespace learnapp
