#pragma once
// The settings window: the designer's colours, the usage colours of the style and sender-block
// lists, and the roundness of a sender block's rounded frame.

#include "widgets/master_fm0_form.h"
#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>

class TOptionSetForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    // Reads the colours of the ini file into the program's current values.
    explicit TOptionSetForm(QWidget *parent = nullptr);

    QAction *ActionClose = nullptr; // "設定して閉じる(&Z)"
    QAction *ActionColorSet = nullptr; // "色のセット(&Y)"
    QAction *Action1 = nullptr; // "規定値に戻す(&X)"

    // Clicking a panel opens the colour dialog preset with the panel's colour.
    QLabel *PanelPaperColor = nullptr;
    QLabel *PanelEditColor = nullptr;
    QLabel *PanelFixedColor = nullptr;
    QLabel *Panel24TimeUsed = nullptr;
    QLabel *Panel10DaysUsed = nullptr;
    QLabel *Panel30DaysUsed = nullptr;

    // Steps of 0.05 between 0 and 1; taken over into SignRoundFactor only by ActionClose.
    QDoubleSpinBox *EditSignRoundFacter = nullptr;

    // Closing in any way writes the six current colours to the ini file.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseColor(QLabel *panel);
    void paintPanels();
    void closeWithSettings();
    void resetToDefaults();
};
