/*
 * Sets the application's name, version and desktop file name, shows the main window and runs Qt's
 * event loop until it ends.
 */
#include "main_window/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    QGuiApplication::setDesktopFileName(
        QStringLiteral("io.github.sorvane.Sorvane")); // matches the desktop entry
    MainWindow window;
    window.show();
    return QApplication::exec();
}
