#pragma once

#include "main_window/exportdialogs.h"

// The real dialogs: the platform's file and folder dialogs, and a warning message box.
class SystemExportDialogs final : public ExportDialogs
{
public:
    QString cellFile(QWidget *parent, const QString &suggested) override;
    QString cellFiles(QWidget *parent, const QString &suggested) override;
    QString animationFile(QWidget *parent, const QString &suggested) override;
    void showError(QWidget *parent, const QString &text) override;
};
