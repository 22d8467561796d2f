#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The pictures compiled into the program (src/resources), by the names of their PNG files without ".png".
// They are held as the pixels those files decode to: reading them needs neither a decoder nor, above all,
// Qt's guess of their format, which would load every image plugin on the machine.
namespace resourcepictures {

// NAME, and NAME@2x where there is one for high-density screens.
[[nodiscard]] QIcon icon(const QString &name);
// A null picture where there is none of that name.
[[nodiscard]] QImage image(const QString &name);
// The program's icon: its 16 x 16 and 32 x 32 pictures.
[[nodiscard]] QIcon programIcon();

} // namespace resourcepictures
