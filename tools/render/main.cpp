// orvandel-render --kind 1|2 [--frequency 1|2|3] [--no-longshort] [--png-dir DIR [--scale 1|2|3]] REPLY.json
//
// Runs the chart engine on a saved chart reply and prints the computed chart as one JSON
// object; with --png-dir it also writes chart.png and volume.png.

#include "RenderJson.h"

#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Printed to stdout for --help, and to stderr after the message of any usage error.
constexpr const char* kUsage =
    "usage: orvandel-render --kind 1|2 [--frequency 1|2|3] [--no-longshort] [--png-dir DIR [--scale N]]\n"
    "                       REPLY.json\n"
    "  --kind 1        REPLY.json is a fifteen-minute chart reply (f 4)\n"
    "  --kind 2        REPLY.json is a 23-day chart reply (f 6)\n"
    "  --frequency N   signal frequency 1, 2 or 3 (default 3): the fifteen-minute thresholds\n"
    "  --no-longshort  draw long/short marks without the 多 and 空 characters\n"
    "  --png-dir DIR   also write DIR/chart.png (1032x200) and DIR/volume.png (1020x30)\n"
    "  --scale N       paint the images at N device pixels per pixel, 1, 2 or 3 (default 1),\n"
    "                  as on a screen of that density: --scale 2 writes 2064x400 and 2040x60\n";

// Returns 2, which main passes on as the exit status, so usage errors stay apart from read, parse,
// status and image failures, which return 1.
int UsageError(const char* message)
{
    std::fprintf(stderr, "orvandel-render: %s\n%s", message, kUsage);
    return 2;
}

// Accepts exactly one digit character between low and high: with low 1 and high 3, "3" stores 3,
// while "0", "12" and an empty string fail. A null text covers an option given as the last
// argument. The value is left untouched on failure, so defaults survive.
bool ParseChoice(const char* text, int low, int high, int* value)
{
    if (text == nullptr || std::strlen(text) != 1 || text[0] < '0' + low || text[0] > '0' + high)
        return false;
    *value = text[0] - '0';
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int kind = 0;
    int frequency = 3;
    int scale = 1;
    bool longShort = true;
    QString pngDir;
    QString replyPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options that take a value read it from here and then skip it with ++i.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--kind") {
            if (!ParseChoice(next, 1, 2, &kind))
                return UsageError("--kind takes 1 or 2");
            ++i;
        } else if (arg == "--frequency") {
            if (!ParseChoice(next, 1, 3, &frequency))
                return UsageError("--frequency takes 1, 2 or 3");
            ++i;
        } else if (arg == "--scale") {
            if (!ParseChoice(next, 1, 3, &scale))
                return UsageError("--scale takes 1, 2 or 3");
            ++i;
        } else if (arg == "--no-longshort") {
            longShort = false;
        } else if (arg == "--png-dir") {
            if (next == nullptr)
                return UsageError("--png-dir needs a folder");
            pngDir = QString::fromLocal8Bit(next);
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return UsageError(("unknown option " + arg).c_str());
        } else if (replyPath.isEmpty()) {
            replyPath = QString::fromLocal8Bit(argv[i]);
        } else {
            return UsageError("only one reply file");
        }
    }
    // ParseChoice only stores 1 or 2 for --kind, so 0 here means the option never appeared.
    if (kind == 0)
        return UsageError("--kind is required");
    if (replyPath.isEmpty())
        return UsageError("a reply file is required");

    QFile file(replyPath);
    // For "-" the QFile wraps the already open stdin stream instead of opening a named file.
    const bool opened = replyPath == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                        : file.open(QIODevice::ReadOnly);
    if (!opened) {
        std::fprintf(stderr, "orvandel-render: cannot read %s\n", qPrintable(replyPath));
        return 1;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse failure yields a document that is not an object, and valid JSON whose top level is
    // not an object is refused the same way.
    if (!document.isObject()) {
        std::fprintf(stderr, "orvandel-render: %s is not a JSON object (%s)\n", qPrintable(replyPath),
                     qPrintable(error.errorString()));
        return 1;
    }
    const QJsonObject reply = document.object();
    // A missing "zt" reads as 0, so only an explicit non-zero status stops the run.
    const int status = reply.value(QStringLiteral("zt")).toInt(0);
    if (status != 0) {
        std::fprintf(stderr, "orvandel-render: the reply has status %d and carries no chart\n", status);
        return 1;
    }

    const auto settings = orvandel::engine::AnalysisSettings::ForFrequency(frequency, longShort);
    const orvandel::engine::ChartResult result =
        orvandel::engine::RunChart(reply, static_cast<orvandel::engine::ChartKind>(kind), settings);

    if (!pngDir.isEmpty()) {
        // A QPA platform the caller has already chosen is kept; otherwise offscreen lets painting
        // run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv, so they live in this scope until the
        // saves below have finished.
        int appArgc = 1;
        char appName[] = "orvandel-render";
        char* appArgv[] = {appName, nullptr};
        QGuiApplication app(appArgc, appArgv);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(pngDir)) {
            std::fprintf(stderr, "orvandel-render: cannot create %s\n", qPrintable(pngDir));
            return 1;
        }
        // At scale 2 the chart comes out 2064x400 and the volume strip 2040x60, twice their
        // 1032x200 and 1020x30 sizes.
        const orvandel::engine::ChartImages images = orvandel::engine::PaintChart(result.displayList, scale);
        // The || stops at the first failed save, so volume.png is not written when chart.png
        // fails, and no JSON is printed.
        if (!images.chart.save(QDir(pngDir).filePath(QStringLiteral("chart.png"))) ||
            !images.volume.save(QDir(pngDir).filePath(QStringLiteral("volume.png")))) {
            std::fprintf(stderr, "orvandel-render: cannot write the images to %s\n", qPrintable(pngDir));
            return 1;
        }
    }

    const QByteArray json = orvandel::render::RenderJson(result);
    // The bytes go out exactly as RenderJson built them; no newline is added here.
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return 0;
}
