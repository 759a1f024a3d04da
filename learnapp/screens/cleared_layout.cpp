#include "learnapp/screens/cleared_layout.hpp"

#include <QLayout>
#include <QWidget>

namespace learnapp {

void clearLayout(QLayout& layout)
{
    while (auto* item = layout.takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr); // out of the tree at once, so no search finds it
            widget->deleteLater();
        }
        if (auto* inner = item->layout()) clearLayout(*inner);
        delete item;
    }
}

} // namespace learnapp
