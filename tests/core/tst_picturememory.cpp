#include "reading/picturememory.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

using picturememory::HugePage;
using picturememory::LargeBlock;

namespace {

// What /proc/self/smaps says of the mapping that holds `address`: the value of `field`, or -1.
qint64 mappingField(const void *address, const QByteArray &field)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const auto at = quintptr(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        // A mapping's first line starts with its range in lower-case hexadecimal, its fields with a name
        // in capitals.
        if (dash > 0 && space > dash && !line.isEmpty() && !QChar::isUpper(line.front())) {
            bool fromOk = false, toOk = false;
            const quintptr from = line.left(dash).toULongLong(&fromOk, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
            inside = fromOk && toOk && from <= at && at < to;
        } else if (inside && line.startsWith(QByteArray(field + ':'))) {
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

#ifdef Q_OS_LINUX
// Whether the page that holds `address` is mapped, asked without allocating anything: mincore() fails on a
// page that is not.
bool isMapped(const void *address)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void *>(std::uintptr_t(address) / page * page), 1, &resident) == 0;
}
#endif

} // namespace

class TestPictureMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksHoldTheirBytesApart_data();
    void blocksHoldTheirBytesApart();
    void largeBlockIsInHugePages();
};

void TestPictureMemory::blocksHoldTheirBytesApart_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addRow("small") << qint64(1000);
    QTest::addRow("just short of a large block") << qint64(LargeBlock - 1);
    QTest::addRow("a large block") << qint64(LargeBlock);
    QTest::addRow("a large block with a tail of small pages") << qint64(LargeBlock + HugePage + 12345);
}

// Two blocks held at once each hold every byte written into them, whatever the other holds; a large one
// starts on a huge page's boundary.
void TestPictureMemory::blocksHoldTheirBytesApart()
{
    QFETCH(qint64, bytes);
    const auto size = std::size_t(bytes);
    auto *const first = static_cast<unsigned char *>(picturememory::allocate(size));
    auto *const second = static_cast<unsigned char *>(picturememory::allocate(size));
    QVERIFY(first && second);
    std::memset(first, 0x5a, size);
    std::memset(second, 0xa5, size);
    QVERIFY(std::all_of(first, first + size, [](unsigned char byte) { return byte == 0x5a; }));
    QVERIFY(std::all_of(second, second + size, [](unsigned char byte) { return byte == 0xa5; }));
#ifndef Q_OS_WIN
    if (size >= LargeBlock) {
        QCOMPARE(std::uintptr_t(first) % HugePage, 0u);
        QCOMPARE(std::uintptr_t(second) % HugePage, 0u);
    }
#endif
    picturememory::release(first, size);
    picturememory::release(second, size);
    picturememory::release(nullptr, size);
}

// Where the system gives huge pages to the memory asked for them, a large block is such memory, no more of
// it is resident than the block once written, and it is all given back.
void TestPictureMemory::largeBlockIsInHugePages()
{
#ifdef Q_OS_LINUX
    QFile policy(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!policy.open(QIODevice::ReadOnly) || policy.readAll().contains("[never]"))
        QSKIP("this system gives no huge pages");
    const std::size_t size = LargeBlock + HugePage / 2;
    void *const block = picturememory::allocate(size);
    QVERIFY(block);
    const auto *const bytes = static_cast<const char *>(block);
    // What was mapped beyond the block to place it on a boundary is given back at once (asked before
    // anything else is allocated, which could be mapped there).
    QVERIFY(!isMapped(bytes + size));
    QCOMPARE(mappingField(block, "THPeligible"), 1);
    std::memset(block, 1, size);
    const qint64 residentKiB = mappingField(block, "Rss");
    QVERIFY2(residentKiB >= 0 && residentKiB <= qint64(size / 1024) + 4, QByteArray::number(residentKiB));
    picturememory::release(block, size);
    // Given back whole, its first page and its last.
    const bool firstMapped = isMapped(bytes);
    const bool lastMapped = isMapped(bytes + size - 1);
    QVERIFY(!firstMapped);
    QVERIFY(!lastMapped);
#else
    QSKIP("huge pages are asked for on Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestPictureMemory)
#include "tst_picturememory.moc"
