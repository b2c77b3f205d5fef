#include "account/SignUpDialog.h"

#include "account/PasswordFields.h"
#include "platform/Endpoints.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/DataReply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/ServiceClient.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"
#include "session/LoginDialog.h"

#include <QEvent>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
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

// A JSON string for the gateway body. Besides the usual escapes, "=" is written as \u003d:
// the transport form-encodes any line holding an "=", and the gateway expects bare JSON.
QString gatewayString(const QString& value)
{
    QString escaped = protocol::EscapeJsonString(value);
    escaped.replace(QLatin1Char('='), QStringLiteral("\\u003d"));
    return escaped;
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

QString MessageGatewayRequestUrl()
{
    return platform::MessageGatewayUrl() + QStringLiteral("?access_token=") + QString::fromLatin1(kGatewayToken) +
           QStringLiteral("&cid=2");
}

QString GatewayCheck(const QString& mobile)
{
    return protocol::Md5Hex(mobile.mid(1, 9) + QString::fromLatin1(kGatewayToken)).right(4);
}

QString GatewayBody(const QString& mobile, const QString& code)
{
    return QStringLiteral("{\"touser\":%1,\"check\":%2,\"template_id\":\"2\",\"data\":{\"code\":%3}}")
        .arg(gatewayString(mobile), gatewayString(GatewayCheck(mobile)), gatewayString(code));
}

SignUpDialog::SignUpDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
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
    ed_phone = edit(this, "ed_phone", 11, nullptr, QRect(100, 20, 200, 28), false);
    caption(this, "lbl2", text("验证码"), QRect(24, 60, 72, 28));
    edt_vcode = edit(this, "edt_vcode", 8, "短信验证码", QRect(100, 60, 110, 28), false);
    btn_getcode = new QPushButton(text("获取"), this);
    btn_getcode->setObjectName(QStringLiteral("btn_getcode"));
    btn_getcode->setGeometry(214, 60, 86, 28);
    btn_getcode->setAutoDefault(false);
    lbl_code = caption(this, "lbl_code", text("请留意来自[vu]的短信验证码"), QRect(100, 90, 240, 20));
    lbl_code->setFont(platform::WindowsFont(text(platform::kSongTi), 12));
    lbl_code->hide();
    caption(this, "Lab_pwd1", text("设置密码"), QRect(24, 114, 72, 28));
    ed_psw1 = edit(this, "ed_psw1", 12, "长度不能小于3位", QRect(100, 114, 150, 28), true);
    caption(this, "lbl1", text("*限3~12位"), QRect(254, 114, 88, 28));
    caption(this, "Lab_pwd2", text("密码确认"), QRect(24, 154, 72, 28));
    ed_psw2 = edit(this, "ed_psw2", 12, "确认密码", QRect(100, 154, 150, 28), true);

    btn_ok = new QPushButton(text("确认"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(70, 204, 90, 32);
    btn_ok->setAutoDefault(false);
    btn_close = new QPushButton(text("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setGeometry(182, 204, 90, 32);
    btn_close->setAutoDefault(false);

    lbl3 = caption(this, "lbl3", text("若手机无法接收验证码，双击此处获取"), QRect(0, 258, 342, 26));
    lbl3->setAlignment(Qt::AlignCenter);
    QFont underlined = lbl3->font();
    underlined.setUnderline(true);
    lbl3->setFont(underlined);
    lbl3->installEventFilter(this);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);

    setTabOrder(ed_phone, edt_vcode);
    setTabOrder(edt_vcode, btn_getcode);
    setTabOrder(btn_getcode, ed_psw1);
    setTabOrder(ed_psw1, ed_psw2);
    setTabOrder(ed_psw2, btn_ok);
    setTabOrder(btn_ok, btn_close);

    rules_ = new PasswordFieldRules(ed_psw1, ed_psw2, this);
    connect(btn_getcode, &QPushButton::clicked, this, &SignUpDialog::btn_getcodeClick);
    connect(btn_ok, &QPushButton::clicked, this, &SignUpDialog::btn_okClick);
    connect(btn_close, &QPushButton::clicked, this, &SignUpDialog::btn_closeClick);
    connect(tmr1, &QTimer::timeout, this, &SignUpDialog::tmr1Timer);

    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    move(area.center() - QPoint(width() / 2, height() / 2));
}

bool SignUpDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbl3 && event->type() == QEvent::MouseButtonDblClick)
        lbl3DblClick();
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

void SignUpDialog::btn_getcodeClick()
{
    const QString mobile = ed_phone->text();
    if (!session::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(text("请输入有效手机号"));
        return;
    }
    btn_getcode->setEnabled(false);
    tmr1->start();

    lastCode_ = RandomDigitCode(6);
    const QString reply = protocol::PostForm(MessageGatewayRequestUrl(), {GatewayBody(mobile, lastCode_)});
    if (!reply.isEmpty())
        lbl_code->show();
}

void SignUpDialog::tmr1Timer()
{
    if (tag_ < kCountdownTicks)
        ++tag_;
    const int remaining = kCountdownTicks - tag_;
    if (remaining > 0) {
        btn_getcode->setText(text("获取(") + QString::number(remaining) + QStringLiteral("S)"));
        return;
    }
    btn_getcode->setEnabled(true);
    tmr1->stop();
    tag_ = 0;
    btn_getcode->setText(text("获取"));
}

void SignUpDialog::lbl3DblClick()
{
    edt_vcode->setText(QString::fromLatin1(kFallbackCode));
}

void SignUpDialog::btn_okClick()
{
    const QString mobile = ed_phone->text();
    if (!session::IsMobileNumber(mobile)) {
        platform::ShowInfoMessage(text("请输入有效手机号"));
        return;
    }
    if (session::TrimBlanks(edt_vcode->text()).size() <= 5) {
        platform::ShowInfoMessage(text("请输入验证码"));
        return;
    }
    const QString code = edt_vcode->text();
    const bool matchesSent = !lastCode_.isEmpty() && code == lastCode_;
    if (!matchesSent && code != QString::fromLatin1(kFallbackCode)) {
        platform::ShowInfoMessage(text("验证码错误"));
        return;
    }
    ed_psw1->setText(session::TrimBlanks(ed_psw1->text()));
    if (ed_psw1->text().size() <= 2) {
        platform::ShowInfoMessage(text("请输入有效密码"));
        return;
    }
    if (ed_psw1->text() != ed_psw2->text()) {
        platform::ShowErrorMessage(text("两次输入的新密码不一致"));
        return;
    }

    protocol::RequestEnvelope envelope(3, mobile);
    envelope.set(QStringLiteral("psw"), protocol::Base64Encode(ed_psw1->text()));
    envelope.setDeviceId();
    const QString replyText = protocol::PostEnvelope(envelope);

    QJsonObject reply;
    if (replyText.isEmpty() || !protocol::ParseReplyObject(replyText, &reply)) {
        platform::ShowErrorMessage(text("注册失败，请稍后再试"));
        return;
    }
    const bool taken = protocol::ReadStatus(reply) == protocol::kStatusNumberTaken;
    if (taken)
        platform::ShowInfoMessage(text("此手机号已被注册"));
    else
        platform::ShowInfoMessage(text("注册成功，您可以登陆了"));
    ed_phone->clear();
    ed_psw1->clear();
    ed_psw2->clear();
    if (!taken)
        close();
}

void SignUpDialog::btn_closeClick()
{
    close();
}

void InstallSignUpDialog()
{
    session::LoginDialog::setSignUpFactory([](QWidget* owner) { return new SignUpDialog(owner); });
}

} // namespace orvandel::account
