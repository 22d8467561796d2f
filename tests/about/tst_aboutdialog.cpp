/*
 * Checks the About dialog's texts, look, keys, tool button and link on a window that is really
 * shown. init() builds a new in-memory platform and dialog for each test row, and the tests
 * compare what the platform recorded with the row's expectations. A modal window holds up the code
 * that opened it, so a watcher has to exist before the click or call, to inspect and close the
 * window from inside its event loop. One test opens the dialog through showAboutDialog() instead,
 * to cover its owner and its destruction.
 */
#include "about/aboutdialog.h"
#include "about/aboutsettings.h"
#include "about/registry.h"
#include "fakeaboutplatform.h"
#include "modalwatcher.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The path needs to exist only in the fake platform, so the tests run on systems without such a
// file.
const QString Tool = u"C:\\MSInfo\\msinfo32.exe"_s;
// The caption after loading: the title and the words "version information".
const QString Caption = u"Sorvane"_s + u"のﾊﾞｰｼﾞｮﾝ情報"_s;

// What a message box showed.
struct Message
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QWidget *owner = nullptr;
};

// Records every message box that opens while it lives and closes it with its OK button.
class MessageCatcher
{
public:
    MessageCatcher()
        : m_watcher([this](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box == nullptr)
                return;
            // The contents are copied before the click below, because the box may be gone when the
            // test reads them.
            Message seen {box->windowTitle(), box->text(), box->icon(), {}, box->parentWidget()};
            for (QAbstractButton *button : box->buttons())
                seen.buttons << box->standardButton(button);
            messages << seen;
            // A box without an OK button is rejected instead; left open, it would keep the test
            // waiting.
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        })
    { }

    QList<Message> messages;

private:
    // Declared after the list, so it is destroyed first and its timer cannot add to a list that is
    // gone.
    ModalWatcher m_watcher;
};

// The tool is recorded under the first key and starts.
void installTool(FakeAboutPlatform &platform)
{
    // The registry value, the file and the startable program are separate entries in the fake, so
    // a test can take one away and keep the others.
    platform.fakeRegistry.setString(
        registry::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", Tool.toStdString());
    platform.files.insert(Tool);
    platform.programs.insert(Tool);
}

// Reads the text as a property, so labels and buttons need no cast. A missing control gives a text
// with its name, which makes the comparison fail with a useful message.
QString textOf(const QWidget *dialog, const QString &name)
{
    const QObject *control = dialog->findChild<QObject *>(name);
    if (control == nullptr)
        return u"(no control %1)"_s.arg(name);
    return control->property("text").toString();
}

} // namespace

class AboutDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void textsAtLoad_data();
    void textsAtLoad();
    void loadsAtEveryOpening();
    void iconAndFixedBorder();
    void keys_data();
    void keys();
    void systemInformation_data();
    void systemInformation();
    void linkOpensTheAddress();

private:
    // The dialog is built on a reference to the platform, so the platform is declared first and
    // outlives it.
    std::unique_ptr<FakeAboutPlatform> m_platform;
    std::unique_ptr<AboutDialog> m_dialog;
};

void AboutDialogTest::init()
{
    m_platform = std::make_unique<FakeAboutPlatform>();
    m_dialog = std::make_unique<AboutDialog>(*m_platform);
    m_dialog->show();
    m_dialog->activateWindow();
    // Focus and key presses depend on an active window; when this check fails, Qt Test does not
    // run the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void AboutDialogTest::cleanup()
{
    // The dialog goes first, while the platform it refers to still exists.
    m_dialog.reset();
    m_platform.reset();
}

void AboutDialogTest::textsAtLoad_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");

    // An empty control name stands for the window title, which textsAtLoad() reads from the dialog
    // itself.
    QTest::newRow("caption") << QString() << Caption;
    QTest::newRow("lblVersion") << u"lblVersion"_s << u"Version 1.0.0"_s;
    QTest::newRow("lblTitle") << u"lblTitle"_s << u"Sorvane"_s;
    QTest::newRow("lblDescription") << u"lblDescription"_s << u"連写画像の連続表示ﾌﾟﾛｸﾞﾗﾑ"_s;
    QTest::newRow("lblDisclaimer") << u"lblDisclaimer"_s << u"本ﾌﾟﾛｸﾞﾗﾑはﾌﾘｰｿﾌﾄです｡"_s;
    // This row and the next take their text from the settings, so they check that the label shows
    // the constant, not its wording.
    QTest::newRow("Label1") << u"Label1"_s << aboutsettings::RightsNotice.toString();
    QTest::newRow("Label2") << u"Label2"_s << aboutsettings::AuthorUrl.toString();
    QTest::newRow("cmdOK") << u"cmdOK"_s << u"OK"_s;
    QTest::newRow("cmdSysInfo") << u"cmdSysInfo"_s << u"ｼｽﾃﾑ情報(&S)..."_s;
}

void AboutDialogTest::textsAtLoad()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QCOMPARE(control.isEmpty() ? m_dialog->windowTitle() : textOf(m_dialog.get(), control), text);
}

// At 15 twips a pixel, 5730 x 3555 twips make the 382 x 237 pixels expected here.
void AboutDialogTest::iconAndFixedBorder()
{
    // The program icon in a box that sizes itself to it, inside a two-pixel sunken border.
    const auto *icon = m_dialog->findChild<QLabel *>(u"picIcon"_s);
    QVERIFY(icon);
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
    // An opaque pixel in the middle shows that the icon was really drawn, not left as an empty
    // pixmap of the right size.
    QCOMPARE(icon->pixmap().toImage().pixelColor(16, 16).alpha(), 255);
    // The 32 pixels of the icon and 2 of border on either side make 36.
    QCOMPARE(icon->geometry(), QRect(16, 16, 36, 36));
    QVERIFY(!m_dialog->windowIcon().isNull());
    // 5730 x 3555 twips, not resizable, without minimize or maximize box.
    QCOMPARE(m_dialog->size(), QSize(382, 237));
    // Equal limits are what keeps the window from being resized.
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void AboutDialogTest::loadsAtEveryOpening()
{
    QWidget owner;
    owner.show();
    // The second round shows that a dialog opened after an earlier one was closed gets its texts
    // again.
    for (int opening = 1; opening <= 2; ++opening) {
        // QPointer turns null when the dialog is deleted, which the last check of the round relies
        // on.
        QPointer<QWidget> dialog;
        QStringList texts;
        bool ownedModally = false;
        // The handler only collects: a failed QVERIFY inside the lambda would return from the
        // lambda, not from the test.
        const ModalWatcher watcher([&](QWidget *modal) {
            dialog = modal;
            texts << modal->windowTitle() << textOf(modal, u"lblVersion"_s) << textOf(modal, u"lblTitle"_s);
            ownedModally = modal->parentWidget() == &owner && modal->isModal();
            // Closing the dialog ends its event loop and lets showAboutDialog() return.
            QTest::keyClick(modal, Qt::Key_Escape);
        });

        showAboutDialog(&owner);

        // Checked first, since a dialog that never opened would also leave the pointer null and
        // pass the last check.
        QVERIFY2(!texts.isEmpty(), "the dialog did not open");
        QCOMPARE(texts, (QStringList {Caption, u"Version 1.0.0"_s, u"Sorvane"_s}));
        QVERIFY(ownedModally);
        QVERIFY2(dialog.isNull(), "the dialog is not destroyed after it closed");
    }
}

// Tab goes from cmdOK to picIcon, then cmdSysInfo, and the third press is back at cmdOK. Enter
// closes the dialog except on cmdSysInfo, where it starts the tool.
void AboutDialogTest::keys_data()
{
    QTest::addColumn<int>("tabs"); // Tab presses after opening
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("starts"); // starts of the system information tool

    QTest::newRow("Esc at opening") << 0 << u"cmdOK"_s << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Enter at opening") << 0 << u"cmdOK"_s << int(Qt::Key_Return) << true << 0;
    QTest::newRow("keypad Enter at opening") << 0 << u"cmdOK"_s << int(Qt::Key_Enter) << true << 0;
    QTest::newRow("Enter on picIcon") << 1 << u"picIcon"_s << int(Qt::Key_Return) << true << 0;
    QTest::newRow("Esc on cmdSysInfo") << 2 << u"cmdSysInfo"_s << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Enter on cmdSysInfo") << 2 << u"cmdSysInfo"_s << int(Qt::Key_Return) << false << 1;
    QTest::newRow("Enter after a round") << 3 << u"cmdOK"_s << int(Qt::Key_Return) << true << 0;
}

void AboutDialogTest::keys()
{
    QFETCH(int, tabs);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(int, starts);

    // With the tool in place, Enter on cmdSysInfo leads to a start and not to a message box.
    installTool(*m_platform);
    const MessageCatcher catcher;
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    // The focus widget is asked for again at each press, because the press before has moved it.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->objectName(), focus);

    // A real keypad Enter carries the keypad modifier, so the simulated one does too.
    QTest::keyClick(focused, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(finished.size(), closes ? 1 : 0);
    QCOMPARE(m_dialog->isVisible(), !closes);
    QCOMPARE(m_platform->started.size(), starts);
    QVERIFY(catcher.messages.isEmpty());
}

// The message is due both when no tool is recorded and when a recorded one fails to start; only
// the second case makes a start attempt.
void AboutDialogTest::systemInformation_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("message");

    QTest::newRow("not recorded") << false << false << true;
    QTest::newRow("recorded, starts") << true << true << false;
    QTest::newRow("recorded, start fails") << true << false << true;
}

void AboutDialogTest::systemInformation()
{
    QFETCH(bool, recorded);
    QFETCH(bool, starts);
    QFETCH(bool, message);

    if (recorded)
        installTool(*m_platform);
    // The registry value and the file stay, so the tool is still found and its start is tried, but
    // the fake refuses it.
    if (!starts)
        m_platform->programs.clear();
    const MessageCatcher catcher;
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);

    QTest::mouseClick(m_dialog->findChild<QPushButton *>(u"cmdSysInfo"_s), Qt::LeftButton);

    // The fake records attempts before it answers, so a failed start is listed as well.
    QCOMPARE(m_platform->started, recorded ? QStringList {Tool} : QStringList {});
    QCOMPARE(catcher.messages.size(), message ? 1 : 0);
    // Also guards constFirst(), which must not be called on an empty list.
    if (message) {
        const Message &shown = catcher.messages.constFirst();
        QCOMPARE(shown.text, u"現時点ではｼｽﾃﾑ情報を使用できません"_s);
        QCOMPARE(shown.caption, u"Sorvane"_s);
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.buttons, QList<QMessageBox::StandardButton> {QMessageBox::Ok});
        QCOMPARE(shown.owner, m_dialog.get());
    }
    QCOMPARE(finished.size(), 0); // the dialog stays open
    QVERIFY(m_dialog->isVisible());
}

void AboutDialogTest::linkOpensTheAddress()
{
    // An unexpected message box would be closed and recorded here instead of holding up the test.
    const MessageCatcher catcher;
    auto *link = m_dialog->findChild<QLabel *>(u"Label2"_s);
    QVERIFY(link != nullptr);

    QTest::mouseClick(link, Qt::LeftButton);

    // The fake only records the address, so no browser opens during the test.
    QCOMPARE(m_platform->addresses, QStringList {aboutsettings::AuthorUrl.toString()});
    QVERIFY(catcher.messages.isEmpty());
    QVERIFY(m_platform->started.isEmpty());
    QVERIFY(m_dialog->isVisible());
}

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so its moc output has to be included below it.
QTEST_MAIN(AboutDialogTest)
#include "tst_aboutdialog.moc"
