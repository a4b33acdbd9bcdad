#pragma once
// "郵便番号位置の微調整": the five measures of the zip-code boxes printed on the paper (top and
// left of the first box, widths A, B, C), with a drawing of what each one measures.

#include "style/style_geometry.h"
#include "widgets/master_fm0_form.h"

#include <QDoubleSpinBox>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class StyleRules;
class TAtenaDB;

// The five columns in the order of the fields: Top, Left, A, B, C.
inline constexpr int PostFrameFieldCount = 5;
QString PostFrameColumn(int field);
// 0.1 mm per click of a spin button.
inline constexpr double PostFrameStepMm = 0.1;

// A value field whose spin buttons report their clicks instead of stepping by themselves.
class TPostFrameSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    std::function<void(int steps)> stepped;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// The drawing: three and four red boxes with a red dash between them, and blue dimension lines
// Top, Left, A, B and C from the card's edges to the inner box edges they measure.
class TPostFrameDrawing : public QWidget
{
    Q_OBJECT
public:
    explicit TPostFrameDrawing(QWidget *parent = nullptr);
    void setFrame(const ZipFrameMm &frame);
    ZipFrameMm frame() const { return m_frame; }
    QSize sizeHint() const override { return {360, 240}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZipFrameMm m_frame = OfficialPostcardZipFrame;
};

class TPostPrinPosForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TPostPrinPosForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent = nullptr);
    ~TPostPrinPosForm() override;

    // ActionPostPrintPosSet runs this: remembers the five values and shows the window modally.
    int ShowModal();
    // The five values of the current style, remembered for "元に戻す".
    void RememberValues();
    ZipFrameMm savedValues() const { return m_saved; }
    // The fields and the drawing take the current style's values.
    void LoadValues();

    // A click on a spin button of field 0…4 (Top, Left, A, B, C): the style goes into edit when
    // browsing and the value moves by steps × 0.1 mm.
    void StepField(int field, int steps);
    void ActionCloseExecute();
    void ActionStandardExecute(); // "官製はがき標準"
    void ActionUndoExecute(); // "元に戻す": only while the style is being edited

    std::array<TPostFrameSpinBox *, PostFrameFieldCount> Fields {};
    QPushButton *ButtonClose = nullptr;
    QPushButton *ButtonStandard = nullptr;
    QPushButton *ButtonUndo = nullptr;
    TPostFrameDrawing *Drawing = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool writeValue(int field, double value);
    void typed(int field);

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    ZipFrameMm m_saved;
    bool m_loading = false;
};
