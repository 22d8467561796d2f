#include "figures.h"

#include "clippeddecode.h"
#include "windowdriving.h"
#include "windowtesting.h"

#include "main_window/mainwindow.h"
#include "viewer/cellview.h"
#include "viewer/thumbnailview.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace windowtesting;

namespace figures {

namespace {

// Notes the first paint of the cell view, after the watch begins, with the cell counter at `counter`
// and a cell of the wanted size: the time is taken once that paint is done.
class CounterPaint : public QObject
{
public:
    CounterPaint(MainWindow &window, QString counter, QSize cell)
        : m_window(window)
        , m_view(cellView(window))
        , m_label(control<QLabel>(window, "labelPicNum"))
        , m_counter(std::move(counter))
        , m_cell(cell)
    {
        m_view->installEventFilter(this);
    }
    // Whether the cell was painted before the whole picture was there: the record still on the first.
    [[nodiscard]] bool early() const { return m_early; }
    double waitFrom(qint64 start)
    {
        while (!m_painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (bench::msSince(start) > 60000)
                bench::fail(u"cell %1 was not painted within a minute"_s.arg(m_counter));
        }
        return bench::msSince(start);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && m_label->text() == m_counter
            && m_view->cell().size() == m_cell) {
            m_painted = true;
            m_early = m_window.state().PicNum == 0;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const MainWindow &m_window;
    CellView *m_view;
    QLabel *m_label;
    QString m_counter;
    QSize m_cell;
    bool m_painted = false;
    bool m_early = false;
};

} // namespace

QList<bench::Row> stepDuringRead(const inputs::Files &files)
{
    constexpr int Warmups = 2;
    constexpr int Runs = 11;
    const QString path = files.photo;
    const QSize size = QImageReader(path).size();
    const QSize cell(size.width() / 4, size.height() / 4); // the grid boxes start at 4 and 4
    const QRect fifth(QPoint(cell.width(), cell.height()), cell); // cell 5: the second of the second row

    MainWindow window;
    windowdriving::showAndWait(&window);
    auto *next = control<QPushButton>(window, "BtnNEXT");
    std::vector<double> steps, decodes;
    int early = 0;
    QImage decoded;
    for (int i = 0; i < Warmups + Runs; ++i) {
        double step = 0, decode = 0;
        const auto measureDecode = [&] {
            decoded = QImage();
            const qint64 start = bench::nowNs();
            decoded = clippedDecode(path, fifth);
            decode = bench::msSince(start);
            if (decoded.height() != cell.height())
                bench::fail(u"libjpeg-turbo could not decode cell 5 of %1"_s.arg(path));
        };
        const auto measureStep = [&] {
            // Another picture first, so that the drop shows a cell of a new size.
            windowdriving::FileDrag(thumbnail(window), {files.burst}).drop();
            if (!settle(window, 120000))
                bench::fail(u"the window did not settle within two minutes"_s);
            windowdriving::FileDrag drag(thumbnail(window), {path});
            CounterPaint first(window, u"1/16"_s, cell);
            drag.drop();
            first.waitFrom(bench::nowNs());
            // Five clicks on BtnNEXT as soon as the first cell is shown, the whole picture still read.
            CounterPaint fifthPainted(window, u"6/16"_s, cell);
            const qint64 start = bench::nowNs();
            for (int click = 0; click < 5; ++click)
                QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(), 0);
            step = fifthPainted.waitFrom(start);
            early += i >= Warmups && fifthPainted.early() ? 1 : 0;
            if (!settle(window, 120000))
                bench::fail(u"the window did not settle within two minutes"_s);
            if (window.state().PicNum != 5)
                bench::fail(u"five clicks on BtnNEXT did not show cell 5"_s);
        };
        bench::alternate(i, measureStep, measureDecode);
        if (i >= Warmups) {
            steps.push_back(step);
            decodes.push_back(decode);
        }
    }
    qInfo("step to cell 5: painted before the whole picture in %d of %d runs", early, Runs);
    return {bench::ratioRow(
        u"1 first cell shown → step to cell 5 painted, 24 MP JPEG 4×4, vs clipped decode of the cell"_s,
        steps, decodes, 1.3, bench::formatMs)};
}

} // namespace figures
