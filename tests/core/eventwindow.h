#pragma once

#include <QHash>

#include "modelfixture.h"

// A window over the models, for the event-order tests: what the window adds to them, and the events of a
// script given to it.
namespace eventwindow {

using namespace Qt::StringLiterals;

// What the window adds to the models: the three boxes with their spinners, the enabled state of every
// control, the play button's face, the status bar, the thumbnail and the counters, wired as the window
// wires them. Input reaches it as the window's input does: at once while nothing waits, otherwise held in
// the queue and delivered, in order, when the reading ends (see main_window/inputhold).
template<typename Source>
struct Window
{
    struct Box
    {
        QString text;
        int spinner;
        int spinnerMax;
    };

    ModelsOver<Source> m;
    Box columns {u"4"_s, 4, 30};
    Box rows {u"4"_s, 4, 20};
    Box interval {u"0.5"_s, 5, 100};
    QString face = u"PLAY"_s;
    QString status;
    QString thumbnail = u"start"_s;
    QString cellCount = u"16"_s;
    QString cell = u"empty"_s; // the view's start box, which a withdrawn first look shows again
    QString counters = u"1/1 1/1"_s;

    Window()
    {
        QObject::connect(
            &m.grid, &GridModel::columnsCorrected, [this](const QString &t) { columns.text = t; });
        QObject::connect(&m.grid, &GridModel::rowsCorrected, [this](const QString &t) { rows.text = t; });
        QObject::connect(&m.grid, &GridModel::columnsAccepted, [this](int n) { columns.spinner = n; });
        QObject::connect(&m.grid, &GridModel::rowsAccepted, [this](int n) { rows.spinner = n; });
        QObject::connect(&m.playback, &PlaybackModel::intervalTextChanged,
            [this](const QString &t) { interval.text = t; });
        QObject::connect(&m.playback, &PlaybackModel::playingChanged,
            [this](bool on) { face = on ? u"STOP"_s : u"PLAY"_s; });
        QObject::connect(
            &m.files, &FileListModel::statusTextChanged, [this](const QString &t) { status = t; });
        QObject::connect(&m.viewer, &ViewerModel::pictureChanged, [this](const QImage &picture) {
            thumbnail = modelfixture::describe(Cell {picture, picture.rect()});
        });
        QObject::connect(
            &m.viewer, &ViewerModel::cellCountChanged, [this](const QString &t) { cellCount = t; });
        QObject::connect(&m.viewer, &ViewerModel::cellShown,
            [this](const Cell &shown) { cell = modelfixture::describe(shown); });
        QObject::connect(&m.viewer, &ViewerModel::countersChanged,
            [this](const QString &c, const QString &f) { counters = c % u' ' % f; });
    }

    [[nodiscard]] bool buttonsEnabled() const { return m.files.hasFile(); }
    [[nodiscard]] bool gridEnabled() const { return m.files.hasFile() && !m.grid.isLocked(); }

    // Called with each event's number as it is delivered.
    std::function<void()> delivered = [] {
    };

    // Input from the user: held while an intent waits, as the window's input filter holds it, with what
    // the window foresees of it (main_window/inputforesight).
    void input(std::function<void()> deliver, Foreseen foreseen = {})
    {
        const auto deliverAndLog = [this, deliver = std::move(deliver), log = delivered] {
            log();
            deliver();
        };
        if (m.intents.holdsBack())
            m.intents.post(deliverAndLog, foreseen);
        else
            deliverAndLog();
    }

    void click(void (Window::*button)())
    {
        // A click on a cell button is a cell step: the button is enabled once the file read is taken.
        const Foreseen::Kind step = button == &Window::nextCell ? Foreseen::Kind::NextCell
            : button == &Window::previousCell                   ? Foreseen::Kind::PreviousCell
                                                                : Foreseen::Kind::Unknown;
        input([this, button] { (this->*button)(); }, {step, {}});
    }
    void nextCell()
    {
        if (buttonsEnabled())
            m.viewer.nextCell();
    }
    void previousCell()
    {
        if (buttonsEnabled())
            m.viewer.previousCell();
    }
    void nextFile()
    {
        if (buttonsEnabled())
            m.files.showNextFile();
    }
    void previousFile()
    {
        if (buttonsEnabled())
            m.files.showPreviousFile();
    }
    void reset()
    {
        if (buttonsEnabled())
            m.files.firstFile();
    }
    void play()
    {
        if (buttonsEnabled())
            m.playback.toggle();
    }

    // A change of a box's text, as a key or a spinner makes it; the box's rules hear it.
    void edit(Box &box, const QString &text)
    {
        if (box.text == text)
            return; // a line edit reports changes only
        box.text = text;
        if (&box == &columns)
            m.grid.columnsEdited(text);
        else if (&box == &rows)
            m.grid.rowsEdited(text);
        else
            m.playback.intervalEdited(text);
    }
    [[nodiscard]] bool enabled(const Box &box) const { return &box == &interval || gridEnabled(); }
    void type(Box &box, const QString &key)
    {
        input([this, &box, key] {
            if (!enabled(box))
                return;
            edit(box,
                key == u"<-"          ? box.text.chopped(std::min<qsizetype>(1, box.text.size()))
                    : key == u"clear" ? QString()
                                      : box.text + key);
        });
    }
    void spinUp(Box &box)
    {
        input([this, &box] {
            if (!enabled(box) || box.spinner >= box.spinnerMax)
                return;
            ++box.spinner;
            if (&box == &interval) {
                m.playback.spinnerChanged(box.spinner);
                return;
            }
            edit(box, QString::number(box.spinner));
        });
    }
    // The timer ticks only while it runs, with the queue's rule for ticks.
    void tick()
    {
        if (!m.playback.isTicking())
            return;
        m.intents.postTick([this, log = delivered] {
            log();
            m.playback.tick();
        });
    }
    // A drop is taken as it comes, as the window's drop filter takes it.
    void drop(const QList<ListedFile> &files) { m.files.takeDrop(files); }

    // Everything a user sees, and what the rules count.
    [[nodiscard]] QString observed() const
    {
        const ViewerState &s = m.state();
        const auto on = [](bool enabled) {
            return enabled ? u"on"_s : u"off"_s;
        };
        return u"%1 %2 | thumb %3 count %4 | boxes [%5|%6|%7] spin %8 %9 %10 | buttons %11 grid %12 | %13 | "
               u"%14 | file %15/%16 cell %17/%18 %19"_s
                   .arg(cell, counters, thumbnail, cellCount, columns.text, rows.text, interval.text)
                   .arg(columns.spinner)
                   .arg(rows.spinner)
                   .arg(interval.spinner)
                   .arg(on(buttonsEnabled()))
                   .arg(on(gridEnabled()))
                   .arg(face, status)
                   .arg(s.FileNum)
                   .arg(s.FileMax)
                   .arg(s.PicNum)
                   .arg(s.MaxNum)
                   .arg(m.playback.isTicking() ? u"ticking"_s : u"still"_s);
    }
};

using SyncWindow = Window<modelfixture::SyncSource>;
using HeldWindow = Window<modelfixture::HeldSource>;

// A drop's entries with their own paths, so that no two drops share a file: entry i of drop d is file
// 10 * d + i of the fixture's pictures.
template<typename Source>
QList<ListedFile> dropList(Window<Source> &w, int drop, const QList<Status> &outcomes, int columns, int rows)
{
    QList<ListedFile> entries;
    for (int i = 0; i < outcomes.size(); ++i) {
        const int file = 10 * drop + i;
        const QByteArray path = "d" + QByteArray::number(drop) + "/" + modelfixture::pathOf(i);
        PictureLoader::Result result {outcomes.at(i), {}};
        if (result.status == Status::Loaded)
            result.picture = modelfixture::gridPicture(file, columns, rows);
        w.m.loader.results.insert(path, result);
        entries.append({path, QString::fromLatin1(path)});
    }
    return entries;
}

// One event of a script, given to a window.
struct Event
{
    enum class Kind { Click, Type, SpinUp, Tick, Drop } kind;
    QString what; // the button, the box, the key
    QList<Status> outcomes; // of a drop
    int columns = 4;
    int rows = 4;
};

template<typename Source>
void give(Window<Source> &w, const Event &e, int dropNumber)
{
    using W = Window<Source>;
    const auto box = [&w](const QString &name) -> typename W::Box & {
        return name == u"columns" ? w.columns : name == u"rows" ? w.rows : w.interval;
    };
    switch (e.kind) {
    case Event::Kind::Click: {
        static const QHash<QString, void (W::*)()> buttons {{u">"_s, &W::nextCell},
            {u"<"_s, &W::previousCell}, {u"N"_s, &W::nextFile}, {u"P"_s, &W::previousFile},
            {u"R"_s, &W::reset}, {u"T"_s, &W::play}};
        w.click(buttons.value(e.what));
        break;
    }
    case Event::Kind::Type: {
        const qsizetype space = e.what.indexOf(u' ');
        w.type(box(e.what.left(space)), e.what.mid(space + 1));
        break;
    }
    case Event::Kind::SpinUp:
        w.spinUp(box(e.what));
        break;
    case Event::Kind::Tick:
        w.tick();
        break;
    case Event::Kind::Drop:
        w.drop(dropList(w, dropNumber, e.outcomes, e.columns, e.rows));
        break;
    }
}

} // namespace eventwindow
