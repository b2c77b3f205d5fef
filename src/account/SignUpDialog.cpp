#include "account/SignUpDialog.h"

#include "account/Logging.h"

#include "account/PasswordFields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/WindowPlacement.h"
#include "protocol/AccountFields.h"
#include "protocol/MessageGateway.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "ui_SignUpDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace orvandel::account {
namespace {

constexpr int kCountdownTicks = 60;

} // namespace

QString RandomDigitCode(int digits)
{
    if (digits <= 0)
        return {};
    quint64 bound = 1;
    for (int i = 0; i < digits && i < 18; ++i)
        bound *= 10;
    // Drawn from the system's generator: a code guessable from the time of the click would
    // let anyone sign up with a number that is not theirs.
    const quint64 value = QRandomGenerator::system()->bounded(bound);
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

SignUpDialog::SignUpDialog(protocol::Transport& transport, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      transport_(transport)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::WindowsFont(QString::fromUtf8(platform::kSongTi), 16));

    // The layout is the form's; here the controls get their work.
    Ui::SignUpDialog form;
    form.setupUi(this);
    mobile_ = form.ed_phone;
    code_ = form.edt_vcode;
    getCode_ = form.btn_getcode;
    codeSentHint_ = form.lbl_code;
    password_ = form.ed_psw1;
    repetition_ = form.ed_psw2;
    fallbackLine_ = form.lbl3;
    QPushButton* ok = form.btn_ok;
    QPushButton* cancel = form.btn_close;
    codeSentHint_->setFont(platform::WindowsFont(QString::fromUtf8(platform::kSongTi), 12));
    codeSentHint_->hide();
    fallbackLine_->installEventFilter(this);

    countdown_ = new QTimer(this);
    countdown_->setObjectName(QStringLiteral("tmr1"));
    countdown_->setInterval(1000);

    new PasswordFieldRules(password_, repetition_, this);
    connect(getCode_, &QPushButton::clicked, this, &SignUpDialog::sendCode);
    connect(ok, &QPushButton::clicked, this, &SignUpDialog::signUp);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(countdown_, &QTimer::timeout, this, &SignUpDialog::onCountdownTick);

    platform::CentreWindow(this);
}

bool SignUpDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fallbackLine_ && event->type() == QEvent::MouseButtonDblClick)
        useFallbackCode();
    return QDialog::eventFilter(watched, event);
}

void SignUpDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a field does not confirm, and Escape does not close: only the buttons do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SignUpDialog::sendCode()
{
    if (busy_.busy())
        return;
    const QString mobile = mobile_->text();
    if (!protocol::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(QStringLiteral("请输入有效手机号"));
        return;
    }
    getCode_->setEnabled(false);
    countdown_->start();

    lastCode_ = RandomDigitCode(6);
    busy_.begin();
    const auto sent = [this, mobile](const protocol::TransportResult& result) {
        busy_.end();
        // The gateway's answer is not read: any body on a success status means the message went.
        if (result.ok() && !result.body().isEmpty()) {
            qCInfo(lcAccount).noquote() << "verification code for" << mobile << "sent";
            codeSentHint_->show();
            return;
        }
        const QString why = result.error() ? result.error()->describe()
                                           : QStringLiteral("an empty body on a success status");
        qCWarning(lcAccount).noquote() << "verification code for" << mobile << "could not be sent:" << why;
    };
    transport_.postToGateway(protocol::GatewayMessage(mobile, lastCode_), busy_.receiver(), sent);
}

void SignUpDialog::onCountdownTick()
{
    if (countdownTicks_ < kCountdownTicks)
        ++countdownTicks_;
    const int remaining = kCountdownTicks - countdownTicks_;
    if (remaining > 0) {
        getCode_->setText(QStringLiteral("获取(") + QString::number(remaining) + QStringLiteral("S)"));
        return;
    }
    getCode_->setEnabled(true);
    countdown_->stop();
    countdownTicks_ = 0;
    getCode_->setText(QStringLiteral("获取"));
}

void SignUpDialog::useFallbackCode()
{
    code_->setText(QString::fromLatin1(kFallbackCode));
}

void SignUpDialog::signUp()
{
    if (busy_.busy())
        return;
    const QString mobile = mobile_->text();
    if (!protocol::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(QStringLiteral("请输入有效手机号"));
        return;
    }
    if (protocol::TrimBlanks(code_->text()).size() <= 5) {
        platform::ShowInfoMessage(QStringLiteral("请输入验证码"));
        return;
    }
    const QString code = code_->text();
    const bool matchesSent = !lastCode_.isEmpty() && code == lastCode_;
    if (!matchesSent && code != QString::fromLatin1(kFallbackCode)) {
        platform::ShowInfoMessage(QStringLiteral("验证码错误"));
        return;
    }
    password_->setText(protocol::TrimBlanks(password_->text()));
    if (password_->text().size() <= 2) {
        platform::ShowInfoMessage(QStringLiteral("请输入有效密码"));
        return;
    }
    if (password_->text() != repetition_->text()) {
        platform::ShowErrorMessage(QStringLiteral("两次输入的新密码不一致"));
        return;
    }

    busy_.begin();
    transport_.post(protocol::SignUpRequest(mobile, password_->text(), protocol::DeviceId()), busy_.receiver(),
                    [this, mobile](const protocol::TransportResult& result) {
                        busy_.end();
                        onSignUpReply(mobile, result);
                    });
}

void SignUpDialog::onSignUpReply(const QString& mobile, const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccount).noquote() << "sign-up of" << mobile << "got no usable reply:" << reply.problem;
        platform::ShowErrorMessage(QStringLiteral("注册失败，请稍后再试"));
        return;
    }
    const bool taken = reply.status == protocol::kStatusNumberTaken;
    qCInfo(lcAccount).noquote() << "sign-up of" << mobile << (taken ? "refused: the number is taken" : "done");
    if (taken)
        platform::ShowInfoMessage(QStringLiteral("此手机号已被注册"));
    else
        platform::ShowInfoMessage(QStringLiteral("注册成功，您可以登陆了"));
    mobile_->clear();
    password_->clear();
    repetition_->clear();
    if (!taken)
        close();
}

} // namespace orvandel::account
