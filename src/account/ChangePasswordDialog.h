#pragma once

#include <QWidget>

class QLineEdit;

namespace orvandel::features {
class PasswordChange;
}
namespace orvandel::session {
class Session;
}

namespace orvandel::account {

// The change-of-password dialog: a tool window owned by the main window that frees itself
// when closed. What the change checks and asks is `features::PasswordChange`'s.
class ChangePasswordDialog : public QWidget
{
    Q_OBJECT

public:
    explicit ChangePasswordDialog(session::Session& session, QWidget* owner = nullptr);

    features::PasswordChange& change() const { return *change_; }

private:
    void clearPasswords();

    features::PasswordChange* change_ = nullptr;
    QLineEdit* account_ = nullptr;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    QLineEdit* repetition_ = nullptr;
};

} // namespace orvandel::account
