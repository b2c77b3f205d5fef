#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace orvandel::account {

class PasswordFieldRules;

// The change-of-password dialog: a tool window owned by the main window that frees itself
// when closed. The old password is checked against the one typed at login; the service
// only receives the account and the new password.
class ChangePasswordDialog : public QWidget {
    Q_OBJECT

public:
    explicit ChangePasswordDialog(QWidget* owner = nullptr);

    QLineEdit* ed_acct = nullptr;
    QLineEdit* ed_oldpsw = nullptr;
    QLineEdit* ed_psw1 = nullptr;
    QLineEdit* ed_psw2 = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_close = nullptr;

public slots:
    void btn_okClick();
    void btn_closeClick();
    void ed_psw1Exit();
    void ed_psw2Exit();

private:
    void FormCreate();
    void clearPasswords();

    PasswordFieldRules* rules_ = nullptr;
};

} // namespace orvandel::account
