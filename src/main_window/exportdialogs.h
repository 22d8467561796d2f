#pragma once

class QString;
class QWidget;

// What the window asks the user before it writes a cell or an animation, and how it tells of a failure.
// Behind an interface so that tests can answer in place of the modal dialogs. Nothing is written but
// where these answers say.
class ExportDialogs
{
public:
    virtual ~ExportDialogs() = default;

    // The file for one cell, offering PNG (the default), JPEG and WebP, starting at the suggested path.
    // The name has the suffix of its format; empty when the user cancelled. A file that exists was
    // confirmed to be replaced.
    virtual QString cellFile(QWidget *parent, const QString &suggested) = 0;
    // Where the numbered files of every cell go, asked as cellFile asks: the folder of the path, the
    // numbered names made of its base name, the format its suffix. Empty when cancelled. Nothing is
    // confirmed: the file named is not the one written.
    virtual QString cellFiles(QWidget *parent, const QString &suggested) = 0;
    // The file for an animation, GIF (the default) or WebP, as cellFile.
    virtual QString animationFile(QWidget *parent, const QString &suggested) = 0;

    virtual void showError(QWidget *parent, const QString &text) = 0;
};
