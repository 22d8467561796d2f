// Writes the C++ source that holds the pictures compiled into the program as decoded pixels (see
// embeddedpictures.h): embedpictures OUTPUT.cpp PICTURE.png... (a file, or one of Qt's resources)
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "embedpictures: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own pictures (":/qt-project.org/...") are among the resources of QtWidgets, which registers
    // them as it is loaded: the library is used here so that it is.
    if (!QWidget::staticMetaObject.className())
        return fail(u"QtWidgets is not there"_s);
    if (argc < 3)
        return fail(u"usage: embedpictures OUTPUT.cpp PICTURE.png..."_s);
    QString source;
    QTextStream out(&source);
    out << "// Written by embedpictures from the pictures listed in src/resources/CMakeLists.txt.\n"
           "#include \"resources/embeddedpictures.h\"\n\nnamespace {\n\n";
    QString table;
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return fail(u"%1: %2"_s.arg(path, reader.errorString()));
        // Such a picture is more than its pixels. (The density of an "@2x" file is set where it is used.)
        if (image.colorSpace().isValid() || image.colorCount() > 0)
            return fail(u"%1: a colour space or a palette cannot be compiled in"_s.arg(path));
        out << "alignas(16) const uchar picture" << i - 2 << "[] = {";
        const uchar *bits = image.constBits();
        for (qsizetype k = 0; k < image.sizeInBytes(); ++k)
            out << (k == 0 ? "\n    " : k % 24 ? "," : ",\n    ") << int(bits[k]);
        out << "};\n";
        table += u"    {\"%1\", %2, %3, %4, QImage::Format(%5), picture%6},\n"_s.arg(
            QFileInfo(path).completeBaseName(), QString::number(image.width()),
            QString::number(image.height()), QString::number(image.bytesPerLine()),
            QString::number(int(image.format())), QString::number(i - 2));
    }
    out << "\nconst EmbeddedPicture pictures[] = {\n"
        << table << "};\n\n} // namespace\n\n"
        << "std::span<const EmbeddedPicture> embeddedpictures::all()\n{\n    return pictures;\n}\n";
    out.flush();
    QFile file(QFile::decodeName(argv[1]));
    // Left as it is when nothing changed, so that nothing is compiled again.
    if (file.open(QIODevice::ReadOnly) && file.readAll() == source.toUtf8())
        return 0;
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source.toUtf8()) < 0)
        return fail(u"%1: %2"_s.arg(file.fileName(), file.errorString()));
    return 0;
}
