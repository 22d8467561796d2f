#include "about/aboutdialog.h"

#include "about/frmabout.h"
#include "about/systemaboutplatform.h"

void showAboutDialog(QWidget *owner)
{
    SystemAboutPlatform platform;
    frmAbout dialog(platform, owner);
    dialog.exec();
}
