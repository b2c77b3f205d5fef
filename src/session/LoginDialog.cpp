#include "session/LoginDialog.h"

#include "platform/Clock.h"
#include "platform/FileVersion.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/DataReply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/ServiceClient.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::session {
namespace {

LoginDialog::SignUpFactory& signUpFactory()
{
    static LoginDialog::SignUpFactory factory;
    return factory;
}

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

void LoginDialog::setSignUpFactory(SignUpFactory factory)
{
    signUpFactory() = std::move(factory);
}

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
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
    FormCreate();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildControls()
{
    auto* Label2 = new QLabel(text("账  号："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(72, 58, 60, 20);

    ed_phone = new QLineEdit(this);
    ed_phone->setObjectName(QStringLiteral("ed_phone"));
    ed_phone->setMaxLength(12);
    ed_phone->setGeometry(134, 55, 180, 24);

    auto* Label3 = new QLabel(text("密  码："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(72, 94, 60, 20);

    ed_psw = new QLineEdit(this);
    ed_psw->setObjectName(QStringLiteral("ed_psw"));
    ed_psw->setMaxLength(12);
    ed_psw->setEchoMode(QLineEdit::Password);
    ed_psw->setGeometry(134, 91, 180, 24);

    chk_pass = new QCheckBox(text("记住密码"), this);
    chk_pass->setObjectName(QStringLiteral("chk_pass"));
    chk_pass->setGeometry(134, 122, 100, 20);

    okbtn = new QPushButton(text("确 定"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    okbtn->setGeometry(134, 148, 90, 28);
    okbtn->setAutoDefault(false);

    btn_reg = new QPushButton(text("<注册新用户>"), this);
    btn_reg->setObjectName(QStringLiteral("btn_reg"));
    btn_reg->setGeometry(232, 148, 100, 28);
    btn_reg->setAutoDefault(false);
    btn_reg->setFlat(true);
    btn_reg->setCursor(Qt::PointingHandCursor);

    lbl_hint = new QLabel(this);
    lbl_hint->setObjectName(QStringLiteral("lbl_hint"));
    lbl_hint->setGeometry(72, 182, 300, 18);
    QPalette hintPalette = lbl_hint->palette();
    hintPalette.setColor(QPalette::WindowText, Qt::red);
    lbl_hint->setPalette(hintPalette);

    lbl_version = new QLabel(this);
    lbl_version->setObjectName(QStringLiteral("lbl_version"));
    lbl_version->setGeometry(300, 6, 100, 18);
    lbl_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(0, 207, 406, 76);
    lbl1->setWordWrap(true);
    lbl1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lbl1->setMargin(6);
    lbl1->setAutoFillBackground(true);
    QPalette tip = lbl1->palette();
    tip.setColor(QPalette::Window, kInfoTip);
    tip.setColor(QPalette::WindowText, Qt::black);
    lbl1->setPalette(tip);
    lbl1->setText(text("* 服务提醒：本软件提供的仅仅是一种数据统计分析的方法，统计的结果和有关提示不能作为交易的依据。"
                       "期货风险高，交易要谨慎。") +
                  QLatin1Char('\n') + text("若您不同意本软件的服务，请立即卸载删除本软件；"));

    setTabOrder(ed_phone, ed_psw);
    setTabOrder(ed_psw, chk_pass);
    setTabOrder(chk_pass, okbtn);
    setTabOrder(okbtn, btn_reg);

    connect(okbtn, &QPushButton::clicked, this, &LoginDialog::okbtnClick);
    connect(btn_reg, &QPushButton::clicked, this, &LoginDialog::btn_regClick);
    connect(ed_psw, &QLineEdit::returnPressed, okbtn, &QPushButton::click);
}

void LoginDialog::FormCreate()
{
    FillServerDateFormat();
    AppVersion = AppVersionFrom(platform::FileVersion());
    lbl_version->setText(text("版本：") + AppVersion);
    setWindowTitle(LoginCaption());

    const RememberedCredentials remembered = LoadRememberedCredentials();
    chk_pass->setChecked(!remembered.phone.isEmpty());
    ed_phone->setText(remembered.phone);
    ed_psw->setText(remembered.password);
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

void LoginDialog::okbtnClick()
{
    const QString account = ed_phone->text();
    const QString password = ed_psw->text();
    if (!IsMobileNumber(account)) {
        platform::ShowInfoMessage(text("请重新输入账号(手机号)"));
        return;
    }
    if (password.size() < 3) {
        platform::ShowInfoMessage(text("密码不足3位"));
        return;
    }

    protocol::RequestEnvelope envelope(1, account);
    envelope.set(QStringLiteral("psw"), protocol::Base64Encode(password));
    envelope.setDeviceId();
    envelope.set(QStringLiteral("ver"), AppVersion);
    const QString replyText = protocol::PostEnvelope(envelope);

    // A reply that is not a JSON object is no more use than none at all.
    QJsonObject reply;
    if (replyText.isEmpty() || !protocol::ParseReplyObject(replyText, &reply)) {
        lbl_hint->setText(text("登陆异常，请稍后再试."));
        return;
    }
    const int status = protocol::ReadStatus(reply);
    lbl_hint->clear();
    switch (status) {
    case protocol::kStatusRetiredVersion: {
        const QString newver = reply.value(QStringLiteral("newver")).toString();
        platform::ShowPlainMessage(QStringLiteral("Orvandel"),
                                   text("发现新版本:当前版本已停用,点击确定开始下载") + QLatin1Char('\r') + newver);
        OpenUrl(newver);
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
        succeed(account, password, reply);
        return;
    default:
        return;
    }
}

void LoginDialog::succeed(const QString& account, const QString& password, const QJsonObject& reply)
{
    SaveRememberedCredentials(account, password, chk_pass->isChecked());
    SessionState.account = account;

    const QString currtime = reply.value(QStringLiteral("currtime")).toVariant().toString();
    QDateTime serverTime;
    if (!ServerDateFormat.parse(currtime, &serverTime)) {
        platform::ShowErrorMessage(text("“%1”不是有效的日期时间").arg(currtime));
        return;
    }
    // The clock belongs to the system's time service: a server's word never moves it, the user
    // is only told. Whole minutes, truncated toward zero: 2 min 59 s is still 2.
    const qint64 minutes = platform::Clock::current().now().secsTo(serverTime) / 60;
    if (minutes > 2 || minutes < -2)
        platform::ShowInfoMessage(text("您电脑时间与北京时间有时差，请校正时间，否则无法查询"));

    SessionState.password = password;
    accept();
}

void LoginDialog::btn_regClick()
{
    if (!reguser_ && signUpFactory())
        reguser_ = signUpFactory()(this);
    if (reguser_) {
        reguser_->show();
        reguser_->raise();
        reguser_->activateWindow();
    }
}

} // namespace orvandel::session
