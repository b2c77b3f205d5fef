#include "stats/SpreadsheetExport.h"

#include "platform/FileSizeLimit.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/MessageBoxes.h"
#include "stats/Fillers.h"
#include "stats/GridView.h"
#include "stats/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

namespace orvandel::stats {
namespace {

constexpr double kTitleRowHeight = 28;
constexpr double kTableRowHeight = 18;
constexpr double kTitleFontSize = 20;
constexpr double kTableFontSize = 12;

// Closes a workbook that was not closed on the way, without writing it.
struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const
    {
        // workbook_close writes the file; a workbook given up on is freed instead.
        lxw_workbook_free(workbook);
    }
};

// The folders below the user's cache folder that hold the exports, outermost first.
const char* const kExportFolderLevels[] = {"orvandel", "exports"};

QString CacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// Makes the export folder one level at a time below the cache folder, and only takes a level that
// is a folder itself: a symlink there would send the workbook wherever it points.
bool MakeExportFolder()
{
    QString path = CacheFolder();
    if (!QDir().mkpath(path))
        return false;
    for (const char* level : kExportFolderLevels) {
        path += QLatin1Char('/') + QLatin1String(level);
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), S_IRWXU | S_IRWXG | S_IRWXO) != 0 && errno != EEXIST)
            return false;
        struct stat info = {};
        if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

// The text as it goes into the cell at the sheet's `row` and `column` (from 1): cut at the
// spreadsheet's limit, and said so in the log.
QByteArray CellText(const QString& text, int row, int column)
{
    const QString fitting = FitCell(text);
    if (fitting.size() < text.size())
        qCWarning(lcStats).nospace() << "export: the text of row " << row << ", column " << column << " has "
                                     << text.size() << " characters, cut to " << fitting.size();
    return fitting.toUtf8();
}

lxw_format* TableFormat(lxw_workbook* workbook)
{
    lxw_format* format = workbook_add_format(workbook);
    format_set_border(format, LXW_BORDER_HAIR);
    format_set_font_size(format, kTableFontSize);
    format_set_text_wrap(format);
    return format;
}

// The writer's own words, and the system's for a failed file operation (a full disk, the file
// size limit).
QString WriterError(lxw_error error, int systemError)
{
    QString words = QString::fromUtf8(lxw_strerror(error));
    if (systemError != 0)
        words += QStringLiteral(" (%1)").arg(qt_error_string(systemError));
    return words;
}

} // namespace

ExportTable TableOfGrid(const QString& title, const GridView& grid)
{
    ExportTable table;
    table.title = title;
    // The captions, then the data rows in the order the grid shows them: their display texts, and
    // the numbers of the cells that hold one.
    for (int row = 0; row < grid.gridRowCount(); ++row) {
        ExportRow cells;
        const QStringList texts = grid.rowTexts(row);
        for (int column = 0; column < texts.size(); ++column)
            cells.push_back({texts[column], grid.cellNumber(row, column)});
        table.rows.push_back(cells);
    }
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        table.columnPixels.push_back(grid.columnWidth(column));
    return table;
}

QString FitCell(const QString& text)
{
    if (text.size() <= kMostCellCharacters)
        return text;
    qsizetype length = kMostCellCharacters;
    // Never between the two halves of a character beyond the basic plane.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

bool WriteWorkbook(const QString& path, const ExportTable& table, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(file.constData()));
    if (!workbook) {
        *error = QStringLiteral("无法建立工作簿");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    if (!sheet) {
        *error = QStringLiteral("无法建立工作表");
        return false;
    }
    const int columns = static_cast<int>(table.columnPixels.size());

    lxw_format* titleFormat = workbook_add_format(workbook.get());
    format_set_font_name(titleFormat, "宋体");
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, kTitleFontSize);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    lxw_format* textFormat = TableFormat(workbook.get());
    lxw_format* numberFormat = TableFormat(workbook.get());
    lxw_format* changeFormat = TableFormat(workbook.get());
    format_set_num_format(changeFormat, "0.00");

    lxw_error result = worksheet_set_row(sheet, 0, kTitleRowHeight, titleFormat);
    const QByteArray title = CellText(table.title, 1, 1);
    if (result == LXW_NO_ERROR)
        result = columns > 1 ? worksheet_merge_range(sheet, 0, 0, 0, static_cast<lxw_col_t>(columns - 1),
                                                     title.constData(), titleFormat)
                             : worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat);

    for (int column = 0; column < columns && result == LXW_NO_ERROR; ++column)
        result = worksheet_set_column(
            sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
            table.columnPixels[static_cast<std::size_t>(column)] * kPixelsToCharacters, nullptr);

    for (int row = 0; row < table.rows.size() && result == LXW_NO_ERROR; ++row) {
        const auto sheetRow = static_cast<lxw_row_t>(row + 1);
        result = worksheet_set_row(sheet, sheetRow, kTableRowHeight, nullptr);
        for (int column = 0; column < columns && result == LXW_NO_ERROR; ++column) {
            const ExportCell cell = table.rows[row].value(column);
            const QString text = cell.text.trimmed();
            const auto sheetColumn = static_cast<lxw_col_t>(column);
            if (cell.number) {
                result = worksheet_write_number(sheet, sheetRow, sheetColumn, *cell.number,
                                                column == kChangeColumn ? changeFormat : numberFormat);
            } else if (text.isEmpty()) {
                result = worksheet_write_blank(sheet, sheetRow, sheetColumn, textFormat);
            } else {
                result = worksheet_write_string(sheet, sheetRow, sheetColumn,
                                                CellText(text, row + 2, column + 1).constData(), textFormat);
            }
        }
    }
    if (result != LXW_NO_ERROR) {
        *error = WriterError(result, 0);
        return false;
    }
    errno = 0;
    result = workbook_close(workbook.release()); // writes the file and frees the workbook
    if (result != LXW_NO_ERROR) {
        *error = WriterError(result, errno);
        return false;
    }
    return true;
}

QString ExportFolder()
{
    QString folder = CacheFolder();
    for (const char* level : kExportFolderLevels)
        folder += QLatin1Char('/') + QLatin1String(level);
    return folder;
}

QString FreeExportPath(const QString& folder, const QString& title)
{
    QString name = title;
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unfit, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(name).arg(n));
    return path;
}

QString ExportGrid(const QString& title, const GridView& grid)
{
    const QString caption = QStringLiteral("Orvandel");
    // A header and an empty first row are no data either.
    if (grid.gridRowCount() < 3) {
        platform::ShowPlainMessage(&grid, caption, QStringLiteral("表中无数据"));
        return {};
    }
    const ExportTable table = TableOfGrid(title, grid);
    auto fail = [&](const QString& error) {
        qCWarning(lcStats).noquote() << "export of" << title << "failed:" << error;
        platform::ShowPlainMessage(&grid, caption, QStringLiteral("出现错误") + error);
        return QString();
    };

    const QString folder = ExportFolder();
    if (!MakeExportFolder())
        return fail(QStringLiteral("无法建立文件夹 ") + folder);
    platform::FailWritesBeyondFileSizeLimit();
    // Written under a name of its own first, so that a failure leaves no half-written workbook
    // under the export's name and no earlier export is ever overwritten.
    QTemporaryFile partial(QDir(folder).filePath(QStringLiteral(".export-XXXXXX.part")));
    if (!partial.open())
        return fail(partial.errorString());
    partial.close();
    QString error;
    if (!WriteWorkbook(partial.fileName(), table, &error))
        return fail(error); // the temporary file goes with `partial`

    QString path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = FreeExportPath(folder, title);
        // A rename never replaces an existing file; another export may have taken the name meanwhile.
        if (QFile::rename(partial.fileName(), path)) {
            partial.setAutoRemove(false);
            break;
        }
        if (!QFileInfo::exists(path))
            return fail(QStringLiteral("无法保存文件 ") + path);
        path.clear();
    }
    if (path.isEmpty())
        return fail(QStringLiteral("无法保存文件"));
    qCInfo(lcStats).noquote() << "exported" << title << "to" << path;

    if (!platform::Desktop::current().open(QUrl::fromLocalFile(path))) {
        qCWarning(lcStats).noquote() << "no program opened" << path;
        platform::ShowPlainMessage(&grid, caption,
                                   QStringLiteral("可能未安装excel!") + QLatin1Char('\n') + path);
    }
    return path;
}

} // namespace orvandel::stats
