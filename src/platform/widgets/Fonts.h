#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace orvandel::platform {

// The Windows faces the windows are designed for. On Linux they are rarely installed, so each
// asks for the face first and falls back to Noto CJK (every Chinese text must render) and
// DejaVu for Latin text.
inline constexpr const char* kSongTi = "宋体";
inline constexpr const char* kNewSongTi = "新宋体";
inline constexpr const char* kYaHei = "微软雅黑";
inline constexpr const char* kTahoma = "Tahoma";

QStringList FontFamiliesFor(const QString& face);
QFont WindowsFont(const QString& face, int pixelSize, bool bold = false);

} // namespace orvandel::platform
