#include "learnapp/screens/common/link_opener.hpp"

#include "learnapp/controller/app_model.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace learnapp {

void openLink(AppModel& model, const QString& address)
{
    if (!QDesktopServices::openUrl(QUrl(address))) model.showMessage("没有找到可用的浏览器，无法打开链接。");
}

} // namespace learnapp
