#include "learnapp/platform/secret_store.hpp"

#include <QDebug>

namespace learnapp {

std::string describeKeyringFailure(KeyringFailure failure)
{
    switch (failure) {
    case KeyringFailure::locked: return "系统密钥环已锁定";
    case KeyringFailure::noService: return "没有可用的系统密钥环服务";
    case KeyringFailure::refused: return "系统密钥环拒绝了访问";
    case KeyringFailure::timedOut: return "系统密钥环没有响应";
    case KeyringFailure::dismissed: return "系统密钥环的提示窗口已被关闭";
    case KeyringFailure::failed: break;
    }
    return "系统密钥环出错";
}

std::string keyringFailureMessage(const std::string& message, const SecretStoreError& error)
{
    qWarning().noquote() << QString::fromStdString(message) << "keyring status" << error.status()
                         << QString::fromUtf8(error.what());
    return message + "（" + describeKeyringFailure(error.failure()) + "）。";
}

} // namespace learnapp
