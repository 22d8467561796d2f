#pragma once

#include <QDialog>

#include <array>

class AboutPlatform;
class LinkLabel;
class QLabel;
class QPushButton;

// The About dialog: the program icon, title, version, description, the author's rights notice, a link to
// the author's web page and a disclaimer; it starts the system information tool on request. It keeps no
// state between openings: each opening creates it anew, and its load step fills caption, version and title.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(AboutPlatform &platform, QWidget *owner = nullptr);

private:
    void createControls();
    void load();
    // Starts the system information tool, or says that it is not available. The dialog stays open.
    void StartSysInfo();

    AboutPlatform &m_platform;

    QLabel *picIcon = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    LinkLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    // The etched separator: index 1 the grey line, index 0 the white line below it.
    std::array<QWidget *, 2> Line1 {};
    QLabel *lblDescription = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDisclaimer = nullptr;
};
