// Drags the whole layout of a 24-label sheet (3 × 8 on A4) over the designer window's paper image with
// 1,000 mouse moves, each one a new whole-millimetre shift, and prints the time per move: the
// columns written to the style dataset, the images placed again and the paint that follows.
// Usage: bench_layout_drag [MOVES] [PICTURE.png]   (QT_QPA_PLATFORM=offscreen by default); the
// picture shows the paper image after the drag.
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "designer/paper_image_widget.h"
#include "print/print_data.h"
#include "style/style_rules.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool addSheetStyle(TAtenaDB &atena)
{
    const SqlResult r = atena.db().exec(QStringLiteral(
        "INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, TopMargin, "
        "BottomMargin, LeftMargin, RightMargin, ColumnSpace, Fixed, Hagaki, UserName, PostTop, PostLeft, Add1Top, "
        "Add1Left, Add2Top, Add2Left, Name1Top, Name1Left, Name2Top, Name2Left, CustCodeTop, CustCodeLeft, "
        "PostBarCodeTop, PostBarCodeLeft) VALUES ('A4 24面', 297, 210, 3, 8, 0, 0, 0, 0, 0, 0, 0, 'bench', "
        "4, 5, 9, 6, 14, 8, 19, 8, 24, 8, 4, 45, 29, 6)"));
    if (!r)
        return false;
    return true;
}

// Counts the paint events of the label panel, to show that the moves were painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void send(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;

    QTemporaryDir folder;
    qputenv("LUMETTA_APPDIR", folder.path().toUtf8());
    SetPlatformIdentity({QStringLiteral("PC01"), QStringLiteral("bench"), QStringLiteral("192.168.001.010"),
        QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")});
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    SetDataFolders();

    TAtenaDB atena;
    if (!atena.StartUp()) {
        std::printf("failed: the database could not be started\n");
        return 1;
    }
    StyleRules rules(atena);
    if (!addSheetStyle(atena)) {
        std::printf("failed: the style could not be stored or opened\n");
        return 1;
    }

    // One address as the print data, shown on the first label.
    MemTable &list = *atena.CustDataMT;
    list.open();
    list.appendRecord({{QStringLiteral("LineNo"), 1}, {QStringLiteral("PostCode"), QStringLiteral("100-0001")},
        {QStringLiteral("Name1"), QStringLiteral("山田 太郎")},
        {QStringLiteral("Name2"), QStringLiteral("株式会社ルメッタ 営業部")},
        {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田1-1")},
        {QStringLiteral("Add2"), QStringLiteral("第1ビル ３Ｆ")},
        {QStringLiteral("CustCode"), QStringLiteral("K000001")}});
    ActionPrintDataSet(atena, std::nullopt);

    // The whole designer window, so that every reaction of the window to a move is timed too.
    TEnvelopeStyleSetForm form(atena, rules);
    if (!form.PrepareShow(false) || !form.SelectStyle(QStringLiteral("A4 24面"))) {
        std::printf("failed: the designer could not show the style\n");
        return 1;
    }
    form.CustCodePrintCheckBox->setChecked(true);
    form.setPrintImageMode(true);
    form.resize(1500, 1000);
    form.show();
    QCoreApplication::processEvents();
    TPaperImageWidget &widget = *form.PaperImage;
    QWidget *env = widget.envPanel();
    const QPoint start(env->width() - 10, int(MmToPixels(15)));
    send(env, QEvent::MouseButtonPress, start, Qt::LeftButton);
    if (widget.drag().kind() != LayoutDrag::Kind::WholeLayout) {
        std::printf("failed: the press started no whole-layout drag\n");
        return 1;
    }
    int written = 0;
    PaintCounter counter;
    env->installEventFilter(&counter);
    QObject::connect(&widget, &TPaperImageWidget::positionsChanged, [&written] { ++written; });

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < moves; ++i) {
        // Shifts of −2 … +2 mm across and down; consecutive moves always differ across.
        const int dx = i % 5 - 2;
        const int dy = (i / 5) % 5 - 2;
        const QPoint point = start + QPoint(int(MmToPixels(dx)), int(MmToPixels(dy)));
        send(env, QEvent::MouseMove, point, Qt::LeftButton);
        QCoreApplication::processEvents(); // the repaint belongs to the move
    }
    const qint64 ns = timer.nsecsElapsed();
    send(env, QEvent::MouseButtonRelease, start, Qt::NoButton);

    if (argc > 2)
        widget.grab().save(QString::fromLocal8Bit(argv[2]));

    const double msPerMove = double(ns) / 1e6 / moves;
    std::printf("whole-layout drag on a 3 x 8 sheet: %d moves, %d written, %d label panel paints, "
                "%.3f ms per move (%lld ms total), %lld refusals\n",
        moves, written, counter.paints, msPerMove, ns / 1000000, qint64(dialogs.messages().size()));
    return 0;
}
