#include "platform/filesystem.h"

#include <cerrno>

namespace namfex {

std::string errorText(int code)
{
    // The errors a user can meet while names are collected or the list is written, each in
    // words that fit after the path in a German message; any other number is named as such.
    switch (code) {
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case ENOENT:
        return "nicht (mehr) vorhanden";
    case ENOTDIR:
        return "ein Teil des Pfades ist kein Verzeichnis";
    case ENAMETOOLONG:
        return "Name zu lang";
    case EMFILE:
        return "zu viele offene Dateien";
    case ENFILE:
        return "zu viele offene Dateien im System";
    case ELOOP:
        return "Verknüpfungen bilden eine Schleife";
    case EIO:
        return "Ein-/Ausgabefehler";
    case ENOMEM:
        return "nicht genügend Arbeitsspeicher";
    case ENOSPC:
        return "kein Speicherplatz mehr frei";
    case EDQUOT:
        return "Speicherkontingent erschöpft";
    case EFBIG:
        return "Datei zu groß";
    case EROFS:
        return "Dateisystem nur lesbar";
    case EBADF:
        return "Ausgabe nicht geöffnet";
    case EPIPE:
        return "Empfänger nicht mehr vorhanden";
    case EBUSY:
        return "belegt";
    case ENXIO:
    case ENODEV:
        return "Gerät nicht vorhanden";
    case ESTALE:
        return "Verbindung zum Netzlaufwerk verloren";
    case ETIMEDOUT:
        return "Zeitüberschreitung";
    case EINTR:
        return "unterbrochen";
    case EAGAIN:
        return "vorübergehend nicht verfügbar";
    case EINVAL:
        return "ungültige Angabe";
    case EOVERFLOW:
        return "Wert zu groß";
    default:
        return "Systemfehler Nr. " + std::to_string(code);
    }
}

} // namespace namfex
