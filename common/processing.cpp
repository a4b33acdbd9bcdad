/*
 * Keeps one progress state that the show, step and close calls share, and forwards it to the
 * registered ProcessingView when there is one. ShowProcessing resets the position and
 * ProcessingAborted; StepProcessing and CloseProcessing do nothing unless a show is active.
 */
#include "common/processing.h"

#include <QCoreApplication>

bool ProcessingAborted = false;

namespace {

struct ProcessingState
{
    ProcessingView *view = nullptr;
    bool showing = false;
    int position = 0;
    int maximum = 0;
};

ProcessingState &state()
{
    static ProcessingState s;
    return s;
}

// Handles pending events so the view repaints and an abort click can set ProcessingAborted while
// the loop is still running.
void letMessagesRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

void SetProcessingView(ProcessingView *view)
{
    state().view = view;
}

void ShowProcessing(const QString &message, int maximum, bool abortVisible)
{
    // Below the threshold nothing is marked as showing, so the steps and close of a 30-item loop
    // are ignored too.
    if (maximum <= 50)
        return;
    ProcessingState &s = state();
    ProcessingAborted = false;
    s.showing = true;
    s.position = 0;
    s.maximum = maximum;
    if (s.view)
        s.view->showProgress(message, maximum, abortVisible);
    letMessagesRun();
}

void StepProcessing(int delta)
{
    ProcessingState &s = state();
    if (!s.showing)
        return;
    s.position += delta;
    if (s.view)
        s.view->setPosition(s.position);
    letMessagesRun();
}

void CloseProcessing()
{
    ProcessingState &s = state();
    if (!s.showing)
        return;
    s.showing = false;
    if (s.view)
        s.view->closeProgress();
}

bool ProcessingShowing()
{
    return state().showing;
}
int ProcessingPosition()
{
    return state().position;
}
int ProcessingMaximum()
{
    return state().maximum;
}
