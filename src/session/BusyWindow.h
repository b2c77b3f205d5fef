#pragma once

#include "session/RunningRequest.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvandel::session {

// A window's view of the request it runs: while it runs, the busy cursor is over that window
// (over it only: the other windows stay as usable as ever). Closing the window abandons the
// request: a closed window is deleted only later, from the event loop, and a reply may be queued
// before that; its handler must never run on the closed window.
class BusyCursor : public QObject
{
public:
    BusyCursor(QWidget* window, RunningRequest& request, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(bool busy);

    QPointer<QWidget> window_;
    RunningRequest& request_;
};

// The one request a window runs itself, with its busy cursor.
class BusyWindow : public RunningRequest
{
public:
    explicit BusyWindow(QWidget* window) : cursor_(window, *this) {}

private:
    BusyCursor cursor_;
};

} // namespace orvandel::session
