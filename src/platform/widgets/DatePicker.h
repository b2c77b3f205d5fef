#pragma once

#include <QDateEdit>

namespace orvandel::platform {

// A date picker that the wheel changes only while the user works in it: passing over it on the
// way down a window, a notch would change the date unnoticed. Otherwise the wheel goes on to
// the widgets below it, which scroll.
class DatePicker : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orvandel::platform
