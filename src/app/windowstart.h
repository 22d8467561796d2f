#pragma once

#include "app/commandline.h"
#include "detection/griddetection.h"
#include "files/namedfiles.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MainWindow;

// Hands what the command line names to the shown window: the texts of the grid and interval boxes first,
// typed into them so that their rules apply, then the files as a drop of them. What the names stand for is
// found off the window's thread first: a folder stands for its pictures, and a name of nothing that can be
// read is told and left out. With --grid auto the first readable file is then read off the window's
// thread as well, the grid guessed from it and typed into the boxes when the guess is sure, and only then
// are the files handed over, so that their first cut has that grid. A drop made meanwhile is what the user
// wants now, and the command line's files and grid give way to it.
class WindowStart : public QObject
{
    Q_OBJECT

public:
    // One line for stderr: a name left out, the grid could not be guessed.
    using Report = std::function<void(const QString &message)>;

    WindowStart(MainWindow &window, CommandLine line, Report report, QObject *parent = nullptr);

    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // Everything was handed over to the window, or given up.
    void finished();

private:
    struct Guess
    {
        QString file; // the file guessed from, as shown; empty when none could be read
        GridGuess grid;
    };
    [[nodiscard]] static Guess guessFromFirstReadable(
        const QList<ListedFile> &files, const std::shared_ptr<const std::atomic_bool> &cancelled);
    void listed(const namedfiles::Listing &listing);
    void handOver(const std::optional<Guess> &guess);

    MainWindow &m_window;
    CommandLine m_line;
    Report m_report;
    bool m_dropSeen = false;
};
