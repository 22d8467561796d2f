/*
 * While its menu entry is ticked, runs grid detection on each file the list reports as shown,
 * unless that file is to be passed over. The guess is posted as an intent, detection runs aside
 * while the queue waits, and a sure result is posted as a write into the two boxes.
 */
#include "main_window/gridguessing.h"

#include "detection/griddetection.h"
#include "files/filelistmodel.h"
#include "intents/intentqueue.h"
#include "main_window/runaside.h"
#include "main_window/viewactions.h"
#include "viewer/gridmodel.h"
#include "viewer/viewermodel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <utility>

using namespace Qt::StringLiterals;

GridGuessing::GridGuessing(ViewActions &actions, Boxes boxes, ViewerModel &viewer, GridModel &grid,
    FileListModel &files, IntentQueue &intents, BackgroundWork &work, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
    , m_viewer(viewer)
    , m_grid(grid)
    , m_intents(intents)
    , m_work(work)
{
    QMenu *menu = actions.menu();
    menu->addSeparator();
    m_toggle = menu->addAction(u"ﾌｧｲﾙごとに分割数を検出"_s);
    m_toggle->setObjectName(u"actionGuessEveryFile"_s);
    m_toggle->setCheckable(true);
    setObjectName(u"gridGuessing"_s);
    connect(&files, &FileListModel::fileShown, this, [this] {
        // The flag is used up by the next file even while the entry is unticked.
        if (std::exchange(m_passOver, false))
            return;
        if (isOn())
            m_intents.postNext([this] { guessShownFile(); });
    });
}

void GridGuessing::setOn(bool on)
{
    m_toggle->setChecked(on);
}

bool GridGuessing::isOn() const
{
    return m_toggle->isChecked();
}

void GridGuessing::guessShownFile()
{
    // Leaving here takes no wait and emits no guessed().
    if (m_grid.isLocked() || m_viewer.state().Playing || m_viewer.showsFrames())
        return;
    const QImage picture = m_viewer.picture();
    const std::function<void()> resume = m_intents.wait();
    runAside<GridGuess>(
        m_work, BackgroundWork::Kind::Helper, this, [picture] { return detectGrid(picture); },
        [this, key = picture.cacheKey(), resume](const GridGuess &guess) {
            // The key tells whether the picture examined is still the one shown; a guess for
            // another is dropped.
            const bool written = guess.sure && m_viewer.picture().cacheKey() == key && !m_grid.isLocked();
            if (written) {
                // Posted before resume(), so that the write is in the queue when the waiting
                // intents are let go.
                m_intents.postNext([this, guess] {
                    m_boxes.columns->setText(QString::number(guess.columns));
                    m_boxes.rows->setText(QString::number(guess.rows));
                });
            }
            // Called for unsure guesses too, or the queue would go on waiting.
            resume();
            Q_EMIT guessed(written);
        });
}
