#include "app/windowstart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "background/backgroundwork.h"
#include "files/droppedfiles.h"
#include "files/namedfiles.h"
#include "main_window/mainwindow.h"
#include "reading/pictureloader.h"

using namespace Qt::StringLiterals;

WindowStart::WindowStart(MainWindow &window, CommandLine line, Report report, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_line(std::move(line))
    , m_report(std::move(report))
{ }

void WindowStart::start()
{
    if (m_line.intervalText)
        m_window.typeIntoBox(MainWindow::TextBox::Interval, *m_line.intervalText);
    if (m_line.frames)
        m_window.showFramesAsCells(true);
    // Every file the window shows is guessed: the first readable one of the command line by the guess below,
    // which says on standard error when it cannot be told, the others as they are shown.
    if (m_line.detectGrid)
        m_window.guessEveryFile(true);
    if (m_line.columnsText)
        m_window.typeIntoBox(MainWindow::TextBox::Columns, *m_line.columnsText);
    if (m_line.rowsText)
        m_window.typeIntoBox(MainWindow::TextBox::Rows, *m_line.rowsText);
    if (m_line.files.isEmpty()) {
        if (m_line.detectGrid)
            m_report(u"--grid auto: no file was named to find the grid in."_s);
        Q_EMIT finished();
        return;
    }
    QCoreApplication::instance()->installEventFilter(this);
    // The window's thread never waits on a file: what the names stand for is found elsewhere (a folder
    // may be slow to list) and handed back as an event, unless the start has gone by then.
    m_window.work().start(BackgroundWork::Kind::Helper,
        [self = QPointer<WindowStart>(this), names = m_line.files,
            cancelled = m_window.work().flag(BackgroundWork::Kind::Helper)] {
            const namedfiles::Listing listing = namedfiles::list(
                names, namedfiles::Unreadable::LeaveOut, droppedfiles::MaxFiles, cancelled.get());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, listing] {
                    if (self)
                        self->listed(listing);
                },
                Qt::QueuedConnection);
        });
}

void WindowStart::listed(const namedfiles::Listing &listing)
{
    for (const QString &note : listing.notes)
        m_report(note);
    m_line.files = listing.files;
    if (m_dropSeen || m_line.files.isEmpty() || !m_line.detectGrid) {
        if (m_line.detectGrid && m_line.files.isEmpty() && !m_dropSeen)
            m_report(u"--grid auto: none of the names is a picture that can be read; the boxes keep their "
                     u"counts."_s);
        handOver(std::nullopt);
        return;
    }
    // The guess runs beside the window's own readings (a drop made meanwhile is read at once), and is
    // cancelled with them.
    m_window.work().start(BackgroundWork::Kind::Export,
        [self = QPointer<WindowStart>(this), files = m_line.files,
            cancelled = m_window.work().flag(BackgroundWork::Kind::Reading)] {
            const Guess guess = guessFromFirstReadable(files, cancelled);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, guess] {
                    if (self)
                        self->handOver(guess);
                },
                Qt::QueuedConnection);
        });
}

bool WindowStart::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Drop)
        m_dropSeen = true;
    return QObject::eventFilter(watched, event);
}

WindowStart::Guess WindowStart::guessFromFirstReadable(
    const QList<ListedFile> &files, const std::shared_ptr<const std::atomic_bool> &cancelled)
{
    PictureLoader::Options options;
    options.cancelled = cancelled;
    for (const ListedFile &file : files.first(std::min(files.size(), droppedfiles::MaxFiles))) {
        if (cancelled->load())
            return {};
        const PictureLoader::Result loaded = PictureLoader::load(file.nativePath, options);
        if (loaded.status == PictureLoader::Status::Loaded)
            return {file.shownPath, detectGrid(loaded.picture)};
    }
    return {};
}

void WindowStart::handOver(const std::optional<Guess> &guess)
{
    QCoreApplication::instance()->removeEventFilter(this);
    // A drop made meanwhile is what the user wants now: the command line's files and grid give way to it.
    if (m_dropSeen) {
        Q_EMIT finished();
        return;
    }
    if (guess && guess->file.isEmpty()) {
        m_report(
            u"--grid auto: none of the files is a picture that can be read; the boxes keep their counts."_s);
    } else if (guess && !guess->grid.sure) {
        m_report(
            u"--grid auto: the grid of %1 could not be told for sure; the boxes keep their counts."_s.arg(
                guess->file));
    } else if (guess) {
        m_window.typeIntoBox(MainWindow::TextBox::Columns, QString::number(guess->grid.columns));
        m_window.typeIntoBox(MainWindow::TextBox::Rows, QString::number(guess->grid.rows));
    }
    if (guess && !guess->file.isEmpty())
        m_window.passOverNextGuess(); // the file the list shows first, guessed above
    if (!m_line.files.isEmpty())
        m_window.openFiles(m_line.files);
    Q_EMIT finished();
}
