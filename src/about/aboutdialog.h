#pragma once

#include <QDialog>

#include <array>

class AboutPlatform;
class LinkLabel;
class QLabel;
class QPushButton;

// The About dialog: the program icon, title, version, description, the author's rights notice, a link to
// the author's web page and a disclaimer; it starts the system information tool on request. It keeps no
// state between openings: each opening creates it anew and fills caption, version and title from the
// application's settings.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(AboutPlatform &platform, QWidget *owner = nullptr);

private:
    void createControls();
    void fillFromApplication();
    // Starts the system information tool, or says that it is not available. The dialog stays open.
    void startSystemInfo();

    AboutPlatform &m_platform;

    QLabel *m_icon = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_systemInfoButton = nullptr;
    LinkLabel *m_webLink = nullptr;
    QLabel *m_rightsNotice = nullptr;
    // The etched separator: index 1 the grey line, index 0 the white line below it.
    std::array<QWidget *, 2> m_separatorLines {};
    QLabel *m_description = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_disclaimer = nullptr;
};

// Opens the About dialog modally, owned by owner, and returns once it has been closed. Every call creates
// the dialog anew over the real platform and destroys it after it closes.
void showAboutDialog(QWidget *owner);
