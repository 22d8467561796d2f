/*
 * Compares the Japanese that Qt shows once a main window exists with the entries of Qt's own
 * qtbase_ja catalogue. init gives each test a fresh folder and window, and cleanup waits for
 * background work before it drops the window. One test looks up single texts and message box
 * buttons; the other drives a real export through the file dialog and the error box. initTestCase
 * has to run before the first window, since it also checks that Qt still speaks English then.
 */
#include "windowtesting.h"

#include "about/modalwatcher.h"
#include "background/backgroundwork.h"
#include "main_window/viewactions.h"
#include "viewer/thumbnailview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace windowtesting;

// The window speaks Japanese only: Qt's own dialogs and buttons too, whatever the locale (the tests run in
// C.UTF-8). What Qt should say is read from Qt's Japanese translations themselves.
class TestWindowLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void qtTextsAreJapanese_data();
    void qtTextsAreJapanese();
    void saveDialogAndErrorBoxAreJapanese();

private:
    // Qt's Japanese for a text, checked to be a translation.
    QString japanese(const char *context, const char *text) const;

    // Installed, it would answer QCoreApplication::translate itself, and the comparisons would
    // pass without the window's doing.
    QTranslator m_reference; // read here, never installed
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void TestWindowLanguage::initTestCase()
{
    QVERIFY2(m_reference.load(u"qtbase_ja"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
        "Qt's Japanese translations are installed");
    // Before the window Qt speaks English here.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), u"Look in:"_s);
}

void TestWindowLanguage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = showWindow();
}

void TestWindowLanguage::cleanup()
{
    // Work still running may use the window, so it is given time to end first. The null check
    // covers a window that was never made.
    QTRY_VERIFY(!m_window || !m_window->work().isBusy());
    m_window.reset();
}

QString TestWindowLanguage::japanese(const char *context, const char *text) const
{
    // A missing entry comes back empty, and one equal to the English proves nothing. Either ends
    // the program, so a comparison can't pass on two English texts.
    const QString translated = m_reference.translate(context, text);
    if (translated.isEmpty() || translated == QString::fromUtf8(text))
        qFatal("no Japanese for %s", text);
    return translated;
}

void TestWindowLanguage::qtTextsAreJapanese_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("Look in") << "QFileDialog"_ba
                             << "Look in:"_ba;
    // The ampersand belongs to the key: a lookup needs the exact source text under its context.
    QTest::addRow("File name") << "QFileDialog"_ba
                               << "File &name:"_ba;
    QTest::addRow("replace?") << "QFileDialog"_ba
                              << "%1 already exists.\nDo you want to replace it?"_ba;
    // Standard buttons take their texts from this context, not from that of the dialog they are
    // in.
    QTest::addRow("Cancel") << "QPlatformTheme"_ba
                            << "Cancel"_ba;
    QTest::addRow("Yes") << "QPlatformTheme"_ba
                         << "&Yes"_ba;
}

void TestWindowLanguage::qtTextsAreJapanese()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, text);
    // Without an installed translation the left side is the English source, which japanese() never
    // returns.
    QCOMPARE(QCoreApplication::translate(context.constData(), text.constData()),
        japanese(context.constData(), text.constData()));
    QMessageBox box(QMessageBox::Warning, u"Sorvane"_s, u"テスト"_s, QMessageBox::Cancel | QMessageBox::Yes);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), japanese("QPlatformTheme", "Cancel"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), japanese("QPlatformTheme", "&Yes"));
}

void TestWindowLanguage::saveDialogAndErrorBoxAreJapanese()
{
    // The real dialogs: a file dialog for every cell, then the box that tells a taken name.
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString source = m_dir->filePath(u"burst.png"_s);
    QVERIFY(picture.save(source));
    dropFiles(thumbnail(*m_window), {source});
    QVERIFY(QDir(m_dir->path()).mkdir(u"cells"_s));
    // Choosing cells/burst.png leads to numbered names, the first being burst_01.png. With that
    // name taken the export must end in the error box.
    QFile taken(m_dir->filePath(u"cells/burst_01.png"_s));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();

    QStringList dialogTexts;
    QStringList filters;
    QString errorText;
    QStringList errorButtons;
    // The texts are only collected here and compared after the export: a QCOMPARE in the lambda
    // would leave the lambda, not the test.
    ModalWatcher watcher([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // These are the object names in Qt's own widget dialog; a native dialog has no such
            // children.
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                dialogTexts.append(dialog->findChild<QLabel *>(QString::fromLatin1(name))->text());
            auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
            dialogTexts.append(buttons->button(QDialogButtonBox::Cancel)->text());
            filters = dialog->nameFilters();
            dialog->selectFile(m_dir->filePath(u"cells/burst.png"_s));
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept(); // as the Save button does
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            errorText = box->text();
            for (QAbstractButton *button : box->buttons())
                errorButtons.append(button->text());
            box->accept();
        } else {
            modal->close();
        }
    });
    // Set up before the key press, so that the signal can't be missed.
    QSignalSpy finished(control<ViewActions>(*m_window, "viewActions"), &ViewActions::exportFinished);
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QTRY_VERIFY(!errorText.isEmpty());

    QCOMPARE(dialogTexts,
        QStringList({japanese("QFileDialog", "Look in:"), japanese("QFileDialog", "File &name:"),
            japanese("QFileDialog", "Files of type:"), japanese("QPlatformTheme", "Cancel")}));
    QCOMPARE(filters, QStringList({u"PNG (*.png)"_s, u"JPEG (*.jpg *.jpeg)"_s, u"WebP (*.webp)"_s}));
    // japanese() would abort on a translation equal to the English, so this one is read directly.
    const QString ok = m_reference.translate("QPlatformTheme", "OK"); // may be "OK" in Japanese too
    QCOMPARE(errorButtons, QStringList {ok.isEmpty() ? u"OK"_s : ok});
    QVERIFY2(errorText.startsWith(u"全ての画像を保存できませんでした｡\n"_s), qPrintable(errorText));
    // Nothing in Latin letters but the path.
    QString rest = errorText;
    rest.remove(QDir::toNativeSeparators(m_dir->filePath(u"cells/burst_01.png"_s)));
    QVERIFY2(!rest.contains(QRegularExpression(u"[A-Za-z]"_s)), qPrintable(errorText));
    // Only the first name was taken, yet no other cell was written.
    QCOMPARE(QDir(m_dir->filePath(u"cells"_s)).entryList(QDir::Files), QStringList {u"burst_01.png"_s});
}

QTEST_MAIN(TestWindowLanguage)
#include "tst_windowlanguage.moc"
