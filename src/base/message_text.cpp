/* The message catalogue: fixed texts in ISO 8859-1, keyed by number. */
#include "base.h"

#include <cstring>

namespace {
struct catalogue_entry {
    int32_t number;
    const char *text;
};

const catalogue_entry catalogue[] = {
    {400, "Sorry!"},
    {401, "Kein Speicherplatz f\xfcr Systemsteifigkeitsbeziehung"},
    {402, "Fehler beim Aufbau der Systemsteifigkeitsbeziehung"},
    {403, "Systemsteifigkeitsmatrix ist nicht positiv definit"},
    {410, "Kein Speicherplatz f\xfcr Elementsteifigkeitsbeziehung"},
    {421, "Zeilen/Spalten-Anzahl    n ="},
    {422, "Halbe Bandweite:       hbw ="},
    {424, "Sekunden"},
    {430, "Matrizen des Allgemeinen symmetrischen Eigenwertptoblems:"},
    {431, "Aufbau der Matrizen K und M"},
    {432, "Loesen des Matrizeneigenwertproblems   "},
    {433, "Anzahl der Gram-Schmidt-Iterationen:   "},
    {434, "Iterationen"},
};
} // namespace

char *message_text(char *buffer, int32_t number)
{
    for (const catalogue_entry &e : catalogue) {
        if (e.number == number) {
            std::memcpy(buffer, e.text, std::strlen(e.text) + 1);
            break;
        }
    }
    return buffer;
}
