#pragma once

#include "session/BusyWindow.h"

#include <QWidget>

class QLineEdit;

namespace orvandel::protocol {
class TransportResult;
}

namespace orvandel::session {
class Session;
}

namespace orvandel::account {

// The change-of-password dialog: a tool window owned by the main window that frees itself
// when closed. The old password is checked against the one typed at login; the service
// only receives the account and the new password.
class ChangePasswordDialog : public QWidget {
    Q_OBJECT

public:
    explicit ChangePasswordDialog(session::Session& session, QWidget* owner = nullptr);

private:
    void confirm();
    void onChangeReply(const protocol::TransportResult& result);
    void clearPasswords();

    session::Session& session_;
    QLineEdit* account_ = nullptr;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    QLineEdit* repetition_ = nullptr;
    // The change is on its way: a second click waits for its answer.
    session::BusyWindow busy_{this};
};

} // namespace orvandel::account
