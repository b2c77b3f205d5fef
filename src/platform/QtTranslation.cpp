/*
 * Makes a given locale the process default and installs Qt's own "qtbase" translation for it. Both
 * are undone by the destructor.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace orvandel::platform {

QLocale ChineseLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

UiLanguage::UiLanguage(const QLocale& locale)
{
    // previous_ is constructed before this body runs, so it already holds the default locale that
    // the destructor restores.
    QLocale::setDefault(locale);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // installed_ is true only when the file loaded and was installed; when loading fails, the
    // install is never attempted.
    installed_ = qtTexts_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
                 QCoreApplication::installTranslator(&qtTexts_);
}

UiLanguage::~UiLanguage()
{
    if (installed_)
        QCoreApplication::removeTranslator(&qtTexts_);
    QLocale::setDefault(previous_);
}

} // namespace orvandel::platform
