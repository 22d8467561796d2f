/*
 * Builds a fixed-size About dialog from controls placed in twips, which are converted to pixels
 * with the dialog's logical DPI. The constructor creates the controls, connects the buttons and
 * the link, and then replaces the placeholder caption, title and version with the values in
 * aboutsettings. The link and the system information button act through an AboutPlatform reference
 * that the dialog does not own; showAboutDialog supplies the system one and runs the dialog
 * modally.
 */
#include "about/aboutdialog.h"

#include "about/aboutplatform.h"
#include "about/aboutsettings.h"
#include "about/linklabel.h"
#include "about/sysinfo.h"
#include "about/systemaboutplatform.h"
#include "resources/controlfactory.h"
#include "resources/resourcepictures.h"
#include "resources/twips.h"
#include "resources/uifont.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// At 96 DPI a pixel is 15 twips, so this is 382 x 237 pixels.
constexpr QSize ClientArea {5730, 3555}; // twips

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Works on a copy, as palette() returns a const reference; setColor without a colour group
    // covers the active, inactive and disabled states alike.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

// A line drawn as a filled strip of its width; the end point is not drawn.
QWidget *line(QWidget *parent, int index, QPoint from, int toX, int width, const QColor &colour)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(u"Line1"_s);
    // Both strips are named Line1, so this property tells them apart.
    strip->setProperty("index", index);
    strip->setGeometry(from.x(), from.y(), toX - from.x(), width);
    // A plain child widget paints no background by default; without this the parent would show
    // through and the colour would not appear.
    strip->setAutoFillBackground(true);
    QPalette colours = strip->palette();
    colours.setColor(QPalette::Window, colour);
    strip->setPalette(colours);
    return strip;
}

} // namespace

AboutDialog::AboutDialog(AboutPlatform &platform, QWidget *owner)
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

    // The controls must exist before the connections and fillFromApplication, which use their
    // pointers.
    createControls();
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_systemInfoButton, &QPushButton::clicked, this, &AboutDialog::startSystemInfo);
    connect(m_webLink, &LinkLabel::clicked, this,
        [this] { m_platform.openAddress(aboutsettings::AuthorUrl.toString()); });

    fillFromApplication();
}

void AboutDialog::createControls()
{
    const double tpp = twips::perPixel(logicalDpiX());
    ControlFactory make(tpp);

    m_icon = make.control<QLabel>(this, u"picIcon"_s, {240, 240, 540, 540});
    m_icon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_icon->setLineWidth(2);
    m_icon->setFocusPolicy(Qt::TabFocus);
    const QPixmap picture = resourcepictures::programIcon().pixmap(QSize(32, 32));
    m_icon->setPixmap(picture);
    // With a panel frame, frameWidth() is the line width set above, so a 32 x 32 picture gives 32
    // + 2 * 2 = 36 pixels a side. The resize replaces the size given in twips, so the label
    // follows the picture and not the DPI.
    const int border = 2 * m_icon->frameWidth();
    m_icon->resize(picture.deviceIndependentSize().toSize() + QSize(border, border));

    m_okButton = make.control<QPushButton>(this, u"cmdOK"_s, {4245, 2625, 1380, 345});
    m_okButton->setText(u"OK"_s);
    m_okButton->setDefault(true);
    m_systemInfoButton = make.control<QPushButton>(this, u"cmdSysInfo"_s, {4260, 3075, 1380, 345});
    m_systemInfoButton->setText(u"ｼｽﾃﾑ情報(&S)..."_s);

    m_webLink = make.control<LinkLabel>(this, u"Label2"_s, {1050, 2100, 4365, 315});
    m_webLink->setTextFormat(Qt::PlainText);
    m_webLink->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_webLink->setText(aboutsettings::AuthorUrl.toString());
    QFont linkFont = uifont::japanese(9);
    linkFont.setUnderline(true);
    m_webLink->setFont(linkFont);
    setTextColour(m_webLink, QColor(0, 0, 255));

    m_rightsNotice =
        make.label(this, u"Label1"_s, {1050, 1650, 3915, 315}, aboutsettings::RightsNotice.toString());
    m_rightsNotice->setFont(uifont::japanese(9, true));

    const auto px = [tpp](int twipsValue) {
        return twips::toPixels(twipsValue, tpp);
    };
    // At 96 DPI this grey strip fills pixel row 163 and the white one, from 2460 twips, rows 164
    // and 165. The thicknesses are in pixels and do not scale.
    m_separatorLines[1] = line(this, 1, {px(90), px(2445)}, px(5654), 1, QColor(128, 128, 128));

    m_description =
        make.label(this, u"lblDescription"_s, {1050, 1200, 3885, 240}, u"連写画像の連続表示ﾌﾟﾛｸﾞﾗﾑ"_s);
    setTextColour(m_description, Qt::black);
    m_title = make.label(this, u"lblTitle"_s, {1050, 240, 3885, 480}, u"ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ"_s);
    setTextColour(m_title, Qt::black);

    m_separatorLines[0] = line(this, 0, {px(105), px(2460)}, px(5654), 2, Qt::white);

    m_version = make.label(this, u"lblVersion"_s, {1050, 780, 3885, 225}, u"ﾊﾞｰｼﾞｮﾝ"_s);
    m_disclaimer = make.label(this, u"lblDisclaimer"_s, {255, 2625, 3870, 825}, u"本ﾌﾟﾛｸﾞﾗﾑはﾌﾘｰｿﾌﾄです｡"_s);
    setTextColour(m_disclaimer, Qt::black);

    // The focus order; the labels take no focus.
    QWidget::setTabOrder(m_okButton, m_icon);
    // Extends the chain to OK, icon, system information; by order of creation the icon would come
    // first.
    QWidget::setTabOrder(m_icon, m_systemInfoButton);
    m_okButton->setFocus();
}

void AboutDialog::fillFromApplication()
{
    setWindowTitle(aboutsettings::Title + u"のﾊﾞｰｼﾞｮﾝ情報"_s);
    m_version->setText(u"Version "_s + QString::number(aboutsettings::VersionMajor) + u'.'
        + QString::number(aboutsettings::VersionMinor) + u'.'
        + QString::number(aboutsettings::VersionRevision));
    m_title->setText(aboutsettings::Title.toString());
}

void AboutDialog::startSystemInfo()
{
    if (sysinfo::findAndStart(m_platform))
        return;
    // Reached only when findAndStart returned false; with the dialog as its parent, the box blocks
    // it until closed.
    QMessageBox message(QMessageBox::NoIcon, aboutsettings::Title.toString(),
        u"現時点ではｼｽﾃﾑ情報を使用できません"_s, QMessageBox::Ok, this);
    message.exec();
}

void showAboutDialog(QWidget *owner)
{
    // Locals are destroyed in reverse order, so the dialog goes before the platform it refers to.
    SystemAboutPlatform platform;
    AboutDialog dialog(platform, owner);
    dialog.exec();
}
