#pragma once

#include "platform/Replaceable.h"

#include <QString>

namespace orvandel::platform {

// The per-user key "\Software\orvandel": named text values that outlive the process.
class SettingsFile : public Replaceable<SettingsFile>
{
public:
    virtual ~SettingsFile() = default;
    // Empty when the value is missing or cannot be read.
    virtual QString read(const QString& name) const = 0;
    // Dropped without a word when it cannot be written.
    virtual void write(const QString& name, const QString& value) = 0;

private:
    friend class Replaceable<SettingsFile>;
    // The service itself: the user's own settings file.
    static SettingsFile& real();
};

template <> SettingsFile* Replaceable<SettingsFile>::replacement_;

// The values as an INI file, readable and writable by its owner only (and so are the folders it
// creates) because it may hold the remembered password. Each write puts a new file in place of the
// old one, so a symlink at the path is replaced, never followed; nor is one read.
class IniSettingsFile : public SettingsFile
{
public:
    explicit IniSettingsFile(QString path);
    QString read(const QString& name) const override;
    void write(const QString& name, const QString& value) override;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// ~/.config/orvandel/orvandel.ini, or wherever the user's configuration folder is.
QString UserSettingsPath();

} // namespace orvandel::platform
