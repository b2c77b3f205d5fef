#pragma once

#include <QObject>

class QLineEdit;

namespace orvandel::account {

// The focus-leaving rules both account dialogs apply to their password fields: the new
// password is emptied when it is shorter than 3 or longer than 11 characters, and the
// repetition when it differs from the new password. No message is shown.
class PasswordFieldRules : public QObject
{
    Q_OBJECT

public:
    PasswordFieldRules(QLineEdit* password, QLineEdit* repetition, QObject* parent);

    void passwordLeft();
    void repetitionLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* password_;
    QLineEdit* repetition_;
};

inline constexpr int kShortestPassword = 3;
inline constexpr int kLongestKeptPassword = 11;

} // namespace orvandel::account
