#pragma once

#include <QString>

namespace orvandel::platform {

// The per-user key "\Software\orvandel": named text values that outlive the process.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // Empty when the value is missing or cannot be read.
    virtual QString read(const QString& name) const = 0;
    // Dropped without a word when it cannot be written.
    virtual void write(const QString& name, const QString& value) = 0;

    // A test's replacement while one is installed, otherwise the user's own settings file.
    static SettingsStorage& current();

protected:
    // Makes `replacement` the storage in use and returns the one it replaces (nullptr: the
    // user's settings file).
    static SettingsStorage* replace(SettingsStorage* replacement);
};

// The values as an INI file, readable and writable by its owner only (and so are the folders it
// creates) because it may hold the remembered password. Each write puts a new file in place of the
// old one, so a symlink at the path is replaced, never followed; nor is one read.
class IniSettingsFile : public SettingsStorage {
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
