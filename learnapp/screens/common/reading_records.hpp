#pragma once

#include <QString>

namespace learnapp {

// What an action that needs the records says while launch still reads them.
inline QString readingRecordsText() { return QStringLiteral("正在读取学习记录…"); }

} // namespace learnapp
