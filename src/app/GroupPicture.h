#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvandel::app {

// "http://<service host>:<picture port>/down/wx.jpg"
QString GroupPictureUrl();

// The group picture decoded as a JPEG; a null image when anything fails.
QImage LoadGroupPicture();

} // namespace orvandel::app
