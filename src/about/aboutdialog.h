#pragma once

class QWidget;

// Opens the About dialog modally, owned by owner, and returns once it has been closed. Every call creates
// the dialog anew over the real platform and destroys it after it closes.
void showAboutDialog(QWidget *owner);
