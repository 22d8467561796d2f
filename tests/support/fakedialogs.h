#pragma once

#include "main_window/exportdialogs.h"

#include <QStringList>

namespace windowtesting {

// Answers the save dialogs as the test says, and keeps what the window asked and the errors it showed.
class FakeDialogs final : public ExportDialogs
{
public:
    QString fileAnswer;
    QString filesAnswer;
    QStringList asked; // the suggested paths and start folders, in order
    QStringList errors;

    QString cellFile(QWidget *, const QString &suggested) override { return answer(suggested, fileAnswer); }
    QString cellFiles(QWidget *, const QString &suggested) override { return answer(suggested, filesAnswer); }
    QString animationFile(QWidget *, const QString &suggested) override
    {
        return answer(suggested, fileAnswer);
    }
    void showError(QWidget *, const QString &text) override { errors.append(text); }

private:
    QString answer(const QString &suggested, const QString &given)
    {
        asked.append(suggested);
        return given;
    }
};

} // namespace windowtesting
