/*
 * Builds the widgets of the main window and returns them in one record of pointers. create() makes
 * the frames first, because they are the parents of the controls inside them, then fills them one
 * after another, and finally sets stacking, ranges, starting values and tab order. No signals are
 * connected here, so the starting texts and values have to agree with one another as written.
 */
#include "main_window/windowcontrols.h"

#include "main_window/simplestatusbar.h"
#include "main_window/updown.h"
#include "resources/controlfactory.h"
#include "resources/resourcepictures.h"
#include "resources/uifont.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Each call places the second widget right after the first, so the pairs have to be linked from
// front to back: the interval box to the play button, then the play button to the previous-cell
// button, and so on. It runs at the end of create(), when the listed widgets exist.
void applyTabOrder(const WindowControls &c)
{
    // The keyboard focus order; frames, labels and the status bar take no focus.
    const QList<QWidget *> order {c.intervalBox, c.playButton, c.previousCellButton, c.nextCellButton,
        c.cellView, c.columnsBox, c.rowsBox, c.intervalSpinner, c.rowsSpinner, c.columnsSpinner,
        c.nextFileButton, c.previousFileButton, c.resetButton, c.versionButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace

WindowControls WindowControls::create(QWidget &window, double twipsPerPixel)
{
    WindowControls c;
    QWidget *const top = &window;
    // Both faces go in before the play button is made, which takes its first picture from this
    // list.
    c.playFaces.add(resourcepictures::icon(u"koma_play"_s));
    c.playFaces.add(resourcepictures::icon(u"koma_stop"_s));
    ControlFactory make(twipsPerPixel);
    const QFont counterFont = uifont::japanese(11.25, true);

    // Rectangles are left, top, width and height in twips, relative to the parent. At 15 twips per
    // pixel, this bar of 6525 x 375 is 435 x 25 pixels.
    c.statusBar = make.control<SimpleStatusBar>(top, u"StatusBar1"_s, {0, 6885, 6525, 375});
    c.settingsFrame = make.frame(top, u"frmAllImage"_s, {3150, 150, 3300, 2175}, u"設定"_s);
    c.viewFrame = make.frame(top, u"Frame4"_s, {150, 2520, 6300, 3360}, QString());
    c.controlsFrame = make.frame(top, u"Frame1"_s, {150, 150, 2850, 2175}, u"ｺﾝﾄﾛｰﾙ"_s);

    c.fileCounterFrame = make.frame(c.controlsFrame, u"Frame5"_s, {1500, 1440, 1155, 615}, u"ﾌｧｲﾙNo."_s);
    c.fileCounter = make.label(c.fileCounterFrame, u"labelFileNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    c.fileCounter->setAlignment(Qt::AlignCenter);
    c.fileCounter->setFont(counterFont);
    c.fileCounter->setToolTip(u"現在のﾌｧｲﾙ　/　ﾌｧｲﾙの全数"_s);
    c.resetButton = make.pictureButton(c.controlsFrame, u"BtnRESET"_s, {1500, 960, 1215, 375},
        resourcepictures::icon(u"btn_reset"_s), {49, 14}, u"画像を最初のﾌｧｲﾙへ戻します｡"_s);
    c.playButton = make.pictureButton(c.controlsFrame, u"koma"_s, {900, 300, 1065, 465},
        c.playFaces.picture(ImageList::Play), {37, 23}, u"画像の表示開始/停止"_s);
    c.previousCellButton = make.pictureButton(c.controlsFrame, u"BtnPRE"_s, {600, 300, 315, 465},
        resourcepictures::icon(u"btn_pre"_s), {9, 17}, u"前の画像へ"_s);
    c.previousFileButton = make.pictureButton(c.controlsFrame, u"BtnPreFile"_s, {150, 300, 465, 465},
        resourcepictures::icon(u"btn_prefile"_s), {17, 17}, u"前のﾌｧｲﾙへ"_s);
    c.nextFileButton = make.pictureButton(c.controlsFrame, u"BtnNextFile"_s, {2280, 300, 465, 465},
        resourcepictures::icon(u"btn_nextfile"_s), {17, 17}, u"次のﾌｧｲﾙへ"_s);
    c.intervalSpinner = make.control<UpDown>(c.controlsFrame, u"UpDownInterval"_s, {720, 960, 240, 270});
    c.intervalSpinner->setSpokenName(u"切替間隔"_s);
    c.intervalBox = make.textBox(c.controlsFrame, u"textInterval"_s, {120, 960, 585, 270}, u"0.5"_s,
        u"画像の切替間隔を設定します｡"_s, u"切替間隔（秒）"_s);
    c.nextCellButton = make.pictureButton(c.controlsFrame, u"BtnNEXT"_s, {1950, 300, 315, 465},
        resourcepictures::icon(u"btn_next"_s), {9, 17}, u"次の画像へ"_s);
    c.cellCounterFrame = make.frame(c.controlsFrame, u"Frame3"_s, {120, 1440, 1155, 615}, u"画像No."_s);
    c.cellCounter = make.label(c.cellCounterFrame, u"labelPicNum"_s, {150, 240, 885, 285}, u"1/1"_s);
    c.cellCounter->setAlignment(Qt::AlignCenter);
    c.cellCounter->setFont(counterFont);
    c.cellCounter->setToolTip(u"現在の画像　/　画像の全数"_s);
    c.secondsLabel = make.label(c.controlsFrame, u"Label1"_s, {1080, 1080, 255, 165}, u"秒"_s);

    c.versionButton = make.control<QPushButton>(c.settingsFrame, u"btnVersion"_s, {120, 1560, 1245, 465});
    c.versionButton->setText(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    c.cellCountFrame = make.frame(c.settingsFrame, u"Frame2"_s, {120, 840, 1275, 615}, u"分割総数"_s);
    // The starting text is the product of the starting grid, 4 columns x 4 rows = 16.
    c.cellCount = make.label(c.cellCountFrame, u"labelMaxNum"_s, {480, 240, 480, 240}, u"16"_s);
    c.cellCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The counters change at every step: painting them opaque spares repainting the frames under them.
    for (QLabel *counter : {c.cellCounter, c.fileCounter, c.cellCount})
        counter->setAutoFillBackground(true);
    // The object names UpDownTate and TextTate belong to the columns, UpDownYoko and TextYoko to
    // the rows. Go by the field or the spoken name when looking for one of them.
    c.columnsSpinner = make.control<UpDown>(c.settingsFrame, u"UpDownTate"_s, {2880, 1560, 240, 270});
    c.columnsSpinner->setSpokenName(u"列数"_s);
    // The rows box below spans 720 to 1245, so it overlaps this spinner, which begins at 1200, by
    // 45 twips. Made later, the box would lie on top and cover part of the arrows if the spinner
    // were not raised at the end.
    c.rowsSpinner = make.control<UpDown>(c.settingsFrame, u"UpDownYoko"_s, {1200, 360, 240, 270});
    c.rowsSpinner->setSpokenName(u"行数"_s);
    c.rowsBox = make.textBox(c.settingsFrame, u"TextYoko"_s, {720, 360, 525, 270}, u"4"_s,
        u"画像の高さ方向の分割数を設定します｡"_s, u"行数"_s);
    c.columnsBox = make.textBox(c.settingsFrame, u"TextTate"_s, {2400, 1560, 525, 270}, u"4"_s,
        u"画像の幅方向の分割数を設定します｡"_s, u"列数"_s);
    c.rowsLabel = make.label(c.settingsFrame, u"Label3"_s, {120, 360, 615, 255}, u"分割数"_s);
    c.columnsLabel = make.label(c.settingsFrame, u"Label2"_s, {1800, 1560, 615, 255}, u"分割数"_s);
    c.thumbnail = make.control<ThumbnailView>(c.settingsFrame, u"Image1"_s, {1560, 300, 1605, 1200});
    c.thumbnail->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    c.thumbnail->setAccessibleName(u"現在のﾌｧｲﾙ"_s);

    c.cellView = make.control<CellView>(c.viewFrame, u"Picture1"_s, {600, 240, 5295, 2895});
    c.cellView->setToolTip(u"ここにﾌｧｲﾙをﾄﾞﾛｯﾌﾟして下さい。"_s);
    c.cellView->setAccessibleName(u"現在の画像"_s);

    // The spinners sit over the right edge of their boxes.
    for (UpDown *spinner : {c.intervalSpinner, c.columnsSpinner, c.rowsSpinner})
        spinner->raise();
    // A new spinner holds 0 in a range of 0 to 100. Setting the range lifts it to 1, and
    // setValue() then brings it to 4, the text its box starts with. The signals emitted on the way
    // reach nobody yet.
    c.columnsSpinner->setRange(1, 30);
    c.columnsSpinner->setValue(4);
    c.rowsSpinner->setRange(1, 20);
    c.rowsSpinner->setValue(4);
    // This spinner starts at 5 while its box starts at "0.5", so its count is not the box's text;
    // whoever connects the two has to convert.
    c.intervalSpinner->setRange(1, 100);
    c.intervalSpinner->setValue(5);
    applyTabOrder(c);
    return c;
}
