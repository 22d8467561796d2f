// Prints the MIME types of the pictures Qt's readers read on this system, one a line: what the picture
// loader opens, and so what the desktop entry offers to open.
#include <cstdio>

#include <QCoreApplication>
#include <QImageReader>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv); // the image format plugins are found through it
    const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    for (const QByteArray &type : types)
        std::printf("%s\n", type.constData());
    return 0;
}
