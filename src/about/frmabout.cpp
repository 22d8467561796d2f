/*
 * Lays out an About dialog in twips, scaled to pixels by the logical DPI, and wires its buttons
 * and link. Construction runs in a fixed order: createControls fills the control pointers, the
 * connections use them, and load overwrites the placeholder caption, title and version from
 * aboutsettings. Clicks on the link and on the system information button go through the
 * AboutPlatform reference, which is held but not owned, so the caller must keep the platform alive
 * as long as the dialog.
 */
#include "about/frmabout.h"

#include "about/aboutplatform.h"
#include "about/aboutsettings.h"
#include "about/linklabel.h"
#include "about/sysinfo.h"
#include "main_window/controlfactory.h"
#include "main_window/resourcepictures.h"
#include "main_window/twips.h"
#include "main_window/uifont.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Converted in the constructor; at 15 twips a pixel (96 DPI) it gives 382 x 237 pixels.
constexpr QSize ClientArea {5730, 3555}; // twips

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    // Only WindowText changes, the role QLabel draws its text with; the other roles keep the
    // widget's colours.
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

// A line drawn as a filled strip of its width; the end point is not drawn.
QWidget *line(QWidget *parent, int index, QPoint from, int toX, int width, const QColor &colour)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(u"Line1"_s);
    strip->setProperty("index", index);
    // The width is toX - from.x(), so column toX stays empty: from 6 to 377 covers columns 6 to
    // 376.
    strip->setGeometry(from.x(), from.y(), toX - from.x(), width);
    // Needed for the Window colour below to be painted; a plain child widget otherwise lets its
    // parent show through.
    strip->setAutoFillBackground(true);
    QPalette colours = strip->palette();
    colours.setColor(QPalette::Window, colour);
    strip->setPalette(colours);
    return strip;
}

} // namespace

frmAbout::frmAbout(AboutPlatform &platform, QWidget *owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_platform(platform)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    setWindowIcon(resourcepictures::programIcon());
    setFont(uifont::japanese(9));
    const double tpp = twips::perPixel(logicalDpiX());
    setFixedSize(twips::toPixels(ClientArea.width(), tpp), twips::toPixels(ClientArea.height(), tpp));

    createControls();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    connect(Label2, &LinkLabel::clicked, this,
        [this] { m_platform.openAddress(aboutsettings::AuthorUrl.toString()); });

    load();
}

void frmAbout::createControls()
{
    const double tpp = twips::perPixel(logicalDpiX());
    ControlFactory make(tpp);

    picIcon = make.control<QLabel>(this, u"picIcon"_s, {240, 240, 540, 540});
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setFocusPolicy(Qt::TabFocus);
    const QPixmap picture = resourcepictures::programIcon().pixmap(QSize(32, 32));
    picIcon->setPixmap(picture);
    // Counts the frame on both sides: 2 * 2 = 4, so a 32 x 32 picture makes the label 36 x 36. The
    // device-independent size keeps that result when the pixmap holds more pixels for a scaled
    // screen.
    const int border = 2 * picIcon->frameWidth();
    picIcon->resize(picture.deviceIndependentSize().toSize() + QSize(border, border));

    cmdOK = make.control<QPushButton>(this, u"cmdOK"_s, {4245, 2625, 1380, 345});
    cmdOK->setText(u"OK"_s);
    cmdOK->setDefault(true);
    cmdSysInfo = make.control<QPushButton>(this, u"cmdSysInfo"_s, {4260, 3075, 1380, 345});
    cmdSysInfo->setText(u"ｼｽﾃﾑ情報(&S)..."_s);

    Label2 = make.control<LinkLabel>(this, u"Label2"_s, {1050, 2100, 4365, 315});
    // Plain text keeps QLabel from reading the address as rich text.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setText(aboutsettings::AuthorUrl.toString());
    QFont linkFont = uifont::japanese(9);
    linkFont.setUnderline(true);
    Label2->setFont(linkFont);
    setTextColour(Label2, QColor(0, 0, 255));

    Label1 = make.label(this, u"Label1"_s, {1050, 1650, 3915, 315}, aboutsettings::RightsNotice.toString());
    Label1->setFont(uifont::japanese(9, true));

    const auto px = [tpp](int twipsValue) {
        return twips::toPixels(twipsValue, tpp);
    };
    // The white line starts 15 twips lower, one pixel at 96 DPI, so there it sits directly under
    // this one-pixel strip.
    Line1[1] = line(this, 1, {px(90), px(2445)}, px(5654), 1, QColor(128, 128, 128));

    lblDescription =
        make.label(this, u"lblDescription"_s, {1050, 1200, 3885, 240}, u"連写画像の連続表示ﾌﾟﾛｸﾞﾗﾑ"_s);
    setTextColour(lblDescription, Qt::black);
    lblTitle = make.label(this, u"lblTitle"_s, {1050, 240, 3885, 480}, u"ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ"_s);
    setTextColour(lblTitle, Qt::black);

    Line1[0] = line(this, 0, {px(105), px(2460)}, px(5654), 2, Qt::white);

    lblVersion = make.label(this, u"lblVersion"_s, {1050, 780, 3885, 225}, u"ﾊﾞｰｼﾞｮﾝ"_s);
    lblDisclaimer = make.label(this, u"lblDisclaimer"_s, {255, 2625, 3870, 825}, u"本ﾌﾟﾛｸﾞﾗﾑはﾌﾘｰｿﾌﾄです｡"_s);
    setTextColour(lblDisclaimer, Qt::black);

    // The focus order; the labels take no focus.
    QWidget::setTabOrder(cmdOK, picIcon);
    QWidget::setTabOrder(picIcon, cmdSysInfo);
    // The dialog opens with the focus on OK, though the icon was created first.
    cmdOK->setFocus();
}

void frmAbout::load()
{
    setWindowTitle(aboutsettings::Title + u"のﾊﾞｰｼﾞｮﾝ情報"_s);
    lblVersion->setText(u"Version "_s + QString::number(aboutsettings::VersionMajor) + u'.'
        + QString::number(aboutsettings::VersionMinor) + u'.'
        + QString::number(aboutsettings::VersionRevision));
    lblTitle->setText(aboutsettings::Title.toString());
}

void frmAbout::StartSysInfo()
{
    if (sysinfo::findAndStart(m_platform))
        return;
    // Shown only when findAndStart fails; the parent makes exec() block the About dialog until the
    // box is closed.
    QMessageBox message(QMessageBox::NoIcon, aboutsettings::Title.toString(),
        u"現時点ではｼｽﾃﾑ情報を使用できません"_s, QMessageBox::Ok, this);
    message.exec();
}
