/*
 * Turns a drop into one intent that holds its place in the queue while a helper thread works out
 * the files. Both entry points wrap their input in a function that yields the names, and the
 * shared path calls it on the helper. The result then returns to the application's thread, which
 * hands it to the file list.
 */
#include "files/droptaking.h"

#include "background/backgroundwork.h"
#include "files/droppedfiles.h"
#include "files/filelistmodel.h"
#include "files/namedfiles.h"
#include "intents/intentqueue.h"

#include <QCoreApplication>
#include <QPointer>

DropTaking::DropTaking(IntentQueue &intents, BackgroundWork &work, FileListModel &files, QObject *parent)
    : QObject(parent)
    , m_intents(intents)
    , m_work(work)
    , m_files(files)
{ }

void DropTaking::takeFiles(const QList<ListedFile> &names)
{
    // Captured by value, since the helper calls this after the caller has returned.
    take([names] { return names; });
}

void DropTaking::takeLongList(const QByteArray &uriList)
{
    take([uriList] { return droppedfiles::localFiles(uriList); });
}

void DropTaking::take(std::function<QList<ListedFile>()> names)
{
    m_intents.post([this, names = std::move(names)] {
        const std::function<void()> resume = m_intents.wait();
        // One more than the list holds, so that the list's rules see a drop cut short, and say so.
        m_work.start(BackgroundWork::Kind::Helper,
            [self = QPointer<DropTaking>(this), names, resume,
                cancelled = m_work.flag(BackgroundWork::Kind::Helper)] {
                const QList<ListedFile> files = namedfiles::list(
                    names(), namedfiles::Unreadable::Keep, droppedfiles::MaxFiles + 1, cancelled.get())
                                                    .files;
                // The application is the context because this object may be destroyed while the
                // helper runs; the guarded pointer is tested only back on the application's
                // thread.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, files, resume] {
                        if (!self)
                            return;
                        // Queued before resume(), so that the drop is already in place when the
                        // queue moves on.
                        self->m_intents.postNext([self, files] {
                            if (self)
                                self->m_files.takeDrop(files);
                        });
                        resume();
                    },
                    Qt::QueuedConnection);
            });
    });
}
