#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace pendrel {

// A profile (INI) file read once and indexed, answering lookups the way the
// Windows profile reader does (see GetPrivateProfileString): section and key
// names without regard to case, only the first section of a name and in it
// the first line of a key, raw values with one pair of enclosing quotes
// removed, results cut to what the caller's buffer holds.
class ProfileFile
{
public:
    // A file without sections: every lookup gives the default.
    ProfileFile() = default;

    // The file's text indexed: UTF-8 (a byte-order mark dropped) or, when it
    // is not valid UTF-8, Latin-1.
    static ProfileFile fromBytes(const QByteArray& bytes);

    // The file at the path (found without regard to case, "\" allowed);
    // nothing when it cannot be read.
    static std::optional<ProfileFile> read(const QString& path);

    // The value of a key, or the default (without its trailing blanks) when
    // the section or the key is missing; at most length - 1 characters.
    QString value(const QString& section, const QString& key, const QString& defaultValue,
                  int length) const;

private:
    // Section name -> key name -> value as written (blanks around it
    // removed), both names case-folded.
    QHash<QString, QHash<QString, QString>> mSections;
};

} // namespace pendrel
