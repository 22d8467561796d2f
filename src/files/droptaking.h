#pragma once

#include "viewer/viewerstate.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class BackgroundWork;
class FileListModel;
class IntentQueue;

// A drop on its way to the file list: what its names stand for is found off the window's thread (a
// dropped folder for the pictures in it, as namedfiles lists them; a long file list read from its
// addresses), while the drop keeps its place among the events, as any reading does. Every other name is
// handed on as it came, for the list's rules to take or pass over.
class DropTaking : public QObject
{
    Q_OBJECT

public:
    DropTaking(IntentQueue &intents, BackgroundWork &work, FileListModel &files, QObject *parent = nullptr);

    void takeFiles(const QList<ListedFile> &names);
    // A text/uri-list of some thousands of names, which takes a noticeable time to read.
    void takeLongList(const QByteArray &uriList);

private:
    void take(std::function<QList<ListedFile>()> names);

    IntentQueue &m_intents;
    BackgroundWork &m_work;
    FileListModel &m_files;
};
