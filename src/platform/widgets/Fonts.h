#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace orvandel::platform {

// The Windows faces the windows are designed for. On Linux they are rarely installed, so each
// stands for a list of faces tried in turn: the face itself, then Noto CJK (every Chinese text
// must render) and DejaVu for Latin text.
inline constexpr const char* kSongTi = "宋体";
inline constexpr const char* kNewSongTi = "新宋体";
inline constexpr const char* kYaHei = "微软雅黑";
inline constexpr const char* kTahoma = "Tahoma";

// The faces tried after `face` when it is missing, in order.
QStringList FallbackFacesFor(const QString& face);

// Registers the fallbacks of every Windows face with Qt's font substitutions, so that a font
// that names the face alone finds them. Once, after the application is made and before the
// first window; the program's start and the test programs' call it.
void SubstituteWindowsFaces();

// `face` at the designed size. The designs measure text in pixels, which a form cannot carry
// (it knows point sizes only, and the screen's density turns points into other pixel sizes).
QFont DesignedFont(const char* face, int pixels, bool bold = false);

} // namespace orvandel::platform
