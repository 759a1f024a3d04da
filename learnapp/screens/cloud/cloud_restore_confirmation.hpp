#pragma once

#include "learnapp/screens/common/card.hpp"

#include <functional>

namespace learnapp {

// The question before a backup replaces the records: "取消" or "恢复"; either closes it.
class CloudRestoreConfirmation final : public Card {
public:
    CloudRestoreConfirmation(const std::function<void()>& restore, const std::function<void()>& close, QWidget* parent = nullptr);
};

} // namespace learnapp
