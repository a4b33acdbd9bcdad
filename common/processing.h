#pragma once
// The show/step/close calls of the processing dialog. The dialog itself is a window that
// registers itself here; without one the calls keep count and show nothing.

#include <QString>

class ProcessingView
{
public:
    virtual ~ProcessingView() = default;
    virtual void showProgress(const QString &message, int maximum, bool abortVisible) = 0;
    virtual void setPosition(int position) = 0;
    virtual void closeProgress() = 0;
};

// Set by the abort button of the processing dialog; loops that offer abort poll it.
extern bool ProcessingAborted;

void SetProcessingView(ProcessingView *view);

// Does nothing for a maximum of 50 or less.
void ShowProcessing(const QString &message, int maximum, bool abortVisible);
void StepProcessing(int delta = 1);
void CloseProcessing();

bool ProcessingShowing();
int ProcessingPosition();
int ProcessingMaximum();
