/*
 * Hands an address to the desktop and reports through the navigation's message when the desktop
 * could not open it.
 */
#include "learnapp/screens/common/link_opener.hpp"

#include "learnapp/controller/navigation/navigation_controller.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace learnapp {

void openLink(NavigationController& navigation, const QString& address)
{
    if (!QDesktopServices::openUrl(QUrl(address))) navigation.showMessage("没有找到可用的浏览器，无法打开链接。");
}

} // namespace learnapp
