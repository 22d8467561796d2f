#include "app/commandline.h"
#include "app/displaycheck.h"
#include "app/headlessexport.h"
#include "app/sheetexport.h"
#include "app/windowstart.h"
#include "main_window/mainwindow.h"

#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void report(const QString &message)
{
    print(stderr, u"sorvane: "_s + message + u'\n');
}

void nameApplication()
{
    QCoreApplication::setApplicationName(u"Sorvane"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A file that would grow past the file size limit (ulimit -f) fails its write with EFBIG, which the
    // export reports, instead of ending the program half way with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The command line is read before any application object exists: only the window needs a display.
    const CommandLine line =
        commandline::parse(commandline::arguments(argc, argv), commandline::workingDirectory());
    // Qt sees none of the arguments: a file's name is never taken for one of its own options.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};

    if (line.action != CommandLine::Action::Window) {
        QCoreApplication app(qtArgc, qtArgv);
        nameApplication();
        switch (line.action) {
        case CommandLine::Action::Help:
            print(stdout, commandline::helpText());
            return CommandLine::Success;
        case CommandLine::Action::Version:
            print(stdout, u"Sorvane "_s + QCoreApplication::applicationVersion() + u'\n');
            return CommandLine::Success;
        case CommandLine::Action::Export:
            return headlessexport::run(line, report);
        case CommandLine::Action::Sheet:
            return sheetexport::run(line, report);
        case CommandLine::Action::Error:
        case CommandLine::Action::Window:
            break;
        }
        report(line.error);
        print(stderr, u"Try 'sorvane --help' for the options.\n"_s);
        return CommandLine::UsageError;
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    // Qt would abort without a display: it is said in one line instead.
    if (const QString missing = displaycheck::missingDisplay(QProcessEnvironment::systemEnvironment());
        !missing.isEmpty()) {
        report(missing);
        return CommandLine::UsageError;
    }
#endif
    QApplication app(qtArgc, qtArgv);
    nameApplication();
    QGuiApplication::setDesktopFileName(u"io.github.sorvane.Sorvane"_s); // matches the desktop entry
    MainWindow window;
    WindowStart start(window, line, report);
    window.show();
    // The files are taken once the event loop runs, as a drop would be.
    QMetaObject::invokeMethod(&start, &WindowStart::start, Qt::QueuedConnection);
    // The window's end cancels what is read and waits a second at most, a save under way included.
    return QApplication::exec();
}
