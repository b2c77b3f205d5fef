#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvandel::app {

// "http://<service host>:<picture port>/down/wx.jpg"
QString GroupPictureUrl();

// One blocking HTTP GET; the body on a success status, empty on any failure.
QByteArray HttpGetBody(const QString& url);

// The group picture decoded as a JPEG; a null image when anything fails.
QImage loadwxpic();

} // namespace orvandel::app
