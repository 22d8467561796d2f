// Writes one of the hand-made hostile JPEG files of tests/window/hostilefiles.h, for the scripts:
//   hostilefile late WIDTH HEIGHT SCANS FILE   a JPEG whose decode fails after SCANS scans of the picture
#include "hostilefiles.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 6 || std::strcmp(argv[1], "late") != 0) {
        std::fputs("usage: hostilefile late WIDTH HEIGHT SCANS FILE\n", stderr);
        return 2;
    }
    const QSize size(std::atoi(argv[2]), std::atoi(argv[3]));
    const QByteArray bytes = hostilefiles::lateFailingJpeg(size, std::atoi(argv[4]));
    QFile file(QFile::decodeName(argv[5]));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "hostilefile: could not write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
