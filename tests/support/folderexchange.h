#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

// Exchanges a folder with a symbolic link to another folder (renameat2 with RENAME_EXCHANGE), over and
// over, from the moment a given file appears in the folder until it is stopped. A writer that looks the
// folder's path up again for each file follows the link into the other folder about half the time; one
// that opened the folder once keeps writing into it under whatever name it has by then.
class FolderExchange
{
public:
    // folder and link: the paths to exchange; firstFile: a file in folder whose arrival starts it.
    FolderExchange(const QString &folder, const QString &link, const QString &firstFile)
        : m_folder(QFile::encodeName(folder))
        , m_link(QFile::encodeName(link))
        , m_firstFile(QFile::encodeName(firstFile))
        , m_thread([this] { run(); })
    { }

    FolderExchange(const FolderExchange &) = delete;
    FolderExchange &operator=(const FolderExchange &) = delete;

    // Stops, and gives the folder its own name back.
    ~FolderExchange() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_exchanges % 2 != 0 && exchange())
            ++m_exchanges;
    }

    // How many times the two names were exchanged.
    [[nodiscard]] int exchanges() const { return m_exchanges; }
    [[nodiscard]] bool started() const { return m_started; }

private:
    bool exchange() const
    {
        return ::renameat2(AT_FDCWD, m_folder.constData(), AT_FDCWD, m_link.constData(), RENAME_EXCHANGE)
            == 0;
    }

    void run()
    {
        // The first file of the export marks that the writer has taken its folder (10 s at most).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat info
        { };
        while (!m_stop && ::lstat(m_firstFile.constData(), &info) != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::yield();
        }
        m_started = true;
        while (!m_stop) {
            if (exchange())
                ++m_exchanges;
        }
    }

    const QByteArray m_folder;
    const QByteArray m_link;
    const QByteArray m_firstFile;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_started = false;
    std::atomic<int> m_exchanges = 0;
    std::thread m_thread;
};
