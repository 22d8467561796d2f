#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The pictures compiled into the program, read as the PNG files they are: asking Qt to guess their format
// would load every image plugin on the machine at start-up.
namespace resourcepictures {

// ":/NAME.png", and ":/NAME@2x.png" where there is one for high-density screens.
[[nodiscard]] QIcon icon(const QString &name);
[[nodiscard]] QImage image(const QString &name);
// The program's icon: its 16 x 16 and 32 x 32 pictures.
[[nodiscard]] QIcon programIcon();

} // namespace resourcepictures
