#pragma once

#include <QDateEdit>

namespace orvandel::stats {

// A date picker that the wheel changes only while the user works in it: passing over it on the
// way down the window, a notch would change the date unnoticed.
class DatePicker : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orvandel::stats
