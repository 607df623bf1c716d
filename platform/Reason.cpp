/*
 * Turns a system error number into a Reason that holds the C library's English text and a German
 * one. The German comes from a fixed table of errors that file work can meet. For any number
 * outside the table, the German line names the number and quotes the English text in parentheses,
 * so both languages still carry a readable cause.
 */
#include "platform/Reason.h"

#include <cerrno>
#include <cstring>

#include "platform/Conv.h"

namespace platform {
namespace {

// The German of the errors that reading, writing, making and renaming a
// file can meet; nullptr for another.
const char* GermanErrno(int error)
{
    // Each case returns a string literal with static storage, so the caller may keep the pointer;
    // a case label repeated for the same errno value would not compile.
    switch (error) {
        case EPERM:
            return "Vorgang nicht erlaubt";
        case ENOENT:
            return "Datei oder Ordner nicht vorhanden";
        case EIO:
            return "Ein-/Ausgabefehler";
        case ENXIO:
            return "Gerät oder Adresse nicht vorhanden";
        case EBADF:
            return "Ungültiger Dateideskriptor";
        case EAGAIN:
            return "Vorübergehend nicht verfügbar";
        case ENOMEM:
            return "Nicht genug Speicher";
        case EACCES:
            return "Keine Berechtigung";
        case EBUSY:
            return "Gerät oder Ressource belegt";
        case EEXIST:
            return "Datei existiert bereits";
        case EXDEV:
            return "Nicht über die Grenze eines Dateisystems hinweg möglich";
        case ENODEV:
            return "Gerät nicht vorhanden";
        case ENOTDIR:
            return "Kein Ordner";
        case EISDIR:
            return "Ist ein Ordner";
        case EINVAL:
            return "Ungültiges Argument";
        case ENFILE:
            return "Zu viele offene Dateien im System";
        case EMFILE:
            return "Zu viele offene Dateien";
        case ETXTBSY:
            return "Programmdatei in Benutzung";
        case EFBIG:
            return "Datei zu groß";
        case ENOSPC:
            return "Kein Platz mehr auf dem Datenträger";
        case EROFS:
            return "Schreibgeschütztes Dateisystem";
        case EMLINK:
            return "Zu viele Verknüpfungen";
        case ENAMETOOLONG:
            return "Dateiname zu lang";
        case ENOSYS:
            return "Funktion nicht vorhanden";
        case ENOTEMPTY:
            return "Ordner nicht leer";
        case ELOOP:
            return "Zu viele Ebenen symbolischer Verknüpfungen";
        case EOPNOTSUPP:
            return "Vorgang nicht unterstützt";
        case EOVERFLOW:
            return "Wert zu groß für den Datentyp";
        case EDQUOT:
            return "Speicherkontingent überschritten";
        case ESTALE:
            return "Veralteter Dateizugriff";
        case EINTR:
            return "Unterbrochener Systemaufruf";
        case ETIMEDOUT:
            return "Zeitüberschreitung";
        case ENOTCONN:
            return "Nicht verbunden";
        // Any number not listed, 0 or a negative one included, gives nullptr, which ErrnoReason
        // turns into the numbered fallback text.
        default:
            return nullptr;
    }
}

}  // namespace

Reason ErrnoReason(int error)
{
    // strerror's text is copied into a std::string at once, because a later strerror call may
    // overwrite the buffer it returned.
    const std::string english = std::strerror(error);
    const char* german = GermanErrno(error);
    // For example, EACCES gives "Keine Berechtigung" as is, while 0, not being in the table, gives
    // "Systemfehler 0 (" followed by strerror(0)'s text and ")".
    return {english, german ? std::string(german)
                            : "Systemfehler " + IntToText(error) + " (" + english + ")"};
}

}  // namespace platform
