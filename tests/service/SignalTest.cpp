// The signals: derived from the engine's analysis of the service's own chart replies, pushed to
// live heartbeat addresses as each slot ends, recorded once, and answered by requests 9 to 13.
#include "LoopbackSocket.h"
#include "ServiceFixture.h"
#include "testing/CaseNames.h"
#include "testing/Polling.h"

#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Colours.h"
#include "protocol/Requests.h"
#include "protocol/TradingCalendar.h"
#include "protocol/VarietyCatalogue.h"
#include "service/AccountStore.h"
#include "service/HeartbeatEndpoint.h"
#include "service/MarketData.h"
#include "service/RequestHandler.h"
#include "service/SignalPublisher.h"
#include "service/SignalStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <map>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

using namespace orvandel;
using namespace orvandel::service;
using namespace orvandel::test;
using protocol::RequestCode;
using protocol::VarietyCatalogue;

namespace {

const QString kDemo = QLatin1String(kDemoAccount);
const QString kSn = QLatin1String(kDemoSn);

// (slot, kind, direction): one signal as a chart shows it.
using Shown = std::tuple<int, SignalKind, int>;

// What a drawn chart shows, read from its display list: the 多/空 texts, the red and green 针
// and 突, and the turning-point bowls (under the low, red) and domes (over the high, green).
std::set<Shown> ShownOnChart(const engine::ChartResult& chart)
{
    // Each entry is keyed by slot, kind and direction, so a signal drawn with several primitives
    // in one slot counts once. Comparing against the pushed and recorded sets therefore checks
    // presence, not counts.
    std::set<Shown> shown;
    for (const engine::Primitive& p : chart.displayList) {
        // Primitives on other canvases, and those with slot 0 (not tied to any slot), carry no
        // signal.
        if (p.canvas != engine::Canvas::Chart || p.slot == 0)
            continue;
        // Red marks a bullish 针 or 突. Every other pen is read as bearish, so a new colour for
        // these marks would turn them into short signals here.
        const int bullish = p.pen == engine::colour::red ? 1 : 0;
        if (p.kind == engine::Primitive::Kind::Text) {
            // 多 and 空 are matched by their first character, so any text drawn after it in the same
            // label is accepted. 针 and 突 must match exactly.
            if (p.text.startsWith(QStringLiteral("多")))
                shown.emplace(p.slot, SignalKind::LongShort, 1);
            else if (p.text.startsWith(QStringLiteral("空")))
                shown.emplace(p.slot, SignalKind::LongShort, 0);
            else if (p.text == QStringLiteral("针"))
                shown.emplace(p.slot, SignalKind::Needle, bullish);
            else if (p.text == QStringLiteral("突"))
                shown.emplace(p.slot, SignalKind::Breakout, bullish);
        } else if (p.role == engine::ShapeRole::TurningPoint &&
                   p.kind == engine::Primitive::Kind::HalfEllipse) {
            // Only half-ellipses with the turning-point role count. The sign of direction
            // separates a bowl (bullish) from a dome.
            shown.emplace(p.slot, SignalKind::TurningPoint, p.direction > 0 ? 1 : 0);
        }
    }
    return shown;
}

// The slot of the trading date that holds `moment`: after the slot's start, up to and including
// its end.
int SlotHolding(const QDate& tradingDate, const QDateTime& moment)
{
    // The interval is open at the start and closed at the end. A moment exactly at a slot's start
    // belongs to the slot before it, or to none for slot 1; 09:15:00 on 2026-12-10 falls in slot
    // 9, 09:15:01 in slot 10. 0 means the moment lies in no slot of that trading date.
    for (int n = 1; n <= engine::kSlotCount; ++n) {
        if (moment > MarketData::slotStart(tradingDate, n) && moment <= MarketData::slotEnd(tradingDate, n))
            return n;
    }
    return 0;
}

QJsonObject Ask(RequestHandler& handler, const protocol::RequestEnvelope& envelope)
{
    // The request skips HTTP. The envelope's JSON text is parsed back into the object the handler
    // takes, and a reply body that is not a JSON object yields an empty object, whose "zt" then
    // reads as missing.
    const QJsonObject request = QJsonDocument::fromJson(envelope.serialize().toUtf8()).object();
    return QJsonDocument::fromJson(handler.handleRequest(request).body).object();
}

// The service's pieces in this process, with the clock fixed (or running at `speed`) and the
// publisher driven by the test instead of its thread.
class SignalParts
{
public:
    // Members are built in declaration order. handler_ gets accounts_, replies_ and clock_, which
    // are already constructed, and publisher_ gets endpoint_, whose lookup lambda reads accounts_
    // at call time. A speed of 0 keeps the clock at now.
    explicit SignalParts(const QDateTime& now, const QString& databasePath = {}, double speed = 0)
        : path_(databasePath.isEmpty() ? dir_.filePath(QStringLiteral("service.sqlite")) : databasePath),
          clock_(now, speed), handler_(accounts_, replies_, clock_, HandlerSettings{}, {}),
          endpoint_(registry_, [this](const QString& phone,
                                      quint32 address) { return accounts_.loggedInFrom(phone, address); }),
          publisher_(replies_, store_, &endpoint_, clock_, {})
    {
        QString error;
        // The account store and the signal store open the same SQLite file. A second SignalParts
        // given path() sees everything the first one recorded.
        EXPECT_TRUE(accounts_.open(path_, &error)) << error.toStdString();
        EXPECT_TRUE(accounts_.ensure(kDemo, QByteArray(kDemoPassword)));
        EXPECT_TRUE(store_.open(path_, &error)) << error.toStdString();
        // Port 0 again: heartbeats are sent to whatever port endpoint().port() reports.
        EXPECT_TRUE(endpoint_.start(QStringLiteral("127.0.0.1"), 0, &error)) << error.toStdString();
        // Wired after construction because store_ and publisher_ are declared after handler_ and
        // do not yet exist when it is built.
        handler_.setSignals(&store_, &publisher_);
        // The demo account is logged in from kSn at the loopback address. Requests carrying kSn
        // then pass the device check, and loopback heartbeats for the demo phone satisfy the
        // endpoint's loggedInFrom lookup.
        EXPECT_EQ(accounts_.login(kDemo, QByteArray(kDemoPassword), kSn, INADDR_LOOPBACK),
                  AccountStore::LoginResult::Ok);
    }

    QString path() const { return path_; }
    RequestHandler& handler() { return handler_; }
    const MarketReplies& replies() const { return replies_; }
    SignalStore& store() { return store_; }
    SignalPublisher& publisher() { return publisher_; }
    HeartbeatRegistry& registry() { return registry_; }
    HeartbeatEndpoint& endpoint() { return endpoint_; }

private:
    // Declaration order is construction order, and destruction runs in reverse. publisher_ goes
    // first, before the endpoint and stores it uses.
    QTemporaryDir dir_;
    QString path_;
    AccountStore accounts_;
    MarketData market_;
    MarketReplies replies_{market_};
    ServiceClock clock_;
    RequestHandler handler_;
    SignalStore store_;
    HeartbeatRegistry registry_;
    HeartbeatEndpoint endpoint_;
    SignalPublisher publisher_;
};

const QDate kDay(2026, 12, 10); // a Thursday; its night slots are Wednesday evening's
const QDateTime kAfterClose(QDate(2026, 12, 11), QTime(16, 0)); // the day after, once trading is over

} // namespace

TEST(ServiceSignals, TheChartAndThePushedAndRecordedSignalsAreTheSameSet)
{
    SignalParts parts(kAfterClose);
    LoopbackSocket live;
    LoopbackSocket expired;
    // A heartbeat datagram makes the endpoint register the sending socket's address and port. The
    // registry fills in the background, hence the wait.
    live.sendTo(parts.endpoint().port(), R"({"f":0,"phone":"13912345678"})");
    ASSERT_TRUE(WaitUntil([&] { return parts.registry().size() == 1; }));
    // Its last heartbeat is 91 seconds old.
    ASSERT_TRUE(parts.registry().record(QStringLiteral("13900000002"), INADDR_LOOPBACK, expired.port(),
                                        HeartbeatRegistry::Clock::now() - std::chrono::seconds(91)));

    // The clock passes each slot end of the day: each slot's signals have formed inside it.
    parts.publisher().setLiveFrom(MarketData::slotStart(kDay, 1));
    std::map<QString, std::set<Shown>> pushed;
    std::map<QString, std::map<int, int>> pushedValue; // variety code → slot → dv of a long/short
    int datagrams = 0;
    for (int n = 1; n <= engine::kSlotCount; ++n) {
        // step() returns exactly the signals it pushed at that moment. Each slot end is passed in
        // turn, so each step covers one slot.
        const std::vector<RecordedSignal> sent = parts.publisher().step(MarketData::slotEnd(kDay, n));
        // A multiset, so two signals that encode to identical datagrams must each arrive once and
        // are each matched once.
        std::multiset<QByteArray> expected;
        for (const RecordedSignal& s : sent) {
            EXPECT_EQ(s.slot, n);
            EXPECT_EQ(SlotHolding(kDay, s.time), n) << s.time.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(s.tradingDate, kDay);
            expected.insert(SignalDatagram(s));
        }
        // One datagram per reported signal is expected on the single live socket. A missing one
        // fails the receive's wait.
        for (size_t i = 0; i < sent.size(); ++i) {
            const auto datagram = live.receive();
            ASSERT_TRUE(datagram) << "slot " << n;
            ++datagrams;
            QJsonParseError error{};
            const QJsonObject o = QJsonDocument::fromJson(*datagram, &error).object();
            ASSERT_EQ(error.error, QJsonParseError::NoError);
            ASSERT_TRUE(o.value("s").isDouble() && o.value("dv").isDouble() && o.value("pcode").isString());
            // One of the step's signals, with the hour and minute at which it formed.
            const auto match = expected.find(*datagram);
            ASSERT_NE(match, expected.end()) << datagram->toStdString();
            expected.erase(match);
            const QString time = o.value("time").toString();
            // The client's rule takes the slot's calendar day and time back to the trading date.
            EXPECT_EQ(protocol::SignalTradingDate(MarketData::slotEnd(kDay, n).date(), time), kDay);
            const int dv = o.value("dv").toInt();
            // KindOfValue maps the pushed dv back to a signal kind. value() on an empty result
            // throws, so an unknown dv ends the test here.
            pushed[o.value("pcode").toString()].emplace(n, protocol::KindOfValue(dv).value(),
                                                        o.value("s").toInt());
            // Only long/short signals carry a positive score. The others push negative markers,
            // such as -1 for a needle, and are left out of the score comparison.
            if (dv > 0)
                pushedValue[o.value("pcode").toString()][n] = dv;
        }
    }
    // After every slot end has been stepped, nothing further may be waiting on the socket.
    EXPECT_FALSE(live.receive(100)) << "nothing beyond what step() reported";
    // A step 30 seconds past the last slot's end finds every signal already pushed.
    EXPECT_TRUE(parts.publisher().step(MarketData::slotEnd(kDay, 23).addSecs(30)).empty()) << "nothing twice";
    EXPECT_FALSE(expired.receive(100)) << "an expired heartbeat gets nothing";
    // Guards against a vacuous pass, where all the sets compared below would be empty.
    EXPECT_GT(datagrams, 20);

    const VarietyCatalogue& catalogue = VarietyCatalogue::instance();
    std::map<QString, std::set<Shown>> recorded; // by display name
    for (const RequestCode code : {RequestCode::LongShortSignals, RequestCode::TurningPointSignals,
                                   RequestCode::NeedleSignals, RequestCode::BreakoutSignals}) {
        const QJsonObject reply =
            Ask(parts.handler(), protocol::SignalRecordsRequest(code, kDemo, "2026-12-10", kSn));
        ASSERT_EQ(reply.value("zt").toInt(-1), 0);
        for (const QJsonValue record : reply.value("data").toArray()) {
            const QJsonObject r = record.toObject();
            // type "0" marks the fifteen-minute level. The daily-level long/short records are
            // checked against the 23-day chart further down.
            if (code == RequestCode::LongShortSignals && r.value("type").toString() != "0")
                continue; // daily level, compared below
            const QDateTime t = QDateTime::fromString(r.value("t").toString(), "yyyy-MM-dd HH:mm:ss");
            ASSERT_TRUE(t.isValid());
            const int slot = SlotHolding(kDay, t);
            // Requests 9 to 12 are taken to follow SignalKind's order, so subtracting 9 gives the
            // kind. The dk text "1" or "0" becomes the direction.
            const auto kind = static_cast<SignalKind>(static_cast<int>(code) - 9);
            recorded[r.value("pname").toString()].emplace(slot, kind, r.value("dk").toString().toInt());
        }
    }
    // The daily-level turning points share 15:00 with slot 23: take them out by their level.
    for (const RecordedSignal& s : parts.store().ofDate(kDay)) {
        if (s.level == SignalLevel::Daily && s.kind != SignalKind::LongShort) {
            auto& of = recorded[catalogue.nameAt(s.variety)];
            // If a fifteen-minute signal with the same variety, slot, kind and direction also
            // exists, it put the same entry in the set legitimately, so the entry must stay.
            const bool alsoFifteenMinute =
                std::any_of(parts.store().ofDate(kDay, s.kind).begin(),
                            parts.store().ofDate(kDay, s.kind).end(), [&](const RecordedSignal& o) {
                                return o.level == SignalLevel::FifteenMinute && o.variety == s.variety &&
                                       o.slot == s.slot && o.direction == s.direction;
                            });
            if (!alsoFifteenMinute)
                of.erase(Shown{engine::kSlotCount, s.kind, s.direction});
        }
    }

    int shownInAll = 0;
    for (int v = 0; v < catalogue.size(); ++v) {
        const QString code = catalogue.codeAt(v);
        const QString name = catalogue.nameAt(v);
        // The chart as a client draws it after the day: the same reply the service answers.
        const engine::ChartResult chart = engine::RunChart(
            parts.replies().fifteenMinuteChart(v, kDay, kAfterClose), engine::ChartKind::FifteenMinute);
        // An incomplete chart would show fewer signals and could make the comparisons below pass
        // or fail for the wrong reason.
        ASSERT_TRUE(chart.complete()) << name.toStdString();
        const std::set<Shown> shown = ShownOnChart(chart);
        shownInAll += static_cast<int>(shown.size());
        EXPECT_EQ(pushed[code], shown) << name.toStdString();
        EXPECT_EQ(recorded[name], shown) << name.toStdString();
        // The pushed score is an integer and the chart's blended value is not. A difference of up
        // to 0.5 allows for rounding to the nearest whole number.
        for (const auto& [slot, dv] : pushedValue[code])
            EXPECT_NEAR(dv, chart.slot(slot).blendedValue, 0.5) << name.toStdString() << " slot " << slot;

        // The daily level: the 23-day chart as it read at the day's end, its last day.
        const engine::ChartResult days =
            engine::RunChart(parts.replies().twentyThreeDayChart(v, MarketData::slotEnd(kDay, 23)),
                             engine::ChartKind::TwentyThreeDay);
        // The 23rd label must be kDay's month and day, so the chart's last column is the day being
        // checked. Only shapes in that column (slot kSlotCount) are daily-level signals of kDay.
        ASSERT_EQ(days.slotLabels[22], "12-10");
        std::set<Shown> shownDaily;
        for (const Shown& s : ShownOnChart(days)) {
            if (std::get<0>(s) == engine::kSlotCount)
                shownDaily.insert(s);
        }
        std::set<Shown> recordedDaily;
        for (const RecordedSignal& s : parts.store().ofDate(kDay)) {
            if (s.variety == v && s.level == SignalLevel::Daily)
                recordedDaily.emplace(s.slot, s.kind, s.direction);
        }
        EXPECT_EQ(recordedDaily, shownDaily) << name.toStdString();
    }
    // The chart signals summed over all varieties equal the datagrams received. With the
    // per-variety set equalities above, each shown signal was pushed once.
    EXPECT_EQ(shownInAll, datagrams);
}

// Each fifteen-minute signal forms at a moment of its own inside its slot: after the slot's start,
// at or before its end, in whole seconds, the same every time it is derived.
TEST(ServiceSignals, ASignalFormsInsideItsSlot)
{
    struct Span
    {
        int slot;
        const char* first; // the slot's first whole second
        const char* last;  // its end
    };
    // Night slots fall on the evening of the weekday before: Wednesday for Thursday 2026-12-10.
    const Span spans[] = {
        {1, "2026-12-09 21:00:01", "2026-12-09 21:15:00"},
        {8, "2026-12-09 22:45:01", "2026-12-09 23:00:00"},
        {9, "2026-12-10 09:00:01", "2026-12-10 09:15:00"},
        {14, "2026-12-10 10:30:01", "2026-12-10 10:45:00"},
        {18, "2026-12-10 13:30:01", "2026-12-10 13:45:00"},
        {23, "2026-12-10 14:45:01", "2026-12-10 15:00:00"},
    };
    for (const Span& span : spans) {
        const QDateTime first = QDateTime::fromString(span.first, "yyyy-MM-dd HH:mm:ss");
        const QDateTime last = QDateTime::fromString(span.last, "yyyy-MM-dd HH:mm:ss");
        // A slot's first whole second is one past its start, since the start itself belongs to the
        // slot before.
        EXPECT_EQ(MarketData::slotStart(kDay, span.slot).addSecs(1), first) << span.slot;
        EXPECT_EQ(MarketData::slotEnd(kDay, span.slot), last) << span.slot;
        EXPECT_EQ(SlotHolding(kDay, first), span.slot);
        EXPECT_EQ(SlotHolding(kDay, last), span.slot);
    }

    // Over many signals the moments fill their slots, early and late.
    int early = 0;
    int late = 0;
    int atTheEnd = 0;
    int moments = 0;
    QDate date(2026, 11, 2);
    for (int day = 0; day < 5; ++day, date = MarketData::nextTradingDate(date)) {
        // Every seventh variety, over five trading days and all 23 slots, keeps the sample large
        // but quick to compute.
        for (int v = 0; v < VarietyCatalogue::kSize; v += 7) {
            for (int slot = 1; slot <= engine::kSlotCount; ++slot) {
                // Eight moments per slot: four kinds times two directions. This is the index the
                // recorded signals use below, kind times two plus direction.
                for (int which = 0; which < 8; ++which) {
                    const QDateTime moment = MarketData::signalMoment(v, date, slot, which);
                    ASSERT_EQ(SlotHolding(date, moment), slot) << moment.toString(Qt::ISODate).toStdString();
                    ASSERT_EQ(moment.time().msec(), 0);
                    ASSERT_EQ(MarketData::signalMoment(v, date, slot, which), moment)
                        << "the same every time";
                    // Slots are 900 seconds long, as the spans show. "Early" means the first third
                    // of the slot (at least 600 seconds before its end) and "late" the last third
                    // (under 300).
                    const qint64 beforeEnd = moment.secsTo(MarketData::slotEnd(date, slot));
                    early += beforeEnd >= 600 ? 1 : 0;
                    late += beforeEnd < 300 ? 1 : 0;
                    atTheEnd += beforeEnd == 0 ? 1 : 0;
                    ++moments;
                }
            }
        }
    }
    EXPECT_GT(early, moments / 4);
    EXPECT_GT(late, moments / 4);
    // Under one moment in a hundred falls exactly on the slot's end.
    EXPECT_LT(atTheEnd, moments / 100) << "not at the slot's end as a rule";

    // The signals of the same slot, as recorded, carry such moments.
    SignalParts parts(kAfterClose);
    // Records the whole of kDay, fifteen-minute and daily levels alike, as of after the close.
    parts.publisher().ensureRecorded(kDay, kAfterClose);
    int insideTheSlot = 0;
    for (const RecordedSignal& s : parts.store().ofDate(kDay)) {
        if (s.level == SignalLevel::Daily) {
            EXPECT_EQ(s.time, QDateTime(kDay, QTime(15, 0))) << "the daily level at the close";
            continue;
        }
        EXPECT_EQ(s.time, MarketData::signalMoment(s.variety, kDay, s.slot,
                                                   static_cast<int>(s.kind) * 2 + s.direction));
        EXPECT_EQ(SlotHolding(kDay, s.time), s.slot);
        // Counts signals that formed strictly before their slot's end, showing recorded times are
        // not all pinned to the end.
        insideTheSlot += s.time < MarketData::slotEnd(kDay, s.slot) ? 1 : 0;
    }
    EXPECT_GT(insideTheSlot, 20);
}

// A signal recorded ahead of its moment is neither pushed nor listed before the clock passes that
// moment, and is both from then on, while the chart shows its slot only once the slot has ended.
TEST(ServiceSignals, ASignalIsPushedAndListedFromItsMoment)
{
    SignalParts parts(kAfterClose);
    LoopbackSocket client;
    ASSERT_TRUE(
        parts.registry().record(kDemo, INADDR_LOOPBACK, client.port(), HeartbeatRegistry::Clock::now()));
    // The first day slot with a signal that forms before the slot's end.
    std::optional<RecordedSignal> chosen;
    // The search starts at slot 10, a day-session slot past the first, and stops at the first
    // variety and slot offering a usable signal.
    for (int slot = 10; slot <= engine::kSlotCount && !chosen; ++slot) {
        for (int v = 0; v < VarietyCatalogue::kSize && !chosen; ++v) {
            for (const RecordedSignal& s :
                 parts.publisher().deriveFifteenMinute(v, kDay, kAfterClose, slot, slot)) {
                // Requiring the moment to be earlier than one second before the end keeps both one
                // second before it and one second after it inside the same slot.
                if (s.time < MarketData::slotEnd(kDay, slot).addSecs(-1)) {
                    chosen = s;
                    break;
                }
            }
        }
    }
    ASSERT_TRUE(chosen);
    const RecordedSignal signal = *chosen;
    const QDateTime start = MarketData::slotStart(kDay, signal.slot);
    const QDateTime before = signal.time.addSecs(-1);

    // Stepping to the slot's start first sets the publisher's position. The next step then covers
    // only (start, before], where the chosen signal must not appear.
    parts.publisher().setLiveFrom(start);
    parts.publisher().step(start);
    const std::vector<RecordedSignal> early = parts.publisher().step(before);
    EXPECT_EQ(std::count(early.begin(), early.end(), signal), 0) << "not before its moment";
    const std::vector<RecordedSignal> onTime = parts.publisher().step(signal.time);
    EXPECT_EQ(std::count(onTime.begin(), onTime.end(), signal), 1);
    for (const RecordedSignal& s : onTime)
        EXPECT_TRUE(s.time > before && s.time <= signal.time);
    EXPECT_TRUE(parts.publisher().step(signal.time.addSecs(1)).empty() ||
                parts.publisher().step(signal.time.addSecs(1)).front().time > signal.time)
        << "nothing twice";

    // The records list it from its moment on, with that moment: asked of a service whose clock
    // runs from twenty seconds before it, ten times faster than real time.
    SignalParts running(signal.time.addSecs(-20), parts.path(), 10);
    const QString name = VarietyCatalogue::instance().nameAt(signal.variety);
    const QString stamp = signal.time.toString("yyyy-MM-dd HH:mm:ss");
    // Kinds follow the request codes from LongShortSignals on, so this is the single-kind request
    // that lists the chosen signal.
    const auto code = static_cast<RequestCode>(static_cast<int>(RequestCode::LongShortSignals) +
                                               static_cast<int>(signal.kind));
    const auto listed = [&](RequestCode request) {
        const QJsonObject reply =
            Ask(running.handler(), protocol::SignalRecordsRequest(request, kDemo, "2026-12-10", kSn));
        QJsonArray records = reply.value("data").toArray();
        // The merged request answers an object rather than an array. The signal appears under
        // d_duo when bullish and under d_kong otherwise.
        if (request == RequestCode::MergedSignals)
            records = reply.value("data").toObject().value(signal.bullish() ? "d_duo" : "d_kong").toArray();
        return std::count_if(records.begin(), records.end(), [&](const QJsonValue& r) {
            return r.toObject().value("pname").toString() == name &&
                   r.toObject().value("t").toString() == stamp;
        });
    };
    EXPECT_EQ(listed(code), 0);
    EXPECT_EQ(listed(RequestCode::MergedSignals), 0);
    // WaitUntil polls until the running clock has passed the moment. The merged list must then
    // show it too.
    ASSERT_TRUE(WaitUntil([&] { return listed(code) == 1; })) << "listed once its moment has passed";
    EXPECT_EQ(listed(RequestCode::MergedSignals), 1);

    // The chart of the day has the slot only once it has ended.
    const QJsonObject during = parts.replies().fifteenMinuteChart(signal.variety, kDay, signal.time);
    const QJsonObject after =
        parts.replies().fifteenMinuteChart(signal.variety, kDay, MarketData::slotEnd(kDay, signal.slot));
    const QString key = QStringLiteral("t%1").arg(signal.slot);
    // A slot that has not ended reads "0,0,0,0" in the chart's k member, even though its signal
    // may already have been pushed and listed.
    EXPECT_EQ(during.value("k").toObject().value(key).toString(), "0,0,0,0");
    EXPECT_NE(after.value("k").toObject().value(key).toString(), "0,0,0,0");
}

TEST(ServiceSignals, ASlotRecordedByARequestIsStillPushed)
{
    SignalParts parts(kAfterClose);
    LoopbackSocket client;
    ASSERT_TRUE(
        parts.registry().record(kDemo, INADDR_LOOPBACK, client.port(), HeartbeatRegistry::Clock::now()));
    // Find a slot with signals, and let a records request record it just before the watch's step.
    int slot = 9;
    // The first slot from 9 to 22 where variety 0 or 1 has a signal, or 23 if none does.
    // ASSERT_FALSE below catches a slot with nothing in it.
    while (slot < 23 && parts.publisher().deriveFifteenMinute(1, kDay, kAfterClose, slot, slot).empty() &&
           parts.publisher().deriveFifteenMinute(0, kDay, kAfterClose, slot, slot).empty())
        ++slot;
    // The watch's last step came before it began to record the slot ahead.
    const QDateTime start = MarketData::slotStart(kDay, slot);
    parts.publisher().setLiveFrom(start);
    // The watch's last step lands one second before the look-ahead window would have made it
    // record this slot itself.
    parts.publisher().step(start.addSecs(-SignalPublisher::kRecordAheadSeconds - 1));
    const QDateTime end = MarketData::slotEnd(kDay, slot);
    // A records request's path records the slot up to its end before the watch reaches it. Every
    // signal returned must belong to that slot.
    const std::vector<RecordedSignal> recorded = parts.publisher().ensureRecorded(kDay, end);
    ASSERT_FALSE(recorded.empty());
    for (const RecordedSignal& s : recorded)
        ASSERT_EQ(s.slot, slot);
    // Though another path has already recorded the slot, this step still has to push each of its
    // signals once to the registered client.
    const std::vector<RecordedSignal> pushed = parts.publisher().step(end);
    EXPECT_EQ(pushed.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_TRUE(client.receive());
}

TEST(ServiceSignals, AnsweredRecordsFollowTheStore)
{
    SignalParts parts(kAfterClose);
    // An empty date asks for the latest records across dates, newest first, at most thirty.
    const auto latest = [&] {
        return Ask(parts.handler(),
                   protocol::SignalRecordsRequest(RequestCode::NeedleSignals, kDemo, "", kSn))
            .value("data")
            .toArray();
    };
    const QJsonArray before = latest();
    ASSERT_EQ(before.size(), 30);
    // Asking twice with no new records gives an identical answer.
    EXPECT_EQ(latest(), before);
    // One more needle, recorded later than all: it heads the next answer.
    RecordedSignal later;
    later.tradingDate = QDate(2026, 12, 11);
    later.time = QDateTime(later.tradingDate, QTime(15, 0, 1));
    later.slot = 23;
    later.kind = SignalKind::Needle;
    later.variety = 5;
    later.direction = 1;
    // A value of -1 is what a needle carries: no score.
    later.value = -1;
    // Passing the store's current progress for that date records the signal without moving the
    // date's progress.
    ASSERT_TRUE(parts.store().record(later.tradingDate, {later}, parts.store().progress(later.tradingDate)));
    const QJsonArray after = latest();
    ASSERT_EQ(after.size(), 30);
    // 15:00:01 on 2026-12-11 is later than every signal recorded so far, so it heads the list. The
    // old head moves to second and the oldest of the thirty drops off.
    EXPECT_EQ(after[0].toObject().value("t"), "2026-12-11 15:00:01");
    EXPECT_EQ(after[1], before[0]);
}

TEST(ServiceSignals, RecordingIsIdempotentAcrossRestarts)
{
    QTemporaryDir dir;
    const QString twice = dir.filePath("twice.sqlite");
    const QString once = dir.filePath("once.sqlite");
    // 11:05 falls inside the slot that ends at 11:15, so only the slots before it can be recorded.
    const QDateTime midday(kDay, QTime(11, 5));
    int afterMidday = 0;
    {
        SignalParts first(midday, twice);
        first.publisher().ensureRecorded(kDay, midday);
        // Eight night slots and seven morning slots (up to 11:00) have ended, and the slot to
        // 11:15 has begun.
        EXPECT_EQ(first.store().progress(kDay), (SignalStore::Progress{16, false}));
        // The count after the first recording is the baseline. Later recordings of the same file
        // must add exactly the signals they return.
        afterMidday = first.store().count();
        EXPECT_GT(afterMidday, 0);
        // Recording the same again adds nothing.
        EXPECT_TRUE(first.publisher().ensureRecorded(kDay, midday).empty());
        const std::vector<RecordedSignal> again = first.store().ofDate(kDay);
        // Re-recording identical signals with an older progress must neither duplicate rows nor
        // move the date's progress backwards.
        EXPECT_TRUE(first.store().record(kDay, again, SignalStore::Progress{1, false}));
        EXPECT_EQ(first.store().count(), afterMidday);
        EXPECT_EQ(first.store().progress(kDay), (SignalStore::Progress{16, false}))
            << "progress never moves back";
    }
    {
        // A restart after the close: the rest of the day and the daily level, nothing twice.
        SignalParts second(kAfterClose, twice);
        // A fresh SignalParts on the same file picks up where the file's progress stands. Only
        // slots after 16, and the daily level, may be added.
        const std::vector<RecordedSignal> added = second.publisher().ensureRecorded(kDay, kAfterClose);
        for (const RecordedSignal& s : added)
            EXPECT_TRUE(s.slot > 16 || s.level == SignalLevel::Daily) << s.slot;
        EXPECT_EQ(second.store().count(), afterMidday + static_cast<int>(added.size()));
        SignalParts third(kAfterClose, twice);
        // A third start after the close finds the date complete: nothing returned, progress at all
        // 23 slots with the flag set.
        EXPECT_TRUE(third.publisher().ensureRecorded(kDay, kAfterClose).empty());
        EXPECT_EQ(third.store().progress(kDay), (SignalStore::Progress{23, true}));
    }
    SignalParts twiceParts(kAfterClose, twice);
    SignalParts onceParts(kAfterClose, once);
    onceParts.publisher().ensureRecorded(kDay, kAfterClose);
    // Recording in two sittings with a restart between must leave the same rows as recording the
    // day in one go.
    EXPECT_EQ(twiceParts.store().ofDate(kDay), onceParts.store().ofDate(kDay));
}

TEST(ServiceSignals, TheRecordsOfASignal)
{
    RecordedSignal signal;
    signal.tradingDate = QDate(2026, 12, 14);
    // Monday 2026-12-14's slot 2 ends on the Friday evening. The expected records carry that
    // calendar moment, 2026-12-11 21:30, not the trading date.
    signal.time = MarketData::slotEnd(signal.tradingDate, 2); // Friday 21:30
    signal.variety = VarietyCatalogue::instance().indexOfCode("qh_boli");
    struct Case
    {
        const char* name;
        SignalLevel level;
        SignalKind kind;
        int direction;
        int value;
        const char* record;
        const char* merged;
    };
    // Only long/short carries a score and a type; type is "1" at the daily level. Needles and
    // breakouts with negative values get neither, and their merged hints use the words for kind,
    // direction and level.
    const Case cases[] = {
        {"fifteen-minute long", SignalLevel::FifteenMinute, SignalKind::LongShort, 1, 72,
         R"({"dk":"1","pname":"玻璃","score":"72","t":"2026-12-11 21:30:00","type":"0"})",
         R"({"hint":"多 72","pname":"玻璃","t":"2026-12-11 21:30:00"})"},
        {"daily short", SignalLevel::Daily, SignalKind::LongShort, 0, 28,
         R"({"dk":"0","pname":"玻璃","score":"28","t":"2026-12-11 21:30:00","type":"1"})",
         R"({"hint":"日空 28","pname":"玻璃","t":"2026-12-11 21:30:00"})"},
        {"needle: no score, no level", SignalLevel::FifteenMinute, SignalKind::Needle, 0, -1,
         R"({"dk":"0","pname":"玻璃","t":"2026-12-11 21:30:00"})",
         R"({"hint":"避雷针","pname":"玻璃","t":"2026-12-11 21:30:00"})"},
        {"daily breakout", SignalLevel::Daily, SignalKind::Breakout, 1, -2,
         R"({"dk":"1","pname":"玻璃","t":"2026-12-11 21:30:00"})",
         R"({"hint":"日上破","pname":"玻璃","t":"2026-12-11 21:30:00"})"},
    };
    auto compact = [](const protocol::SignalRecord& record) {
        return QJsonDocument(protocol::EncodeSignalRecord(record)).toJson(QJsonDocument::Compact);
    };
    for (const Case& c : cases) {
        signal.level = c.level;
        signal.kind = c.kind;
        signal.direction = c.direction;
        signal.value = c.value;
        // Records are compared as compact JSON, so member order and formatting are part of the
        // expectation as well as the values.
        EXPECT_EQ(compact(signal.record()), QByteArray(c.record)) << c.name;
        EXPECT_EQ(compact(signal.mergedRecord()), QByteArray(c.merged)) << c.name;
    }
}

TEST(ServiceSignals, ReadingARecordedDateWaitsForNoRecordingOfAnother)
{
    SignalParts parts(kAfterClose);
    // kDay is fully recorded first, so answering requests for it involves no writing.
    parts.publisher().ensureRecorded(kDay, kAfterClose);
    const QDate older = MarketData::previousTradingDate(kDay);
    ASSERT_EQ(parts.store().progress(older), SignalStore::Progress{}) << "the older date is not recorded yet";

    // Another connection holds the database's write lock, so the older date's recording,
    // once derived, waits to be written until the test lets it.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(parts.path()).constData(), &blocker), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock on this second connection. The store's write for
    // the older date must wait, while reads of kDay can still go ahead.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Asked in another thread, because the request for an unrecorded date records it before
    // answering. With the lock held, it blocks until the rollback.
    auto recordOlder = std::async(std::launch::async, [&] {
        return Ask(parts.handler(),
                   protocol::SignalRecordsRequest(RequestCode::LongShortSignals, kDemo,
                                                  older.toString(protocol::kDateFormat), kSn));
    });
    // Once the publisher reports one pending recording, the older date's request is stuck at its
    // write, so the requests below really overlap it.
    ASSERT_TRUE(WaitUntil([&] { return parts.publisher().pendingRecordings() == 1; }));

    for (const RequestCode code : {RequestCode::LongShortSignals, RequestCode::MergedSignals}) {
        const QJsonObject reply =
            Ask(parts.handler(), protocol::SignalRecordsRequest(code, kDemo, "2026-12-10", kSn));
        EXPECT_EQ(reply.value("zt").toInt(-1), 0);
        EXPECT_FALSE(reply.value("data").toVariant().isNull());
    }
    // Still one pending after both answers, which shows they were given without waiting for the
    // blocked recording.
    EXPECT_EQ(parts.publisher().pendingRecordings(), 1u) << "answered while the other date records";

    // Releasing the lock lets the older date's write finish. The async request then returns with
    // status 0 and the date fully recorded.
    ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);
    const QJsonObject older9 = recordOlder.get();
    EXPECT_EQ(older9.value("zt").toInt(-1), 0);
    EXPECT_EQ(parts.store().progress(older), (SignalStore::Progress{23, true}));
}

TEST(ServiceSignals, TheDatagramIsCompactAsciiJson)
{
    RecordedSignal s;
    s.tradingDate = QDate(2026, 12, 14);            // a Monday
    s.time = MarketData::slotEnd(s.tradingDate, 2); // Friday 21:30
    s.variety = VarietyCatalogue::instance().indexOfCode("qh_boli");
    s.kind = SignalKind::LongShort;
    s.direction = 1;
    s.value = 72;
    // Keys come out sorted, with no spaces. time is only the hour and minute of the signal's
    // moment; the trading date is left for the client to work out.
    EXPECT_EQ(SignalDatagram(s), QByteArray(R"({"dv":72,"pcode":"qh_boli","s":1,"time":"21:30"})"));
    // From Friday's calendar date and 21:30, the client's rule arrives at Monday 2026-12-14, the
    // signal's trading date.
    EXPECT_EQ(protocol::SignalTradingDate(s.time.date(), "21:30"), s.tradingDate);
    s.kind = SignalKind::Needle;
    s.direction = 0;
    s.value = -1;
    // Slot 9, the first day slot, ends at 09:15 on the trading date itself.
    s.time = MarketData::slotEnd(s.tradingDate, 9);
    EXPECT_EQ(SignalDatagram(s), QByteArray(R"({"dv":-1,"pcode":"qh_boli","s":0,"time":"09:15"})"));
}

TEST(ServiceSignals, ALargePushIsSharedOutWithoutLoss)
{
    SignalParts parts(kAfterClose);
    LoopbackSocket watched;
    // One socket stands in for 2499 registered phones. Its receive buffer fills without anyone
    // reading it, yet the watched client must still get every datagram.
    LoopbackSocket crowd; // takes what it can; nobody reads it
    const auto now = HeartbeatRegistry::Clock::now();
    ASSERT_TRUE(parts.registry().record(kDemo, INADDR_LOOPBACK, watched.port(), now));
    // Phones 13900000001 to 13900000002499, plus the demo on the watched socket, make 2500
    // clients.
    for (int i = 1; i < 2500; ++i)
        ASSERT_TRUE(
            parts.registry().record(QString::number(13900000000LL + i), INADDR_LOOPBACK, crowd.port(), now));
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < 10; ++i)
        datagrams.push_back(QByteArray::number(i));
    const HeartbeatEndpoint::Sent sent = parts.endpoint().sendToAll(datagrams);
    EXPECT_EQ(sent.clients, 2500);
    // Every client is sent all ten datagrams: 2500 × 10 = 25000.
    EXPECT_EQ(sent.datagrams, 25000);
    // The watched socket gets the ten datagrams in the order given and nothing more.
    for (const QByteArray& expected : datagrams)
        EXPECT_EQ(watched.receive(), expected);
    EXPECT_FALSE(watched.receive(100));
}

TEST(ServiceSignals, TheDemoOptionPushesRecordedSignalsToARegisteredClient)
{
    // A Saturday clock, with the demo-signals option taking the extra argument "0.2". The fixture
    // leaves the signal thread running because --demo-signals is present.
    RunningService running(QStringLiteral("2026-12-12 10:00:00"), {"--demo-signals", "0.2"}); // a Saturday
    ASSERT_TRUE(LoginDemo());
    LoopbackSocket client;
    // The heartbeat goes to the service's UDP port to register this socket for pushes.
    client.sendTo(running.service().udpPort(), R"({"f":0,"phone":"13912345678"})");
    std::set<QByteArray> seen;
    for (int i = 0; i < 3; ++i) {
        const auto datagram = client.receive(60000);
        ASSERT_TRUE(datagram);
        seen.insert(*datagram);
        const QJsonObject o = QJsonDocument::fromJson(*datagram).object();
        EXPECT_GE(VarietyCatalogue::instance().indexOfCode(o.value("pcode").toString()), 0);
        const QTime time = QTime::fromString(o.value("time").toString(), "HH:mm");
        // Night-session times between 21:00 and 23:00. On a Saturday these come from the following
        // Monday's night slots, which lie on Friday evening.
        EXPECT_TRUE(time >= QTime(21, 0) && time <= QTime(23, 0)) << datagram->toStdString();
    }
    EXPECT_EQ(seen.size(), 3u) << "one after the other, not the same again";
    // Monday's night slots of Friday evening: viewed on a Saturday, their times open Monday's chart.
    std::set<QByteArray> monday;
    // Every received datagram must be one that the store's fifteen-minute signals for Monday
    // 2026-12-14 encode to.
    for (const RecordedSignal& s : running.service().signalStore().ofDate(QDate(2026, 12, 14))) {
        if (s.level == SignalLevel::FifteenMinute)
            monday.insert(SignalDatagram(s));
    }
    for (const QByteArray& datagram : seen)
        EXPECT_TRUE(monday.count(datagram)) << datagram.toStdString();
}

TEST(ServiceSignals, TheDemoReplaysTheLatestRecordedDayInTimeOrder)
{
    SignalParts parts(kAfterClose);
    // With an empty store there is nothing to replay, and the result is empty.
    EXPECT_FALSE(parts.publisher().nextDemoSignal()) << "nothing recorded yet";
    parts.publisher().ensureRecorded(kDay, kAfterClose);
    // Recording an older date as well checks that the replay sticks to the latest recorded day.
    parts.publisher().ensureRecorded(MarketData::previousTradingDate(kDay), kAfterClose);
    std::vector<RecordedSignal> day;
    for (const RecordedSignal& s : parts.store().ofDate(kDay)) {
        if (s.level == SignalLevel::FifteenMinute)
            day.push_back(s);
    }
    ASSERT_GT(day.size(), 2u);
    // Two rounds through the day's fifteen-minute signals in store order. After the last one, the
    // replay starts again from the first.
    for (int round = 0; round < 2; ++round) {
        for (const RecordedSignal& expected : day) {
            const auto next = parts.publisher().nextDemoSignal();
            ASSERT_TRUE(next);
            EXPECT_EQ(*next, expected);
        }
    }
}

namespace {

// One row per clock: the trading date whose signals the replay should offer, the slot range taken
// from it, and whether their pushed times lead back to that date when viewed at now.
struct ReplayCase
{
    const char* name;
    QDateTime now;
    QDate replayed;
    int firstSlot, lastSlot;
    bool landsOnItsOwnDate;
};

std::vector<ReplayCase> ReplayRows()
{
    return {
        {"a Friday afternoon: the day's own slots, not the night before",
         QDateTime(QDate(2026, 12, 11), QTime(16, 0)), QDate(2026, 12, 11), 9, 23, true},
        {"a Saturday: Monday's night slots of Friday evening", QDateTime(QDate(2026, 12, 12), QTime(10, 0)),
         QDate(2026, 12, 14), 1, 8, true},
        {"a Monday before the open: nothing lands, so the latest whole day",
         QDateTime(QDate(2026, 12, 14), QTime(8, 0)), QDate(2026, 12, 11), 1, 23, false},
    };
}

class DemoReplay : public ::testing::TestWithParam<ReplayCase>
{
};

} // namespace

// The replay prefers signals that a client viewing them now sees on their own chart: pushed with
// only a time of day, a signal opens the chart at the trading date that time gives today.
TEST_P(DemoReplay, PicksSignalsWhoseChartOpensOnTheirOwnDate)
{
    const ReplayCase& c = GetParam();
    SignalParts parts(c.now);
    // Records the recent days relative to now, so the store holds the date the replay is expected
    // to pick.
    parts.publisher().ensureRecent(c.now);
    std::vector<RecordedSignal> expected;
    for (const RecordedSignal& s : parts.store().ofDate(c.replayed)) {
        if (s.level == SignalLevel::FifteenMinute && s.slot >= c.firstSlot && s.slot <= c.lastSlot)
            expected.push_back(s);
    }
    ASSERT_FALSE(expected.empty());
    // The replay holds exactly the fifteen-minute signals of the expected date within the slot
    // range, in the order the store lists them.
    EXPECT_EQ(parts.publisher().demoSignals(c.now), expected);
    for (const RecordedSignal& s : expected) {
        // For the Monday-morning row, times of day viewed then lead to another trading date. That
        // row expects the mismatch, and the latest whole day is replayed anyway.
        EXPECT_EQ(protocol::SignalTradingDate(c.now.date(), s.time.toString("HH:mm")) == s.tradingDate,
                  c.landsOnItsOwnDate);
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceSignals, DemoReplay, ::testing::ValuesIn(ReplayRows()), CaseName());

// Requests 9 to 13 through the running service, its clock at 14:20 on Thursday 2026-12-10.
class ServiceSignalRequests : public ::testing::Test
{
protected:
    // Every request below needs the demo logged in from the device it names. Without this, each
    // would come back with an error status.
    void SetUp() override { ASSERT_TRUE(LoginDemo()); }
    static QJsonObject send(RequestCode code, const QString& date, const QString& sn = kSn)
    {
        const auto reply = Send(protocol::SignalRecordsRequest(code, kDemo, date, sn));
        // A failed send becomes an empty object, whose "zt" then reads -1 through toInt(-1).
        return reply.value_or(QJsonObject{});
    }
    // Constructed with the fixture's defaults before SetUp runs: clock at 2026-12-10 14:20, signal
    // thread off.
    RunningService running_;
};

TEST_F(ServiceSignalRequests, RecordsOfADateHaveTheirFields)
{
    const QStringList names = [] {
        QStringList out;
        for (int v = 0; v < VarietyCatalogue::instance().size(); ++v)
            out << VarietyCatalogue::instance().nameAt(v);
        return out;
    }();
    for (const QString date : {"2026-12-09", "2026-12-10"}) {
        for (const RequestCode code : {RequestCode::LongShortSignals, RequestCode::TurningPointSignals,
                                       RequestCode::NeedleSignals, RequestCode::BreakoutSignals}) {
            SCOPED_TRACE(date.toStdString() + " f " + std::to_string(static_cast<int>(code)));
            const QJsonObject reply = send(code, date);
            ASSERT_EQ(reply.value("zt").toInt(-1), 0);
            const QJsonArray data = reply.value("data").toArray();
            EXPECT_FALSE(data.isEmpty());
            QString previous;
            for (const QJsonValue v : data) {
                const QJsonObject r = v.toObject();
                const QString t = r.value("t").toString();
                const QDateTime time = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
                ASSERT_TRUE(time.isValid()) << t.toStdString();
                // Records hold calendar moments. The trading date worked out from each record's
                // date and HH:mm must be the one asked for, which puts the night slots of the
                // evening before under it.
                EXPECT_EQ(
                    protocol::SignalTradingDate(time.date(), time.toString("HH:mm")).toString("yyyy-MM-dd"),
                    date);
                // The "yyyy-MM-dd HH:mm:ss" text sorts like time, so comparing strings checks
                // oldest first.
                EXPECT_LE(previous, t) << "oldest first";
                previous = t;
                EXPECT_TRUE(names.contains(r.value("pname").toString()));
                EXPECT_TRUE(r.value("dk") == QJsonValue("0") || r.value("dk") == QJsonValue("1"));
                if (code == RequestCode::LongShortSignals) {
                    bool ok = false;
                    const int score = r.value("score").toString().toInt(&ok);
                    EXPECT_TRUE(ok && score >= 1 && score <= 100);
                    EXPECT_TRUE(r.value("type") == QJsonValue("0") || r.value("type") == QJsonValue("1"));
                    // A long signal scores high, a short one low.
                    EXPECT_EQ(r.value("dk").toString() == "1", score > 50) << score;
                } else {
                    EXPECT_FALSE(r.contains("score"));
                }
            }
            if (date == "2026-12-10") {
                // The last record, the newest, may not lie past the service clock: signals not yet
                // formed stay unlisted.
                EXPECT_LE(previous, "2026-12-10 14:20:00") << "only signals formed by then";
            }
        }
    }
}

TEST_F(ServiceSignalRequests, AnEmptyDateAnswersTheLatestThirtyNewestFirst)
{
    for (const RequestCode code : {RequestCode::LongShortSignals, RequestCode::TurningPointSignals,
                                   RequestCode::NeedleSignals, RequestCode::BreakoutSignals}) {
        const QJsonObject reply = send(code, "");
        ASSERT_EQ(reply.value("zt").toInt(-1), 0);
        const QJsonArray data = reply.value("data").toArray();
        EXPECT_EQ(data.size(), 30);
        // Each record's time is at or before the one above it: newest first.
        for (qsizetype i = 1; i < data.size(); ++i)
            EXPECT_GE(data[i - 1].toObject().value("t").toString(), data[i].toObject().value("t").toString());
        EXPECT_LE(data[0].toObject().value("t").toString(), "2026-12-10 14:20:00");
    }
}

TEST_F(ServiceSignalRequests, TheMergedListsSplitTheDaysSignalsByDirection)
{
    const QJsonObject reply = send(RequestCode::MergedSignals, "2026-12-09");
    ASSERT_EQ(reply.value("zt").toInt(-1), 0);
    const QJsonArray longs = reply.value("data").toObject().value("d_duo").toArray();
    const QJsonArray shorts = reply.value("data").toObject().value("d_kong").toArray();
    int total = 0;
    int bullish = 0;
    for (const RequestCode code : {RequestCode::LongShortSignals, RequestCode::TurningPointSignals,
                                   RequestCode::NeedleSignals, RequestCode::BreakoutSignals}) {
        for (const QJsonValue v : send(code, "2026-12-09").value("data").toArray()) {
            ++total;
            bullish += v.toObject().value("dk").toString() == "1" ? 1 : 0;
        }
    }
    // The merged lists split the four single-kind lists for the day. Their sizes must equal the
    // counts of dk "1" and dk "0" records.
    EXPECT_EQ(longs.size(), bullish);
    EXPECT_EQ(shorts.size(), total - bullish);
    // Hints start with a word for kind and direction, with 日 in front at the daily level.
    const QStringList longWords{"多", "上拐", "探底针", "向上突破", "日多", "日上拐", "日探底针", "日上破"};
    const QStringList shortWords{"空", "下拐", "避雷针", "向下突破", "日空", "日下拐", "日避雷针", "日下破"};
    auto startsWithOneOf = [](const QString& hint, const QStringList& words) {
        return std::any_of(words.begin(), words.end(), [&](const QString& w) { return hint.startsWith(w); });
    };
    for (const QJsonValue v : longs) {
        const QJsonObject r = v.toObject();
        EXPECT_TRUE(r.contains("t") && r.contains("pname"));
        EXPECT_TRUE(startsWithOneOf(r.value("hint").toString(), longWords))
            << r.value("hint").toString().toStdString();
    }
    for (const QJsonValue v : shorts)
        EXPECT_TRUE(startsWithOneOf(v.toObject().value("hint").toString(), shortWords));
}

TEST_F(ServiceSignalRequests, StatusesLikeTheOtherDataRequests)
{
    struct Case
    {
        const char* name;
        RequestCode code;
        QString date;
        QString sn;
        int status;
    };
    // Non-trading days, dates after the current trading date and dates before 2000 answer 5.
    // Another device answers 3. An invalid date, or the merged request without a date, answers 7.
    const Case cases[] = {
        {"a Saturday", RequestCode::LongShortSignals, "2026-12-12", kSn, 5},
        {"a Sunday, merged", RequestCode::MergedSignals, "2026-12-13", kSn, 5},
        {"after the current trading date", RequestCode::NeedleSignals, "2026-12-11", kSn, 5},
        {"before 2000", RequestCode::BreakoutSignals, "1999-12-31", kSn, 5},
        {"another device", RequestCode::LongShortSignals, "2026-12-09", QLatin1String(kOtherSn), 3},
        {"another device, latest", RequestCode::TurningPointSignals, "", QLatin1String(kOtherSn), 3},
        {"another device, merged", RequestCode::MergedSignals, "2026-12-09", QLatin1String(kOtherSn), 3},
        {"a date that is no date", RequestCode::NeedleSignals, "2026-02-30", kSn, 7},
        {"merged without a date", RequestCode::MergedSignals, "", kSn, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(c.code, c.date, c.sn).value("zt").toInt(-1), c.status) << c.name;
}

TEST_F(ServiceSignalRequests, AnEarlierDateIsRecordedWhenAskedFor)
{
    // Far before the days recorded at start.
    const QJsonObject reply = send(RequestCode::LongShortSignals, "2026-06-01");
    ASSERT_EQ(reply.value("zt").toInt(-1), 0);
    EXPECT_FALSE(reply.value("data").toArray().isEmpty());
    // After the answer, the date is fully recorded, including the daily level.
    EXPECT_EQ(running_.service().signalStore().progress(QDate(2026, 6, 1)),
              (SignalStore::Progress{23, true}));
}

// The rankings and the 23-day chart read the same days: each variety's row of request 7 for a
// day, and its row of request 8, hold the prices and counts of that day in the chart reply.
// At a trading afternoon, and in a night session, when the varieties without night trading have
// not traded on the current trading date yet.
class ServiceRankings : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ServiceRankings, AgreeWithTheTwentyThreeDayChartForEveryVariety)
{
    // The clock comes from the parameter: a trading afternoon, or a night session.
    RunningService running(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(LoginDemo());
    const VarietyCatalogue& catalogue = VarietyCatalogue::instance();
    std::map<QString, QJsonArray> dailyBoards; // by date
    for (int v = 0; v < catalogue.size(); ++v) {
        const QString name = catalogue.nameAt(v);
        SCOPED_TRACE(name.toStdString());
        const auto chart = Send(DataEnvelope(6, kDemo, kSn, catalogue.codeAt(v)));
        ASSERT_EQ(StatusOf(chart), 0);
        const auto days = Send(DataEnvelope(8, kDemo, kSn, catalogue.codeAt(v)));
        ASSERT_EQ(StatusOf(days), 0);
        const QJsonArray dayRows = days->value("data").toArray();
        ASSERT_EQ(dayRows.size(), 23);
        for (int i = 1; i <= 23; ++i) {
            const QString key = QStringLiteral("t%1").arg(i);
            QList<qint64> counts;
            QList<qint64> prices;
            const QString d = chart->value("d").toObject().value(key).toString();
            // The d member holds eight counts, then the month and day. section(',', 0, 7) takes
            // the counts and section(',', 8) the rest.
            ASSERT_TRUE(SplitInts(d.section(',', 0, 7), &counts));
            ASSERT_TRUE(SplitInts(chart->value("k").toObject().value(key).toString(), &prices));
            const QString monthDay = d.section(',', 8);
            // The first two of the k member's prices form the "p" text that the day rows and the
            // ranking rows must match.
            const QString openClose = QStringLiteral("%1,%2").arg(prices[0]).arg(prices[1]);
            // The first four counts form the "z" text and the next four the "s" text.
            const QString main =
                QStringLiteral("%1,%2,%3,%4").arg(counts[0]).arg(counts[1]).arg(counts[2]).arg(counts[3]);
            const QString retail =
                QStringLiteral("%1,%2,%3,%4").arg(counts[4]).arg(counts[5]).arg(counts[6]).arg(counts[7]);

            const QJsonObject dayRow = dayRows[i - 1].toObject();
            const QString date = dayRow.value("date").toString();
            // mid(5) drops the "yyyy-" of the row's date, leaving the "MM-dd" the chart carries.
            ASSERT_EQ(date.mid(5), monthDay);
            EXPECT_EQ(dayRow.value("p").toString(), openClose) << date.toStdString();
            EXPECT_EQ(dayRow.value("z").toString(), main) << date.toStdString();
            EXPECT_EQ(dayRow.value("s").toString(), retail) << date.toStdString();

            // Each date's ranking board is fetched once and reused for every variety that has that
            // date in its 23 days.
            if (!dailyBoards.count(date)) {
                const auto board = Send(DataEnvelope(7, kDemo, kSn, "", date));
                ASSERT_EQ(StatusOf(board), 0) << date.toStdString();
                dailyBoards[date] = board->value("data").toArray();
            }
            const auto row =
                std::find_if(dailyBoards[date].begin(), dailyBoards[date].end(),
                             [&](const QJsonValue& r) { return r.toObject().value("pname") == name; });
            ASSERT_NE(row, dailyBoards[date].end()) << date.toStdString();
            EXPECT_EQ(row->toObject().value("p").toString(), openClose) << date.toStdString();
            EXPECT_EQ(row->toObject().value("z").toString(), main) << date.toStdString();
            EXPECT_EQ(row->toObject().value("s").toString(), retail) << date.toStdString();
        }
    }
}

// At 22:05 the night session is under way. Varieties without night trading have no row yet for the
// current trading date, and the two replies must still agree for them.
INSTANTIATE_TEST_SUITE_P(Clock, ServiceRankings,
                         ::testing::Values("2026-12-10 14:20:00", "2026-12-10 22:05:00"));
