#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace learnapp::icons {

// Makes the resource readable: the symbols, and the drawn parts of controls
// (learnapp/resources/controls) that style sheets name as ":/controls/<name>.svg".
void registerResources();

// Our own one-colour symbols (learnapp/resources/icons), drawn in the given colour at the given
// pixel size. An unknown name gives an empty image.
QPixmap pixmap(const QString& name, const QColor& colour, int pixelSize);
QIcon icon(const QString& name, const QColor& colour, int pixelSize);

// A widget showing one symbol. It keeps its colour when disabled, unlike a label's image.
QWidget* symbol(const char* objectName, const QString& name, const QColor& colour, int pixelSize);

} // namespace learnapp::icons
