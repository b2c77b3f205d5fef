#pragma once

#include <QByteArray>
#include <QImage>

namespace orvandel::service {

// The group picture served as /down/wx.jpg: a code-like square over a soft background with
// the caption "扫码加入交流群". Drawn in code on a QImage (needs a Gui application object for
// the fonts, but no display).
QImage MakeGroupPicture();
// The picture as JPEG bytes.
QByteArray MakeGroupPictureJpeg();

} // namespace orvandel::service
