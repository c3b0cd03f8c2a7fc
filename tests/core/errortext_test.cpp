// The system's errors, told in German within the drop's messages.

#include "collect/dropmessages.h"
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace namfex;

namespace {

TEST(ErrorTextTest, ErrorsAUserCanMeetHaveGermanWords)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {EACCES, "Zugriff verweigert"},
        {EPERM, "Zugriff verweigert"},
        {ENOENT, "nicht (mehr) vorhanden"},
        {ENOTDIR, "ein Teil des Pfades ist kein Verzeichnis"},
        {ENAMETOOLONG, "Name zu lang"},
        {EMFILE, "zu viele offene Dateien"},
        {ENFILE, "zu viele offene Dateien im System"},
        {ELOOP, "Verknüpfungen bilden eine Schleife"},
        {EIO, "Ein-/Ausgabefehler"},
        {ENOMEM, "nicht genügend Arbeitsspeicher"},
        {ENOSPC, "kein Speicherplatz mehr frei"},
        {EDQUOT, "Speicherkontingent erschöpft"},
        {EROFS, "Dateisystem nur lesbar"},
        {EPIPE, "Empfänger nicht mehr vorhanden"},
        {ESTALE, "Verbindung zum Netzlaufwerk verloren"},
        // Anything else is named by its number, still in German.
        {EPROTO, "Systemfehler Nr. 71"},
        {4242, "Systemfehler Nr. 4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorText(c.code), c.text);
    }
}

TEST(ErrorTextTest, FailureLinesNameThePathAndTheReason)
{
    const struct
    {
        Failure failure;
        const char* line;
    } cases[] = {
        {{Failure::Kind::Attributes, "/a/b", FsError::Other, ENAMETOOLONG}, "/a/b: nicht lesbar (Name zu lang)"},
        {{Failure::Kind::Listing, "/a", FsError::Other, EMFILE}, "/a: Inhalt nicht lesbar (zu viele offene Dateien)"},
        {{Failure::Kind::Listing, "/a", FsError::Other, EIO}, "/a: Inhalt nicht lesbar (Ein-/Ausgabefehler)"},
        {{Failure::Kind::Attributes, "/a/l", FsError::Other, ELOOP, true},
         "/a/l: nicht lesbar (Verknüpfungen bilden eine Schleife), die Suche in diesem Ordner wurde hier beendet"},
        {{Failure::Kind::Attributes, "/x", FsError::NotFound, ENOTDIR},
         "/x: nicht lesbar (ein Teil des Pfades ist kein Verzeichnis)"},
        // Without an error number, the kind of failure speaks.
        {{Failure::Kind::Attributes, "/x", FsError::Access, 0}, "/x: nicht lesbar (Zugriff verweigert)"},
        {{Failure::Kind::Attributes, "/x", FsError::NotFound, 0}, "/x: nicht lesbar (nicht (mehr) vorhanden)"},
        {{Failure::Kind::Attributes, "/x", FsError::Other, 0}, "/x: nicht lesbar (Lesefehler)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FailureLine(c.failure).toStdString(), c.line);
    }
}

} // namespace
