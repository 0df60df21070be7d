/*
 * Recognises legacy databases by their opening bytes and leaves the conversion itself to the Jet
 * file copy.
 */
#include "data/legacy/jetconversion.h"

#include "platform/jet/jetfilecopy.h"
#include "platform/shellfolders/regularfiles.h"

#include <cstring>

namespace pendrel {

bool isJetDatabaseFile(const QString& path)
{
    const QByteArray head = regularFileStart(path, 19);
    static const char jet[] = "\x00\x01\x00\x00Standard Jet DB";
    static const char ace[] = "\x00\x01\x00\x00Standard ACE DB";
    // The size test comes first, so memcmp never reads past a shorter head; 4 signature bytes and
    // 15 letters make 19.
    return head.size() == 19
           && (std::memcmp(head.constData(), jet, 19) == 0
               || std::memcmp(head.constData(), ace, 19) == 0);
}

void convertJetDatabase(const QString& source, const QString& target)
{
    copyJetFile(source, target, JetCopyPurpose::Conversion);
}

} // namespace pendrel
