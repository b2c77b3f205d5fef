#pragma once

#include <QLocale>
#include <QTranslator>

namespace orvandel::platform {

// The language of the program's users.
QLocale ChineseLocale();

// The program speaks its users' language whatever the system's locale, and so do Qt's own texts
// (the buttons of a message box, the context menu of a text field, the calendar's month and day
// names). While it lives, Qt's translation for the locale is installed and the locale is the
// default one; both are undone when it goes. Make it once the application object exists.
class UiLanguage
{
public:
    explicit UiLanguage(const QLocale& locale);
    ~UiLanguage();
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;

    // False when Qt's translation for the locale is not installed: Qt's texts stay English.
    bool qtTextsTranslated() const { return installed_; }

private:
    QLocale previous_;
    QTranslator qtTexts_;
    bool installed_ = false;
};

} // namespace orvandel::platform
