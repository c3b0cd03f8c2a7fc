// The system's errors and the failures of the list's way out, told in German within the messages.

#include "collect/dropmessages.h"
#include "platform/filesystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace namfex;

namespace {

// errorText maps errno values to German phrases, and EACCES and EPERM share one phrase.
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
#ifdef EDQUOT // not every system has these two
        {EDQUOT, "Speicherkontingent erschöpft"},
#endif
        {EROFS, "Dateisystem nur lesbar"},
        {EPIPE, "Empfänger nicht mehr vorhanden"},
#ifdef ESTALE
        {ESTALE, "Verbindung zum Netzlaufwerk verloren"},
#endif
    // Anything else is named by its number, still in German.
#ifdef __linux__
        {EPROTO, "Systemfehler Nr. 71"}, // the number Linux gives it
#endif
        {4242, "Systemfehler Nr. 4242"},
    };
    // EDQUOT, ESTALE and EPROTO are listed only where the platform defines them, so the table
    // compiles everywhere; 4242 has no phrase in the table and gets the numbered form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorText(c.code), c.text);
    }
}

// FailureLine writes the path, the kind's phrase and the reason in brackets; a fifth field set to
// true, as in the ELOOP case, adds that the search in this folder stopped there.
TEST(ErrorTextTest, FailureLinesNameThePathAndTheReason)
{
    const struct
    {
        // When an error number is given its phrase wins over FsError, as with NotFound and
        // ENOTDIR; with 0 the FsError picks the phrase, and Other gives a generic read error.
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

TEST(ErrorTextTest, ClipboardFailuresOfTheListProgramNameTheirReason)
{
    const Failure output{Failure::Kind::Clipboard, {}, FsError::Other, ENOSPC};
    // ListNotWrittenLine names the errno reason only when its second argument is false; with true
    // it gives a fixed sentence without a reason.
    EXPECT_EQ(ListNotWrittenLine(output, false).toStdString(),
              "Die Liste konnte nicht ausgegeben werden (kein Speicherplatz mehr frei)");
    EXPECT_EQ(ListNotWrittenLine(output, true).toStdString(), "Die Liste konnte nicht zusammengestellt werden.");
}

TEST(ErrorTextTest, HolderFailuresNameTheHolderAndWhy)
{
    const struct
    {
        // The last field holds the errno for NotStarted, the signal number for Signalled and the
        // exit status for Exited.
        HolderStarted started;
        const char* text;
    } cases[] = {
        {{HolderStart::Failed, -1, HolderFailure::Missing},
         "Das Hilfsprogramm namfex-clipboard fehlt oder ist nicht ausführbar."},
        {{HolderStart::Failed, -1, HolderFailure::TextNotReady},
         "Die Liste konnte nicht für namfex-clipboard bereitgelegt werden."},
        {{HolderStart::Failed, -1, HolderFailure::NotStarted, EACCES},
         "namfex-clipboard konnte nicht gestartet werden (Zugriff verweigert)."},
        {{HolderStart::Failed, -1, HolderFailure::NoAnswer},
         "namfex-clipboard hat nicht rechtzeitig geantwortet und wurde deshalb beendet."},
        {{HolderStart::Failed, -1, HolderFailure::EndedOddly},
         "namfex-clipboard hat sich auf unbekannte Weise beendet."},
        {{HolderStart::Failed, -1, HolderFailure::Signalled, 9}, "namfex-clipboard wurde durch das Signal 9 beendet."},
        {{HolderStart::NoDisplay, -1, HolderFailure::NoDisplay}, "namfex-clipboard erreicht keine X-Anzeige."},
        {{HolderStart::Failed, -1, HolderFailure::NotTaken}, "namfex-clipboard hat die Zwischenablage nicht erhalten."},
        {{HolderStart::Failed, -1, HolderFailure::BadInput}, "namfex-clipboard konnte die Liste nicht lesen."},
        {{HolderStart::Failed, -1, HolderFailure::Exited, 7},
         "namfex-clipboard hat sich sofort beendet (Rückgabewert 7)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HolderFailureText(c.started).toStdString(), c.text);
    }
    // HolderFailedMessage puts a fixed lead-in before the same sentence HolderFailureText gives.
    EXPECT_EQ(HolderFailedMessage(cases[0].started).toStdString(),
              std::string("Die Liste konnte nicht in die Zwischenablage gestellt werden: ") + cases[0].text);
    // ListNotKeptMessage uses its own lead-in and adds that the list is gone once the program
    // ends.
    EXPECT_EQ(ListNotKeptMessage(cases[2].started).toStdString(),
              std::string("Die Liste konnte nicht in der Zwischenablage gehalten werden: ") + cases[2].text +
                  " Sie ist nach dem Beenden nicht mehr verfügbar.");
}

} // namespace
