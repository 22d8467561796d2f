#pragma once

namespace windowlanguage {

// Gives the application Qt's own Japanese texts (qtbase_ja.qm in Qt's translations folder), whatever the
// locale, so that what Qt makes for the window (the file dialogs, the buttons of message boxes, the boxes'
// context menus) speaks the window's language. Done once per application; false where Qt's translations
// are not installed, which is said once on stderr (Qt's texts then stay English).
bool useJapanese();

} // namespace windowlanguage
