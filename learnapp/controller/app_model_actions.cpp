// The actions screens call.
#include "learnapp/controller/app_model.hpp"

namespace learnapp {

void AppModel::openGate(Gate asked)
{
    // Every administrator entry leads to the records.
    if (!session_.idle() || recordsLoading()) return;
    gate_->open(asked);
}

void AppModel::closeGate() { gate_->close(); }

} // namespace learnapp
