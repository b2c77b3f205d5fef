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

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

namespace orvandel::account {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

constexpr int kCountdownTicks = 60;
const QColor kLightCyan(0xE0, 0xFF, 0xFF);

QLabel* caption(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength, const char* hint, const QRect& geometry,
                bool password)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    if (hint) {
        e->setToolTip(text(hint));
        e->setPlaceholderText(text(hint));
    }
    e->setGeometry(geometry);
    return e;
}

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
    setObjectName(QStringLiteral("f_reguser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(text("用户注册"));
    setFixedSize(342, 296);
    setFont(platform::WindowsFont(text(platform::kSongTi), 16));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightCyan);
    setPalette(pal);
    setAutoFillBackground(true);

    caption(this, "Lab_old", text("手机号"), QRect(24, 20, 72, 28));
    mobile_ = edit(this, "ed_phone", 11, nullptr, QRect(100, 20, 200, 28), false);
    caption(this, "lbl2", text("验证码"), QRect(24, 60, 72, 28));
    code_ = edit(this, "edt_vcode", 8, "短信验证码", QRect(100, 60, 110, 28), false);
    getCode_ = new QPushButton(text("获取"), this);
    getCode_->setObjectName(QStringLiteral("btn_getcode"));
    getCode_->setGeometry(214, 60, 86, 28);
    getCode_->setAutoDefault(false);
    codeSentHint_ = caption(this, "lbl_code", text("请留意来自[vu]的短信验证码"), QRect(100, 90, 240, 20));
    codeSentHint_->setFont(platform::WindowsFont(text(platform::kSongTi), 12));
    codeSentHint_->hide();
    caption(this, "Lab_pwd1", text("设置密码"), QRect(24, 114, 72, 28));
    password_ = edit(this, "ed_psw1", 12, "长度不能小于3位", QRect(100, 114, 150, 28), true);
    caption(this, "lbl1", text("*限3~12位"), QRect(254, 114, 88, 28));
    caption(this, "Lab_pwd2", text("密码确认"), QRect(24, 154, 72, 28));
    repetition_ = edit(this, "ed_psw2", 12, "确认密码", QRect(100, 154, 150, 28), true);

    auto* ok = new QPushButton(text("确认"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setGeometry(70, 204, 90, 32);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(text("关闭"), this);
    cancel->setObjectName(QStringLiteral("btn_close"));
    cancel->setGeometry(182, 204, 90, 32);
    cancel->setAutoDefault(false);

    fallbackLine_ = caption(this, "lbl3", text("若手机无法接收验证码，双击此处获取"), QRect(0, 258, 342, 26));
    fallbackLine_->setAlignment(Qt::AlignCenter);
    QFont underlined = fallbackLine_->font();
    underlined.setUnderline(true);
    fallbackLine_->setFont(underlined);
    fallbackLine_->installEventFilter(this);

    countdown_ = new QTimer(this);
    countdown_->setObjectName(QStringLiteral("tmr1"));
    countdown_->setInterval(1000);

    setTabOrder(mobile_, code_);
    setTabOrder(code_, getCode_);
    setTabOrder(getCode_, password_);
    setTabOrder(password_, repetition_);
    setTabOrder(repetition_, ok);
    setTabOrder(ok, cancel);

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
    const QString mobile = mobile_->text();
    if (!protocol::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(text("请输入有效手机号"));
        return;
    }
    getCode_->setEnabled(false);
    countdown_->start();

    lastCode_ = RandomDigitCode(6);
    if (!transport_.postToGateway(protocol::GatewayMessage(mobile, lastCode_)).isEmpty()) {
        qCInfo(lcAccount).noquote() << "verification code for" << mobile << "sent";
        codeSentHint_->show();
    } else {
        qCWarning(lcAccount).noquote() << "verification code for" << mobile << "could not be sent";
    }
}

void SignUpDialog::onCountdownTick()
{
    if (countdownTicks_ < kCountdownTicks)
        ++countdownTicks_;
    const int remaining = kCountdownTicks - countdownTicks_;
    if (remaining > 0) {
        getCode_->setText(text("获取(") + QString::number(remaining) + QStringLiteral("S)"));
        return;
    }
    getCode_->setEnabled(true);
    countdown_->stop();
    countdownTicks_ = 0;
    getCode_->setText(text("获取"));
}

void SignUpDialog::useFallbackCode()
{
    code_->setText(QString::fromLatin1(kFallbackCode));
}

void SignUpDialog::signUp()
{
    const QString mobile = mobile_->text();
    if (!protocol::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(text("请输入有效手机号"));
        return;
    }
    if (protocol::TrimBlanks(code_->text()).size() <= 5) {
        platform::ShowInfoMessage(text("请输入验证码"));
        return;
    }
    const QString code = code_->text();
    const bool matchesSent = !lastCode_.isEmpty() && code == lastCode_;
    if (!matchesSent && code != QString::fromLatin1(kFallbackCode)) {
        platform::ShowInfoMessage(text("验证码错误"));
        return;
    }
    password_->setText(protocol::TrimBlanks(password_->text()));
    if (password_->text().size() <= 2) {
        platform::ShowInfoMessage(text("请输入有效密码"));
        return;
    }
    if (password_->text() != repetition_->text()) {
        platform::ShowErrorMessage(text("两次输入的新密码不一致"));
        return;
    }

    const protocol::Reply reply = protocol::ClassifyReply(
        transport_.post(protocol::SignUpRequest(mobile, password_->text(), protocol::DeviceId())));
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccount).noquote() << "sign-up of" << mobile << "got no usable reply:" << reply.problem;
        platform::ShowErrorMessage(text("注册失败，请稍后再试"));
        return;
    }
    const bool taken = reply.status == protocol::kStatusNumberTaken;
    qCInfo(lcAccount).noquote() << "sign-up of" << mobile << (taken ? "refused: the number is taken" : "done");
    if (taken)
        platform::ShowInfoMessage(text("此手机号已被注册"));
    else
        platform::ShowInfoMessage(text("注册成功，您可以登陆了"));
    mobile_->clear();
    password_->clear();
    repetition_->clear();
    if (!taken)
        close();
}

} // namespace orvandel::account
