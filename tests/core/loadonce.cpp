// loadonce PATH [bounded]: loads one picture file with the program's loader, exits with the load's outcome
// and prints the peak of its resident memory in KiB and the processor time it took in milliseconds. With
// "bounded" its address space is limited to what the process has plus 1.5 GiB, as on a system without
// overcommit, where a decoder that reserves gigabytes fails or aborts instead of getting untouched pages.
#include "reading/pictureloader.h"

#include "procstatus.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 100;
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's shadow memory needs an unlimited address space
    if (argc > 2) {
        const auto limit = rlim_t(procStatusKiB("VmSize:") * 1024 + (qint64(3) << 29));
        const rlimit bounded {limit, limit};
        ::setrlimit(RLIMIT_AS, &bounded);
    }
#endif
    const PictureLoader::Status status = PictureLoader::load(QByteArray(argv[1])).status;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](timeval time) {
        return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000;
    };
    std::printf("%lld %lld\n", procStatusKiB("VmHWM:"),
        static_cast<long long>(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)));
    return int(status);
}
