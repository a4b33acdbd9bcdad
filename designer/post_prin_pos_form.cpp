/*
 * Implements the zip-box fine-adjustment window: five spin fields bound to the PostFrame columns
 * of the current style, and a scaled drawing of the boxes with their dimension lines. Every edit
 * goes through writeValue. It puts the style into edit when browsing, sets one column, then
 * reloads the fields and drawing from StyleRules::CurrentStyle(). m_loading is raised around each
 * write and load, so the dataset signals and the field handlers return early instead of writing
 * again. showEvent remembers the values on entry, and ActionUndoExecute writes them back while the
 * style is still in edit.
 */
#include "designer/post_prin_pos_form.h"

#include "common/dialogs.h"
#include "data/dataset.h"
#include "datamodule/atena_db.h"
#include "style/paper_size_choice.h"
#include "style/style_rules.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Column names indexed by field number, in the same order as Captions and valuesOf;
// PostFrameColumn reads this with at(), so a field outside 0…4 throws std::out_of_range.
const std::array<QString, PostFrameFieldCount> Columns = {
    QStringLiteral("PostFrameTop"),
    QStringLiteral("PostFrameLeft"),
    QStringLiteral("PostFrameWidthA"),
    QStringLiteral("PostFrameWidthB"),
    QStringLiteral("PostFrameWidthC"),
};
// Field labels, also used for the spin boxes' object names: field 2, for example, becomes EditA.
const std::array<QString, PostFrameFieldCount> Captions = {
    QStringLiteral("Top"),
    QStringLiteral("Left"),
    QStringLiteral("A"),
    QStringLiteral("B"),
    QStringLiteral("C"),
};

// Inside of one printed box, and how far the dimension lines stand apart.
constexpr double BoxWidthMm = 2 * ZipDigitInsetMm;
// A box is twice the digit inset wide and twice the drop tall, so a box centred on a digit centre
// reaches one inset to either side.
constexpr double BoxHeightMm = 2 * ZipDigitDropMm;
// Vertical spacing of the dimension rows below the boxes; paintEvent reserves four of them (Left,
// A, B, C) in bottomMm.
constexpr double DimensionGapMm = 4.5;

// Order Top, Left, A, B, C, matching Columns, Captions and the spin fields.
std::array<double, PostFrameFieldCount> valuesOf(const ZipFrameMm &f)
{
    return {f.top, f.left, f.widthA, f.widthB, f.widthC};
}

} // namespace

QString PostFrameColumn(int field)
{
    return Columns.at(size_t(field));
}

// With a stepped callback installed, the click goes to it and the box does not change its own
// value; the shown value then comes from LoadValues after the write. Without a callback it steps
// as a plain spin box.
void TPostFrameSpinBox::stepBy(int steps)
{
    if (stepped)
        stepped(steps);
    else
        QDoubleSpinBox::stepBy(steps);
}

TPostFrameDrawing::TPostFrameDrawing(QWidget *parent)
    : QWidget(parent)
{
    // Fills the widget white behind the drawing instead of the inherited window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TPostFrameDrawing::setFrame(const ZipFrameMm &frame)
{
    m_frame = frame;
    update();
}

void TPostFrameDrawing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZipFrameMm &f = m_frame;
    // Rightmost extent in mm: the widest of A, C and B plus one box width, floored at 0, plus
    // Left. Example: left 10, A 20, B 30, C 40, box width 5 gives max(20, 35, 40, 0) + 10 = 50.
    const double rightMm = std::max({double(f.widthA), double(f.widthB) + BoxWidthMm, double(f.widthC), 0.0}) + f.left;
    // Boxes plus four dimension rows below them.
    const double bottomMm = f.top + BoxHeightMm + 4 * DimensionGapMm;
    const double margin = 12;
    // Pixels per mm fitting the extent, plus a 6 mm right and 4 mm bottom allowance, inside a 12
    // px margin; the smaller axis wins. The 1.0 floor avoids division by zero, and the 0.1 floor
    // keeps a tiny widget from a zero or negative scale. Example: 360×240 with rightMm 50 and
    // bottomMm 40 gives min(336/56, 216/44) ≈ 4.9.
    const double scale = std::max(0.1,
        std::min((width() - 2 * margin) / std::max(rightMm + 6, 1.0),
            (height() - 2 * margin) / std::max(bottomMm + 4, 1.0)));
    auto px = [&](double xMm, double yMm) { return QPointF(margin + xMm * scale, margin + yMm * scale); };

    // The card's top and left edges.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(px(0, 0), px(rightMm + 6, 0));
    painter.drawLine(px(0, 0), px(0, bottomMm + 4));

    // The boxes, each centred on its digit, and the dash between the groups.
    painter.setPen(QPen(Qt::red, 2));
    // Seven digit centres measured from Left; each box is drawn centred on one of them.
    const std::array<double, 7> centres = ZipDigitCentreOffsetsMm(f);
    for (double centre : centres) {
        const double x = f.left + centre - BoxWidthMm / 2;
        painter.drawRect(QRectF(px(x, f.top), px(x + BoxWidthMm, f.top + BoxHeightMm)));
    }
    const double dashY = f.top + BoxHeightMm / 2;
    // The dash is 1.6 mm long and centred halfway between the A and B offsets.
    const double dashMid = f.left + (double(f.widthA) + double(f.widthB)) / 2;
    painter.drawLine(px(dashMid - 0.8, dashY), px(dashMid + 0.8, dashY));

    // Dimension lines with their labels.
    QFont font = painter.font();
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(QPen(Qt::blue, 1));
    auto arrowLine = [&](QPointF a, QPointF b) {
        painter.drawLine(a, b);
        // Arrowheads at both ends: for each end, a 5 px segment pointing back along the line is
        // turned ±25° to form the two wings.
        for (const auto &[tip, from] : {std::pair {a, b}, std::pair {b, a}}) {
            QLineF back(tip, from);
            back.setLength(5);
            QLineF wing1 = back, wing2 = back;
            wing1.setAngle(back.angle() + 25);
            wing2.setAngle(back.angle() - 25);
            painter.drawLine(wing1);
            painter.drawLine(wing2);
        }
    };
    auto horizontal = [&](double fromMm, double toMm, double yMm, const QString &label) {
        arrowLine(px(fromMm, yMm), px(toMm, yMm));
        painter.drawLine(px(toMm, f.top), px(toMm, yMm)); // extension line up to the box edge
        painter.drawText(px(fromMm, yMm) + QPointF(4, -3), label);
    };
    // The Top line stands 3 mm right of the rightmost box (C, or B plus a box width) and runs from
    // the card's top edge down to the box tops.
    const double topLineX = f.left + std::max(double(f.widthC), double(f.widthB) + BoxWidthMm) + 3;
    arrowLine(px(topLineX, 0), px(topLineX, f.top));
    painter.drawText(px(topLineX, f.top / 2) + QPointF(4, 5), QStringLiteral("Top"));
    // Left takes the first row under the boxes; each width row then goes one gap lower, with its
    // own extension line down from the frame's left edge.
    double y = f.top + BoxHeightMm + DimensionGapMm;
    horizontal(0, f.left, y, QStringLiteral("Left"));
    const std::array<std::pair<double, QString>, 3> widths = {std::pair {double(f.widthA), QStringLiteral("A")},
        std::pair {double(f.widthB), QStringLiteral("B")}, std::pair {double(f.widthC), QStringLiteral("C")}};
    for (const auto &[widthMm, label] : widths) {
        y += DimensionGapMm;
        painter.drawLine(px(f.left, f.top), px(f.left, y));
        horizontal(f.left, f.left + widthMm, y, label);
    }
}

TPostPrinPosForm::TPostPrinPosForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
    , m_rules(rules)
{
    setWindowTitle(QStringLiteral("郵便番号位置の微調整"));

    auto *panel = new QGroupBox(QStringLiteral("位置設定"), this);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("(単位 mm)"), panel));
    // The wide range lets any stored value show. With keyboard tracking off, typed values arrive
    // only on editingFinished, while spin clicks go to StepField through stepped.
    for (int i = 0; i < PostFrameFieldCount; ++i) {
        auto *field = new TPostFrameSpinBox(panel);
        field->setObjectName(u"Edit" + Captions[size_t(i)]);
        field->setDecimals(2);
        field->setRange(-9999, 9999);
        field->setSingleStep(PostFrameStepMm);
        field->setKeyboardTracking(false);
        field->stepped = [this, i](int steps) { StepField(i, steps); };
        connect(field, &QDoubleSpinBox::editingFinished, this, [this, i] { typed(i); });
        Fields[size_t(i)] = field;
        form->addRow(Captions[size_t(i)], field);
    }
    form->addRow(new QLabel(QStringLiteral("枠線の内側を計測"), panel));
    panel->setLayout(form);

    ButtonClose = new QPushButton(QStringLiteral("閉じる(&Z)"), this);
    ButtonStandard = new QPushButton(QStringLiteral("官製はがき標準(&Y)"), this);
    ButtonUndo = new QPushButton(QStringLiteral("元に戻す(&X)"), this);
    connect(ButtonClose, &QPushButton::clicked, this, &TPostPrinPosForm::ActionCloseExecute);
    connect(ButtonStandard, &QPushButton::clicked, this, &TPostPrinPosForm::ActionStandardExecute);
    connect(ButtonUndo, &QPushButton::clicked, this, &TPostPrinPosForm::ActionUndoExecute);

    Drawing = new TPostFrameDrawing(this);

    auto *left = new QVBoxLayout;
    left->addWidget(panel);
    left->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(Drawing, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonStandard);
    buttons->addWidget(ButtonUndo);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The fields follow the style wherever it changes.
    if (Dataset *styles = m_atena.EnvelopeStyleQ) {
        auto reload = [this] {
            // Skipped while m_loading is set, because writeValue and the standard action reload
            // once themselves after finishing.
            if (!m_loading)
                LoadValues();
        };
        connect(styles, &RecordSet::rowChanged, this, reload);
        connect(styles, &RecordSet::currentChanged, this, reload);
        connect(styles, &RecordSet::reset, this, reload);
        connect(styles, &RecordSet::stateChanged, this, reload);
    }
    // First fill; showEvent loads again each time the window is shown.
    LoadValues();
}

TPostPrinPosForm::~TPostPrinPosForm() = default;

int TPostPrinPosForm::ShowModal()
{
    return exec();
}

void TPostPrinPosForm::showEvent(QShowEvent *event)
{
    // Remembered before loading, so 元に戻す returns to the values the window opened with.
    RememberValues();
    LoadValues();
    TMasterFM0Form::showEvent(event);
}

void TPostPrinPosForm::RememberValues()
{
    m_saved = ZipFrameOf(m_rules.CurrentStyle());
}

void TPostPrinPosForm::LoadValues()
{
    Dataset *styles = m_atena.EnvelopeStyleQ;
    // Without an open, non-empty style, the fields show a default ZipFrameMm and are disabled.
    const bool haveStyle = styles && styles->isActive() && !styles->isEmpty();
    const ZipFrameMm frame = haveStyle ? ZipFrameOf(m_rules.CurrentStyle()) : ZipFrameMm {};
    const std::array<double, PostFrameFieldCount> values = valuesOf(frame);
    // Held while the fields are set, so anything this triggers in the form's handlers returns
    // early.
    m_loading = true;
    for (int i = 0; i < PostFrameFieldCount; ++i) {
        Fields[size_t(i)]->setValue(values[size_t(i)]);
        Fields[size_t(i)]->setEnabled(haveStyle);
    }
    m_loading = false;
    Drawing->setFrame(frame);
}

bool TPostPrinPosForm::writeValue(int field, double value)
{
    Dataset *styles = m_atena.EnvelopeStyleQ;
    if (!styles)
        return false;
    m_loading = true;
    // EditStyleWhenBrowsing switches the dataset into edit if it is browsing, and the column is
    // written only when that succeeded; dataset signals raised meanwhile are ignored, and
    // LoadValues runs once afterwards.
    DataResult result = EditStyleWhenBrowsing(*styles);
    if (result)
        result = styles->setValue(PostFrameColumn(field), value);
    m_loading = false;
    // A refused edit has told the user already; a failure has not.
    if (result.status == DataResult::Status::Failed && !result.message.isEmpty())
        AppDialogs().error(result.message);
    LoadValues();
    return result.ok();
}

void TPostPrinPosForm::StepField(int field, int steps)
{
    if (field < 0 || field >= PostFrameFieldCount || m_loading)
        return;
    // Reads the stored value, not the field, so repeated clicks build on what was actually
    // written.
    const double current = valuesOf(ZipFrameOf(m_rules.CurrentStyle()))[size_t(field)];
    // Steps are counted on the value as shown (two decimals), so 44.3 stored as a single becomes
    // 44.4 and not 44.39999.
    const double shown = std::round(current * 100) / 100;
    // Example: stored 44.3 shows as 44.30; one click up gives round((44.30 + 0.1) × 100) / 100 =
    // 44.40.
    writeValue(field, std::round((shown + steps * PostFrameStepMm) * 100) / 100);
}

void TPostPrinPosForm::typed(int field)
{
    if (m_loading)
        return;
    const double value = Fields[size_t(field)]->value();
    const double stored = valuesOf(ZipFrameOf(m_rules.CurrentStyle()))[size_t(field)];
    // Leaving a field unchanged writes nothing: the stored value rounded to two decimals equals
    // the field's, so the style is not put into edit.
    if (std::round(stored * 100) / 100 == value)
        return;
    writeValue(field, value);
}

void TPostPrinPosForm::ActionCloseExecute()
{
    accept();
}

void TPostPrinPosForm::ActionStandardExecute()
{
    m_loading = true;
    // The standard values are applied with m_loading set, and the form reloads once afterwards.
    const DataResult result = m_rules.ActionHagakiPostFrameStandard();
    m_loading = false;
    if (result.status == DataResult::Status::Failed && !result.message.isEmpty())
        AppDialogs().error(result.message);
    LoadValues();
}

void TPostPrinPosForm::ActionUndoExecute()
{
    Dataset *styles = m_atena.EnvelopeStyleQ;
    // Acts only while the style is in Edit state; it then writes all five remembered values into
    // the record without posting.
    if (!styles || styles->state() != DatasetState::Edit)
        return;
    const std::array<double, PostFrameFieldCount> saved = valuesOf(m_saved);
    m_loading = true;
    for (int i = 0; i < PostFrameFieldCount; ++i)
        styles->setValue(PostFrameColumn(i), saved[size_t(i)]);
    m_loading = false;
    LoadValues();
}
