/* The message catalogue: fixed texts in ISO 8859-1, keyed by number. */
#include "base.h"

#include <cstring>

namespace torvak {

namespace {
struct catalogue_entry {
    int32_t number;
    const char *text;
};

// The longest text, that of text_problem, has 57 characters and with its zero sets the 58 that
// callers must provide; a longer entry raises that minimum. A hex escape takes in every hex digit
// after it: \xfc ends here only because r is none, so a text going on with a to f or a digit must
// be split into two literals.
const catalogue_entry catalogue[] = {
    {text_sorry, "Sorry!"},
    {error_no_km, "Kein Speicherplatz f\xfcr Systemsteifigkeitsbeziehung"},
    {error_assembly, "Fehler beim Aufbau der Systemsteifigkeitsbeziehung"},
    {error_solver, "Systemsteifigkeitsmatrix ist nicht positiv definit"},
    {error_element_buffers, "Kein Speicherplatz f\xfcr Elementsteifigkeitsbeziehung"},
    {text_order, "Zeilen/Spalten-Anzahl    n ="},
    {text_half_bandwidth, "Halbe Bandweite:       hbw ="},
    {text_seconds, "Sekunden"},
    {text_problem, "Matrizen des Allgemeinen symmetrischen Eigenwertptoblems:"},
    {text_assembly, "Aufbau der Matrizen K und M"},
    {text_solution, "Loesen des Matrizeneigenwertproblems   "},
    {text_passes, "Anzahl der Gram-Schmidt-Iterationen:   "},
    {text_iterations, "Iterationen"},
};
} // namespace

char *message_text(char *buffer, int32_t number)
{
    // Linear search in which the first match wins, so a second entry with the same number would
    // never be found.
    for (const catalogue_entry &e : catalogue) {
        if (e.number == number) {
            // The length is not checked against the buffer. The + 1 copies the terminating zero,
            // which report.cpp needs to find the end of msgbuf by strlen before it appends.
            std::memcpy(buffer, e.text, std::strlen(e.text) + 1);
            break;
        }
    }
    return buffer;
}

} // namespace torvak
