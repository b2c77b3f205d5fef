#include "session/LoginDialog.h"

#include "platform/Clock.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/Logging.h"
#include "session/RememberedLogin.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::session {
namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kInfoTip(0xFF, 0xFF, 0xE1);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString LoginCaption()
{
    return QStringLiteral("Orvandel") + text(" 官网：") + QString::fromLatin1(kHomePage);
}

LoginDialog::LoginDialog(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("loginfrm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(406, 283);
    setFont(platform::WindowsFont(text(platform::kSongTi), 12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    setPalette(pal);
    setAutoFillBackground(true);
    buildControls();
    version_->setText(text("版本：") + AppVersion());
    setWindowTitle(LoginCaption());
    showRememberedCredentials();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildControls()
{
    auto* Label2 = new QLabel(text("账  号："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(72, 58, 60, 20);

    accountEdit_ = new QLineEdit(this);
    accountEdit_->setObjectName(QStringLiteral("ed_phone"));
    accountEdit_->setMaxLength(12);
    accountEdit_->setGeometry(134, 55, 180, 24);

    auto* Label3 = new QLabel(text("密  码："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(72, 94, 60, 20);

    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("ed_psw"));
    passwordEdit_->setMaxLength(12);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setGeometry(134, 91, 180, 24);

    rememberPassword_ = new QCheckBox(text("记住密码"), this);
    rememberPassword_->setObjectName(QStringLiteral("chk_pass"));
    rememberPassword_->setGeometry(134, 122, 100, 20);

    auto* ok = new QPushButton(text("确 定"), this);
    ok->setObjectName(QStringLiteral("okbtn"));
    ok->setGeometry(134, 148, 90, 28);
    ok->setAutoDefault(false);

    auto* signUp = new QPushButton(text("<注册新用户>"), this);
    signUp->setObjectName(QStringLiteral("btn_reg"));
    signUp->setGeometry(232, 148, 100, 28);
    signUp->setAutoDefault(false);
    signUp->setFlat(true);
    signUp->setCursor(Qt::PointingHandCursor);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("lbl_hint"));
    hint_->setGeometry(72, 182, 300, 18);
    QPalette hintPalette = hint_->palette();
    hintPalette.setColor(QPalette::WindowText, Qt::red);
    hint_->setPalette(hintPalette);

    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("lbl_version"));
    version_->setGeometry(300, 6, 100, 18);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* serviceNotice = new QLabel(this);
    serviceNotice->setObjectName(QStringLiteral("lbl1"));
    serviceNotice->setGeometry(0, 207, 406, 76);
    serviceNotice->setWordWrap(true);
    serviceNotice->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    serviceNotice->setMargin(6);
    serviceNotice->setAutoFillBackground(true);
    QPalette tip = serviceNotice->palette();
    tip.setColor(QPalette::Window, kInfoTip);
    tip.setColor(QPalette::WindowText, Qt::black);
    serviceNotice->setPalette(tip);
    serviceNotice->setText(text("* 服务提醒：本软件提供的仅仅是一种数据统计分析的方法，统计的结果和有关提示不能作为交易的依据。"
                       "期货风险高，交易要谨慎。") +
                  QLatin1Char('\n') + text("若您不同意本软件的服务，请立即卸载删除本软件；"));

    setTabOrder(accountEdit_, passwordEdit_);
    setTabOrder(passwordEdit_, rememberPassword_);
    setTabOrder(rememberPassword_, ok);
    setTabOrder(ok, signUp);

    connect(ok, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(signUp, &QPushButton::clicked, this, &LoginDialog::openSignUp);
    connect(passwordEdit_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(passwordEdit_, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
}

void LoginDialog::showRememberedCredentials()
{
    const RememberedCredentials remembered = session_.rememberedLogin().load(
        this, [this](const QString& password) { fillRememberedPassword(password); });
    rememberedPhone_ = remembered.phone;
    rememberPassword_->setChecked(!remembered.phone.isEmpty());
    accountEdit_->setText(remembered.phone);
    passwordEdit_->setText(remembered.password);
    // A remembered login needs only Return, which logs in from the password field.
    if (!remembered.phone.isEmpty())
        passwordEdit_->setFocus();
}

void LoginDialog::fillRememberedPassword(const QString& password)
{
    // The keyring may answer after the user has started: what they typed stays, and the
    // password of the remembered account never goes with another one.
    if (passwordTyped_ || accountEdit_->text() != rememberedPhone_)
        return;
    passwordEdit_->setText(password);
}

void LoginDialog::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape does not end the program, only the close box does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginDialog::logIn()
{
    if (busy_.busy())
        return;
    const QString account = accountEdit_->text();
    const QString password = passwordEdit_->text();
    if (!protocol::IsMobileNumber(account)) {
        platform::ShowInfoMessage(text("请重新输入账号(手机号)"));
        return;
    }
    if (password.size() < 3) {
        platform::ShowInfoMessage(text("密码不足3位"));
        return;
    }

    busy_.begin();
    session_.transport().post(protocol::LoginRequest(account, password, AppVersion(), protocol::DeviceId()), this,
                              [this, account, password](const QByteArray& body) {
                                  busy_.end();
                                  onLoginReply(account, password, body);
                              });
}

void LoginDialog::onLoginReply(const QString& account, const QString& password, const QByteArray& body)
{
    const protocol::Reply reply = protocol::ClassifyReply(body);
    // A reply that is not a JSON object is no more use than none at all.
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcSession).noquote() << "login of" << account << "got no usable reply:" << reply.problem;
        hint_->setText(text("登陆异常，请稍后再试."));
        return;
    }
    hint_->clear();
    qCInfo(lcSession).noquote() << "login of" << account << "answered with status" << reply.status;
    switch (reply.status) {
    case protocol::kStatusRetiredVersion: {
        const QString address = reply.members.value(protocol::field::downloadAddress).toString();
        qCCritical(lcSession).noquote() << "version" << AppVersion() << "is retired; ending with the download page";
        platform::ShowPlainMessage(QStringLiteral("Orvandel"),
                                   text("发现新版本:当前版本已停用,点击确定开始下载") + QLatin1Char('\r') + address);
        platform::OpenWebAddress(address);
        reject();
        return;
    }
    case protocol::kStatusWrongPassword:
        platform::ShowErrorMessage(text("账号或密码错误,请更改后重试."));
        return;
    case protocol::kStatusElsewhereOrFrozen:
        platform::ShowErrorMessage(text("账号已冻结."));
        return;
    case protocol::kStatusSuccess:
        succeed(account, password, reply.members);
        return;
    default:
        return;
    }
}

void LoginDialog::succeed(const QString& account, const QString& password, const QJsonObject& reply)
{
    session_.rememberedLogin().save(account, password, rememberPassword_->isChecked());
    session_.setPhone(account);

    const QString currtime = reply.value(protocol::field::serverTime).toVariant().toString();
    QDateTime serverTime;
    if (!ServerDateFormat().parse(currtime, &serverTime)) {
        platform::ShowErrorMessage(text("“%1”不是有效的日期时间").arg(currtime));
        return;
    }
    // The clock belongs to the system's time service: a server's word never moves it, the user
    // is only told. Whole minutes, truncated toward zero: 2 min 59 s is still 2.
    const qint64 minutes = platform::Clock::current().now().secsTo(serverTime) / 60;
    if (minutes > 2 || minutes < -2)
        platform::ShowInfoMessage(text("您电脑时间与北京时间有时差，请校正时间，否则无法查询"));

    session_.setPassword(password);
    accept();
}

void LoginDialog::openSignUp()
{
    if (!signUp_ && signUpFactory_)
        signUp_ = signUpFactory_(this);
    if (signUp_) {
        signUp_->show();
        signUp_->raise();
        signUp_->activateWindow();
    }
}

} // namespace orvandel::session
