#include "reading/pictureloader.h"

#include "diagnostics/logcategories.h"
#include "formats/formatcheck.h"
#include "formats/formatsniff.h"
#include "reading/animationframes.h"
#include "reading/filestamp.h"
#include "reading/fixedsizedevice.h"
#include "reading/jpegregion.h"
#include "reading/regularfile.h"
#include "reading/upright.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>

#include <memory>

namespace {

void setAllocationLimit()
{
    static const bool set = [] {
        QImageReader::setAllocationLimit(int(PictureLoader::MaxDecodedBytes / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(set);
}

bool fits(const QImage &picture)
{
    return pictureFits(
        picture.width(), picture.height(), (picture.depth() + 7) / 8, PictureLoader::MaxPixels);
}

// The budget covers pictures of up to 256 MiB decoded; those above get as much again for each 256 MiB
// more they announce.
std::chrono::milliseconds extraTime(const PictureBounds &bounds, std::chrono::milliseconds budget)
{
    constexpr qint64 BytesPerBudget = qint64(256) << 20;
    const qint64 bytes = qint64(bounds.size.width()) * bounds.size.height() * bounds.bytesPerPixel;
    return budget * ((bytes - 1) / BytesPerBudget);
}

} // namespace

PictureLoader::Result PictureLoader::load(const QString &path)
{
    return load(QFile::encodeName(path));
}

PictureLoader::Result PictureLoader::load(const QByteArray &nativePath)
{
    return load(nativePath, Options {});
}

PictureLoader::Result PictureLoader::load(const QByteArray &nativePath, const Options &options)
{
    setAllocationLimit();
    const QDeadlineTimer deadline(options.budget);
    QElapsedTimer clock;
    clock.start();
    const QString shown = QFile::decodeName(nativePath);
    const auto refuse = [&shown](const char *why) {
        qCDebug(loaderLog, "%s: no picture: %s", qUtf8Printable(shown), why);
        return Result {Status::InvalidPicture, {}};
    };
    QFile file;
    // A NUL byte would end the path early, naming another file.
    if (nativePath.isEmpty() || nativePath.contains('\0') || !openRegularFile(nativePath, file)) {
        qCDebug(loaderLog, "%s: not opened: missing, unreadable or no regular file", qUtf8Printable(shown));
        return {Status::OtherFailure, {}};
    }
    const FileStamp opened = stampOfOpen(file);
    // Everything below reads the file as it was when opened: bytes appended meanwhile are not there.
    FixedSizeDevice device(file, opened.size, options.cancelled, deadline);

    const QByteArray format = sniffFormat(device);
    if (format.isEmpty())
        return refuse("its first bytes are those of no format read here");
    const std::optional<PictureBounds> bounds = boundedPicture(device, format, MaxPixels);
    if (!bounds || device.failed()) {
        qCDebug(loaderLog, "%s: %s file", qUtf8Printable(shown), format.constData());
        return refuse(device.failed() ? "cut short, cancelled or out of time while its structure was read"
                                      : "its structure does not bound the picture it announces (too large, "
                                        "cut off, or more data than such a picture can need)");
    }
    if (bounds->end >= 0)
        device.limit(bounds->end);
    device.setDeadline(deadline + extraTime(*bounds, options.budget).count());

    // The reader is told the format and detects none itself: no other handler looks at the file.
    const qint64 start = device.pos();
    auto reader = std::make_unique<QImageReader>(&device, format);
    reader->setAutoDetectImageFormat(false);
    // The orientation the file gives, from its header; the picture is turned once it is held.
    const upright::Turn turn = reader->transformation();
    if (upright::isQuarter(turn) && qint64(bounds->size.width()) * bounds->size.height() > MaxTurnedPixels)
        return refuse("too large to be turned upright within the bound of the pictures held");
    QImage picture;
    if (format == "jpeg") {
        // A JPEG of one or three components is decoded by libjpeg-turbo straight into the held format,
        // with the pixels Qt's reader gives, and without the 32-bit picture a conversion would start from.
        // Any other, and one that decoder refuses, goes to a fresh reader of Qt's from the start again.
        reader.reset();
        if (device.seek(start))
            picture = turn == QImageIOHandler::TransformationNone
                ? jpegregion::decodeWhole(device, bounds->size, options.linesEvery, options.lines)
                : jpegregion::decodeWhole(device, bounds->size);
        if (device.failed())
            return refuse("cut short, cancelled or out of time while decoded");
        if (picture.isNull()) {
            if (!device.seek(start))
                return refuse("could not be read again");
            reader = std::make_unique<QImageReader>(&device, format);
            reader->setAutoDetectImageFormat(false);
        }
    }
    if (picture.isNull() && (!reader->read(&picture) || picture.isNull())) {
        qCDebug(loaderLog, "%s: the %s reader failed: %s", qUtf8Printable(shown), format.constData(),
            qUtf8Printable(reader->errorString()));
        return refuse("the decoder could not read it");
    }
    if (device.failed())
        return refuse("cut short, cancelled or out of time while decoded");
    if (!fits(picture))
        return refuse("larger, decoded, than the bound of the pictures held");
    std::optional<Frames> frames;
    if (options.frames) {
        const QDeadlineTimer framesDeadline = deadline + extraTime(*bounds, options.budget).count();
        // A JPEG that libjpeg-turbo decoded holds one picture, with no reader left to read more.
        animationframes::Reading reading;
        if (reader)
            reading = animationframes::readRest(*reader, picture, framesDeadline, options.cancelled.get());
        if (reading.outcome == animationframes::Outcome::Cancelled
            || (options.cancelled && options.cancelled->load()))
            return refuse("cancelled while its frames were decoded");
        if (reading.outcome != animationframes::Outcome::Read
            && reading.outcome != animationframes::Outcome::Single)
            qCDebug(loaderLog, "%s: its frames are not shown: %s", qUtf8Printable(shown),
                reading.outcome == animationframes::Outcome::TooMany         ? "too many or too large"
                    : reading.outcome == animationframes::Outcome::OutOfTime ? "out of time"
                                                                             : "one could not be read");
        frames = std::move(reading.frames);
    }
    if (stampOfOpen(file) != opened || stampOf(nativePath) != opened)
        return refuse("changed on disk while it was read");

    // Cells are drawn and written straight from this picture, upright.
    picture = upright::turned(held(std::move(picture)), turn);
    if (picture.isNull())
        return refuse("no memory to turn it upright");
    qCDebug(loaderLog, "%s: %s, %d x %d, in %lld ms", qUtf8Printable(shown), format.constData(),
        picture.width(), picture.height(), clock.elapsed());
    return {Status::Loaded, picture, std::move(frames)};
}

QImage PictureLoader::held(QImage picture)
{
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888;
    if (!picture.isNull() && picture.format() != format)
        picture.convertTo(format);
    return picture;
}
